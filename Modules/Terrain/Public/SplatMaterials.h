#pragma once
// The materials one terrain draws with, made from the terrain shader chosen for its
// material type (or its template's): one material per splat pass (each blends
// `splatCount` layers; passes after the first use the shader's "AddPassShader"), one
// base-map material for distant patches and, while the terrain is drawn instanced, the
// heightmap and the generated normal map "TerrainNormalMap" bound to all of them. The
// neighbourhood is kept so that the normal map's seams follow the neighbours' heights.

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/dynamic_array.h"

class Material;
class RenderTexture;
class Shader;
class Terrain;
class TerrainData;

// A terrain with the eight terrains around it (null where there is none); top is +z.
struct TerrainNeighborhood
{
    Terrain* center = nullptr;
    Terrain* left = nullptr;
    Terrain* right = nullptr;
    Terrain* top = nullptr;
    Terrain* bottom = nullptr;
    Terrain* topLeft = nullptr;
    Terrain* topRight = nullptr;
    Terrain* bottomLeft = nullptr;
    Terrain* bottomRight = nullptr;
};

struct SplatMaterialSettings
{
    Shader* shader = nullptr;
    Material* materialTemplate = nullptr;
    ColorRGBA32 legacySpecular = ColorRGBA32(127, 127, 127, 255);
    bool drawInstanced = false;
    float legacyShininess = 0.078125f;
};

// The shaders a terrain shader draws with and its layers per pass.
struct TerrainShaderSet
{
    Shader* shader = nullptr;
    Shader* addPassShader = nullptr;
    Shader* baseMapShader = nullptr;
    Shader* baseMapGenShader = nullptr;
    int splatCount = 0;

    bool operator==(const TerrainShaderSet& other) const
    {
        return shader == other.shader && addPassShader == other.addPassShader && baseMapShader == other.baseMapShader &&
               baseMapGenShader == other.baseMapGenShader && splatCount == other.splatCount;
    }
};

// Without a shader the error shader draws both halves, with 4 layers per pass.
TerrainShaderSet GetTerrainShaderSet(Shader* shader);
// The shader's "BaseMapGenShader", else the standard base-map generator; null without a shader.
Shader* GetBaseMapGenShader(Shader* shader);

class SplatMaterials
{
public:
    static constexpr int kShaderCount = 4;
    // Which shaders and template have the properties the legacy settings write.
    enum PropertyFlags : uint32_t
    {
        kPassHasMainTex = 1,
        kPassHasSpecColor = 2,
        kPassHasShininess = 4,
        kBaseMapHasSpecColor = 8,
        kBaseMapHasShininess = 16,
    };

    SplatMaterials() = default;
    ~SplatMaterials();
    SplatMaterials(const SplatMaterials&) = delete;
    SplatMaterials& operator=(const SplatMaterials&) = delete;

    void Update(TerrainData* terrainData, const TerrainNeighborhood& neighborhood, const SplatMaterialSettings& settings);
    // Forgets a terrain data that stopped being drawn by this terrain.
    void RemoveTerrainData(TerrainData* terrainData);
    void AddBaseMapUser(TerrainData* terrainData);
    void RemoveBaseMapUser(TerrainData* terrainData);
    void ReleaseMaterials();
    // Regenerates the normal map when it is lost, resized or marked; destroys it when off.
    void UpdateNormalMap(const TerrainNeighborhood& neighborhood, bool enabled);

    // 0 the terrain shader, 1 its add-pass shader, 2 the base-map shader, 3 the base-map
    // generator; null when none was found.
    Shader* GetShader(int index) const;
    int GetSplatCount() const { return m_ShaderSet.splatCount; }
    const dynamic_array<Material*>& GetPassMaterials() const { return m_PassMaterials; }
    Material* GetBaseMapMaterial() const { return m_BaseMapMaterial; }
    RenderTexture* GetNormalMap() const { return m_NormalMap; }
    uint32_t GetPropertyFlags() const { return m_PropertyFlags; }
    const SplatMaterialSettings& GetSettings() const { return m_Settings; }
    TerrainData* GetTerrainData() const { return m_TerrainData; }

    // Set when a neighbour changed and the normal map's seams must be regenerated.
    void MarkForRegeneration() { m_NormalMapDirty = true; }
    bool NeedsRegeneration() const { return m_NormalMapDirty; }
    void ClearRegeneration() { m_NormalMapDirty = false; }

private:
    void ComputePropertyFlags();
    void UpdatePassMaterials(TerrainData* terrainData, bool rebuild);
    void UpdateBaseMapMaterial(TerrainData* terrainData, bool rebuild);
    void UpdateInstancingTextures(TerrainData* terrainData, const TerrainNeighborhood& neighborhood, bool drawInstanced);
    void ApplyLegacySpecular(const SplatMaterialSettings& settings);
    void CopyTemplateInto(Material& material) const;

    TerrainShaderSet m_ShaderSet;
    Material* m_Template = nullptr;
    int32_t m_TemplateHash = -1;
    dynamic_array<Material*> m_PassMaterials{kMemTerrain};
    Material* m_BaseMapMaterial = nullptr;
    uint32_t m_PropertyFlags = 0;
    RenderTexture* m_NormalMap = nullptr;
    Material* m_NormalMapMaterial = nullptr;
    bool m_NormalMapDirty = true;
    // The terrain data this terrain's base-map user was added to.
    TerrainData* m_TerrainData = nullptr;
    SplatMaterialSettings m_Settings;
};
