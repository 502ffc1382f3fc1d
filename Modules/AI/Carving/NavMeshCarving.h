#pragma once
// The run-time carving of obstacles out of the loaded navigation mesh. Obstacles register
// with the context; once per frame it finds the tiles whose carved state must change,
// copies the shapes over each such tile into a request and carves the requests in one
// parallel job, each from the tile's uncarved data, which is never modified. Applying the
// results restores, removes or replaces the tiles in the navigation mesh, so moving or
// removing an obstacle brings back the surface under it.

#include <cstdint>
#include <vector>

#include "Modules/AI/Carving/CarveNavMeshTile.h"
#include "Modules/AI/Manager/NavMeshTileHost.h"
#include "Modules/AI/Obstacles/ObstacleShapeGeometry.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Utilities/dynamic_array.h"

// What carving needs of an obstacle: a version that rises whenever its shape must be
// carved again, and the shape itself.
class CarveObstacleSource
{
public:
    virtual ~CarveObstacleSource() = default;
    virtual int32_t GetCarveVersion() const = 0;
    virtual void GetCarveShape(CarveShape& shape) const = 0;
};

struct CarveObstacleSlot
{
    CarveShape shape;
    MinMaxAABB carvedBounds;  // the shape's bounds when it was last taken for carving
    const CarveObstacleSource* obstacle;  // null: the slot is free
    int32_t seenVersion;                  // -1: never seen
};

// One tile to carve, with everything the job reads: the shapes are copies, and the source
// block and settings are looked up on the main thread when the job is scheduled.
struct CarveTileRequest
{
    int32_t surfaceID;
    int32_t tileIndex;
    Vector3f surfacePosition;
    Quaternionf surfaceRotation;
    dynamic_array<CarveShape> shapes{kMemAI};
    const unsigned char* source = nullptr;
    int32_t sourceSize = 0;
    float agentRadius = 0;
    float agentHeight = 0;
    float cellSize = 0;
};

struct CarveTileResult
{
    unsigned char* data;
    int32_t size;
    int32_t status;  // CarveTileStatus
};

// Order of the shapes of a tile: centre x, z, then y ascending, then the larger extents first.
bool CompareCarveShapes(const CarveShape& a, const CarveShape& b);

class NavMeshCarving
{
public:
    explicit NavMeshCarving(NavMeshTileHost& host);
    ~NavMeshCarving();
    NavMeshCarving(const NavMeshCarving&) = delete;
    NavMeshCarving& operator=(const NavMeshCarving&) = delete;

    // The handle is the slot index; the most recently freed slot is taken first.
    void AddObstacle(const CarveObstacleSource* obstacle, int32_t& handle);
    // Frees the slot, marks what it carved as dirty and sets the handle to -1.
    void RemoveObstacle(int32_t& handle);
    // Every tile of the surface is checked at the next preparation.
    void AddDirtySurface(int32_t surfaceID);

    // Refreshes the obstacles whose version changed and collects the tiles to carve.
    void PrepareCarving();
    // Starts the job over the requests; results still pending are applied first, so
    // that one context never runs two jobs at once.
    void ScheduleCarving();
    // Waits for the job and changes the tiles by its results. Every change of tiles or
    // surfaces calls this first.
    void ApplyCarveResults();

    const std::vector<CarveTileRequest>& GetRequests() const { return m_Requests; }
    const dynamic_array<int32_t>& GetDirtySurfaces() const { return m_DirtySurfaces; }
    const CarveObstacleSlot& GetSlot(int32_t handle) const { return m_Slots[size_t(handle)]; }
    bool IsCarving() const { return m_Scheduled; }

private:
    struct TileKey
    {
        int32_t surfaceID;
        int32_t tileIndex;
    };

    struct CarveJobData
    {
        const CarveTileRequest* requests;
        CarveTileResult* results;
    };

    static void CarveTileJob(void* userData, uint32_t index);
    bool IsRetried(int32_t surfaceID, int32_t tileIndex) const;

    NavMeshTileHost& m_Host;
    JobFence m_Fence;
    CarveJobData m_JobData{nullptr, nullptr};
    bool m_Scheduled = false;
    dynamic_array<int32_t> m_DirtySurfaces{kMemAI};  // ascending, no duplicates
    std::vector<CarveTileRequest> m_Requests;
    dynamic_array<CarveObstacleSlot> m_Slots{kMemAI};
    dynamic_array<int32_t> m_FreeSlots{kMemAI};
    dynamic_array<MinMaxAABB> m_DirtyBounds{kMemAI};
    dynamic_array<CarveTileResult> m_Results{kMemAI};
    // Tiles whose carving could not be written: they keep their uncarved data and are
    // carved again at the next preparation.
    dynamic_array<TileKey> m_Retries{kMemAI};
};
