#pragma once
// NavMeshBuildManager: the asynchronous run-time rebuilds of navigation data. Each
// operation runs its build on a job fence and carries the result (tiles to remove, new
// tiles, the settings built with); once per frame every finished operation, in list
// order, is integrated into its data and the mesh surfaces made from it, completed and
// released. An operation whose data goes away first is cancelled: it completes later
// without touching anything.

#include <cstdint>
#include <memory>
#include <vector>

#include "Modules/AI/Manager/NavMeshData.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Misc/AsyncOperation.h"

class NavMeshManager;

// What a finished build hands over.
struct NavMeshBuildData
{
    JobFence fence;
    NavMeshBuildSettings settings;
    std::vector<int32_t> removedTiles;
    std::vector<NavMeshTileData> newTiles;
    uint8_t cancel = 0;  // polled by the build job
};

class NavMeshBuildOperation final : public AsyncOperation
{
public:
    NavMeshBuildOperation(MemLabelId label, NavMeshData* target, const AABB& bounds);
    ~NavMeshBuildOperation() override;

    bool IsDone() const override { return m_Done != 0; }
    float GetProgress() const override { return m_Done ? 1.0f : 0.0f; }

    NavMeshData* GetTarget() const { return m_Target; }
    void ClearTarget() { m_Target = nullptr; }
    NavMeshBuildData* GetBuildData() const { return m_BuildData.get(); }
    // Takes the build's result; the operation counts as started from then on.
    void Start(std::unique_ptr<NavMeshBuildData> data);
    bool IsStarted() const { return m_Started != 0; }
    bool IsFinished() const;
    const AABB& GetBounds() const { return m_Bounds; }
    // Waits for the build and frees what it carried.
    void ReleaseBuildData();
    void MarkDone() { m_Done = 1; }

private:
    NavMeshData* m_Target;
    std::unique_ptr<NavMeshBuildData> m_BuildData;
    AABB m_Bounds;
    uint8_t m_Started = 0;
    uint8_t m_Done = 0;
};

class NavMeshBuildManager
{
public:
    explicit NavMeshBuildManager(NavMeshManager& manager) : m_Manager(manager) {}
    ~NavMeshBuildManager();
    NavMeshBuildManager(const NavMeshBuildManager&) = delete;
    NavMeshBuildManager& operator=(const NavMeshBuildManager&) = delete;

    // The manager holds a reference of its own until the operation is completed.
    void AddOperation(NavMeshBuildOperation& operation);
    // Integrates, completes and releases every started operation whose build finished.
    void Update();
    void CancelOperationsForData(const NavMeshData& data);
    size_t GetOperationCount() const { return m_Operations.size(); }

private:
    void Integrate(NavMeshBuildOperation& operation);

    NavMeshManager& m_Manager;
    std::vector<NavMeshBuildOperation*> m_Operations;
};
