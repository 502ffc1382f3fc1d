#pragma once
// The materials one terrain draws with: the terrain shader chosen for its material type
// (or its template's), with the settings that shape the pass and base-map materials made
// from it. The neighbourhood is kept so that seams are regenerated when a neighbour
// changes.

#include <cstdint>

#include "Runtime/Math/Color.h"

class Material;
class Shader;
class Terrain;
class TerrainData;

// A terrain with the eight terrains around it (null where there is none).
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

class SplatMaterials
{
public:
    static constexpr int kShaderCount = 4;

    SplatMaterials() = default;
    SplatMaterials(const SplatMaterials&) = delete;
    SplatMaterials& operator=(const SplatMaterials&) = delete;

    void Update(TerrainData* terrainData, const TerrainNeighborhood& neighborhood, const SplatMaterialSettings& settings);
    // Forgets a terrain data that stopped being drawn by this terrain.
    void RemoveTerrainData(TerrainData* terrainData);

    // 0 the terrain shader, 3 the base-map generator; null when none was found.
    Shader* GetShader(int index) const { return index >= 0 && index < kShaderCount ? m_Shaders[index] : nullptr; }
    const SplatMaterialSettings& GetSettings() const { return m_Settings; }
    const TerrainNeighborhood& GetNeighborhood() const { return m_Neighborhood; }
    TerrainData* GetTerrainData() const { return m_TerrainData; }
    int GetUpdateCount() const { return m_UpdateCount; }

    // Set when a neighbour changed and the seams must be regenerated.
    void MarkForRegeneration() { m_NeedsRegeneration = true; }
    bool NeedsRegeneration() const { return m_NeedsRegeneration; }
    void ClearRegeneration() { m_NeedsRegeneration = false; }

private:
    TerrainData* m_TerrainData = nullptr;
    TerrainNeighborhood m_Neighborhood;
    SplatMaterialSettings m_Settings;
    Shader* m_Shaders[kShaderCount] = {};
    bool m_NeedsRegeneration = false;
    int m_UpdateCount = 0;
};
