/*
 * Keeps the list of active terrains and answers questions about terrains and terrain data for the
 * rest of the engine. Most queries take an instance ID, resolve it through PPtr and report failure
 * by false, null or an empty list when it names no object of the wanted type. Some IDs name a
 * Terrain, some its GameObject and some a TerrainData, so callers must pass the right kind.
 * Changes to the list mark the manager dirty, which tells a later cull to connect neighbours
 * again. One manager exists between CreateTerrainManager and DestroyTerrainManager, and it is also
 * published as the ITerrainManager.
 */
#include "Modules/Terrain/Public/TerrainManager.h"

#include <algorithm>

#include "Modules/Terrain/Public/Terrain.h"
#include "Modules/Terrain/Public/TerrainData.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GI/EnlightenSceneMapping.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Misc/GlobalCallbacks.h"

namespace
{
TerrainManager* s_TerrainManager = nullptr;
// Lives outside the manager, so stopping and starting the manager leaves the function set. Null
// means that there is none.
TerrainAutoConnectFunction s_AutoConnect = nullptr;
} // namespace

void TerrainManager::SetAutoConnectFunction(TerrainAutoConnectFunction function)
{
    s_AutoConnect = function;
}

TerrainAutoConnectFunction TerrainManager::GetAutoConnectFunction()
{
    return s_AutoConnect;
}

// A terrain that is already listed returns before SetDirty, so enabling it again does not cause
// another neighbour connection.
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
    // Closes the gap by moving the later terrains down one place, which keeps the list in enable
    // order. Swapping in the last terrain would break that order.
    std::copy(at + 1, m_ActiveTerrains.end(), at);
    m_ActiveTerrains.pop_back();
    SetDirty();
}

// Applies one remap word to the static index and one to the dynamic index of each terrain. The
// pointers must not be null, and a terrain listed twice is shifted twice: with first index 2 and
// offset 5, index 2 becomes 7 and then 12.
void TerrainManager::ShiftLightmapIndices(Terrain* const* terrains, size_t count, uint64_t staticShift, uint64_t dynamicShift)
{
    // Work is needed if either word has something in its upper 32 bits. When just one has, both
    // indices still go through the remap, and the zero word leaves its index as it was.
    if ((staticShift >> 32) == 0 && (dynamicShift >> 32) == 0)
        return;
    for (size_t i = 0; i < count; ++i)
    {
        Terrain& terrain = *terrains[i];
        const uint32_t staticIndex = RemapLightmapIndex(terrain.GetLightmapIndex(0), staticShift);
        const uint32_t dynamicIndex = RemapLightmapIndex(terrain.GetLightmapIndex(1), dynamicShift);
        // The static index takes the low 16 bits and the dynamic index the high 16: static 7 and
        // dynamic 3 pack to 0x00030007. Each remapped index must fit 16 bits or it would spill
        // into the other half.
        terrain.SetPackedLightmapIndices(staticIndex | (dynamicIndex << 16));
    }
}

// Turns a world position into fractions of the heightmap's size and adds the terrain's own height
// to the sampled one. For a terrain at (10, 5, 20) that is 64 wide, x = 74 gives u = 64 / 64 = 1,
// which is still inside. The height is written on success alone, and the terrain's rotation plays
// no part.
bool TerrainManager::GetInterpolatedHeight(Object* object, const Vector3f& terrainPosition, const Vector3f& position, float& height)
{
    // The type is checked before the cast because the caller may hand in an object of another
    // class.
    const TerrainData* data = object != nullptr && object->Is<TerrainData>() ? static_cast<TerrainData*>(object) : nullptr;
    if (data == nullptr)
        return false;
    const Heightmap& heightmap = data->GetHeightmap();
    // An empty heightmap spans nothing: there is no height to divide into.
    const Vector3f size = heightmap.GetSize();
    if (heightmap.GetWidth() < 2 || heightmap.GetHeight() < 2 || size.x == 0.0f || size.z == 0.0f)
        return false;
    const float u = (position.x - terrainPosition.x) / size.x;
    const float v = (position.z - terrainPosition.z) / size.z;
    // Written as the ranges that hold, so that a position that is not a number is refused.
    if (!(u >= 0.0f && u <= 1.0f) || !(v >= 0.0f && v <= 1.0f))
        return false;
    height = terrainPosition.y + heightmap.GetInterpolatedHeight(u, v);
    return true;
}

void TerrainManager::RemapLightmapIndices(const int32_t* instanceIDs, size_t count, uint64_t lightmapRemap, uint64_t atlasRemap)
{
    dynamic_array<Terrain*> terrains(kMemTempAlloc);
    // IDs that resolve to no terrain are left out, so the shift below gets no null pointers.
    for (size_t i = 0; i < count; ++i)
        if (Terrain* terrain = PPtr<Terrain>(instanceIDs[i]).Get())
            terrains.push_back(terrain);
    ShiftLightmapIndices(terrains.data(), terrains.size(), lightmapRemap, atlasRemap);
}

void TerrainManager::RemapAllLightmapIndices(uint64_t lightmapRemap, uint64_t atlasRemap)
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    // Searches all Terrain objects rather than the active list, so terrains that are not enabled
    // have their indices moved as well.
    Object::FindAllDerivedObjects(Terrain::GetTypeStatic(), objects, false);
    dynamic_array<Terrain*> terrains(kMemTempAlloc);
    for (Object* object : objects)
        terrains.push_back(static_cast<Terrain*>(object));
    ShiftLightmapIndices(terrains.data(), terrains.size(), lightmapRemap, atlasRemap);
}

// Takes the ID of the game object that carries the terrain. The bounds are in the terrain's local
// space: moving the terrain does not move them.
bool TerrainManager::GetTerrainBounds(int32_t gameObjectInstanceID, AABB& bounds)
{
    GameObject* gameObject = PPtr<GameObject>(gameObjectInstanceID).Get();
    Terrain* terrain = gameObject != nullptr ? gameObject->QueryComponent<Terrain>() : nullptr;
    return terrain != nullptr && terrain->GetLocalBounds(bounds);
}

namespace
{
// Shared by the two getters below; which is 0 for the baked lightmap and 1 for the realtime one.
// The array is left untouched when the ID names no terrain.
bool TerrainLightmapScaleOffset(int32_t terrainInstanceID, int which, float scaleOffset[4])
{
    const Terrain* terrain = PPtr<Terrain>(terrainInstanceID).Get();
    if (terrain == nullptr)
        return false;
    const Vector4f st = terrain->GetLightmapTilingOffset(which);
    scaleOffset[0] = st.x;
    scaleOffset[1] = st.y;
    scaleOffset[2] = st.z;
    scaleOffset[3] = st.w;
    return true;
}
} // namespace

bool TerrainManager::GetRealtimeLightmapScaleOffset(int32_t terrainInstanceID, float scaleOffset[4])
{
    return TerrainLightmapScaleOffset(terrainInstanceID, 1, scaleOffset);
}

bool TerrainManager::GetBakedLightmapScaleOffset(int32_t terrainInstanceID, float scaleOffset[4])
{
    return TerrainLightmapScaleOffset(terrainInstanceID, 0, scaleOffset);
}

Material* TerrainManager::GetTerrainMaterial(int32_t terrainInstanceID)
{
    const Terrain* terrain = PPtr<Terrain>(terrainInstanceID).Get();
    return terrain != nullptr ? terrain->GetGIMaterial() : nullptr;
}

Mesh* TerrainManager::GetTerrainGIMesh(int32_t terrainInstanceID)
{
    // Not const, unlike in the neighbouring getters, because asking for the mesh may make it.
    Terrain* terrain = PPtr<Terrain>(terrainInstanceID).Get();
    return terrain != nullptr ? terrain->GetGIMesh() : nullptr;
}

ShaderPropertySheet* TerrainManager::GetTerrainCustomPropertySheet(int32_t terrainInstanceID)
{
    const Terrain* terrain = PPtr<Terrain>(terrainInstanceID).Get();
    return terrain != nullptr ? terrain->GetCustomPropertySheet() : nullptr;
}

namespace
{
TerrainData* FindTerrainData(int32_t instanceID)
{
    return PPtr<TerrainData>(instanceID).Get();
}
} // namespace

bool TerrainManager::GetInterpolatedHeight(int32_t terrainDataInstanceID, const Vector3f& terrainPosition, const Vector3f& position, float& height)
{
    TerrainData* data = FindTerrainData(terrainDataInstanceID);
    return data != nullptr && GetInterpolatedHeight(data, terrainPosition, position, height);
}

// Makes the physics data at the first request and returns the kept one afterwards. The result can
// still be null after the attempt, as without a physics module, so callers must check it.
PhysicsHeightField* TerrainManager::GetPhysicsHeightField(int32_t terrainDataInstanceID)
{
    TerrainData* data = FindTerrainData(terrainDataInstanceID);
    if (data == nullptr)
        return nullptr;
    Heightmap& heightmap = data->GetHeightmap();
    if (heightmap.GetPhysicsData() == nullptr)
        heightmap.CreatePhysicsData();
    return heightmap.GetPhysicsData();
}

bool TerrainManager::GetHeightmapScaleAndSize(int32_t terrainDataInstanceID, Vector3f& scale, Vector3f& size)
{
    const TerrainData* data = FindTerrainData(terrainDataInstanceID);
    if (data == nullptr)
        return false;
    scale = data->GetHeightmap().GetScale();
    size = data->GetHeightmap().GetSize();
    return true;
}

// False covers a missing game object and one without a terrain as well as a terrain with the
// option off.
bool TerrainManager::KeepsTreePrototypeLayers(int32_t gameObjectInstanceID)
{
    GameObject* gameObject = PPtr<GameObject>(gameObjectInstanceID).Get();
    const Terrain* terrain = gameObject != nullptr ? gameObject->QueryComponent<Terrain>() : nullptr;
    return terrain != nullptr && terrain->m_PreserveTreePrototypeLayers;
}

void TerrainManager::GetTreePrototypePrefabs(int32_t terrainDataInstanceID, dynamic_array<int32_t>& prefabInstanceIDs)
{
    // Cleared before the lookup, so an ID of no terrain data gives an empty list instead of the
    // caller's old entries.
    prefabInstanceIDs.clear();
    TerrainData* data = FindTerrainData(terrainDataInstanceID);
    if (data == nullptr)
        return;
    // Each prototype gets an entry, with 0 for a missing prefab. Skipping those would move later
    // prefabs to other places, and the prototypeIndex of the tree placements would then pick the
    // wrong one.
    for (const TreePrototype& prototype : data->GetTreeDatabase().GetTreePrototypes())
        prefabInstanceIDs.push_back(prototype.prefab.Get() != nullptr ? prototype.prefab.GetInstanceID() : 0);
}

void TerrainManager::GetTreeInstances(int32_t terrainDataInstanceID, dynamic_array<TerrainTreePlacement>& instances)
{
    instances.clear();
    TerrainData* data = FindTerrainData(terrainDataInstanceID);
    if (data == nullptr)
        return;
    // Positions and scales are copied as the tree database stores them, without applying the
    // terrain's size or position.
    for (const TreeInstance& tree : data->GetTreeDatabase().GetTreeInstances())
    {
        TerrainTreePlacement placement;
        placement.x = tree.position.x;
        placement.y = tree.position.y;
        placement.z = tree.position.z;
        placement.widthScale = tree.widthScale;
        placement.heightScale = tree.heightScale;
        placement.prototypeIndex = tree.index;
        instances.push_back(placement);
    }
}

// An ID that resolves to no terrain data is ignored without a report, here and in the removal
// below.
void TerrainManager::AddTerrainColliderUser(int32_t terrainDataInstanceID, int32_t colliderInstanceID)
{
    if (TerrainData* data = FindTerrainData(terrainDataInstanceID))
        data->AddColliderUser(colliderInstanceID);
}

void TerrainManager::RemoveTerrainColliderUser(int32_t terrainDataInstanceID, int32_t colliderInstanceID)
{
    if (TerrainData* data = FindTerrainData(terrainDataInstanceID))
        data->RemoveColliderUser(colliderInstanceID);
}

TerrainManager* GetTerrainManager()
{
    return s_TerrainManager;
}

TerrainManager::TerrainManager()
{
    // Must be matched by the Unregister in the destructor, with the same function, so that no
    // callback outlives the manager.
    GetGlobalCallbacks().cullingFinished.Register(&TerrainManager::PrepareVisibleTreeRenderers);
}

TerrainManager::~TerrainManager()
{
    GetGlobalCallbacks().cullingFinished.Unregister(&TerrainManager::PrepareVisibleTreeRenderers);
}

void CreateTerrainManager()
{
    if (s_TerrainManager != nullptr)
        return;
    // Kept only once built: a constructor that throws leaves none (its block freed), so a
    // later start makes one again.
    s_TerrainManager = NuvroNew<TerrainManager>(kMemTerrain);
    // Published after construction has finished, so users of the interface do not meet a
    // half-built manager.
    SetITerrainManager(s_TerrainManager);
}

void DestroyTerrainManager()
{
    if (s_TerrainManager == nullptr)
        return;
    // Withdraws the interface only if it still points to this manager, leaving one that somebody
    // else has set. This comes before the delete so that the interface does not point to freed
    // memory.
    if (GetITerrainManager() == s_TerrainManager)
        SetITerrainManager(nullptr);
    NuvroDelete(s_TerrainManager, kMemTerrain);
    // Lets a second stop return early and a later start build a new manager.
    s_TerrainManager = nullptr;
}
