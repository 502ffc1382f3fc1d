/*
 * Cuts, joins and converts path strings purely as text. The functions that return a core::string
 * build a new one, mostly through OwnedPathText, so the result does not depend on the views passed
 * in. Splitting rests on FindLast, which reports npos when the character is absent. Since '/' is
 * the only separator recognised, a path with backslashes has to go through
 * ConvertBackslashesToSlashes first; RebasePath does that itself and then finishes with JoinPath.
 */
#include "Runtime/File/PathNameUtility.h"

#include <cstring>

namespace
{
core::string OwnedPathText(core::string_ref text)
{
    return core::string(text.data(), text.size(), kMemString);
}

// Counts i down from the size and looks at i - 1, because an unsigned index would wrap instead of
// going below zero. An empty text skips the loop and gives npos.
size_t FindLast(core::string_ref text, char c)
{
    for (size_t i = text.size(); i > 0; --i)
    {
        if (text[i - 1] == c)
            return i - 1;
    }
    return core::string_ref::npos;
}

// A missing other counts as lying before everything: in "file.txt" the dot at 4 is after the
// absent slash.
bool After(size_t position, size_t other)
{
    return other == core::string_ref::npos || position > other;
}
}

void ConvertBackslashesToSlashes(core::string& path)
{
    for (size_t i = 0; i < path.size(); ++i)
    {
        if (path[i] == '\\')
            path[i] = '/';
    }
}

void ConvertBackslashesToSlashes(char* path)
{
    if (path == nullptr)
        return;
    for (; *path != '\0'; ++path)
    {
        if (*path == '\\')
            *path = '/';
    }
}

core::string JoinPath(core::string_ref a, core::string_ref b)
{
    if (a.empty())
        return OwnedPathText(b);
    if (b.empty())
        return OwnedPathText(a);
    // back() and front() need text to look at, which the two early returns ensure.
    bool aSlash = a.back() == '/';
    bool bSlash = b.front() == '/';
    core::string result(kMemString);
    result.reserve(a.size() + b.size() + 1);
    result.append(a.data(), a.size());
    if (aSlash && bSlash)
        result.append(b.data() + 1, b.size() - 1);
    else
    {
        if (!aSlash && !bSlash)
            result += '/';
        result.append(b.data(), b.size());
    }
    return result;
}

core::string AppendPathNameExtension(core::string_ref path, core::string_ref extension)
{
    core::string result = OwnedPathText(path);
    if (extension.empty())
        return result;
    result += '.';
    result.append(extension.data(), extension.size());
    return result;
}

core::string GetPathNameExtension(core::string_ref path)
{
    size_t dot = FindLast(path, '.');
    // A dot in a folder name does not count: in "dir.d/file" the dot is at 3 and the slash at 5,
    // so the extension is empty.
    if (dot == core::string_ref::npos || !After(dot, FindLast(path, '/')))
        return core::string(kMemString);
    return OwnedPathText(path.substr(dot + 1));
}

core::string DeletePathNameExtension(core::string_ref path)
{
    size_t dot = FindLast(path, '.');
    if (dot == core::string_ref::npos || !After(dot, FindLast(path, '/')))
        return OwnedPathText(path);
    return OwnedPathText(path.substr(0, dot));
}

core::string DeleteLastPathNameComponent(core::string_ref path)
{
    // Trailing slashes go first, then the run of slashes before the last name: "/a/b//" shrinks to
    // end 4, the slash is found at 2, and the result is "/a".
    size_t end = path.size();
    while (end > 0 && path[end - 1] == '/')
        --end;
    size_t slash = FindLast(path.substr(0, end), '/');
    // A path of nothing but slashes also ends here, as end has reached 0, and gives an empty
    // string.
    if (slash == core::string_ref::npos)
        return core::string(kMemString);
    size_t cut = slash;
    while (cut > 0 && path[cut - 1] == '/')
        --cut;
    if (cut == 0)
        return core::string("/", kMemString);
    return OwnedPathText(path.substr(0, cut));
}

core::string GetLastPathNameComponent(core::string_ref path)
{
    // Trailing slashes are not skipped here, unlike in DeleteLastPathNameComponent, so "a/" gives
    // an empty name.
    size_t slash = FindLast(path, '/');
    return slash == core::string_ref::npos ? OwnedPathText(path) : OwnedPathText(path.substr(slash + 1));
}

core::string GetPathAfterFirstSeparator(core::string_ref path)
{
    size_t slash = path.find('/');
    return slash == core::string_ref::npos ? core::string(kMemString) : OwnedPathText(path.substr(slash + 1));
}

core::string StripLeadingSlash(core::string_ref path)
{
    // A lone "/" and a double slash as in "//a" are kept whole.
    if (path.size() >= 2 && path[0] == '/' && path[1] != '/')
        return OwnedPathText(path.substr(1));
    return OwnedPathText(path);
}

const char* SkipPathPrefix(const char* path, const char* prefix, size_t length, bool exact)
{
    if (path == nullptr || prefix == nullptr)
        return path;
    const char* position;
    if (exact)
    {
        // strnlen stops at the terminator, so a length beyond the end of prefix just compares all
        // of prefix.
        size_t prefixLength = strnlen(prefix, length);
        if (strncmp(path, prefix, prefixLength) != 0)
            return path;
        position = path + prefixLength;
    }
    else
    {
        const char* found = strstr(path, prefix);
        if (found == nullptr)
            return path;
        position = found + strlen(prefix);
    }
    while (*position == '/')
        ++position;
    return position;
}

core::string RebasePath(core::string_ref path, core::string_ref oldBase, core::string_ref newBase)
{
    core::string convertedPath = OwnedPathText(path);
    core::string convertedOld = OwnedPathText(oldBase);
    core::string convertedNew = OwnedPathText(newBase);
    ConvertBackslashesToSlashes(convertedPath);
    ConvertBackslashesToSlashes(convertedOld);
    ConvertBackslashesToSlashes(convertedNew);
    core::string_ref pathText(convertedPath.c_str(), convertedPath.size());
    if (pathText.substr(0, convertedOld.size()) != core::string_ref(convertedOld.c_str(), convertedOld.size()))
        return convertedPath;
    // The old base must name whole path elements: "/data/a" is not a base of "/data/abc".
    const size_t baseLength = convertedOld.size();
    // The order of the tests guards the indexing: a baseLength of 0 is caught before baseLength -
    // 1 is used, and equal sizes before pathText[baseLength] is read.
    const bool atElementEnd = baseLength == 0 || convertedOld[baseLength - 1] == '/' || pathText.size() == baseLength || pathText[baseLength] == '/';
    if (!atElementEnd)
        return convertedPath;
    return JoinPath(core::string_ref(convertedNew.c_str(), convertedNew.size()), pathText.substr(convertedOld.size()));
}
