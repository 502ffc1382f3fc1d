#pragma once
// Sprite collections: named sprite definitions cut from the collection's textures, looked
// up by name or by id. Names and ids come from game data, so every lookup is checked and a
// miss is an error line through the toolkit's log, never an out-of-range read.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Sprite2D/Sprite2DTypes.h"

namespace Sprite2D
{
// The toolkit's error lines go to this sink; the script side points it at the engine's
// log. Without one they go to standard error.
void SetErrorSink(std::function<void(const std::string&)> sink);
void LogError(const std::string& line);

// The suffix of the texture variant the current screen uses ("" for the base textures,
// "@2x", "@4x"); collections name their textures with it.
void SetPlatformSuffix(std::string suffix);
const std::string& PlatformSuffix();
// Back to the base textures and the standard-error log (between tests, at a restart).
void ResetStatics();

struct SpriteDefinition
{
    std::string name;
    int texture = 0;       // index into the collection's textures
    Rect uv;               // the sprite's part of its texture, in [0, 1]
    Vector2 pixelSize;     // the sprite's size in texture pixels
    // Local bounds of the untransformed sprite (lower left anchor), in units.
    Rect Bounds(float pixelsPerUnit) const
    {
        return {0, 0, pixelSize.x / pixelsPerUnit, pixelSize.y / pixelsPerUnit};
    }
};

class SpriteCollection
{
public:
    SpriteCollection(std::string name, std::vector<std::string> textureNames, float pixelsPerUnit = 100);

    const std::string& Name() const { return m_Name; }
    float PixelsPerUnit() const { return m_PixelsPerUnit; }

    // Returns the new sprite's id.
    int Add(SpriteDefinition definition);
    int Count() const { return static_cast<int>(m_Definitions.size()); }

    // -1 for a name the collection lacks.
    int FindId(std::string_view name) const;
    bool IsValidId(int id) const { return id >= 0 && id < Count(); }
    // Null for an id outside the collection.
    const SpriteDefinition* Definition(int id) const;

    // The file name of a texture for the current platform suffix ("atlas0@2x.png").
    std::string TextureFileName(int texture) const;
    int TextureCount() const { return static_cast<int>(m_TextureNames.size()); }

    // Textures are loaded on first use by a sprite and dropped by UnloadTextures.
    bool TextureLoaded(int texture) const;
    void MarkTextureUsed(int texture);
    // Returns how many loaded textures it dropped.
    int UnloadTextures();
    // Forgets the platform suffix the textures were loaded for, so that the next use loads
    // the variant of the current suffix; drops the loaded textures with it.
    void ResetPlatformData();
    const std::string& LoadedSuffix() const { return m_LoadedSuffix; }

private:
    std::string m_Name;
    std::vector<std::string> m_TextureNames;
    std::vector<bool> m_Loaded;
    std::string m_LoadedSuffix;
    float m_PixelsPerUnit;
    std::vector<SpriteDefinition> m_Definitions;
};
}
