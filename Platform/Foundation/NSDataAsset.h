#pragma once
// A data asset of the application's asset catalog: here a file of the bundle's "Assets"
// folder, read whole.

#include <memory>
#include <string>
#include <vector>

class NSDataAsset
{
public:
    // Nil when no asset of that name exists or the name has a ".." component.
    static std::shared_ptr<const NSDataAsset> initWithName(const std::string& name);

    const std::vector<char>& data() const { return m_Data; }
    const std::string& name() const { return m_Name; }

private:
    std::string m_Name;
    std::vector<char> m_Data;
};
