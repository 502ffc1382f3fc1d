/*
 * Keeps run-time builds in a list and polls their job fences from Update, so a build still running
 * is left for a later frame. A finished one goes through Integrate, which changes the mesh
 * surfaces and the data in a fixed order because both are addressed by tile index. Cancelling
 * leaves the operation in the list with its target cleared, so the same Update path still
 * completes it.
 */
#include "Modules/AI/Manager/NavMeshBuildManager.h"

#include "Modules/AI/Manager/NavMeshManager.h"
#include "Runtime/Concurrency/JobSystem.h"

NavMeshBuildOperation::NavMeshBuildOperation(MemLabelId label, NavMeshData* target, const AABB& bounds)
    : AsyncOperation(label), m_Target(target), m_Bounds(bounds)
{
}

NavMeshBuildOperation::~NavMeshBuildOperation() { ReleaseBuildData(); }

void NavMeshBuildOperation::Start(std::unique_ptr<NavMeshBuildData> data)
{
    m_BuildData = std::move(data);
    m_Started = 1;
}

bool NavMeshBuildOperation::IsFinished() const
{
    // A null build also counts as finished, so Update asks IsStarted first; otherwise an operation
    // still waiting for Start would be completed.
    return m_BuildData == nullptr || m_BuildData->fence.IsEmpty() || IsFenceDone(m_BuildData->fence);
}

void NavMeshBuildOperation::ReleaseBuildData()
{
    if (!m_BuildData)
        return;
    // The job works on this block until its fence is done, so it must not be freed before the
    // wait. A second call finds no build and does nothing.
    if (!m_BuildData->fence.IsEmpty())
        m_BuildData->fence.Sync();
    m_BuildData.reset();
}

NavMeshBuildManager::~NavMeshBuildManager()
{
    for (NavMeshBuildOperation* operation : m_Operations)
        operation->Release();
    m_Operations.clear();
}

void NavMeshBuildManager::AddOperation(NavMeshBuildOperation& operation)
{
    operation.Retain();
    m_Operations.push_back(&operation);
}

void NavMeshBuildManager::Integrate(NavMeshBuildOperation& operation)
{
    NavMeshData* data = operation.GetTarget();
    NavMeshBuildData* build = operation.GetBuildData();
    if (data == nullptr || build == nullptr)
        return;
    if (!build->fence.IsEmpty())
        build->fence.Sync();
    if (build->removedTiles.empty() && build->newTiles.empty())
        return;
    std::vector<int32_t> surfaces;
    m_Manager.FindSurfacesOfData(*data, surfaces);
    // The removed indices refer to the old tile list, so the surfaces drop those tiles before
    // UpdateTiles renumbers it; the added indices exist only afterwards.
    for (int32_t id : surfaces)
        m_Manager.RemoveTiles(id, build->removedTiles);
    std::vector<int32_t> added;
    data->UpdateTiles(build->removedTiles, build->newTiles, added);
    data->m_SourceBounds = operation.GetBounds();
    data->m_NavMeshBuildSettings = build->settings;
    for (int32_t id : surfaces)
        m_Manager.UpdateSurfaceTiles(id, build->settings, added);
}

void NavMeshBuildManager::Update()
{
    std::vector<NavMeshBuildOperation*> finished;
    for (size_t i = 0; i < m_Operations.size();)
    {
        NavMeshBuildOperation* operation = m_Operations[i];
        if (operation->IsStarted() && operation->IsFinished())
        {
            finished.push_back(operation);
            m_Operations.erase(m_Operations.begin() + std::ptrdiff_t(i));
        }
        else
            ++i;
    }
    // Callbacks run after the scan, so one that adds an operation cannot upset the loop over
    // m_Operations.
    for (NavMeshBuildOperation* operation : finished)
    {
        Integrate(*operation);
        operation->ReleaseBuildData();
        operation->MarkDone();
        operation->InvokeCompletionEvent();
        operation->Release();
    }
}

void NavMeshBuildManager::CancelOperationsForData(const NavMeshData& data)
{
    for (NavMeshBuildOperation* operation : m_Operations)
    {
        if (operation->GetTarget() != &data)
            continue;
        if (NavMeshBuildData* build = operation->GetBuildData())
        {
            // Set before the wait, so that a job polling it can end early.
            build->cancel = 1;
            if (!build->fence.IsEmpty())
                build->fence.Sync();
        }
        operation->ClearTarget();
    }
}
