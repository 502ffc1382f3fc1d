/*
 * Joins, splits and compares path text without touching the disk, leaving the caller's text
 * unchanged.
 */
#include "Runtime/File/FilePathText.h"

#include <cstring>

#include "Runtime/Utilities/StringUtilities.h"

namespace file_path_text
{
core::string Join(core::string_ref a, core::string_ref b)
{
    if (a.empty())
        return core::string(b, kMemString);
    if (b.empty())
        return core::string(a, kMemString);
    // Only slashes at the seam go, and a part made of slashes alone may become empty: "a//" and
    // "/b" give "a/b", "/" and "b" give "/b".
    while (!a.empty() && a.back() == '/')
        a.remove_suffix(1);
    while (!b.empty() && b.front() == '/')
        b.remove_prefix(1);
    core::string joined(kMemString);
    joined.reserve(a.size() + b.size() + 1);
    joined.append(a);
    joined.push_back('/');
    joined.append(b);
    return joined;
}

const char* LastComponent(const char* path)
{
    if (path == nullptr)
        return nullptr;
    // One "/" anywhere settles it before backslashes are tried, so "a/b\c" gives "b\c"; a path
    // ending in "/" gives an empty text.
    if (const char* slash = std::strrchr(path, '/'))
        return slash + 1;
    if (const char* backslash = std::strrchr(path, '\\'))
        return backslash + 1;
    return path;
}

bool EqualsIgnoreCase(core::string_ref a, core::string_ref b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ToLowerASCII(a[i]) != ToLowerASCII(b[i]))
            return false;
    return true;
}

bool EndsWithIgnoreCase(core::string_ref text, core::string_ref suffix)
{
    // The size test comes first because the subtraction is unsigned and would wrap for a longer
    // suffix.
    return text.size() >= suffix.size() && EqualsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}
}
