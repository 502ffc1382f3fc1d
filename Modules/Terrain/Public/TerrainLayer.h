#pragma once
// TerrainLayer: one surface material painted on terrains (textures, tiling and a few
// material values). Each terrain's splat alpha textures weight four layers per texel.
//
// Serialized form (version 1), after the name: m_DiffuseTexture, m_NormalMapTexture,
// m_MaskMapTexture ("PPtr<Texture2D>"); m_TileSize, m_TileOffset ("Vector2f");
// m_Specular ("ColorRGBA"); m_Metallic, m_Smoothness, m_NormalScale ("float");
// m_DiffuseRemapMin, m_DiffuseRemapMax, m_MaskMapRemapMin, m_MaskMapRemapMax ("Vector4f").

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

class Texture2D;

class TerrainLayer : public NamedObject
{
public:
    typedef NamedObject Super;
    TerrainLayer(MemLabelId label, int creationMode) : NamedObject(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void ResetToDefaults() override;
    NUVRO_DECLARE_FIELD_TRANSFERS;

    // Replaces the specular colour unless every component lies within 1e-6 of the stored
    // one (a NaN component always counts as changed): a colour that is the same up to
    // rounding is not written.
    void SetSpecular(float r, float g, float b, float a);

    PPtr<Texture2D> m_DiffuseTexture;
    PPtr<Texture2D> m_NormalMapTexture;
    PPtr<Texture2D> m_MaskMapTexture;
    Vector2f m_TileSize = Vector2f(2, 2);
    Vector2f m_TileOffset = Vector2f(0, 0);
    ColorRGBAf m_Specular = ColorRGBAf(0, 0, 0, 0);
    float m_Metallic = 0.0f;
    float m_Smoothness = 0.0f;
    float m_NormalScale = 1.0f;
    Vector4f m_DiffuseRemapMin = Vector4f(0, 0, 0, 0);
    Vector4f m_DiffuseRemapMax = Vector4f(1, 1, 1, 1);
    Vector4f m_MaskMapRemapMin = Vector4f(0, 0, 0, 0);
    Vector4f m_MaskMapRemapMax = Vector4f(1, 1, 1, 1);
};

void RegisterTerrainLayerClass();
