/*
 * Holds the data of a terrain layer: three textures, tiling, specular colour, surface factors and
 * remap ranges. ResetToDefaults and TransferFields go through the same thirteen fields in the same
 * order, so a new field needs a line in both. SetSpecular writes the colour when a component
 * really changes, and the registration function makes the class known by name and number.
 */
#include "Modules/Terrain/Public/TerrainLayer.h"

#include <cmath>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

TypeRecord TerrainLayer::s_Type;

void TerrainLayer::ResetToDefaults()
{
    NamedObject::ResetToDefaults();
    m_DiffuseTexture = PPtr<Texture2D>();
    m_NormalMapTexture = PPtr<Texture2D>();
    m_MaskMapTexture = PPtr<Texture2D>();
    m_TileSize = Vector2f(2, 2);
    m_TileOffset = Vector2f(0, 0);
    m_Specular = ColorRGBAf(0, 0, 0, 0);
    m_Metallic = 0.0f;
    m_Smoothness = 0.0f;
    m_NormalScale = 1.0f;
    m_DiffuseRemapMin = Vector4f(0, 0, 0, 0);
    m_DiffuseRemapMax = Vector4f(1, 1, 1, 1);
    m_MaskMapRemapMin = Vector4f(0, 0, 0, 0);
    m_MaskMapRemapMax = Vector4f(1, 1, 1, 1);
}

// Keeps the stored colour when all four components lie within 1e-6 of it: a stored 0.5000005 stays
// when 0.5 is given, while 0.501 is replaced. A NaN component fails the <= test, so it counts as a
// change.
void TerrainLayer::SetSpecular(float r, float g, float b, float a)
{
    constexpr float kTolerance = 1e-6f;
    const float given[4] = {r, g, b, a};
    const float stored[4] = {m_Specular.r, m_Specular.g, m_Specular.b, m_Specular.a};
    bool same = true;
    for (int i = 0; i < 4; ++i)
        same = same && std::fabs(given[i] - stored[i]) <= kTolerance;
    if (same)
        return;
    m_Specular = ColorRGBAf(r, g, b, a);
}

// Field names are passed as text, so renaming a member leaves its transferred name alone until the
// string is changed too.
template<typename Fields>
void TerrainLayer::TransferFields(Fields& fields)
{
    fields.Version(1);
    fields.Reference("m_DiffuseTexture", m_DiffuseTexture, "Texture2D");
    fields.Reference("m_NormalMapTexture", m_NormalMapTexture, "Texture2D");
    fields.Reference("m_MaskMapTexture", m_MaskMapTexture, "Texture2D");
    fields.Value("m_TileSize", m_TileSize);
    fields.Value("m_TileOffset", m_TileOffset);
    fields.Value("m_Specular", m_Specular);
    fields.Basic("m_Metallic", m_Metallic);
    fields.Basic("m_Smoothness", m_Smoothness);
    fields.Basic("m_NormalScale", m_NormalScale);
    fields.Value("m_DiffuseRemapMin", m_DiffuseRemapMin);
    fields.Value("m_DiffuseRemapMax", m_DiffuseRemapMax);
    fields.Value("m_MaskMapRemapMin", m_MaskMapRemapMin);
    fields.Value("m_MaskMapRemapMax", m_MaskMapRemapMax);
}

NUVRO_DEFINE_FIELD_TRANSFERS(TerrainLayer)

void RegisterTerrainLayerClass()
{
    RegisterObjectClass({&TerrainLayer::s_Type, NamedObject::GetTypeStatic(), "TerrainLayer", "", "Terrain", 1953259897, sizeof(TerrainLayer),
                         &ProduceObjectOfType<TerrainLayer>});
}
