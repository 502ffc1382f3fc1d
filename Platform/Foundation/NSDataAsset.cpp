/*
 * Turns an asset name into the bytes of a file below the bundle's Assets folder: the name is
 * checked before any path is built, and an object is handed out only once the file has been read.
 */
#include "Platform/Foundation/NSDataAsset.h"

#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/PropertyList.h"

namespace
{
bool IsSafeName(const std::string& name)
{
    if (name.empty() || name.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= name.size())
    {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        // Only a whole component equal to ".." is refused: "a/../b" fails at its second component,
        // while "a..b" passes.
        if (name.compare(start, end - start, "..") == 0 && end - start == 2)
            return false;
        start = end + 1;
    }
    return true;
}
} // namespace

std::shared_ptr<const NSDataAsset> NSDataAsset::initWithName(const std::string& name)
{
    if (!IsSafeName(name))
        return nullptr;
    std::vector<char> bytes;
    std::string error;
    if (ReadWholeFile(NSBundle::mainBundle().bundlePath() + "/Assets/" + name, bytes, error) != kFileReadOK)
        return nullptr;
    std::shared_ptr<NSDataAsset> asset(new NSDataAsset());
    asset->m_Name = name;
    asset->m_Data.swap(bytes);
    return asset;
}
