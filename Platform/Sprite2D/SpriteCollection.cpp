/*
 * Keeps sprite definitions and, for each texture, a flag telling whether it counts as loaded; no
 * pixels are handled here. The platform suffix and the error sink are shared by all collections. A
 * new suffix shows at once in file names, but a collection drops its old flags only at its next
 * MarkTextureUsed or ResetPlatformData.
 */
#include "Platform/Sprite2D/SpriteCollection.h"

#include <algorithm>
#include <cstdio>

namespace Sprite2D
{
namespace
{
std::function<void(const std::string&)> s_ErrorSink;
std::string s_PlatformSuffix;

std::string WithSuffix(const std::string& file, const std::string& suffix)
{
    size_t dot = file.rfind('.');
    if (dot == std::string::npos)
        return file + suffix;
    return file.substr(0, dot) + suffix + file.substr(dot);
}
}

void SetErrorSink(std::function<void(const std::string&)> sink)
{
    s_ErrorSink = std::move(sink);
}

void LogError(const std::string& line)
{
    if (s_ErrorSink)
        s_ErrorSink(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

void SetPlatformSuffix(std::string suffix)
{
    s_PlatformSuffix = std::move(suffix);
}

const std::string& PlatformSuffix()
{
    return s_PlatformSuffix;
}

void ResetStatics()
{
    s_ErrorSink = nullptr;
    s_PlatformSuffix.clear();
}

// m_Loaded is sized from the member because the parameter has been moved from by then, so
// m_TextureNames must stay declared before it. A scale that is zero, negative or NaN becomes 100.
SpriteCollection::SpriteCollection(std::string name, std::vector<std::string> textureNames, float pixelsPerUnit)
    : m_Name(std::move(name)), m_TextureNames(std::move(textureNames)), m_Loaded(m_TextureNames.size(), false),
      m_PixelsPerUnit(pixelsPerUnit > 0 ? pixelsPerUnit : 100)
{
}

int SpriteCollection::Add(SpriteDefinition definition)
{
    m_Definitions.push_back(std::move(definition));
    return Count() - 1;
}

int SpriteCollection::FindId(std::string_view name) const
{
    auto found = std::find_if(m_Definitions.begin(), m_Definitions.end(),
                              [name](const SpriteDefinition& d) { return d.name == name; });
    return found == m_Definitions.end() ? -1 : static_cast<int>(found - m_Definitions.begin());
}

// The pointer lasts until the next Add, which may move the definitions.
const SpriteDefinition* SpriteCollection::Definition(int id) const
{
    return IsValidId(id) ? &m_Definitions[static_cast<size_t>(id)] : nullptr;
}

std::string SpriteCollection::TextureFileName(int texture) const
{
    if (texture < 0 || texture >= TextureCount())
        return {};
    return WithSuffix(m_TextureNames[static_cast<size_t>(texture)], s_PlatformSuffix);
}

bool SpriteCollection::TextureLoaded(int texture) const
{
    return texture >= 0 && texture < TextureCount() && m_Loaded[static_cast<size_t>(texture)];
}

void SpriteCollection::MarkTextureUsed(int texture)
{
    if (texture < 0 || texture >= TextureCount())
        return;
    if (m_LoadedSuffix != s_PlatformSuffix)
    {
        // Loaded for another screen: the old variants go before the new one comes in.
        UnloadTextures();
        m_LoadedSuffix = s_PlatformSuffix;
    }
    m_Loaded[static_cast<size_t>(texture)] = true;
}

int SpriteCollection::UnloadTextures()
{
    int dropped = static_cast<int>(std::count(m_Loaded.begin(), m_Loaded.end(), true));
    std::fill(m_Loaded.begin(), m_Loaded.end(), false);
    return dropped;
}

void SpriteCollection::ResetPlatformData()
{
    UnloadTextures();
    // With the suffixes equal again, the next MarkTextureUsed only sets its flag.
    m_LoadedSuffix = s_PlatformSuffix;
}
}
