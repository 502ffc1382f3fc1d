#pragma once
// SpriteAtlas: an asset that packs sprites into shared textures. For each sprite it holds,
// under the sprite's render-data key, the render data that replaces the sprite's own when
// the sprite is bound to the atlas. Sprites that know an atlas only by its tag are bound
// by the sprite atlas manager.
//
// Serialized form, after the NamedObject part: m_PackedSprites (vector of PPtr<Sprite>),
// align; m_PackedSpriteNamesToIndex (vector of string), align; m_RenderDataMap (map of
// pair (GUID data[0..3] "unsigned int", "SInt64") to SpriteAtlasData: texture and
// alphaTexture PPtr<Texture2D>, textureRect Rectf, textureRectOffset and atlasRectOffset
// Vector2f, uvTransform Vector4f, downscaleMultiplier float, settingsRaw unsigned int);
// m_Tag (string); m_IsVariant (bool), align. Of two map entries with one key the first
// read stays.

#include <cstdint>
#include <map>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

class Texture2D;

// The key a sprite's render data is kept under: a GUID and a 64-bit integer, all equal
// for a match.
struct SpriteRenderDataKey
{
    uint32_t guid[4] = {0, 0, 0, 0};
    int64_t localIdentifier = 0;

    bool operator==(const SpriteRenderDataKey& other) const
    {
        return guid[0] == other.guid[0] && guid[1] == other.guid[1] && guid[2] == other.guid[2] && guid[3] == other.guid[3] &&
               localIdentifier == other.localIdentifier;
    }
    bool operator<(const SpriteRenderDataKey& other) const
    {
        for (int i = 0; i < 4; ++i)
            if (guid[i] != other.guid[i])
                return guid[i] < other.guid[i];
        return localIdentifier < other.localIdentifier;
    }
};

struct SpriteAtlasData
{
    PPtr<Texture2D> texture;
    PPtr<Texture2D> alphaTexture;
    Rectf textureRect;
    Vector2f textureRectOffset{0.0f, 0.0f};
    Vector2f atlasRectOffset{0.0f, 0.0f};
    Vector4f uvTransform{0.0f, 0.0f, 0.0f, 0.0f};
    float downscaleMultiplier = 0.0f;
    uint32_t settingsRaw = 0;
};

class SpriteAtlas : public NamedObject
{
public:
    typedef NamedObject Super;
    SpriteAtlas(MemLabelId label, int creationMode) : NamedObject(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void WriteToStream(StreamWriteTransfer& transfer) override;
    void ReadFromStream(StreamReadTransfer& transfer) override;
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;
    void RemapReferences(RemapTransfer& transfer) override;

    const core::string& GetTag() const { return m_Tag; }
    void SetTag(const core::string& tag) { m_Tag = tag; }
    bool IsVariant() const { return m_IsVariant; }

    // The atlas's render data for the key, or null when it holds none.
    const SpriteAtlasData* GetRenderDataForSprite(const SpriteRenderDataKey& key) const;
    bool CanBindTo(const SpriteRenderDataKey& key) const { return GetRenderDataForSprite(key) != nullptr; }
    // Packs a sprite: its data under its key (the first data of a key stays) and its
    // reference in the packed list.
    void AddPackedSprite(int32_t spriteInstanceID, const SpriteRenderDataKey& key, const SpriteAtlasData& data);
    const dynamic_array<PPtr<Object>>& GetPackedSprites() const { return m_PackedSprites; }
    size_t GetRenderDataCount() const { return m_RenderDataMap.size(); }

    template<typename Fields>
    void TransferFields(Fields& fields);

private:
    std::map<SpriteRenderDataKey, SpriteAtlasData> m_RenderDataMap;
    dynamic_array<PPtr<Object>> m_PackedSprites{kMemDynamicArray};
    dynamic_array<core::string> m_PackedSpriteNamesToIndex{kMemDynamicArray};
    core::string m_Tag;
    bool m_IsVariant = false;
};

void RegisterSpriteAtlasClass();
