#include "Modules/Terrain/Public/SplatMaterials.h"

void SplatMaterials::Update(TerrainData* terrainData, const TerrainNeighborhood& neighborhood, const SplatMaterialSettings& settings)
{
    m_TerrainData = terrainData;
    m_Neighborhood = neighborhood;
    m_Settings = settings;
    m_Shaders[0] = settings.shader;
    ++m_UpdateCount;
}

void SplatMaterials::RemoveTerrainData(TerrainData* terrainData)
{
    if (m_TerrainData == terrainData)
        m_TerrainData = nullptr;
}
