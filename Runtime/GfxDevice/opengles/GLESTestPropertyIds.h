#pragma once
// Property name ids for the program tests: handed out in order of first use from 100,
// so that they differ from every built-in index; a test clears the table to start again.

#include <map>
#include <string>

inline std::map<std::string, int> s_PropertyIds;

inline int PropertyId(const char* name)
{
    auto found = s_PropertyIds.find(name);
    if (found != s_PropertyIds.end())
        return found->second;
    const int id = int(s_PropertyIds.size()) + 100;
    s_PropertyIds[name] = id;
    return id;
}
