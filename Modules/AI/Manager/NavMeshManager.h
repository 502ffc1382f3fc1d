#pragma once
// NavMeshManager: the one run-time owner of navigation: the navigation mesh with its
// shared query and height query, the crowd and the carving context. Every loaded
// NavMeshData becomes one surface of the mesh (its tiles, height data and generated
// links), shared by every scene that references the data and removed with the last of
// them. The manager keeps the registries of active obstacle and link components, offers
// carving its tiles (NavMeshTileHost) and links their connections (NavMeshLinkHost), and
// drives navigation once per frame from two player-loop systems.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "Modules/AI/Manager/NavMeshLinkHost.h"
#include "Modules/AI/Manager/NavMeshTileHost.h"
#include "Modules/AI/NavMesh/NavMeshTypes.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class CrowdManager;
class HeightMeshQuery;
class NavMesh;
class NavMeshAgent;
class NavMeshBuildManager;
class NavMeshCarving;
class NavMeshData;
class NavMeshObstacle;
class NavMeshQuery;
class NavMeshSettings;
class OffMeshLink;
class Object;
class Transform;

class NavMeshManager final : public NavMeshTileHost, public NavMeshLinkHost
{
public:
    // The steps of CreateNavMesh, for tests that make one of them fail.
    enum CreationStep
    {
        kCreateNothingFails,
        kCreateMesh,
        kCreateQuery,
        kCreateHeightQuery,
        kCreateCrowd,
    };

    struct ObstacleRecord
    {
        NavMeshObstacle* obstacle = nullptr;
        int32_t carveHandle = -1;
        uint64_t crowdHandle = 0;
    };
    struct NavMeshSurfaceInstance
    {
        int32_t surfaceID = 0;
        NavMeshData* data = nullptr;
        std::vector<NavMeshPolyRef> tileRefs;  // one per tile of the data, 0 when not in the mesh
        std::vector<NavMeshPolyRef> linkRefs;
    };
    struct SceneNavMeshData
    {
        NavMeshData* data = nullptr;
        int32_t sceneHandle = 0;
        int32_t surfaceID = 0;  // 0 when loading failed
    };

    NavMeshManager();
    ~NavMeshManager() override;
    NavMeshManager(const NavMeshManager&) = delete;
    NavMeshManager& operator=(const NavMeshManager&) = delete;

    // Mesh and data.
    void CreateNavMesh();
    void CleanupNavMesh();
    int32_t AddNavMeshData(NavMeshData& data, const Vector3f& position, const Quaternionf& rotation);
    int32_t LoadNavMeshData(NavMeshData& data, const Vector3f& position, const Quaternionf& rotation);
    void RemoveSurface(int32_t surfaceID);
    void LoadSceneNavMeshData(int32_t sceneHandle, NavMeshData* data);
    void UnloadSceneNavMeshData(int32_t sceneHandle);
    void RemoveNavMeshData(NavMeshData& data);
    void OnSceneLoaded(int32_t sceneHandle, const int32_t* loadedInstanceIDs, size_t count, int loadMode);
    void OnScenesMerged(int32_t sourceScene, int32_t destinationScene);
    void OnCollectUnusedAssetRoots(void* collector);
    int32_t GetSurfaceCount() const { return int32_t(m_Surfaces.size()); }
    const NavMeshSurfaceInstance* GetSurfaceInstance(int32_t surfaceID) const;
    const std::vector<SceneNavMeshData>& GetSceneData() const { return m_SceneData; }
    Vector3f GetLinkQueryExtents(int32_t agentTypeID) const override;
    void CarveSurface(int32_t surfaceID);
    void NotifyNavMeshAdded();

    // Registries.
    void RegisterAgent(NavMeshAgent& agent, int32_t& index);
    void UnregisterAgent(int32_t& index);
    const std::vector<NavMeshAgent*>& GetAgents() const { return m_Agents; }
    void RegisterObstacle(NavMeshObstacle& obstacle, int32_t& index);
    void UnregisterObstacle(int32_t& index);
    int32_t RegisterOffMeshLink(OffMeshLink& link) override;
    void UnregisterOffMeshLink(int32_t index) override;
    const std::vector<ObstacleRecord>& GetObstacles() const { return m_Obstacles; }
    const std::vector<OffMeshLink*>& GetOffMeshLinks() const { return m_OffMeshLinks; }

    // Off-mesh connections of link components; nothing, 0 or false while no mesh exists.
    uint64_t AddOffMeshConnection(const Vector3f& start, const Vector3f& end, int32_t userID, bool bidirectional, uint32_t area,
                                  int32_t agentTypeID) override;
    void RemoveOffMeshConnection(uint64_t ref) override;
    void SetOffMeshConnectionCostModifier(uint64_t ref, float cost) override;
    void SetOffMeshConnectionActive(uint64_t ref, bool active) override;
    bool GetOffMeshConnectionEnds(uint64_t ref, Vector3f* start, Vector3f* end) const override;

    // Tiles, for carving and run-time rebuilds.
    void CollectTileBounds(dynamic_array<NavMeshTileBounds>& tiles) const override;
    const unsigned char* GetTileData(int32_t surfaceID, int32_t tileIndex, int32_t* size) const override;
    const NavMeshBuildSettings* GetSurfaceBuildSettings(int32_t surfaceID) const override;
    bool GetSurfaceTransform(int32_t surfaceID, Vector3f* position, Quaternionf* rotation) const override;
    void RemoveTile(int32_t surfaceID, int32_t tileIndex) override;
    void RestoreTile(int32_t surfaceID, int32_t tileIndex) override;
    void ReplaceTile(int32_t surfaceID, int32_t tileIndex, unsigned char* data, int32_t size) override;
    void RemoveTiles(int32_t surfaceID, const std::vector<int32_t>& tileIndices);
    // After the data's tile list changed: keeps the mesh tiles whose bytes stayed, removes
    // those whose bytes went, adds the listed new ones, and carves the surface again.
    void UpdateSurfaceTiles(int32_t surfaceID, const NavMeshBuildSettings& settings, const std::vector<int32_t>& addedIndices);
    void FindSurfacesOfData(const NavMeshData& data, std::vector<int32_t>& surfaceIDs) const;

    // Frame passes.
    void Update(float deltaTime);
    void UpdateObstacles(float deltaTime);
    void UpdateCarving();
    // Writes the simulated poses of the agents into their transforms: one job per batch
    // of PartitionAgentBatches, so no two jobs write into one hierarchy. The moves are then
    // consumed for the agents' move interest, so they are not taken for outside moves.
    void UpdateAgentTransforms(float deltaTime);
    // Brings the crowd agents of transforms moved for the agents' move interest to their
    // transforms, in jobs of the transform change dispatch, then resizes the agents of
    // transforms whose scale changed.
    void SyncMovedAndScaledAgents();
    // The crowd agent of the transform's agent placed under the transform, through the
    // crowd's query jobIndex; nothing unless the agent follows its transform.
    void SyncAgentIfMoved(CrowdManager& crowd, Transform& transform, int jobIndex = 0);
    const std::vector<int32_t>& GetLastAgentBatches() const { return m_LastAgentBatches; }

    NavMesh* GetNavMesh() const { return m_NavMesh.get(); }
    NavMeshQuery* GetNavMeshQuery() const { return m_NavMeshQuery.get(); }
    HeightMeshQuery* GetHeightMeshQuery() const { return m_HeightMeshQuery.get(); }
    CrowdManager* GetCrowd() const { return m_Crowd.get(); }
    NavMeshBuildManager& GetBuildManager() const { return *m_BuildManager; }
    NavMeshCarving* GetCarving() const { return m_Carving.get(); }
    float GetAvoidanceHorizon() const { return m_AvoidanceHorizon; }
    int32_t GetPathIterationBudget() const { return m_PathIterationBudget; }

    void SetCreationFailureForTests(CreationStep step) { m_FailingStep = step; }
    // Outside play mode carving results are applied at once and links re-created every frame.
    void SetPlayModeForTests(bool playing) { m_Playing = playing; }
    bool IsPlaying() const { return m_Playing; }

private:
    bool InitializeCrowd();
    NavMeshSurfaceInstance* FindInstance(int32_t surfaceID);
    const NavMeshSurfaceInstance* FindInstanceConst(int32_t surfaceID) const;
    void ApplyPendingCarving();
    void CallScriptPreUpdate();

    float m_AvoidanceHorizon = 2.0f;
    int32_t m_PathIterationBudget = 100;
    Vector3f m_LinkQueryExtents{0.5f, 0.4f, 0.5f};
    std::vector<NavMeshAgent*> m_Agents;
    std::vector<int32_t> m_LastAgentBatches;
    std::vector<ObstacleRecord> m_Obstacles;
    std::vector<OffMeshLink*> m_OffMeshLinks;
    std::unique_ptr<NavMeshBuildManager> m_BuildManager;
    std::unique_ptr<CrowdManager> m_Crowd;
    std::unique_ptr<NavMeshCarving> m_Carving;
    std::unique_ptr<NavMesh> m_NavMesh;
    std::unique_ptr<NavMeshQuery> m_NavMeshQuery;
    std::unique_ptr<HeightMeshQuery> m_HeightMeshQuery;
    std::vector<NavMeshSurfaceInstance> m_Surfaces;  // ascending surface ID
    std::vector<SceneNavMeshData> m_SceneData;
    CreationStep m_FailingStep = kCreateNothingFails;
    bool m_Playing = true;
};

// The first entry of each batch of the agent transform update over n entries sorted by
// hierarchy: about ten agents a batch, at most 16, and a hierarchy never split between two.
// sameHierarchy(i) tells whether entry i belongs to the hierarchy of entry i - 1.
template<typename SameHierarchy>
std::vector<int32_t> PartitionAgentBatches(int32_t n, SameHierarchy&& sameHierarchy)
{
    std::vector<int32_t> starts;
    const int32_t jobs = std::min(n / 10 + 1, 16);
    int32_t begin = 0;
    for (int32_t made = 0; begin < n && made < jobs; ++made)
    {
        starts.push_back(begin);
        const int32_t left = jobs - made;
        int32_t end = begin + (n - begin) / left;
        if (made == jobs - 1)
            end = n;
        while (end < n && end > begin && sameHierarchy(end))
            ++end;
        begin = end;
    }
    return starts;
}

// Creates the process-wide manager and installs its two player-loop callbacks.
void InitializeNavMeshManager();
NavMeshManager* GetNavMeshManager();
void CleanupNavMeshManager();

// The player-loop callbacks: "PreUpdate/AIUpdate" and "PreLateUpdate/AIUpdatePostScript".
void AIUpdate();
void AIUpdatePostScript();
