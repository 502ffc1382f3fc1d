#include "Modules/Terrain/Public/TerrainManager.h"

#include <algorithm>

#include "Modules/Terrain/Public/Terrain.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GI/EnlightenSceneMapping.h"
#include "Runtime/Geometry/AABB.h"

namespace
{
TerrainManager* s_TerrainManager = nullptr;
} // namespace

void TerrainManager::AddTerrain(Terrain* terrain)
{
    if (std::find(m_ActiveTerrains.begin(), m_ActiveTerrains.end(), terrain) != m_ActiveTerrains.end())
        return;
    m_ActiveTerrains.push_back(terrain);
    SetDirty();
}

void TerrainManager::RemoveTerrain(Terrain* terrain)
{
    const auto at = std::find(m_ActiveTerrains.begin(), m_ActiveTerrains.end(), terrain);
    if (at == m_ActiveTerrains.end())
        return;
    std::copy(at + 1, m_ActiveTerrains.end(), at);
    m_ActiveTerrains.pop_back();
    SetDirty();
}

void TerrainManager::ShiftLightmapIndices(Terrain* const* terrains, size_t count, uint64_t staticShift, uint64_t dynamicShift)
{
    if ((staticShift >> 32) == 0 && (dynamicShift >> 32) == 0)
        return;
    for (size_t i = 0; i < count; ++i)
    {
        Terrain& terrain = *terrains[i];
        const uint32_t staticIndex = RemapLightmapIndex(terrain.GetLightmapIndex(0), staticShift);
        const uint32_t dynamicIndex = RemapLightmapIndex(terrain.GetLightmapIndex(1), dynamicShift);
        terrain.SetPackedLightmapIndices(staticIndex | (dynamicIndex << 16));
    }
}

void TerrainManager::RemapLightmapIndices(const int32_t* instanceIDs, size_t count, uint64_t lightmapRemap, uint64_t atlasRemap)
{
    dynamic_array<Terrain*> terrains(kMemTempAlloc);
    for (size_t i = 0; i < count; ++i)
        if (Terrain* terrain = PPtr<Terrain>(instanceIDs[i]).Get())
            terrains.push_back(terrain);
    ShiftLightmapIndices(terrains.data(), terrains.size(), lightmapRemap, atlasRemap);
}

void TerrainManager::RemapAllLightmapIndices(uint64_t lightmapRemap, uint64_t atlasRemap)
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindAllDerivedObjects(Terrain::GetTypeStatic(), objects, false);
    dynamic_array<Terrain*> terrains(kMemTempAlloc);
    for (Object* object : objects)
        terrains.push_back(static_cast<Terrain*>(object));
    ShiftLightmapIndices(terrains.data(), terrains.size(), lightmapRemap, atlasRemap);
}

bool TerrainManager::GetTerrainBounds(int32_t gameObjectInstanceID, AABB& bounds)
{
    GameObject* gameObject = PPtr<GameObject>(gameObjectInstanceID).Get();
    Terrain* terrain = gameObject != nullptr ? gameObject->QueryComponent<Terrain>() : nullptr;
    return terrain != nullptr && terrain->GetLocalBounds(bounds);
}

TerrainManager* GetTerrainManager()
{
    return s_TerrainManager;
}

void CreateTerrainManager()
{
    if (s_TerrainManager != nullptr)
        return;
    s_TerrainManager = NuvroNew<TerrainManager>(kMemTerrain);
    SetITerrainManager(s_TerrainManager);
}

void DestroyTerrainManager()
{
    if (s_TerrainManager == nullptr)
        return;
    if (GetITerrainManager() == s_TerrainManager)
        SetITerrainManager(nullptr);
    NuvroDelete(s_TerrainManager, kMemTerrain);
    s_TerrainManager = nullptr;
}
