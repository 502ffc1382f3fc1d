/*
 * Drives the carving context against a test host with two tiles, one cycle of prepare, schedule
 * and apply after another. PrepareCarving is checked through the requests it leaves, which exist
 * until the results are applied, and the whole cycle through the state the host records for each
 * tile. Some tests change the host or an obstacle between two steps, to show which data each step
 * reads at its own time. The context holds bare pointers to the test obstacles, so these must
 * outlive their use.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Modules/AI/Carving/CarveTestSupport.h"
#include "Modules/AI/Carving/NavMeshCarving.h"
#include "Modules/AI/Manager/NavMeshTileHostTestSupport.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
const Vector3f kCarvingBox(0.5f, 0.5f, 0.5f);

class TestCarveObstacle : public CarveObstacleSource
{
public:
    explicit TestCarveObstacle(const Vector3f& center, const Vector3f& extents = kCarvingBox) : m_Shape(BoxObstacle(center, extents)) {}
    int32_t GetCarveVersion() const override { return m_Version; }
    void GetCarveShape(CarveShape& shape) const override { shape = m_Shape; }
    void MoveTo(const Vector3f& center)
    {
        // Without the higher version the move would go unnoticed: PrepareCarving reads the shape
        // again when the version differs from the one it saw.
        m_Shape = BoxObstacle(center, m_Shape.extents);
        ++m_Version;
    }

private:
    CarveShape m_Shape;
    int32_t m_Version = 0;
};

// Surface 1 with two tiles of 4 x 4 unit quads, tile 0 over x 0..4 and tile 1 over
// x 10..14, both over z 0..4 and y -1..1; agents of radius 0.5 and height 2.
struct CarvingWorld
{
    CarvingWorld()
    {
        host.AddSurface(1);
        for (float x0 : {0.0f, 10.0f})
            host.AddTile(1, QuadGridTile(4, x0, 0.0f), MinMaxAABB(Vector3f(x0, -1, 0), Vector3f(x0 + 4, 1, 4)));
    }

    std::vector<int32_t> RequestedTiles() const
    {
        std::vector<int32_t> tiles;
        for (const CarveTileRequest& request : carving.GetRequests())
            tiles.push_back(request.tileIndex);
        return tiles;
    }
    void Carve()
    {
        carving.PrepareCarving();
        carving.ScheduleCarving();
        carving.ApplyCarveResults();
    }
    TestNavMeshTileHost::TileState State(int32_t tile) { return host.GetTile(1, tile).state; }
    float CarvedArea(int32_t tile) { return CarvedTile(host.GetTile(1, tile).carved.data(), int32_t(host.GetTile(1, tile).carved.size())).TotalArea(); }

    // Declared before carving, so it is built first and destroyed last: the destructor of carving
    // waits for a job that may still read the host's tile data.
    TestNavMeshTileHost host;
    NavMeshCarving carving{host};
};

// Gives the carving no memory for its output, so the tile cannot be written and comes back as
// kCarveTileFailed.
void* RefusingCarveAllocator(size_t) { return nullptr; }
}

TEST(NavMeshCarving, ANewObstacleCarvesOnlyTheTilesUnderIt)
{
    CarvingWorld world;
    TestCarveObstacle obstacle(Vector3f(2, 0.5f, 2));
    int32_t handle = -1;
    world.carving.AddObstacle(&obstacle, handle);
    EXPECT_EQ(handle, 0);
    // The new slot's empty carved box overlaps nothing, so only its new bounds count.
    world.carving.PrepareCarving();
    // The obstacle spans x 1.5 to 2.5, while tile 1 starts at x = 10, or 9.2925 once widened by
    // 0.7075.
    EXPECT_EQ(world.RequestedTiles(), (std::vector<int32_t>{0}));
    ASSERT_EQ(world.carving.GetRequests()[0].shapes.size(), 1u);
    world.carving.ScheduleCarving();
    world.carving.ApplyCarveResults();
    EXPECT_EQ(world.State(0), TestNavMeshTileHost::kTileCarved);
    // The unit box grows by the agent radius on each side.
    EXPECT_NEAR(world.CarvedArea(0), 16.0f - 2.0f * 2.0f, 0.5f);
    EXPECT_EQ(world.host.GetTile(1, 1).changes, 0);

    // Nothing changed: nothing is requested again.
    world.carving.PrepareCarving();
    EXPECT_TRUE(world.carving.GetRequests().empty());
}

TEST(NavMeshCarving, MovingAnObstacleAwayRestoresTheTile)
{
    CarvingWorld world;
    TestCarveObstacle obstacle(Vector3f(2, 0.5f, 2));
    int32_t handle = -1;
    world.carving.AddObstacle(&obstacle, handle);
    world.Carve();
    ASSERT_EQ(world.State(0), TestNavMeshTileHost::kTileCarved);

    obstacle.MoveTo(Vector3f(12, 0.5f, 2));
    world.carving.PrepareCarving();
    // Tile 0 is requested without shapes (its carving went away), tile 1 with the shape.
    ASSERT_EQ(world.RequestedTiles(), (std::vector<int32_t>{0, 1}));
    EXPECT_TRUE(world.carving.GetRequests()[0].shapes.empty());
    EXPECT_EQ(world.carving.GetRequests()[1].shapes.size(), 1u);
    world.carving.ScheduleCarving();
    world.carving.ApplyCarveResults();
    EXPECT_EQ(world.State(0), TestNavMeshTileHost::kTileUncarved);
    EXPECT_EQ(world.State(1), TestNavMeshTileHost::kTileCarved);

    // Removing it restores tile 1 too.
    world.carving.RemoveObstacle(handle);
    EXPECT_EQ(handle, -1);
    // The slot is free now, but the removal marked its last box, which brings in tile 1 without
    // shapes.
    world.Carve();
    EXPECT_EQ(world.State(1), TestNavMeshTileHost::kTileUncarved);
}

TEST(NavMeshCarving, TileBoxesReachAnAgentRadiusAsideAndAnAgentHeightUp)
{
    // Tile 0's box grows by 1.415 * 0.5 = 0.7075 in x and z and by 2 above y = 1.
    struct Case
    {
        Vector3f center;
        bool requested;
    };
    // The third obstacle reaches up to y = -0.72 and z = -0.7, just inside the tile's lower limits
    // of -1 and -0.7075. The last one ends at y = -1.05, under the limit of -1, which stays where
    // it was because the height is added at the top alone.
    const Case cases[] = {
        {Vector3f(4.7f + 0.5f, 0, 2), true},    // box from x 4.7: inside the widened box
        {Vector3f(4.72f + 0.5f, 0, 2), false},  // from 4.72: beyond it
        {Vector3f(2, -0.5f - 0.72f, -0.7f - 0.5f), true},
        {Vector3f(2, 2.95f + 0.5f, 2), true},   // from y 2.95: below 1 + 2
        {Vector3f(2, 3.05f + 0.5f, 2), false},
        {Vector3f(2, -1.05f - 0.5f, 2), false}, // the bottom is not widened
    };
    for (const Case& c : cases)
    {
        CarvingWorld world;
        TestCarveObstacle obstacle(c.center);
        int32_t handle = -1;
        world.carving.AddObstacle(&obstacle, handle);
        world.carving.PrepareCarving();
        EXPECT_EQ(world.RequestedTiles() == std::vector<int32_t>{0}, c.requested) << c.center.x << " " << c.center.y << " " << c.center.z;
    }
}

TEST(NavMeshCarving, FreedSlotsAreReusedMostRecentFirst)
{
    CarvingWorld world;
    TestCarveObstacle a(Vector3f(1, 0.5f, 1)), b(Vector3f(2, 0.5f, 2)), c(Vector3f(3, 0.5f, 3));
    int32_t ha = -1, hb = -1, hc = -1;
    world.carving.AddObstacle(&a, ha);
    world.carving.AddObstacle(&b, hb);
    world.carving.AddObstacle(&c, hc);
    EXPECT_EQ((std::vector<int32_t>{ha, hb, hc}), (std::vector<int32_t>{0, 1, 2}));
    // Removal sets its argument to -1, so copies are passed. Slot 0 is freed before slot 1, and
    // the free list hands them out from its end: 1, then 0.
    int32_t first = ha, second = hb;
    world.carving.RemoveObstacle(first);
    world.carving.RemoveObstacle(second);
    int32_t again = -1, next = -1;
    world.carving.AddObstacle(&a, again);
    world.carving.AddObstacle(&b, next);
    EXPECT_EQ(again, 1);
    EXPECT_EQ(next, 0);
    EXPECT_EQ(world.carving.GetSlot(again).seenVersion, -1);
    EXPECT_FALSE(world.carving.GetSlot(again).carvedBounds.IsValid());
}

TEST(NavMeshCarving, DirtySurfaces)
{
    // With nothing registered a preparation keeps the marks for later.
    CarvingWorld idle;
    idle.carving.AddDirtySurface(3);
    idle.carving.AddDirtySurface(1);
    idle.carving.AddDirtySurface(3);
    // There are no slots, dirty boxes or retries, so PrepareCarving returns before it clears the
    // surface marks.
    idle.carving.PrepareCarving();
    EXPECT_EQ(std::vector<int32_t>(idle.carving.GetDirtySurfaces().begin(), idle.carving.GetDirtySurfaces().end()), (std::vector<int32_t>{1, 3}));

    // A surface loaded under standing obstacles: exactly the tiles under them are carved.
    CarvingWorld world;
    TestCarveObstacle obstacle(Vector3f(12, 0.5f, 2));
    int32_t handle = -1;
    world.carving.AddObstacle(&obstacle, handle);
    world.Carve();
    // The context is not told of this change and the obstacle's version is the same as before, so
    // without the surface mark the next preparation would ask for nothing.
    world.host.RestoreTile(1, 1);  // the surface comes back uncarved
    world.carving.AddDirtySurface(1);
    world.carving.PrepareCarving();
    // Tile 0 is looked at too, but on a dirty surface a tile without shapes is not requested.
    EXPECT_EQ(world.RequestedTiles(), (std::vector<int32_t>{1}));
    EXPECT_TRUE(world.carving.GetDirtySurfaces().empty());
    world.carving.ScheduleCarving();
    world.carving.ApplyCarveResults();
    EXPECT_EQ(world.State(1), TestNavMeshTileHost::kTileCarved);
    EXPECT_EQ(world.State(0), TestNavMeshTileHost::kTileUncarved);
}

TEST(NavMeshCarving, ATileWithoutSoundDataIsRemoved)
{
    struct Case
    {
        const char* name;
        bool spoil;
        bool unload;
    };
    // Both changes fall between preparing and scheduling. The tile data is looked up at
    // scheduling, so the carving meets the spoilt or absent source, and the tile is removed with
    // nothing put in its place.
    const Case cases[] = {{"not a tile block", true, false}, {"surface gone", false, true}};
    for (const Case& c : cases)
    {
        CarvingWorld world;
        TestCarveObstacle obstacle(Vector3f(2, 0.5f, 2));
        int32_t handle = -1;
        world.carving.AddObstacle(&obstacle, handle);
        world.carving.PrepareCarving();
        if (c.spoil)
            world.host.SpoilTileData(1, 0);
        if (c.unload)
            world.host.RemoveSurface(1);
        LogCapture log;
        world.carving.ScheduleCarving();
        world.carving.ApplyCarveResults();
        EXPECT_EQ(world.State(0), TestNavMeshTileHost::kTileRemoved) << c.name;
    }
}

TEST(NavMeshCarving, ACarvingThatCannotBeWrittenKeepsTheTileAndRetries)
{
    CarvingWorld world;
    TestCarveObstacle obstacle(Vector3f(2, 0.5f, 2));
    int32_t handle = -1;
    world.carving.AddObstacle(&obstacle, handle);
    {
        LogCapture log;
        SetCarveTileAllocator(RefusingCarveAllocator);
        world.Carve();
        SetCarveTileAllocator(nullptr);
        EXPECT_EQ(log.CountOfType(kLogTypeError), 1);
    }
    // Not carved away: the tile keeps its uncarved data.
    EXPECT_EQ(world.State(0), TestNavMeshTileHost::kTileUncarved);

    // The next frame tries again, though nothing moved.
    world.carving.PrepareCarving();
    // The obstacle's version has been seen and no box is dirty; the retry entry alone brings the
    // tile back.
    EXPECT_EQ(world.RequestedTiles(), (std::vector<int32_t>{0}));
    world.carving.ScheduleCarving();
    world.carving.ApplyCarveResults();
    EXPECT_EQ(world.State(0), TestNavMeshTileHost::kTileCarved);
}

TEST(NavMeshCarving, OnlyOneJobRunsAtATime)
{
    // Preparing or scheduling again while a job runs first applies its results, so the
    // job never sees its requests change; the carving comes out the same with any
    // number of workers.
    std::vector<float> areas;
    for (int workers : {0, 1, 4})
    {
        // Set before the job system starts. The world lives in the inner scope below, so its
        // destructor, which waits on the job fence, runs before the system is shut down.
        SetJobWorkerCountOverride(workers);
        InitJobSystem();
        {
            CarvingWorld world;
            // The slots keep raw pointers, and unique_ptr keeps each obstacle in place while the
            // vector grows.
            std::vector<std::unique_ptr<TestCarveObstacle>> obstacles;
            std::vector<int32_t> handles;
            for (int i = 0; i < 6; ++i)
            {
                // Even i gives x 0.7, 1.7 and 2.7 on tile 0, odd i gives 11.2, 12.2 and 13.2 on
                // tile 1; z climbs from 1 to 3.
                obstacles.push_back(std::make_unique<TestCarveObstacle>(Vector3f(0.7f + 0.5f * float(i) + (i % 2) * 10.0f, 0.5f, 1.0f + 0.4f * float(i))));
                handles.push_back(-1);
                world.carving.AddObstacle(obstacles.back().get(), handles.back());
            }
            world.carving.PrepareCarving();
            world.carving.ScheduleCarving();
            // Moved while the job may still run: the job works on copies of the shapes, so it
            // still carves the old place.
            obstacles[0]->MoveTo(Vector3f(3, 0.5f, 3));
            world.carving.PrepareCarving();  // applies the running job first
            EXPECT_EQ(world.State(0), TestNavMeshTileHost::kTileCarved) << workers;
            world.carving.ScheduleCarving();
            world.carving.ScheduleCarving();  // nothing new: only applies
            EXPECT_FALSE(world.carving.IsCarving());
            world.carving.ApplyCarveResults();
            EXPECT_EQ(world.State(0), TestNavMeshTileHost::kTileCarved) << workers;
            EXPECT_EQ(world.State(1), TestNavMeshTileHost::kTileCarved) << workers;
            areas.push_back(world.CarvedArea(0));
            areas.push_back(world.CarvedArea(1));
        }
        ShutdownJobSystem();
        CleanupJobSystem();
        SetJobWorkerCountOverride(-1);
    }
    EXPECT_LT(areas[0], 16.0f);
    EXPECT_LT(areas[1], 16.0f);
    // Each worker count adds two areas, tile 0 then tile 1, so i % 2 picks the same tile of the
    // first run. Exact equality is expected, since a tile is carved from the same data and the
    // same sorted shapes whichever thread does it.
    for (size_t i = 2; i < areas.size(); ++i)
        EXPECT_EQ(areas[i], areas[i % 2]) << i;
}
