/*
 * Runs obstacle carving as a cycle: preparing turns changed obstacles into one request per
 * affected tile, scheduling adds the tile data and starts a job over the requests, and applying
 * waits for the job and passes its results to the host. Result i belongs to request i, and neither
 * list may change while the job holds pointers into them. Tiles are found by comparing world-space
 * boxes, both where an obstacle was last carved and where it is now. Tiles whose carving failed
 * are remembered and enter the next cycle.
 */
#include "Modules/AI/Carving/NavMeshCarving.h"

#include <algorithm>

#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
bool OverlapsAny(const dynamic_array<MinMaxAABB>& boxes, const MinMaxAABB& box)
{
    for (const MinMaxAABB& b : boxes)
        if (IntersectMinMaxAABB(b, box))
            return true;
    return false;
}
}

// Sorting by this makes the order in which a tile's shapes are carved independent of the slots
// their obstacles occupy. Components are compared exactly, and at equal centres extents of (1, 1,
// 1), squared length 3, come before (0.5, 0.5, 0.5) with 0.75.
bool CompareCarveShapes(const CarveShape& a, const CarveShape& b)
{
    if (a.center.x != b.center.x)
        return a.center.x < b.center.x;
    if (a.center.z != b.center.z)
        return a.center.z < b.center.z;
    if (a.center.y != b.center.y)
        return a.center.y < b.center.y;
    return SqrMagnitude(a.extents) > SqrMagnitude(b.extents);
}

NavMeshCarving::NavMeshCarving(NavMeshTileHost& host) : m_Host(host) {}

NavMeshCarving::~NavMeshCarving()
{
    // The job writes into m_Results, so it has to end before the blocks are freed and the members
    // go. Blocks still here belong to results that were never applied.
    m_Fence.Sync();
    for (CarveTileResult& result : m_Results)
        if (result.data)
            FreeLabeled(result.data, kMemAI);
}

// The pointer is kept, not owned: the obstacle has to stay alive until RemoveObstacle, as
// preparations ask it for its version and shape.
void NavMeshCarving::AddObstacle(const CarveObstacleSource* obstacle, int32_t& handle)
{
    if (!m_FreeSlots.empty())
    {
        handle = m_FreeSlots.back();
        m_FreeSlots.pop_back();
    }
    else
    {
        handle = int32_t(m_Slots.size());
        m_Slots.push_back(CarveObstacleSlot{});
    }
    // An empty carved box overlaps nothing until the slot's first refresh.
    CarveObstacleSlot& slot = m_Slots[size_t(handle)];
    slot.shape = CarveShape{};
    slot.carvedBounds = MinMaxAABB();
    slot.obstacle = obstacle;
    slot.seenVersion = -1;
}

void NavMeshCarving::RemoveObstacle(int32_t& handle)
{
    DebugAssert(0 <= handle && size_t(handle) < m_Slots.size());
    CarveObstacleSlot& slot = m_Slots[size_t(handle)];
    slot.obstacle = nullptr;
    // The box last carved is marked, not the obstacle's present one, as that is where tiles still
    // have the hole. It is empty, and marks nothing, if the obstacle was never prepared.
    m_DirtyBounds.push_back(slot.carvedBounds);
    m_FreeSlots.push_back(handle);
    handle = -1;
}

// Keeps the list sorted, which the binary search in PrepareCarving needs; marking 3, 1, 3 leaves
// 1, 3.
void NavMeshCarving::AddDirtySurface(int32_t surfaceID)
{
    int32_t* at = std::lower_bound(m_DirtySurfaces.begin(), m_DirtySurfaces.end(), surfaceID);
    if (at == m_DirtySurfaces.end() || *at != surfaceID)
        m_DirtySurfaces.insert(at, surfaceID);
}

bool NavMeshCarving::IsRetried(int32_t surfaceID, int32_t tileIndex) const
{
    for (const TileKey& key : m_Retries)
        if (key.surfaceID == surfaceID && key.tileIndex == tileIndex)
            return true;
    return false;
}

void NavMeshCarving::PrepareCarving()
{
    // The running job reads the requests: finish it before they change.
    if (m_Scheduled)
        ApplyCarveResults();
    // Surface marks are left standing by this return: without obstacles there is nothing to carve
    // yet, and an obstacle added later still finds them.
    if (m_Slots.empty() && m_DirtyBounds.empty() && m_Retries.empty())
        return;

    dynamic_array<MinMaxAABB> newBounds(kMemTempAlloc);
    for (CarveObstacleSlot& slot : m_Slots)
    {
        if (!slot.obstacle || slot.seenVersion == slot.obstacle->GetCarveVersion())
            continue;
        slot.seenVersion = slot.obstacle->GetCarveVersion();
        // The old box has to be stored before the new shape replaces it. An obstacle moving from x
        // = 2 to x = 12 then marks both places, so one tile gets its surface back and the other
        // gets the hole.
        m_DirtyBounds.push_back(slot.carvedBounds);
        slot.obstacle->GetCarveShape(slot.shape);
        slot.carvedBounds = slot.shape.bounds;
        newBounds.push_back(slot.carvedBounds);
    }
    if (newBounds.empty() && m_DirtyBounds.empty() && m_DirtySurfaces.empty() && m_Retries.empty())
        return;

    dynamic_array<NavMeshTileBounds> tiles(kMemTempAlloc);
    m_Host.CollectTileBounds(tiles);
    int32_t surfaceID = 0;  // no surface uses 0
    Vector3f position(0, 0, 0);
    Quaternionf rotation(0, 0, 0, 1);
    Matrix4x4f toWorld(Matrix4x4f::IdentityTag{});
    bool surfaceDirty = false;
    const NavMeshBuildSettings* settings = nullptr;
    for (const NavMeshTileBounds& tile : tiles)
    {
        if (tile.surfaceID != surfaceID)
        {
            surfaceID = tile.surfaceID;
            position = Vector3f(0, 0, 0);
            rotation = Quaternionf(0, 0, 0, 1);
            m_Host.GetSurfaceTransform(surfaceID, &position, &rotation);
            toWorld.SetTR(position, rotation);
            surfaceDirty = std::binary_search(m_DirtySurfaces.begin(), m_DirtySurfaces.end(), surfaceID);
            settings = m_Host.GetSurfaceBuildSettings(surfaceID);
        }
        // Agents stand up to their radius beyond a tile's polygons and reach their height
        // above it, so obstacles that far away still change the tile.
        MinMaxAABB box = tile.bounds;
        if (settings)
        {
            const float widen = 1.415f * settings->agentRadius;
            box.m_Min.x -= widen;
            box.m_Min.z -= widen;
            box.m_Max.x += widen;
            box.m_Max.z += widen;
            box.m_Max.y += settings->agentHeight;
        }
        MinMaxAABB worldBox;
        TransformMinMaxAABBSlow(box, toWorld, worldBox);

        CarveTileRequest request;
        request.surfaceID = surfaceID;
        request.tileIndex = tile.tileIndex;
        request.surfacePosition = position;
        request.surfaceRotation = rotation;
        bool keep = false;
        const bool retried = IsRetried(surfaceID, tile.tileIndex);
        const bool touchedOld = OverlapsAny(m_DirtyBounds, worldBox);
        const bool collect = surfaceDirty || retried || touchedOld || OverlapsAny(newBounds, worldBox);
        if (collect)
        {
            // Every shape over the tile is taken, not just the changed ones: the job starts from
            // the uncarved tile, so an obstacle left out here would lose its hole.
            for (const CarveObstacleSlot& slot : m_Slots)
                if (slot.obstacle && IntersectMinMaxAABB(slot.carvedBounds, worldBox))
                    request.shapes.push_back(slot.shape);
            // A tile that lost carving is requested even without shapes, which restores it.
            keep = !request.shapes.empty() || (!surfaceDirty && (touchedOld || retried));
        }
        if (!keep)
            continue;
        m_Requests.push_back(std::move(request));
    }
    m_DirtySurfaces.clear();
    m_DirtyBounds.clear();
    m_Retries.clear();
}

// Called once per request, possibly on several threads at once; each call reads its own request
// and writes its own result, so no lock is needed. The shapes are sorted in a copy since requests
// are read-only here.
void NavMeshCarving::CarveTileJob(void* userData, uint32_t index)
{
    const CarveJobData& job = *static_cast<const CarveJobData*>(userData);
    const CarveTileRequest& request = job.requests[index];
    CarveTileResult& result = job.results[index];
    // Set before the first return, so a tile without source data counts as a bad source, which
    // ApplyCarveResults answers by removing the tile.
    result = CarveTileResult{nullptr, 0, kCarveTileBadSource};
    if (!request.source)
        return;
    dynamic_array<CarveShape> shapes(request.shapes.begin(), request.shapes.end(), kMemTempAlloc);
    std::sort(shapes.begin(), shapes.end(), CompareCarveShapes);
    result.status = CarveNavMeshTile(&result.data, &result.size, request.source, size_t(request.sourceSize), shapes.data(), int(shapes.size()),
                                     request.surfacePosition, request.surfaceRotation, request.agentHeight, request.agentRadius,
                                     request.cellSize * 0.015625f);
}

void NavMeshCarving::ScheduleCarving()
{
    if (!m_Fence.IsEmpty())
        ApplyCarveResults();
    if (m_Requests.empty())
        return;
    // The job reads only what its requests hold: the source blocks and settings are
    // looked up here, on the main thread, right before it starts.
    for (CarveTileRequest& request : m_Requests)
    {
        request.source = m_Host.GetTileData(request.surfaceID, request.tileIndex, &request.sourceSize);
        if (const NavMeshBuildSettings* settings = m_Host.GetSurfaceBuildSettings(request.surfaceID))
        {
            request.agentRadius = settings->agentRadius;
            request.agentHeight = settings->agentHeight;
            request.cellSize = settings->cellSize;
        }
    }
    m_Results.resize_initialized(m_Requests.size(), CarveTileResult{nullptr, 0, kCarveTileBadSource});
    m_Scheduled = true;
    m_JobData = CarveJobData{m_Requests.data(), m_Results.data()};
    // Without a job system the tiles are carved right here, but the results still wait for
    // ApplyCarveResults.
    if (!JobSystemExists())
    {
        for (uint32_t i = 0; i < uint32_t(m_Requests.size()); ++i)
            CarveTileJob(&m_JobData, i);
        return;
    }
    ScheduleJobForEach(m_Fence, CarveTileJob, &m_JobData, uint32_t(m_Requests.size()), nullptr);
}

void NavMeshCarving::ApplyCarveResults()
{
    m_Fence.Sync();
    if (!m_Scheduled)
        return;  // requests prepared but not started yet wait for ScheduleCarving
    // Cleared before the host is called, so that a call back into this method returns at the test
    // above.
    m_Scheduled = false;
    for (size_t i = 0; i < m_Requests.size(); ++i)
    {
        const CarveTileRequest& request = m_Requests[i];
        CarveTileResult& result = m_Results[i];
        switch (result.status)
        {
            case kCarveTileUnchanged:
                m_Host.RestoreTile(request.surfaceID, request.tileIndex);
                break;
            case kCarveTileFailed:
                // The carved tile could not be written: keep the surface walkable as it
                // was loaded and carve it again next time rather than drop it.
                m_Host.RestoreTile(request.surfaceID, request.tileIndex);
                m_Retries.push_back(TileKey{request.surfaceID, request.tileIndex});
                break;
            default:
                // Removal comes first for carved tiles and bad sources alike; a carved one is then
                // put back with the new block, which passes to the host. A block not handed over
                // in this branch is freed here.
                m_Host.RemoveTile(request.surfaceID, request.tileIndex);
                if (result.status == kCarveTileCarved && result.data && result.size >= 1)
                    m_Host.ReplaceTile(request.surfaceID, request.tileIndex, result.data, result.size);
                else if (result.data)
                    FreeLabeled(result.data, kMemAI);
                break;
        }
        result.data = nullptr;
    }
    m_Requests.clear();
    m_Results.clear();
}
