/*
 * Keeps the render data of packed sprites by key and lays out the atlas's serialized form.
 * TransferFields names the fields once, in stream order, for the transfer methods that the macro
 * below it supplies. Registering the class also hands over the functions that create and destroy
 * the atlas manager, so the manager's life follows the class's.
 */
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"

#include "Runtime/2D/SpriteAtlas/SpriteAtlasManager.h"

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

TypeRecord SpriteAtlas::s_Type;

namespace
{
// Vector fields of the atlas data carry this meta flag in the type tree.
constexpr uint32_t kSpriteAtlasVectorFlags = 0x200000;
} // namespace

const SpriteAtlasData* SpriteAtlas::GetRenderDataForSprite(const SpriteRenderDataKey& key) const
{
    auto found = m_RenderDataMap.find(key);
    // The pointer leads into the map itself. Adding other entries leaves it valid, but it must not
    // be kept beyond the entry or the atlas.
    return found != m_RenderDataMap.end() ? &found->second : nullptr;
}

void SpriteAtlas::AddPackedSprite(int32_t spriteInstanceID, const SpriteRenderDataKey& key, const SpriteAtlasData& data)
{
    // emplace does nothing when the key exists, while the reference below is appended regardless.
    // Two sprites with one key therefore give two packed sprites but one set of render data.
    m_RenderDataMap.emplace(key, data);
    m_PackedSprites.push_back(PPtr<Object>(spriteInstanceID));
}

template<typename Fields>
void SpriteAtlas::TransferFields(Fields& fields)
{
    fields.Array("m_PackedSprites", m_PackedSprites, [&](PPtr<Object>& sprite) { fields.Reference("data", sprite, "Sprite"); });
    fields.Align();
    fields.Array("m_PackedSpriteNamesToIndex", m_PackedSpriteNamesToIndex, [&](core::string& name) { fields.String("data", name); });
    fields.Align();
    // The entry's key is not const, unlike in the map's own value type, because a read has to fill
    // it in and a key already inside a map cannot be changed.
    fields.Map("m_RenderDataMap", m_RenderDataMap, [&](std::pair<SpriteRenderDataKey, SpriteAtlasData>& entry) {
        fields.Record("data", "pair", &entry, [&] {
            SpriteRenderDataKey& key = entry.first;
            fields.Record("first", "pair", &key, [&] {
                fields.Record("first", "GUID", key.guid, [&] {
                    fields.Basic("data[0]", key.guid[0]);
                    fields.Basic("data[1]", key.guid[1]);
                    fields.Basic("data[2]", key.guid[2]);
                    fields.Basic("data[3]", key.guid[3]);
                });
                fields.Basic("second", key.localIdentifier);
            });
            SpriteAtlasData& data = entry.second;
            // The order of these calls is the serialized order, so moving, adding or dropping one
            // changes the format for existing data.
            fields.Record("second", "SpriteAtlasData", &data, [&] {
                fields.Reference("texture", data.texture, "Texture2D");
                fields.Reference("alphaTexture", data.alphaTexture, "Texture2D");
                fields.Value("textureRect", data.textureRect);
                fields.Value("textureRectOffset", data.textureRectOffset, kSpriteAtlasVectorFlags);
                fields.Value("atlasRectOffset", data.atlasRectOffset, kSpriteAtlasVectorFlags);
                fields.Value("uvTransform", data.uvTransform, kSpriteAtlasVectorFlags);
                fields.Basic("downscaleMultiplier", data.downscaleMultiplier);
                fields.Basic("settingsRaw", data.settingsRaw);
            });
        });
    });
    fields.String("m_Tag", m_Tag);
    fields.Basic("m_IsVariant", m_IsVariant);
    fields.Align();
}

NUVRO_DEFINE_FIELD_TRANSFERS(SpriteAtlas)

void RegisterSpriteAtlasClass()
{
    // The class's initialisation makes the one atlas manager; its clean-up destroys it.
    RegisterObjectClass({&SpriteAtlas::s_Type, NamedObject::GetTypeStatic(), "SpriteAtlas", "", "Core", 687078895, sizeof(SpriteAtlas),
                         &ProduceObjectOfType<SpriteAtlas>, &CreateSpriteAtlasManager, nullptr, &DestroySpriteAtlasManager});
}
