/*
 * Builds the toolkit's sprite collections from script assets and keeps them by resource path. A
 * load first looks among the collections already built; otherwise it fetches the asset and has
 * Build copy the texture names and the usable sprites out of it. The source owns the result, and
 * callers get a plain pointer that holds until Clear.
 */
#include "Game/Toolkits/Sprite2D/SpriteCollectionAsset.h"

#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Resources.h"

namespace Sprite2DToolkit
{
void SpriteCollectionAsset::ctor()
{
    // A new asset starts with empty arrays, so building it gives an empty collection.
    TextureNames = ScriptRuntime::NewArray<ScriptRuntime::Ref<System::String>>(0);
    PixelsPerUnit = kDefaultPixelsPerUnit;
    Sprites = ScriptRuntime::NewArray<ScriptRuntime::Ref<SpriteCollectionAssetSprite>>(0);
}

std::unique_ptr<Sprite2D::SpriteCollection> SpriteCollectionAsset::Build(const std::string& name) const
{
    std::vector<std::string> textures;
    // A null array counts as an empty one. The names keep their order, because the sprites refer
    // to them by index.
    if (TextureNames.Get() != nullptr)
        for (int32_t i = 0; i < TextureNames->Length(); ++i)
            textures.push_back(System::String::Utf8Of((*TextureNames)[i]));
    // Zero, a negative number and NaN all fail the comparison and give the default of 100.
    auto collection = std::make_unique<Sprite2D::SpriteCollection>(name, textures, PixelsPerUnit > 0.0f ? PixelsPerUnit : kDefaultPixelsPerUnit);
    if (Sprites.Get() == nullptr)
        return collection;
    for (int32_t i = 0; i < Sprites->Length(); ++i)
    {
        const ScriptRuntime::Ref<SpriteCollectionAssetSprite>& sprite = (*Sprites)[i];
        // Sprites left out close the gap: if the second of three has no name, the third is the
        // second one added. The number in the error line is the place in the asset, from 0.
        if (sprite.Get() == nullptr || sprite->Name.Get() == nullptr || sprite->Name->Length() == 0)
        {
            Sprite2D::LogError("Sprite collection " + name + ": sprite " + std::to_string(i) + " has no name");
            continue;
        }
        // With two textures 0 and 1 are accepted, while -1 and 2 are reported. With no textures at
        // all, every named sprite is left out.
        if (sprite->Texture < 0 || sprite->Texture >= static_cast<int32_t>(textures.size()))
        {
            Sprite2D::LogError("Sprite collection " + name + ": sprite " + sprite->Name->ToUtf8() + " names texture " + std::to_string(sprite->Texture) +
                               " of " + std::to_string(textures.size()));
            continue;
        }
        Sprite2D::SpriteDefinition definition;
        definition.name = sprite->Name->ToUtf8();
        definition.texture = sprite->Texture;
        definition.uv = Sprite2D::Rect{sprite->U, sprite->V, sprite->Width, sprite->Height};
        definition.pixelSize = Sprite2D::Vector2{sprite->PixelWidth, sprite->PixelHeight};
        collection->Add(definition);
    }
    return collection;
}

const Sprite2D::SpriteCollection* ResourceSpriteCollectionSource::Load(const std::string& resourcePath)
{
    if (auto found = m_Collections.find(resourcePath); found != m_Collections.end())
        return found->second.get();
    ScriptRuntime::Ref<SpriteCollectionAsset> asset = NuvroEngine::Resources::Load<SpriteCollectionAsset>(System::String::New(resourcePath));
    // A miss is not remembered, so a later load of the same path asks the resources again.
    if (asset.Get() == nullptr)
        return nullptr;
    // The entry is made only once the asset is there. The map holds the collection by pointer, so
    // later entries do not move one already handed out.
    std::unique_ptr<Sprite2D::SpriteCollection>& built = m_Collections[resourcePath];
    built = asset->Build(resourcePath);
    return built.get();
}

ResourceSpriteCollectionSource& PlayerSpriteCollections()
{
    // The same object on each call, which lets Reset tell by address whether the installed source
    // is this one.
    static ResourceSpriteCollectionSource source;
    return source;
}
} // namespace Sprite2DToolkit

NUVRO_SCRIPT_CLASS(Sprite2DToolkit::SpriteCollectionAssetSprite, ScriptRuntime::Object, "Game.Toolkits.dll", "Sprite2DToolkit", "SpriteCollectionAssetSprite")
{
    using Sprite2DToolkit::SpriteCollectionAssetSprite;
    // Needed for the engine to store these plain objects inside the asset's Sprites array.
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Name", &SpriteCollectionAssetSprite::Name);
    c.Field("Texture", &SpriteCollectionAssetSprite::Texture);
    c.Field("U", &SpriteCollectionAssetSprite::U);
    c.Field("V", &SpriteCollectionAssetSprite::V);
    c.Field("Width", &SpriteCollectionAssetSprite::Width);
    c.Field("Height", &SpriteCollectionAssetSprite::Height);
    c.Field("PixelWidth", &SpriteCollectionAssetSprite::PixelWidth);
    c.Field("PixelHeight", &SpriteCollectionAssetSprite::PixelHeight);
}

NUVRO_SCRIPT_CLASS(Sprite2DToolkit::SpriteCollectionAsset, NuvroEngine::ScriptableObject, "Game.Toolkits.dll", "Sprite2DToolkit", "SpriteCollectionAsset")
{
    using Sprite2DToolkit::SpriteCollectionAsset;
    c.Method("ctor", &SpriteCollectionAsset::ctor);
    c.Field("TextureNames", &SpriteCollectionAsset::TextureNames);
    c.Field("PixelsPerUnit", &SpriteCollectionAsset::PixelsPerUnit);
    c.Field("Sprites", &SpriteCollectionAsset::Sprites);
}
