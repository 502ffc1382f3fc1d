#pragma once
// Sprite collections as the player's assets hold them: a scriptable object with the
// collection's texture names, its pixels per unit and its sprites (each a name, the index
// of its texture, its part of that texture in [0, 1] and its size in texture pixels).
// The resource source loads such an asset by its resource path on the first ask, builds
// the toolkit's collection from it once and keeps it for the run, so that the textures a
// collection marks loaded stay with the one collection every ask gets. Sprite2DHost's
// Install installs it where no other source is installed.

#include <map>
#include <memory>
#include <string>

#include "Game/Toolkits/Sprite2D/SpriteCollectionResources.h"
#include "Platform/Sprite2D/SpriteCollection.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Sprite2DToolkit
{
class SpriteCollectionAssetSprite : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Ref<System::String> Name;
    int32_t Texture;
    float U;
    float V;
    float Width;
    float Height;
    float PixelWidth;
    float PixelHeight;
};

class SpriteCollectionAsset : public NuvroEngine::ScriptableObject
{
public:
    static constexpr float kDefaultPixelsPerUnit = 100.0f;

    void ctor();
    // The toolkit's collection of the name; a sprite whose texture index is outside the
    // textures, or that has no name, is left out with an error line.
    std::unique_ptr<Sprite2D::SpriteCollection> Build(const std::string& name) const;

    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<System::String>>> TextureNames;
    float PixelsPerUnit;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<SpriteCollectionAssetSprite>>> Sprites;
};

// The collections of the player's resources, each built once on its first load.
class ResourceSpriteCollectionSource final : public ISpriteCollectionSource
{
public:
    const Sprite2D::SpriteCollection* Load(const std::string& resourcePath) override;
    // Forgets the built collections (the script runtime's restart).
    void Clear() { m_Collections.clear(); }

private:
    std::map<std::string, std::unique_ptr<Sprite2D::SpriteCollection>> m_Collections;
};

// The one source of the player's resources that Install puts in place.
ResourceSpriteCollectionSource& PlayerSpriteCollections();
} // namespace Sprite2DToolkit
