#include "Modules/Terrain/Public/SplatDatabase.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "Modules/Terrain/Public/TerrainLayer.h"
#include "Runtime/Graphics/Builtin/BuiltinTextures.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr int kAlphaTextureWrapMode = 1;

uint8_t SplatChannelToByte(float value)
{
    // NaN clamps to 0 like any other value below the range.
    const float clamped = value >= 0.0f ? std::min(value, 1.0f) : 0.0f;
    return uint8_t(clamped * 255.0f + 0.5f);
}
} // namespace

TerrainLayer* CreateTerrainLayerFromSplatPrototype(const SplatPrototype& prototype)
{
    TerrainLayer* layer = NewObject<TerrainLayer>(kMemTerrain);
    layer->ResetToDefaults();
    layer->m_DiffuseTexture = prototype.texture;
    layer->m_NormalMapTexture = prototype.normalMap;
    layer->m_MaskMapTexture = PPtr<Texture2D>();
    layer->m_TileSize = prototype.tileSize;
    layer->m_TileOffset = prototype.tileOffset;
    layer->m_Specular = ColorRGBAf(prototype.specularMetallic.x, prototype.specularMetallic.y, prototype.specularMetallic.z, 0.0f);
    layer->m_Metallic = prototype.specularMetallic.w;
    layer->m_Smoothness = prototype.smoothness;
    layer->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return layer;
}

void SplatDatabase::AfterLoad()
{
    ConvertSplatPrototypes();
    EnsureAlphaTextures();
    m_BaseMapsDirty = true;
}

void SplatDatabase::ConvertSplatPrototypes()
{
    if (m_Splats.empty())
        return;
    m_TerrainLayers.resize_initialized(m_Splats.size(), PPtr<TerrainLayer>());
    for (size_t i = 0; i < m_Splats.size(); ++i)
    {
        TerrainLayer* layer = CreateTerrainLayerFromSplatPrototype(m_Splats[i]);
        m_TerrainLayers[i] = PPtr<TerrainLayer>(layer);
        m_RuntimeObjects.push_back(layer->GetInstanceID());
    }
    m_Splats.clear_dealloc();
}

void SplatDatabase::EnsureAlphaTextures()
{
    const size_t needed = (m_TerrainLayers.size() + 3) / 4;
    if (m_AlphaTextures.size() < needed)
        m_AlphaTextures.resize_initialized(needed, PPtr<Texture2D>());
    bool made = false;
    for (size_t i = 0; i < needed; ++i)
    {
        if (m_AlphaTextures[i].Get() != nullptr)
            continue;
        const ColorRGBAf fill = i == 0 ? ColorRGBAf(1, 0, 0, 0) : ColorRGBAf(0, 0, 0, 0);
        m_AlphaTextures[i] = PPtr<Texture2D>(CreateAlphaTexture(fill, uint32_t(i)));
        made = true;
    }
    if (made)
        m_BaseMapsDirty = true;
}

Texture2D* SplatDatabase::CreateAlphaTexture(const ColorRGBAf& color, uint32_t slot)
{
    Texture2D* texture = CreateTexture2DObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemTerrain);
    m_RuntimeObjects.push_back(texture->GetInstanceID());
    // A stored resolution outside what a texture can hold leaves the smallest alpha map.
    const int resolution = std::clamp(m_AlphamapResolution, 1, 16384);
    texture->InitializeStorage(resolution, resolution, kTexFormatARGB32, kTex2DCreateMips, 1);
    texture->SetWrapMode(kAlphaTextureWrapMode);
    // Each slot gets its own name, so several textures made in one pass stay apart.
    texture->SetName(FormatString("SplatAlpha %u", slot).c_str());
    ImageReference image;
    if (!texture->ExtractImage(image, 0, 0))
    {
        ErrorString("Unable to retrieve image reference");
        return texture;
    }
    const uint8_t bytes[4] = {SplatChannelToByte(color.a), SplatChannelToByte(color.r), SplatChannelToByte(color.g), SplatChannelToByte(color.b)};
    for (int y = 0; y < image.GetHeight(); ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        for (int x = 0; x < image.GetWidth(); ++x)
            std::copy(bytes, bytes + 4, row + size_t(x) * 4);
    }
    texture->Apply(true, false);
    return texture;
}

Texture2D* SplatDatabase::GetAlphaTexture(int index) const
{
    if (index >= 0 && size_t(index) < m_AlphaTextures.size())
        return m_AlphaTextures[size_t(index)].Get();
    return index == 0 ? GetBuiltinRedTexture() : GetBuiltinBlackTexture();
}

TerrainLayer* SplatDatabase::GetTerrainLayer(int index) const
{
    if (index < 0 || size_t(index) >= m_TerrainLayers.size())
        return nullptr;
    return m_TerrainLayers[size_t(index)].Get();
}

void SplatDatabase::Release()
{
    for (int32_t instanceID : m_RuntimeObjects)
        if (Object* object = Object::IDToPointer(instanceID))
            Object::DestroyPersistentAware(object);
    m_RuntimeObjects.clear_dealloc();
}

template<typename Fields>
void TransferSplatPrototype(Fields& fields, SplatPrototype& splat)
{
    fields.Record("data", "SplatPrototype", &splat, [&] {
        fields.Reference("texture", splat.texture, "PPtr<Texture2D>");
        fields.Reference("normalMap", splat.normalMap, "PPtr<Texture2D>");
        fields.Value("tileSize", splat.tileSize);
        fields.Value("tileOffset", splat.tileOffset);
        fields.Value("specularMetallic", splat.specularMetallic);
        fields.Basic("smoothness", splat.smoothness);
    });
}

template<typename Fields>
void SplatDatabase::TransferFields(Fields& fields)
{
    fields.Version(2);
    bool legacy = false;
    if constexpr (Fields::kChecked)
        legacy = fields.GetTransfer().IsStoredVersionAtMost(1);
    if (legacy)
    {
        if constexpr (Fields::kChecked)
            fields.Array("m_Splats", m_Splats, [&](SplatPrototype& splat) { TransferSplatPrototype(fields, splat); });
    }
    else
        fields.Array("m_TerrainLayers", m_TerrainLayers, [&](PPtr<TerrainLayer>& layer) { fields.Reference("data", layer, "PPtr<TerrainLayer>"); });
    fields.Align();
    fields.Array("m_AlphaTextures", m_AlphaTextures, [&](PPtr<Texture2D>& texture) { fields.Reference("data", texture, "PPtr<Texture2D>"); });
    fields.Align();
    fields.Basic("m_AlphamapResolution", m_AlphamapResolution);
    fields.Basic("m_BaseMapResolution", m_BaseMapResolution);
}

template<typename Fields>
void SplatDatabase::RemapReferences(Fields& fields)
{
    for (PPtr<TerrainLayer>& layer : m_TerrainLayers)
        fields.Reference("data", layer, "PPtr<TerrainLayer>");
    for (PPtr<Texture2D>& texture : m_AlphaTextures)
        fields.Reference("data", texture, "PPtr<Texture2D>");
}

template void TransferSplatPrototype<TypeTreeFields>(TypeTreeFields&, SplatPrototype&);
template void TransferSplatPrototype<StreamWriteFields>(StreamWriteFields&, SplatPrototype&);
template void TransferSplatPrototype<StreamReadFields>(StreamReadFields&, SplatPrototype&);
template void TransferSplatPrototype<CheckedReadFields>(CheckedReadFields&, SplatPrototype&);
template void SplatDatabase::TransferFields<TypeTreeFields>(TypeTreeFields&);
template void SplatDatabase::TransferFields<StreamWriteFields>(StreamWriteFields&);
template void SplatDatabase::TransferFields<StreamReadFields>(StreamReadFields&);
template void SplatDatabase::TransferFields<CheckedReadFields>(CheckedReadFields&);
template void SplatDatabase::RemapReferences<RemapFields>(RemapFields&);
