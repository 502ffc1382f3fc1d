#pragma once
// The terrain module's service object: the list of active terrains (every enabled
// Terrain on an active game object, in the order they were enabled) and the engine's
// ITerrainManager, through which other modules reach terrains.

#include <cstdint>
#include <vector>

#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Utilities/dynamic_array.h"

class GameObject;
class Mesh;
class Object;
class Terrain;
struct TerrainPatchGeometry;

// The script side's automatic connection of neighbouring terrains, installed by the
// layer that reaches scripts.
typedef void (*TerrainAutoConnectFunction)();

class TerrainManager : public ITerrainManager
{
public:
    // Run by the first cull after the terrains or their automatic connection changed,
    // when there is a terrain to connect; null for none.
    static void SetAutoConnectFunction(TerrainAutoConnectFunction function);
    static TerrainAutoConnectFunction GetAutoConnectFunction();

    // Appends the terrain when it is not listed and marks the neighbours for
    // reconnection; a listed terrain changes nothing, the flag included.
    void AddTerrain(Terrain* terrain);
    void RemoveTerrain(Terrain* terrain);
    const dynamic_array<Terrain*>& GetActiveTerrains() const { return m_ActiveTerrains; }
    // Set when the terrains or their automatic connection changed.
    void SetDirty() { m_Dirty = true; }
    void ClearDirty() { m_Dirty = false; }
    bool IsDirty() const { return m_Dirty; }

    // Moves the lightmap indices of the terrains: each shift word holds the first index
    // to move (low 32 bits) and the offset (high 32 bits); 0xFFFE and 0xFFFF stay.
    static void ShiftLightmapIndices(Terrain* const* terrains, size_t count, uint64_t staticShift, uint64_t dynamicShift);

    void RemapLightmapIndices(const int32_t* instanceIDs, size_t count, uint64_t lightmapRemap, uint64_t atlasRemap) override;
    void RemapAllLightmapIndices(uint64_t lightmapRemap, uint64_t atlasRemap) override;
    bool GetTerrainBounds(int32_t gameObjectInstanceID, AABB& bounds) override;
    bool GetRealtimeLightmapScaleOffset(int32_t terrainInstanceID, float scaleOffset[4]) override;
    bool GetBakedLightmapScaleOffset(int32_t terrainInstanceID, float scaleOffset[4]) override;
    Material* GetTerrainMaterial(int32_t terrainInstanceID) override;
    Mesh* GetTerrainGIMesh(int32_t terrainInstanceID) override;
    ShaderPropertySheet* GetTerrainCustomPropertySheet(int32_t terrainInstanceID) override;
    PhysicsHeightField* GetPhysicsHeightField(int32_t terrainDataInstanceID) override;
    bool GetHeightmapScaleAndSize(int32_t terrainDataInstanceID, Vector3f& scale, Vector3f& size) override;
    bool KeepsTreePrototypeLayers(int32_t gameObjectInstanceID) override;
    void GetTreePrototypePrefabs(int32_t terrainDataInstanceID, dynamic_array<int32_t>& prefabInstanceIDs) override;
    void GetTreeInstances(int32_t terrainDataInstanceID, dynamic_array<TerrainTreePlacement>& instances) override;
    // The finest patches of a terrain data placed at the position, at full resolution
    // (TerrainPatchMeshes.cpp): false unless the object is a terrain data.
    bool CreatePatchMeshes(Object* object, const Vector3f& position, dynamic_array<Mesh*>& meshes);
    bool CollectPatchGeometry(Object* object, const Vector3f& position, std::vector<TerrainPatchGeometry>& geometry, const AABB& bounds);
    // The ground height at the world position over a terrain data placed at
    // terrainPosition: false unless the object is a terrain data whose heightmap spans an
    // area and the position lies over it (its edges included).
    bool GetInterpolatedHeight(Object* object, const Vector3f& terrainPosition, const Vector3f& position, float& height);
    // The same for the terrain data of the instance ID: false when it names none.
    bool GetInterpolatedHeight(int32_t terrainDataInstanceID, const Vector3f& terrainPosition, const Vector3f& position, float& height) override;

    // A camera's cull (TerrainCulling.cpp).
    TerrainCullRecords* ConnectNeighbors(int32_t cameraInstanceID, const CullingParameters& parameters) override;
    // The mesh trees of this frame and the LOD instance renderers each tree-drawing
    // terrain of the cull lists for the camera; no renderer of the view is prepared yet.
    void AddTreeRenderers(TerrainCullRecords& records, dynamic_array<AABB>& bounds, dynamic_array<SceneNode>& nodes) override;
    // Once a view is culled (its cull results): each visible LOD and billboard tree
    // renderer is prepared for the view, once however many lists name it.
    static void PrepareVisibleTreeRenderers(void* cullResults);
    const dynamic_array<uint8_t>& GetPreparedTreeRenderers() const { return m_PreparedTreeRenderers; }
    // The LOD group registry of every tree-drawing terrain's tree renderer, in its own slot.
    void CollectTreeCustomCullers(TerrainCullRecords& records, LODManager** slots, int32_t slotCount) override;
    void AddTerrainPatches(TerrainCullRecords& records, uint64_t sceneMask, dynamic_array<AABB>& bounds, dynamic_array<SceneNode>& nodes) override;
    void CollectVisiblePatches(TerrainCullRecords& records, CullResults& results) override;
    void ReleaseCullRecords(TerrainCullRecords* records) override;
    // The render nodes of the heightmap patches a light's shadow pass names (scene nodes of
    // renderer list 5), appended to the queue: patches drawn alone one node each, instanced
    // ones one node per half; how many were appended.
    uint32_t AppendShadowCasterPatchNodes(TerrainCullRecords& records, const int32_t* patchIndices, int32_t count, RenderNodeQueue& queue) override;

    void AddTerrainColliderUser(int32_t terrainDataInstanceID, int32_t colliderInstanceID) override;
    void RemoveTerrainColliderUser(int32_t terrainDataInstanceID, int32_t colliderInstanceID) override;

    TerrainManager();
    ~TerrainManager() override;

private:
    dynamic_array<Terrain*> m_ActiveTerrains;
    dynamic_array<uint8_t> m_PreparedTreeRenderers{kMemTerrain};
    bool m_Dirty = true;
};

// Null before the module started and after it stopped.
TerrainManager* GetTerrainManager();
void CreateTerrainManager();
void DestroyTerrainManager();
