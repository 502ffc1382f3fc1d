/*
 * Keeps the process's one navigation mesh and everything that lives on it: surfaces made from data
 * assets, agents, obstacles, links, crowd simulation and carving. Adding data creates the mesh on
 * demand, puts the asset's tiles in without copying them, carves the new surface and then tells
 * agents and links. Two player-loop callbacks drive each frame: the first finishes carving,
 * updates links, steps the crowd and moves transforms; the later one refreshes obstacles and
 * starts new carving. Carving jobs read the mesh, so code that changes surfaces applies pending
 * results first. Tile bytes belong to the assets, so a surface has to go before its data does.
 */
#include "Modules/AI/Manager/NavMeshManager.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

#include "Modules/AI/Carving/NavMeshCarving.h"
#include "Modules/AI/Crowd/CrowdManager.h"
#include "Modules/AI/Manager/HeightMeshQuery.h"
#include "Modules/AI/Manager/NavMeshAgent.h"
#include "Modules/AI/Manager/NavMeshBuildManager.h"
#include "Modules/AI/Manager/NavMeshData.h"
#include "Modules/AI/Manager/NavMeshObstacle.h"
#include "Modules/AI/Manager/NavMeshProjectSettings.h"
#include "Modules/AI/Manager/NavMeshSettings.h"
#include "Modules/AI/Manager/OffMeshLink.h"
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"
#include "Modules/AI/NavMesh/NavMeshTileData.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Misc/UnusedAssets.h"
#include "Runtime/ScriptBindings/FeatureModuleScriptClasses.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Utilities/Word.h"

namespace
{
NavMeshManager* s_NavMeshManager = nullptr;

// Size of the search node pool, used for the manager's own query and for the crowd.
constexpr int kQueryNodes = 4096;
// Flags are 32-bit masks with one bit per area. Shifting by 32 or more would be undefined, so each
// use of an area index is checked against this limit.
constexpr uint32_t kAreaLimit = 32;

bool IsSettingsLoadMode(int loadMode) { return loadMode == 1 || loadMode == 5 || loadMode == 6; }

// An area flag, or none for an area index beyond the 32 a mask can hold.
uint32_t AreaFlag(uint32_t area) { return area < kAreaLimit ? 1u << area : 0u; }

// Finds the component on the object behind a transform change. A hierarchy slot may hold no
// transform and a transform no object; each of these gives null.
template<typename Component>
Component* ComponentOfAccess(const TransformAccess& access)
{
    const Transform* transform = access.hierarchy != nullptr ? access.hierarchy->transforms[access.index] : nullptr;
    GameObject* gameObject = transform != nullptr ? transform->GetGameObject() : nullptr;
    return gameObject != nullptr ? gameObject->QueryComponent<Component>() : nullptr;
}

// System 3 gives the mask 8. An unregistered system (-1) gives an empty mask, which matches
// nothing.
uint64_t SystemBit(int32_t system) { return system >= 0 ? uint64_t(1) << system : 0; }

// Takes the pending changes of the systems without doing anything with them.
void ConsumeChanges(TransformChangeDispatch& changes, int32_t system)
{
    if (system < 0 || (changes.GetDirtySystems() & SystemBit(system)) == 0)
        return;
    // Fetching the changes is what clears them; the list itself is thrown away.
    dynamic_array<TransformAccess> consumed(kMemTempAlloc);
    changes.GetChangedTransforms(system, consumed);
}

// A job of moved agent transforms: each job index has its own query of the crowd.
void SyncMovedAgentsJob(void* userData, uint32_t jobIndex, const TransformAccess* accesses, const uint64_t*, uint32_t count)
{
    // Runs on worker threads. jobIndex selects the crowd query, so two jobs do not search with the
    // same one.
    NavMeshManager& manager = *static_cast<NavMeshManager*>(userData);
    for (uint32_t i = 0; i < count; ++i)
    {
        const Transform* transform = accesses[i].hierarchy->transforms[accesses[i].index];
        if (transform != nullptr)
            manager.SyncAgentIfMoved(*manager.GetCrowd(), const_cast<Transform&>(*transform), int(jobIndex));
    }
}

// One agent with its place in the transform storage, which is the key for sorting and batching.
struct AgentTransformEntry
{
    NavMeshAgent* agent;
    TransformHierarchy* hierarchy;
    uint32_t node;
};

// Shared by the batches of one pass. Its pointers lead to local arrays of UpdateAgentTransforms,
// so the jobs must be finished before that method returns.
struct AgentTransformJobData
{
    const AgentTransformEntry* entries;
    const int32_t* batchStarts;
    int32_t batchCount;
    int32_t entryCount;
    uint8_t* changed;
    float deltaTime;
};

void UpdateAgentTransformBatch(void* userData, uint32_t batch)
{
    const AgentTransformJobData& job = *static_cast<const AgentTransformJobData*>(userData);
    // The last batch has no following start and ends at entryCount. With starts {0, 3} and 5
    // entries, batch 0 covers 0 to 2 and batch 1 covers 3 and 4.
    const int32_t begin = job.batchStarts[batch];
    const int32_t end = int32_t(batch) + 1 < job.batchCount ? job.batchStarts[batch + 1] : job.entryCount;
    // Each entry writes a byte of its own, so batches need no lock between them.
    for (int32_t i = begin; i < end; ++i)
        job.changed[i] = job.entries[i].agent->UpdateTransform(job.deltaTime) ? 1 : 0;
}
} // namespace

// The build manager lives as long as this object, so the other methods use it without a null
// check.
NavMeshManager::NavMeshManager() : m_BuildManager(std::make_unique<NavMeshBuildManager>(*this)) {}

// The cleanup still works with the crowd and the carving, so both are released after it.
NavMeshManager::~NavMeshManager()
{
    CleanupNavMesh();
    m_BuildManager.reset();
    m_Crowd.reset();
    m_Carving.reset();
}

// Binary search: m_Surfaces is kept sorted by surface ID. The pointer holds only until a surface
// is added or removed. Returns null for an unknown ID.
NavMeshManager::NavMeshSurfaceInstance* NavMeshManager::FindInstance(int32_t surfaceID)
{
    auto it = std::lower_bound(m_Surfaces.begin(), m_Surfaces.end(), surfaceID,
                               [](const NavMeshSurfaceInstance& s, int32_t id) { return s.surfaceID < id; });
    return it != m_Surfaces.end() && it->surfaceID == surfaceID ? &*it : nullptr;
}

const NavMeshManager::NavMeshSurfaceInstance* NavMeshManager::FindInstanceConst(int32_t surfaceID) const
{
    return const_cast<NavMeshManager*>(this)->FindInstance(surfaceID);
}

const NavMeshManager::NavMeshSurfaceInstance* NavMeshManager::GetSurfaceInstance(int32_t surfaceID) const { return FindInstanceConst(surfaceID); }

// Waits for the carving under way and puts its tiles into the mesh. Call it before changing
// surfaces or tiles, since the job reads them.
void NavMeshManager::ApplyPendingCarving()
{
    if (m_Carving)
        m_Carving->ApplyCarveResults();
}

// Makes the crowd the first time and connects it to the current mesh each time. The crowd outlives
// a mesh, so a later call only sets the tuning values and the new mesh. A crowd that fails to
// initialize is dropped and m_Crowd stays null.
bool NavMeshManager::InitializeCrowd()
{
    if (!m_Crowd)
    {
        auto crowd = std::make_unique<CrowdManager>();
        if (!crowd->Initialize(4))
            return false;
        ObstacleAvoidanceParams presets[kAvoidancePresetCount];
        // Preset 0 comes from the crowd's own defaults, and only the presets after it are written
        // back.
        presets[0] = crowd->GetAvoidanceParams(0);
        SetAvoidanceQualityPresets(presets);
        for (int preset = 1; preset < kAvoidancePresetCount; ++preset)
            crowd->SetAvoidanceParams(preset, presets[preset]);
        m_Crowd = std::move(crowd);
    }
    m_Crowd->SetAvoidanceHorizon(m_AvoidanceHorizon);
    m_Crowd->SetPathIterationBudget(m_PathIterationBudget);
    return m_Crowd->SetNavMesh(m_NavMesh.get(), kQueryNodes);
}

// Builds the parts in the order of their dependence, the query on the mesh and the crowd on both.
// The first failing step sets the reason, which skips the steps after it; one error is logged and
// the parts made so far are removed. Callers therefore test m_NavMesh alone to learn whether it
// worked. m_FailingStep makes a chosen step fail on purpose.
void NavMeshManager::CreateNavMesh()
{
    CleanupNavMesh();
    const char* reason = nullptr;
    if (m_FailingStep != kCreateMesh)
        m_NavMesh = std::make_unique<NavMesh>();
    if (!m_NavMesh)
        reason = "Out of memory";
    if (reason == nullptr && m_FailingStep != kCreateQuery)
    {
        m_NavMeshQuery = std::make_unique<NavMeshQuery>(m_NavMesh.get(), kQueryNodes);
        // The constructor cannot return an error, so the status is asked for; a failed query is
        // treated like one that was never made.
        if (NavMeshStatusFailed(m_NavMeshQuery->GetInitStatus()))
            m_NavMeshQuery.reset();
    }
    if (reason == nullptr && !m_NavMeshQuery)
        reason = "Query allocation";
    if (reason == nullptr && m_FailingStep != kCreateHeightQuery)
        m_HeightMeshQuery = std::make_unique<HeightMeshQuery>();
    if (reason == nullptr && !m_HeightMeshQuery)
        reason = "Height query allocation";
    if (reason == nullptr && (m_FailingStep == kCreateCrowd || !InitializeCrowd()))
        reason = "Crowd initialization";
    if (reason != nullptr)
    {
        ErrorString(FormatString("Creating NavMesh failed: '%s'", reason).c_str());
        CleanupNavMesh();
        return;
    }
    // Made last, once the mesh is complete, and kept through later cleanups.
    if (!m_Carving)
        m_Carving = std::make_unique<NavMeshCarving>(*this);
}

// Takes the mesh down while agents, links and assets stay. The order matters: agents and links let
// go of their crowd entries and connections while the crowd and the mesh still exist. The crowd
// and the carving objects are kept for the next mesh.
void NavMeshManager::CleanupNavMesh()
{
    for (NavMeshAgent* agent : m_Agents)
        agent->RemoveFromCrowd();
    for (OffMeshLink* link : m_OffMeshLinks)
        link->ClearConnection();
    // The carving job reads the mesh: it finishes before the mesh goes.
    ApplyPendingCarving();
    // The crowd survives, so it must be detached before the mesh it points to is destroyed.
    if (m_Crowd)
        m_Crowd->SetNavMesh(nullptr, kQueryNodes);
    // The query was built on a pointer to the mesh and goes before it.
    m_NavMeshQuery.reset();
    m_HeightMeshQuery.reset();
    m_NavMesh.reset();
    m_Surfaces.clear();
    // Tuning goes back to the defaults; the next InitializeCrowd hands these values to the crowd.
    m_AvoidanceHorizon = 2.0f;
    m_PathIterationBudget = 100;
}

// Returns the new surface ID, or 0 when the mesh or the surface could not be made. The data must
// stay alive until the surface is removed, because the mesh uses its tile bytes in place.
int32_t NavMeshManager::AddNavMeshData(NavMeshData& data, const Vector3f& position, const Quaternionf& rotation)
{
    bool created = false;
    if (!m_NavMesh)
    {
        CreateNavMesh();
        if (!m_NavMesh)
            return 0;
        created = true;
    }
    const int32_t id = LoadNavMeshData(data, position, rotation);
    if (id != 0)
    {
        // Carving comes before the notification, so that agents and links place themselves on
        // ground that already has its holes.
        CarveSurface(id);
        NotifyNavMeshAdded();
        return id;
    }
    // A mesh made just for this failed load is dropped again, unless links or connections have
    // come to use it.
    if (created && m_Surfaces.empty() && m_OffMeshLinks.empty() && m_NavMesh->GetFirstOffMeshConnection() == nullptr)
        CleanupNavMesh();
    return 0;
}

// Adds a surface with its tiles, height data and generated links, and records what was added so
// RemoveSurface can undo it. A bad tile fails the whole load and returns 0; a refused link only
// ends the adding of links.
int32_t NavMeshManager::LoadNavMeshData(NavMeshData& data, const Vector3f& position, const Quaternionf& rotation)
{
    const NavMeshBuildSettings& s = data.m_NavMeshBuildSettings;
    // Remembered as the fallback of GetLinkQueryExtents for agent types without settings.
    m_LinkQueryExtents = Vector3f(s.agentRadius, s.agentClimb, s.agentRadius);
    ApplyPendingCarving();
    const int32_t id = m_NavMesh->CreateSurface(int(data.m_NavMeshTiles.size()), s, position, rotation);
    NavMeshSurfaceInstance instance;
    instance.surfaceID = id;
    instance.data = &data;
    // Runs parallel to the asset's tile list: tileRefs[i] is the mesh tile of tile i, and 0 means
    // that it is not in the mesh. Empty tiles keep their slot so that the indices match.
    instance.tileRefs.assign(data.m_NavMeshTiles.size(), 0);
    for (size_t i = 0; i < data.m_NavMeshTiles.size(); ++i)
    {
        NavMeshTileData& tile = data.m_NavMeshTiles[i];
        if (tile.m_MeshData.empty())
            continue;
        NavMeshPolyRef ref = 0;
        // The flags are 0, not kTileFreeData: the bytes stay the property of the asset and the
        // mesh must not free them.
        const NavMeshStatus status = m_NavMesh->AddTile(tile.m_MeshData.data(), int32_t(tile.m_MeshData.size()), 0, id, &ref);
        if (NavMeshStatusFailed(status))
        {
            if (status & (kNavMeshWrongMagic | kNavMeshWrongVersion))
                ErrorString("Loading NavMesh failed - wrong format. Please rebake the NavMesh.");
            else if (status & kNavMeshOutOfMemory)
                ErrorString("Loading NavMesh failed - out of memory.");
            else
                ErrorString(FormatString("Loading NavMesh tile #%d failed. Error code: %x", int(i), status).c_str());
            // Nothing may point into the asset's bytes once it fails: the tiles added so far
            // and the surface go again.
            for (NavMeshPolyRef added : instance.tileRefs)
                if (added != 0)
                    m_NavMesh->RemoveTile(added, id, nullptr, nullptr);
            m_NavMesh->RemoveSurface(id);
            return 0;
        }
        instance.tileRefs[i] = ref;
    }
    // Passes pointers to the asset's own lists, which must stay in place until RemoveSurface takes
    // the surface out of the height query.
    m_HeightMeshQuery->AddSurface(id, &data.m_HeightMeshes, &data.m_Heightmaps, s.cellSize, s.agentClimb);
    for (size_t i = 0; i < data.m_OffMeshLinks.size(); ++i)
    {
        const AutoOffMeshLinkData& link = data.m_OffMeshLinks[i];
        NavMeshPolyRef ref = 0;
        // An area beyond the 32 names no flag and no cost: such a link is not added.
        if (link.m_Area < kAreaLimit)
        {
            OffMeshConnectionParams params{};
            params.start = link.m_Start;
            params.end = link.m_End;
            params.up = Vector3f(0, 1, 0);
            params.width = 0.0f;
            params.costModifier = -1.0f;
            params.linkDirection = link.m_LinkDirection;
            params.flags = AreaFlag(link.m_Area);
            params.area = link.m_Area;
            params.linkType = link.m_LinkType;
            // Generated links have no component behind them. Update skips connections with user ID
            // 0 when it looks for riders.
            params.userID = 0;
            params.agentTypeID = data.m_AgentTypeID;
            ref = m_NavMesh->AddOffMeshConnection(params, s.agentRadius, s.agentClimb);
        }
        if (ref == 0)
        {
            // The index equals the number of links already added: when link 2 of 5 is refused,
            // links 0 and 1 stay and the message says 2 out of 5.
            WarningString(FormatString("Only %d autogenerated OffMeshLinks have been loaded out of a total of %d.", int(i), int(data.m_OffMeshLinks.size())).c_str());
            break;
        }
        instance.linkRefs.push_back(ref);
    }
    // Inserting at the lower bound keeps the list sorted, which FindInstance relies on.
    auto it = std::lower_bound(m_Surfaces.begin(), m_Surfaces.end(), id, [](const NavMeshSurfaceInstance& e, int32_t v) { return e.surfaceID < v; });
    if (it != m_Surfaces.end() && it->surfaceID == id)
        *it = std::move(instance);
    else
        m_Surfaces.insert(it, std::move(instance));
    return id;
}

// Lets agents and links without a place try again on the changed mesh. The size is read anew on
// each turn, so a callback that registers something does not break the loop.
void NavMeshManager::NotifyNavMeshAdded()
{
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->OnNavMeshAdded();
    for (size_t i = 0; i < m_OffMeshLinks.size(); ++i)
        m_OffMeshLinks[i]->OnNavMeshAdded();
}

// Carves one surface to the end before returning, where the frame pass would leave the job
// running. Does nothing before the carving object exists.
void NavMeshManager::CarveSurface(int32_t surfaceID)
{
    if (!m_Carving)
        return;
    m_Carving->ApplyCarveResults();
    // A time step of 0 brings obstacle shapes and carve registrations up to date without letting
    // time pass for them.
    UpdateObstacles(0.0f);
    m_Carving->AddDirtySurface(surfaceID);
    m_Carving->PrepareCarving();
    m_Carving->ScheduleCarving();
    m_Carving->ApplyCarveResults();
}

// Undoes LoadNavMeshData. The height query lets go of the asset's lists first, then links and
// tiles leave the mesh, and the surface goes once it is empty. An unknown ID is ignored.
void NavMeshManager::RemoveSurface(int32_t surfaceID)
{
    ApplyPendingCarving();
    auto it = std::lower_bound(m_Surfaces.begin(), m_Surfaces.end(), surfaceID,
                               [](const NavMeshSurfaceInstance& e, int32_t v) { return e.surfaceID < v; });
    if (it == m_Surfaces.end() || it->surfaceID != surfaceID)
        return;
    if (m_HeightMeshQuery)
        m_HeightMeshQuery->RemoveSurface(surfaceID);
    for (size_t i = it->linkRefs.size(); i-- > 0;)
        m_NavMesh->RemoveOffMeshConnection(it->linkRefs[i]);
    for (NavMeshPolyRef ref : it->tileRefs)
        if (ref != 0)
            m_NavMesh->RemoveTile(ref, surfaceID, nullptr, nullptr);
    m_Surfaces.erase(it);
    m_NavMesh->RemoveSurface(surfaceID);
}

// Gives a scene its navigation data and records which surface it uses, even when loading failed
// and the ID is 0.
void NavMeshManager::LoadSceneNavMeshData(int32_t sceneHandle, NavMeshData* data)
{
    if (data == nullptr)
        return;
    // Any scene that loaded the data shares its surface: a record of a scene whose load
    // failed must not make this scene add a second surface beside another scene's.
    for (const SceneNavMeshData& record : m_SceneData)
    {
        if (record.data == data && record.surfaceID != 0)
        {
            // Returns straight after push_back, which may move the list and leave the loop's
            // reference dangling.
            m_SceneData.push_back({data, sceneHandle, record.surfaceID});
            return;
        }
    }
    const int32_t id = AddNavMeshData(*data, data->m_Position, data->m_Rotation);
    m_SceneData.push_back({data, sceneHandle, id});
}

// The surface goes with its last user. If scenes 1 and 2 share surface 7, unloading 1 only drops a
// record; unloading 2 then removes the surface.
void NavMeshManager::UnloadSceneNavMeshData(int32_t sceneHandle)
{
    auto it = std::find_if(m_SceneData.begin(), m_SceneData.end(), [&](const SceneNavMeshData& r) { return r.sceneHandle == sceneHandle; });
    if (it == m_SceneData.end())
        return;
    const int32_t id = it->surfaceID;
    *it = m_SceneData.back();
    m_SceneData.pop_back();
    const bool stillUsed = std::any_of(m_SceneData.begin(), m_SceneData.end(), [&](const SceneNavMeshData& r) { return r.surfaceID == id; });
    if (!stillUsed && id != 0)
        RemoveSurface(id);
}

// Removes every trace of the data: its surfaces, the scene records that name it and the builds
// working on it. Must run before the data is destroyed.
void NavMeshManager::RemoveNavMeshData(NavMeshData& data)
{
    std::vector<int32_t> ids;
    // The IDs are collected first, because RemoveSurface erases from the list that would otherwise
    // be walked.
    FindSurfacesOfData(data, ids);
    for (int32_t id : ids)
        RemoveSurface(id);
    for (size_t i = 0; i < m_SceneData.size();)
    {
        if (m_SceneData[i].data == &data)
        {
            // The last record takes this slot, so i stays put and the moved record is checked
            // next.
            m_SceneData[i] = m_SceneData.back();
            m_SceneData.pop_back();
        }
        else
            ++i;
    }
    m_BuildManager->CancelOperationsForData(data);
}

// In the modes IsSettingsLoadMode accepts, the first settings object among the loaded ones counts;
// in other modes it is the current settings. Without settings or data the scene gets no record.
void NavMeshManager::OnSceneLoaded(int32_t sceneHandle, const int32_t* loadedInstanceIDs, size_t count, int loadMode)
{
    NavMeshSettings* settings = nullptr;
    if (IsSettingsLoadMode(loadMode))
    {
        for (size_t i = 0; i < count && settings == nullptr; ++i)
        {
            Object* object = Object::IDToPointer(loadedInstanceIDs[i]);
            if (object != nullptr && object->Is<NavMeshSettings>())
                settings = static_cast<NavMeshSettings*>(object);
        }
    }
    else
        settings = GetNavMeshSettings();
    if (settings != nullptr)
        LoadSceneNavMeshData(sceneHandle, settings->GetNavMeshData());
}

// Only the owner of the records changes; the surfaces stay as they are, so agents notice nothing.
void NavMeshManager::OnScenesMerged(int32_t sourceScene, int32_t destinationScene)
{
    for (SceneNavMeshData& record : m_SceneData)
        if (record.sceneHandle == sourceScene)
            record.sceneHandle = destinationScene;
}

// Marks the data of live surfaces as used. The mesh points into their bytes, so unloading one as
// unused would leave the mesh with dangling tiles.
void NavMeshManager::OnCollectUnusedAssetRoots(void* collector)
{
    if (collector == nullptr)
        return;
    GenericSlowGarbageCollector* marker = static_cast<GenericSlowGarbageCollector*>(collector);
    for (const NavMeshSurfaceInstance& instance : m_Surfaces)
        marker->Mark(instance.data->GetInstanceID());
}

// Radius in x and z, climb in y. Without settings for the type, the sizes of the most recently
// loaded data are used, with an error unless the type is -1.
Vector3f NavMeshManager::GetLinkQueryExtents(int32_t agentTypeID) const
{
    const NavMeshProjectSettings* project = GetNavMeshProjectSettings();
    if (const NavMeshBuildSettings* s = project != nullptr ? project->GetSettingsByID(agentTypeID) : nullptr)
        return Vector3f(s->agentRadius, s->agentClimb, s->agentRadius);
    if (agentTypeID != -1)
        ErrorString(FormatString("NavMeshBuildSettings for agent type ID: %d wasn't found", agentTypeID).c_str());
    return m_LinkQueryExtents;
}

// Registries.

namespace
{
constexpr const char* kAgentAndObstacleWarning =
    "NavMeshAgent and NavMeshObstacle components are active at the same time. This can lead to errorneous behavior.";

// A manager index of -1 means not registered. Both registration methods ask this about the other
// component, so whichever of the two comes second gives the warning.
template<typename Component>
bool HasRegisteredComponent(GameObject* gameObject)
{
    Component* component = gameObject != nullptr ? gameObject->QueryComponent<Component>() : nullptr;
    return component != nullptr && component->GetManagerIndex() != -1;
}
} // namespace

void NavMeshManager::RegisterAgent(NavMeshAgent& agent, int32_t& index)
{
    m_Agents.push_back(&agent);
    index = int32_t(m_Agents.size()) - 1;
    if (HasRegisteredComponent<NavMeshObstacle>(agent.GetGameObject()))
        WarningStringObject(kAgentAndObstacleWarning, agent.GetGameObject()->GetInstanceID());
}

// Fills the gap with the last agent, so removal does not shift the list. With five agents,
// removing index 1 moves the agent at 4 to slot 1 and tells it so. An index out of range is only
// reset to -1.
void NavMeshManager::UnregisterAgent(int32_t& index)
{
    if (index < 0 || size_t(index) >= m_Agents.size())
    {
        index = -1;
        return;
    }
    if (size_t(index) != m_Agents.size() - 1)
    {
        m_Agents[size_t(index)] = m_Agents.back();
        m_Agents[size_t(index)]->SetManagerIndex(index);
    }
    m_Agents.pop_back();
    index = -1;
}

// Creates the mesh if needed, which brings the crowd and carving with it. Carve handle -1 and
// crowd handle 0 both mean none yet; UpdateObstacles fills them in.
void NavMeshManager::RegisterObstacle(NavMeshObstacle& obstacle, int32_t& index)
{
    if (!m_NavMesh)
        CreateNavMesh();
    m_Obstacles.push_back({&obstacle, -1, 0});
    index = int32_t(m_Obstacles.size()) - 1;
    if (HasRegisteredComponent<NavMeshAgent>(obstacle.GetGameObject()))
        WarningStringObject(kAgentAndObstacleWarning, obstacle.GetGameObject()->GetInstanceID());
}

void NavMeshManager::UnregisterObstacle(int32_t& index)
{
    if (index < 0 || size_t(index) >= m_Obstacles.size())
    {
        index = -1;
        return;
    }
    ObstacleRecord& record = m_Obstacles[size_t(index)];
    // Both handles are released while the record still belongs to this obstacle; afterwards the
    // last record, with its own handles, may take the slot.
    if (record.carveHandle != -1 && m_Carving)
        m_Carving->RemoveObstacle(record.carveHandle);
    if (record.crowdHandle != 0 && m_Crowd)
        m_Crowd->RemoveObstacle(record.crowdHandle);
    record.crowdHandle = 0;
    if (size_t(index) != m_Obstacles.size() - 1)
    {
        record = m_Obstacles.back();
        record.obstacle->SetManagerIndex(index);
    }
    m_Obstacles.pop_back();
    index = -1;
}

// The returned index is the link's slot. It can change later, when another link is removed, and
// the link is then told through SetManagerIndex.
int32_t NavMeshManager::RegisterOffMeshLink(OffMeshLink& link)
{
    if (!m_NavMesh)
        CreateNavMesh();
    m_OffMeshLinks.push_back(&link);
    return int32_t(m_OffMeshLinks.size()) - 1;
}

// Same exchange with the last entry as for agents, but the index comes by value, so the caller's
// copy is left as it was.
void NavMeshManager::UnregisterOffMeshLink(int32_t index)
{
    if (index < 0 || size_t(index) >= m_OffMeshLinks.size())
        return;
    if (size_t(index) != m_OffMeshLinks.size() - 1)
    {
        m_OffMeshLinks[size_t(index)] = m_OffMeshLinks.back();
        m_OffMeshLinks[size_t(index)]->SetManagerIndex(index);
    }
    m_OffMeshLinks.pop_back();
}

// Off-mesh connections of components.

uint64_t NavMeshManager::AddOffMeshConnection(const Vector3f& start, const Vector3f& end, int32_t userID, bool bidirectional, uint32_t area,
                                              int32_t agentTypeID)
{
    // 0 tells the caller that there is no connection, here for a missing mesh or an area that has
    // no flag bit.
    if (!m_NavMesh || area >= kAreaLimit)
        return 0;
    const Vector3f extents = GetLinkQueryExtents(agentTypeID);
    OffMeshConnectionParams params{};
    params.start = start;
    params.end = end;
    params.up = Vector3f(0, 1, 0);
    params.width = 0.0f;
    params.costModifier = -1.0f;
    params.linkDirection = bidirectional ? 1 : 0;
    params.flags = AreaFlag(area);
    params.area = uint8_t(area);
    params.linkType = 0;
    // Lets Update find the link component again from a connection that an agent is riding.
    params.userID = userID;
    params.agentTypeID = agentTypeID;
    // x holds the radius and y the climb, the order GetLinkQueryExtents packs them in.
    return m_NavMesh->AddOffMeshConnection(params, extents.x, extents.y);
}

void NavMeshManager::RemoveOffMeshConnection(uint64_t ref)
{
    if (m_NavMesh)
        m_NavMesh->RemoveOffMeshConnection(ref);
}

void NavMeshManager::SetOffMeshConnectionCostModifier(uint64_t ref, float cost)
{
    if (m_NavMesh)
        m_NavMesh->SetOffMeshConnectionCostModifier(ref, cost);
}

void NavMeshManager::SetOffMeshConnectionActive(uint64_t ref, bool active)
{
    if (!m_NavMesh)
        return;
    uint32_t flags = 0;
    uint8_t area = 0;
    m_NavMesh->GetPolyFlagsAndArea(ref, &flags, &area);
    // A connection counts as active while it has any flag. One already in the wanted state is left
    // untouched.
    if ((flags == 0 && !active) || (flags != 0 && active))
        return;
    // The area is kept while the flags are cleared, so the flag can be made again from it: area 3
    // gives 8.
    m_NavMesh->SetOffMeshConnectionFlags(ref, active ? AreaFlag(area) : 0u);
}

// The ends as the mesh holds them, which may differ from the points passed in. On false the
// outputs are not written.
bool NavMeshManager::GetOffMeshConnectionEnds(uint64_t ref, Vector3f* start, Vector3f* end) const
{
    const OffMeshConnection* connection = m_NavMesh ? m_NavMesh->GetOffMeshConnection(ref) : nullptr;
    if (connection == nullptr)
        return false;
    *start = connection->ends[0].pos;
    *end = connection->ends[1].pos;
    return true;
}

// Tiles.

void NavMeshManager::CollectTileBounds(dynamic_array<NavMeshTileBounds>& tiles) const
{
    // Counts what the list already holds, because the bounds are appended to it.
    size_t total = tiles.size();
    for (const NavMeshSurfaceInstance& instance : m_Surfaces)
        total += instance.data->m_NavMeshTiles.size();
    tiles.reserve(total);
    for (const NavMeshSurfaceInstance& instance : m_Surfaces)
    {
        const std::vector<NavMeshTileData>& data = instance.data->m_NavMeshTiles;
        for (size_t i = 0; i < data.size(); ++i)
        {
            // Only a block with a whole header has bounds to read.
            if (data[i].m_MeshData.size() < sizeof(NavMeshDataHeader))
                continue;
            // Copied out, since a byte vector does not promise the alignment or object type that
            // reading a header in place would need.
            NavMeshDataHeader header;
            std::memcpy(&header, data[i].m_MeshData.data(), sizeof(header));
            NavMeshTileBounds bounds;
            bounds.bounds = MinMaxAABB(Vector3f(header.bmin[0], header.bmin[1], header.bmin[2]), Vector3f(header.bmax[0], header.bmax[1], header.bmax[2]));
            bounds.surfaceID = instance.surfaceID;
            // The index in the asset's list, so skipped tiles leave gaps: if tile 1 is empty, the
            // indices are 0, 2 and so on.
            bounds.tileIndex = int32_t(i);
            tiles.push_back(bounds);
        }
    }
}

// The pointer leads into the asset's bytes and ends with them. An empty tile gives null with size
// 0; for an unknown surface or tile the size is not written.
const unsigned char* NavMeshManager::GetTileData(int32_t surfaceID, int32_t tileIndex, int32_t* size) const
{
    const NavMeshSurfaceInstance* instance = FindInstanceConst(surfaceID);
    if (instance == nullptr || tileIndex < 0 || size_t(tileIndex) >= instance->data->m_NavMeshTiles.size())
        return nullptr;
    const std::vector<uint8_t>& bytes = instance->data->m_NavMeshTiles[size_t(tileIndex)].m_MeshData;
    if (size != nullptr)
        *size = int32_t(bytes.size());
    return bytes.empty() ? nullptr : bytes.data();
}

const NavMeshBuildSettings* NavMeshManager::GetSurfaceBuildSettings(int32_t surfaceID) const
{
    const NavMeshSurfaceInstance* instance = FindInstanceConst(surfaceID);
    return instance != nullptr ? &instance->data->m_NavMeshBuildSettings : nullptr;
}

bool NavMeshManager::GetSurfaceTransform(int32_t surfaceID, Vector3f* position, Quaternionf* rotation) const
{
    return m_NavMesh && NavMeshStatusSucceed(m_NavMesh->GetSurfaceTransform(surfaceID, position, rotation));
}

// Takes the tile out of the mesh only. The asset keeps its bytes, from which RestoreTile can add
// it again.
void NavMeshManager::RemoveTile(int32_t surfaceID, int32_t tileIndex)
{
    NavMeshSurfaceInstance* instance = FindInstance(surfaceID);
    if (instance == nullptr || tileIndex < 0 || size_t(tileIndex) >= instance->tileRefs.size())
        return;
    NavMeshPolyRef& ref = instance->tileRefs[size_t(tileIndex)];
    if (ref != 0)
        m_NavMesh->RemoveTile(ref, surfaceID, nullptr, nullptr);
    ref = 0;
}

// Puts the asset's own version of a tile back in place of whatever the mesh holds at that index,
// such as a replacement from ReplaceTile.
void NavMeshManager::RestoreTile(int32_t surfaceID, int32_t tileIndex)
{
    NavMeshSurfaceInstance* instance = FindInstance(surfaceID);
    if (instance == nullptr || tileIndex < 0 || size_t(tileIndex) >= instance->tileRefs.size() ||
        size_t(tileIndex) >= instance->data->m_NavMeshTiles.size())
        return;
    std::vector<uint8_t>& bytes = instance->data->m_NavMeshTiles[size_t(tileIndex)].m_MeshData;
    NavMeshPolyRef& ref = instance->tileRefs[size_t(tileIndex)];
    if (ref != 0)
    {
        const NavMeshTile* tile = m_NavMesh->GetTileByRef(ref);
        // Equal addresses mean that the mesh already uses the asset's bytes, so there is nothing
        // to restore.
        if (tile != nullptr && !bytes.empty() && tile->data == bytes.data())
            return;
        m_NavMesh->RemoveTile(ref, surfaceID, nullptr, nullptr);
        ref = 0;
    }
    if (bytes.empty())
        return;
    NavMeshPolyRef added = 0;
    m_NavMesh->AddTile(bytes.data(), int32_t(bytes.size()), 0, surfaceID, &added);
    ref = added;
    if (added != 0)
        NotifyNavMeshAdded();
}

// Takes over data in every case: with kTileFreeData the mesh frees it together with the tile, and
// after a failed add it is freed here. It must therefore be allocated under kMemAI, and the caller
// must not use it afterwards.
void NavMeshManager::ReplaceTile(int32_t surfaceID, int32_t tileIndex, unsigned char* data, int32_t size)
{
    NavMeshSurfaceInstance* instance = FindInstance(surfaceID);
    const bool indexed = instance != nullptr && tileIndex >= 0 && size_t(tileIndex) < instance->tileRefs.size();
    // A mesh tile still in place would be left in the mesh with nothing naming it.
    if (indexed && instance->tileRefs[size_t(tileIndex)] != 0)
    {
        m_NavMesh->RemoveTile(instance->tileRefs[size_t(tileIndex)], surfaceID, nullptr, nullptr);
        instance->tileRefs[size_t(tileIndex)] = 0;
    }
    NavMeshPolyRef added = 0;
    const NavMeshStatus status = m_NavMesh->AddTile(data, size, kTileFreeData, surfaceID, &added);
    if (NavMeshStatusFailed(status))
    {
        FreeLabeled(data, kMemAI);
        added = 0;
    }
    if (indexed)
        instance->tileRefs[size_t(tileIndex)] = added;
    if (added != 0)
        NotifyNavMeshAdded();
}

void NavMeshManager::RemoveTiles(int32_t surfaceID, const std::vector<int32_t>& tileIndices)
{
    for (int32_t index : tileIndices)
        RemoveTile(surfaceID, index);
}

// Brings the mesh in line after the asset's tile list was rebuilt. Old mesh tiles are matched to
// the new list by the address of their bytes, so kept tiles are not added again. From A, B, C to
// A, C, D: A and C keep their mesh tiles, C now at index 1, B is removed, and D is added at index
// 2.
void NavMeshManager::UpdateSurfaceTiles(int32_t surfaceID, const NavMeshBuildSettings& settings, const std::vector<int32_t>& addedIndices)
{
    if (FindInstance(surfaceID) == nullptr)
        return;
    // Applying carve results can exchange tiles, so it comes before the references are read.
    ApplyPendingCarving();
    NavMeshSurfaceInstance& instance = *FindInstance(surfaceID);
    std::vector<std::pair<const unsigned char*, NavMeshPolyRef>> old;
    old.reserve(instance.tileRefs.size());
    for (NavMeshPolyRef ref : instance.tileRefs)
    {
        const NavMeshTile* tile = ref != 0 ? m_NavMesh->GetTileByRef(ref) : nullptr;
        old.emplace_back(tile != nullptr ? tile->data : nullptr, ref);
    }
    // std::less gives a total order even for pointers into unrelated buffers, which the plain
    // operator does not promise. The search below must use the same order.
    std::sort(old.begin(), old.end(), [](const auto& a, const auto& b) { return std::less<const unsigned char*>()(a.first, b.first); });
    const std::vector<NavMeshTileData>& tiles = instance.data->m_NavMeshTiles;
    instance.tileRefs.assign(tiles.size(), 0);
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        const unsigned char* bytes = tiles[i].m_MeshData.empty() ? nullptr : tiles[i].m_MeshData.data();
        if (bytes == nullptr)
            continue;
        auto it = std::lower_bound(old.begin(), old.end(), bytes,
                                   [](const auto& entry, const unsigned char* p) { return std::less<const unsigned char*>()(entry.first, p); });
        if (it != old.end() && it->first == bytes && it->second != 0)
        {
            instance.tileRefs[i] = it->second;
            // Marks the tile as taken, so the removal loop leaves it in the mesh.
            it->second = 0;
        }
    }
    // What still has a reference matched no tile of the new list. It goes before new tiles are
    // added, so that old and new do not meet in the same place.
    for (const auto& [bytes, ref] : old)
        if (ref != 0)
            m_NavMesh->RemoveTile(ref, surfaceID, nullptr, nullptr);
    for (int32_t k : addedIndices)
    {
        // Skips indices outside the list, tiles that were matched above and tiles without bytes.
        if (k < 0 || size_t(k) >= tiles.size() || instance.tileRefs[size_t(k)] != 0 || tiles[size_t(k)].m_MeshData.empty())
            continue;
        NavMeshPolyRef ref = 0;
        // The cast only satisfies the signature; the bytes stay with the asset, as in
        // LoadNavMeshData.
        m_NavMesh->AddTile(const_cast<uint8_t*>(tiles[size_t(k)].m_MeshData.data()), int32_t(tiles[size_t(k)].m_MeshData.size()), 0, surfaceID, &ref);
        instance.tileRefs[size_t(k)] = ref;
    }
    m_NavMesh->SetSurfaceSettings(surfaceID, settings);
    CarveSurface(surfaceID);
    NotifyNavMeshAdded();
}

// Appends to surfaceIDs without clearing it. The same data can be behind several surfaces.
void NavMeshManager::FindSurfacesOfData(const NavMeshData& data, std::vector<int32_t>& surfaceIDs) const
{
    for (const NavMeshSurfaceInstance& instance : m_Surfaces)
        if (instance.data == &data)
            surfaceIDs.push_back(instance.surfaceID);
}

// Frame passes.

void NavMeshManager::CallScriptPreUpdate()
{
    // Without a registered script method there is nothing to call, and the frame goes on.
    ScriptingMethodPtr method = GetAIScriptingClasses().navMesh_Internal_CallOnNavMeshPreUpdate;
    if (method == nullptr)
        return;
    ScriptMethodCall call(method);
    ScriptingExceptionPtr exception = nullptr;
    call.Invoke(&exception);
}

// The main pass of a frame. Scripts run first and may change the navigation data; then come carve
// results, links, the crowd and the builds. Builds are updated even when there is no mesh.
void NavMeshManager::Update(float deltaTime)
{
    CallScriptPreUpdate();
    if (m_NavMesh)
    {
        ApplyPendingCarving();
        // Agents riding a link, by the link component's instance ID.
        std::vector<std::pair<size_t, int32_t>> riders;
        for (size_t i = 0; i < m_Agents.size(); ++i)
        {
            // Noted before the links update: a link that renews its connection makes the old
            // reference useless, and the user ID is what still leads from agent to link.
            const NavMeshPolyRef ref = m_Agents[i]->GetCurrentOffMeshConnection();
            int32_t userID = 0;
            if (ref != 0 && NavMeshStatusSucceed(m_NavMesh->GetOffMeshConnectionUserID(ref, &userID)) && userID != 0)
                riders.emplace_back(i, userID);
        }
        for (size_t i = 0; i < m_OffMeshLinks.size(); ++i)
        {
            if (m_Playing)
                m_OffMeshLinks[i]->Update();
            else
                m_OffMeshLinks[i]->UpdateLink();
        }
        // A link may have made its connection again: its riders go on along the new one.
        for (const auto& [agentIndex, userID] : riders)
        {
            // Looked up by ID, not by a kept pointer, since the link may have gone in the
            // meantime.
            Object* object = Object::IDToPointer(userID);
            if (object == nullptr || !object->Is<OffMeshLink>() || agentIndex >= m_Agents.size())
                continue;
            const uint64_t connection = static_cast<OffMeshLink*>(object)->GetConnection();
            if (connection != 0)
                m_Agents[agentIndex]->SetCurrentOffMeshConnection(connection);
        }
        // A paused game has a time step of 0 and leaves the crowd alone.
        if (deltaTime != 0.0f && !m_Agents.empty() && m_Crowd)
        {
            // Moves made from outside enter the crowd first, then it steps, then the results go to
            // the transforms. In another order the step would overwrite a move a script has made.
            SyncMovedAndScaledAgents();
            m_Crowd->Update(deltaTime);
            UpdateAgentTransforms(deltaTime);
        }
    }
    m_BuildManager->Update();
    if (m_NavMesh)
        m_NavMesh->PurgeCompletedFences();
}

// Called from jobs for each moved transform. An agent that does not update its position, or is not
// in this crowd, is left alone.
void NavMeshManager::SyncAgentIfMoved(CrowdManager& crowd, Transform& transform, int jobIndex)
{
    GameObject* gameObject = transform.GetGameObject();
    NavMeshAgent* agent = gameObject != nullptr ? gameObject->QueryComponent<NavMeshAgent>() : nullptr;
    if (agent == nullptr || !agent->GetUpdatePosition() || agent->GetCrowdHandle() == 0 || &crowd != m_Crowd.get())
        return;
    agent->MoveCrowdAgentToTransform(jobIndex);
}

void NavMeshManager::SyncMovedAndScaledAgents()
{
    TransformChangeDispatch* changes = GetTransformChangeDispatch();
    if (changes == nullptr || !m_Crowd)
        return;
    // An interest of -1 was never registered, so there are no changes to ask for.
    if (NavMeshAgent::s_MoveInterest != -1)
        changes->DispatchChanges(SystemBit(NavMeshAgent::s_MoveInterest), &SyncMovedAgentsJob, this, nullptr);
    // A new scale may come with a new agent type, which places the agent again through
    // the crowd's one main-thread query: the resizing stays on this thread.
    if (NavMeshAgent::s_ScaleInterest != -1 && (changes->GetDirtySystems() & SystemBit(NavMeshAgent::s_ScaleInterest)) != 0)
    {
        dynamic_array<TransformAccess> scaled(kMemTempAlloc);
        changes->GetChangedTransforms(NavMeshAgent::s_ScaleInterest, scaled);
        for (const TransformAccess& access : scaled)
            if (NavMeshAgent* agent = ComponentOfAccess<NavMeshAgent>(access); agent != nullptr && agent->GetCrowdHandle() != 0)
                agent->PushCrowdParameters();
    }
}

// Writes the crowd's result to the agents' transforms, in batches that may run in parallel. Agents
// without a transform are left out.
void NavMeshManager::UpdateAgentTransforms(float deltaTime)
{
    dynamic_array<AgentTransformEntry> entries(kMemTempAlloc);
    entries.reserve(m_Agents.size());
    for (NavMeshAgent* agent : m_Agents)
    {
        Transform* transform = agent->GetTransformOrNull();
        if (transform == nullptr)
            continue;
        const TransformAccess access = transform->GetTransformAccess();
        if (access.hierarchy != nullptr)
            entries.push_back({agent, access.hierarchy, access.index});
    }
    // Brings agents of one hierarchy next to each other, and in node order within it. Batches are
    // cut from this order.
    std::sort(entries.begin(), entries.end(), [](const AgentTransformEntry& a, const AgentTransformEntry& b) {
        if (a.hierarchy != b.hierarchy)
            return std::less<const TransformHierarchy*>()(a.hierarchy, b.hierarchy);
        return a.node < b.node;
    });
    const int32_t count = int32_t(entries.size());
    // Tells the partition whether entry i belongs with the one before it, so that one hierarchy
    // need not be written by two jobs. It reads i - 1 and must be asked from 1 on.
    m_LastAgentBatches = PartitionAgentBatches(count, [&](int32_t i) { return entries[size_t(i)].hierarchy == entries[size_t(i) - 1].hierarchy; });
    dynamic_array<uint8_t> changed(kMemTempAlloc);
    changed.resize_initialized(entries.size(), 0);
    AgentTransformJobData job{entries.data(), m_LastAgentBatches.data(), int32_t(m_LastAgentBatches.size()), count, changed.data(), deltaTime};
    if (JobSystemExists() && m_LastAgentBatches.size() > 1)
    {
        JobFence fence;
        ScheduleJobForEach(fence, &UpdateAgentTransformBatch, &job, uint32_t(m_LastAgentBatches.size()), nullptr);
        // The job data and the arrays behind it are locals, so the pass waits here; the flags read
        // below are complete only after this.
        fence.Sync();
    }
    else
    {
        for (uint32_t batch = 0; batch < m_LastAgentBatches.size(); ++batch)
            UpdateAgentTransformBatch(&job, batch);
    }
    TransformChangeDispatch* changes = GetTransformChangeDispatch();
    if (changes == nullptr)
        return;
    // The jobs only set flags; queuing happens here, on one thread, after all of them are done.
    for (int32_t i = 0; i < count; ++i)
        if (changed[size_t(i)] != 0)
            changes->QueueHierarchy(*entries[size_t(i)].hierarchy);
    // The moves just made are the crowd's own. Left pending, they would come back next frame as
    // outside moves and set the agents anew.
    ConsumeChanges(*changes, NavMeshAgent::s_MoveInterest);
}

// Keeps each obstacle in one of two roles: standing still with carving on, it cuts the mesh;
// otherwise the crowd steers around it.
void NavMeshManager::UpdateObstacles(float deltaTime)
{
    if (m_Obstacles.empty())
        return;
    TransformChangeDispatch* changes = GetTransformChangeDispatch();
    if (changes != nullptr && NavMeshObstacle::s_TRSInterest != -1 && (changes->GetDirtySystems() & SystemBit(NavMeshObstacle::s_TRSInterest)) != 0)
    {
        dynamic_array<TransformAccess> moved(kMemTempAlloc);
        changes->GetChangedTransforms(NavMeshObstacle::s_TRSInterest, moved);
        // The change does not say which part of the transform moved, so all three flags are set.
        for (const TransformAccess& access : moved)
            if (NavMeshObstacle* obstacle = ComponentOfAccess<NavMeshObstacle>(access))
                obstacle->AddChangeFlags(kObstacleChangedPosition | kObstacleChangedRotation | kObstacleChangedScale);
    }
    for (ObstacleRecord& record : m_Obstacles)
    {
        NavMeshObstacle& obstacle = *record.obstacle;
        obstacle.UpdateState(deltaTime);
        const bool carved = obstacle.GetCarving() && !obstacle.IsMoving();
        if (m_Carving)
        {
            // The handle is passed from the record, so the carving can fill it in; -1 then no
            // longer holds and the obstacle is not added twice.
            if (carved && record.carveHandle == -1)
                m_Carving->AddObstacle(&obstacle, record.carveHandle);
            else if (!carved && record.carveHandle != -1)
                m_Carving->RemoveObstacle(record.carveHandle);
        }
        if (!m_Crowd)
            continue;
        // A carved obstacle is already a hole in the mesh, so its crowd entry is removed. It gets
        // a new one below as soon as it moves again.
        if (carved)
        {
            if (record.crowdHandle != 0)
                m_Crowd->RemoveObstacle(record.crowdHandle);
            record.crowdHandle = 0;
            continue;
        }
        if (record.crowdHandle == 0)
            record.crowdHandle = m_Crowd->AddObstacle();
        const Vector3f extents = obstacle.GetScaledExtents();
        Vector3f center, axisX, axisY, axisZ;
        obstacle.GetWorldCenterAndAxes(center, axisX, axisY, axisZ);
        m_Crowd->SetObstacleTransform(record.crowdHandle, center, obstacle.GetVelocity());
        if (obstacle.GetShape() == kObstacleShapeCapsule)
            m_Crowd->SetObstacleCapsule(record.crowdHandle, extents, axisX, axisY, axisZ);
        else
            m_Crowd->SetObstacleBox(record.crowdHandle, extents, axisX, axisY, axisZ);
    }
}

// Starts the carving for the changes gathered so far. In play the job runs on, and the next Update
// takes in its results; otherwise they are applied at once.
void NavMeshManager::UpdateCarving()
{
    if (!m_Carving)
        return;
    m_Carving->PrepareCarving();
    m_Carving->ScheduleCarving();
    if (!m_Playing)
        m_Carving->ApplyCarveResults();
}

// The process-wide instance and its player-loop callbacks.

void AIUpdate()
{
    if (s_NavMeshManager != nullptr)
        s_NavMeshManager->Update(GetTimeManager().GetDeltaTime());
}

void AIUpdatePostScript()
{
    if (s_NavMeshManager == nullptr)
        return;
    // Obstacles first, because carving works from the registrations and shapes they set.
    s_NavMeshManager->UpdateObstacles(GetTimeManager().GetDeltaTime());
    s_NavMeshManager->UpdateCarving();
}

// A second call does nothing. The instance is set before the callbacks and the link host can lead
// to it.
void InitializeNavMeshManager()
{
    if (s_NavMeshManager != nullptr)
        return;
    s_NavMeshManager = new NavMeshManager();
    SetNavMeshLinkHost(s_NavMeshManager);
    SetPlayerLoopCallback(kPlayerLoopPreUpdateAIUpdate, &AIUpdate);
    SetPlayerLoopCallback(kPlayerLoopPreLateUpdateAIUpdatePostScript, &AIUpdatePostScript);
}

// Null before InitializeNavMeshManager and after CleanupNavMeshManager.
NavMeshManager* GetNavMeshManager() { return s_NavMeshManager; }

// Detaches the callbacks first so that no frame pass can reach a dying manager. The link host is
// cleared only if it is still this manager, as another host may have been installed since.
void CleanupNavMeshManager()
{
    if (s_NavMeshManager == nullptr)
        return;
    SetPlayerLoopCallback(kPlayerLoopPreUpdateAIUpdate, nullptr);
    SetPlayerLoopCallback(kPlayerLoopPreLateUpdateAIUpdatePostScript, nullptr);
    if (GetNavMeshLinkHost() == s_NavMeshManager)
        SetNavMeshLinkHost(nullptr);
    delete s_NavMeshManager;
    // Cleared after the delete, so code that runs during the destructor still finds the manager.
    s_NavMeshManager = nullptr;
}
