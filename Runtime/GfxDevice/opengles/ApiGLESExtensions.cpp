/*
 * Keeps track of which known GL and WebGL extensions the driver reports and answers queries by id
 * or by name. A driver's extension string is first split into a list of views, or a list is
 * supplied directly; parsing that list replaces both bit sets, and queries then only test bits.
 * Until a list has been parsed, every query answers false. The name tables and the id enums expand
 * the same include files, so an id is always the position of its name.
 */
#include "Runtime/GfxDevice/opengles/ApiGLESExtensions.h"

#include <bitset>
#include <cstring>

namespace
{
const char* const kGLExtensionNames[] = {
#define GLES_EXTENSION(name) #name,
#include "Runtime/GfxDevice/opengles/ApiGLESExtensionNames.inc"
#undef GLES_EXTENSION
};
const char* const kWebGLExtensionNames[] = {
#define GLES_WEBGL_EXTENSION(name) #name,
#include "Runtime/GfxDevice/opengles/ApiGLESWebGLExtensionNames.inc"
#undef GLES_WEBGL_EXTENSION
};

// Process-wide: they reflect the last parsed list. Zero-initialised before start-up.
std::bitset<kGLExtensionCount> s_GLExtensions;
std::bitset<kWebGLExtensionCount> s_WebGLExtensions;
}

const char* GetGLExtensionName(int id)
{
    return id >= 0 && id < kGLExtensionCount ? kGLExtensionNames[id] : nullptr;
}

const char* GetWebGLExtensionName(int id)
{
    return id >= 0 && id < kWebGLExtensionCount ? kWebGLExtensionNames[id] : nullptr;
}

// Compares whole names, case included, one after another, so the cost grows with the table.
// Testing by id avoids the search.
int FindGLExtensionId(std::string_view name)
{
    for (int i = 0; i < kGLExtensionCount; ++i)
        if (name == kGLExtensionNames[i])
            return i;
    return -1;
}

void ClearExtensionBits()
{
    s_GLExtensions.reset();
    s_WebGLExtensions.reset();
}

void ParseExtensionNames(const GLExtensionNameList& list)
{
    // Clearing first keeps extensions of an earlier list from surviving into this one.
    ClearExtensionBits();
    for (std::string_view name : list)
    {
        // The prefix picks the table, and a prefixed name is never looked up among the WebGL
        // names. GLX_ needs its own test because it does not begin with GL_. Unknown names are
        // dropped, and duplicates set the same bit again.
        if (name.starts_with("GL_") || name.starts_with("GLX_"))
        {
            int id = FindGLExtensionId(name);
            if (id >= 0)
                s_GLExtensions.set(id);
            continue;
        }
        for (int i = 0; i < kWebGLExtensionCount; ++i)
        {
            if (name == kWebGLExtensionNames[i])
            {
                s_WebGLExtensions.set(i);
                break;
            }
        }
    }
}

bool HasGLExtension(int id)
{
    // The range is tested first because bitset::test throws on a position outside the set.
    return id >= 0 && id < kGLExtensionCount && s_GLExtensions.test(id);
}

bool HasWebGLExtension(int id)
{
    return id >= 0 && id < kWebGLExtensionCount && s_WebGLExtensions.test(id);
}

bool HasGLExtension(std::string_view name)
{
    // An unknown name becomes id -1, which the overload taking an id answers with false.
    return HasGLExtension(FindGLExtensionId(name));
}

core::string JoinExtensionNames(const GLExtensionNameList& list)
{
    core::string result;
    if (list.empty())
        return result;
    // 32 characters per name is only an estimate; longer names make the string grow.
    result.reserve(list.size() * 32);
    for (std::string_view name : list)
    {
        result += ' ';
        result.append(name.data(), name.size());
    }
    return result;
}

// Appends to the list without clearing it. The views point into the text, which must outlive them.
void SplitExtensionString(const char* text, GLExtensionNameList& list)
{
    if (text == nullptr)
        return;
    const char* cursor = text;
    while (*cursor != '\0')
    {
        while (*cursor == ' ')
            ++cursor;
        const char* start = cursor;
        while (*cursor != '\0' && *cursor != ' ')
            ++cursor;
        // Trailing blanks leave start and cursor equal at the end, so no empty name is added: "a
        // b " yields a and b.
        if (cursor > start)
            list.push_back(std::string_view(start, size_t(cursor - start)));
    }
}
