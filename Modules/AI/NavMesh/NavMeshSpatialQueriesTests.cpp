#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "Modules/AI/NavMesh/NavMeshQuery.h"
#include "Modules/AI/NavMesh/NavMeshTestSupport.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
class BatchRecorder : public NavMeshProcessCallback
{
public:
    void Process(const NavMeshTile*, const NavMeshPoly**, const NavMeshPolyRef* refs, int count) override
    {
        batches.push_back(count);
        found.insert(found.end(), refs, refs + count);
    }
    std::vector<int> batches;
    std::vector<NavMeshPolyRef> found;
};

NavMeshBuildSettings UnitTileSettings()
{
    NavMeshBuildSettings settings;
    settings.tileSize = 1;
    settings.cellSize = 1.0f;
    return settings;
}
}

TEST(NavMeshSpatialQueries, BatchesOf32)
{
    for (bool tree : {false, true})
    {
        NavMesh mesh;
        NavMeshTileBuilder builder = RowTileBuilder(33);
        builder.buildTree = tree;
        AddBuiltTile(mesh, builder, 1);
        BatchRecorder recorder;
        mesh.QueryPolygons(-1, Vector3f(16.5f, 0, 0.5f), Vector3f(20, 1, 1), &recorder);
        EXPECT_EQ(recorder.batches, (std::vector<int>{32, 1})) << tree;
    }
}

TEST(NavMeshSpatialQueries, TreeWalkReachesEveryNodeTheLastOneIncluded)
{
    struct Case
    {
        int quads;
        Vector3f center;
        size_t expected;
    } cases[] = {
        {1, Vector3f(0.5f, 0, 0.5f), 1},   // a one-node tree
        {3, Vector3f(2.5f, 0, 0.5f), 1},   // the last node of the array is a leaf
        {3, Vector3f(1.5f, 0, 0.5f), 3},   // the box touches all three
        {8, Vector3f(6.5f, 0, 0.5f), 1},
    };
    for (const Case& k : cases)
    {
        NavMesh mesh;
        NavMeshTileBuilder builder = RowTileBuilder(k.quads);
        builder.buildTree = true;
        AddBuiltTile(mesh, builder, 1);
        BatchRecorder recorder;
        mesh.QueryPolygons(-1, k.center, Vector3f(k.expected == 3 ? 1.0f : 0.2f, 1, 0.2f), &recorder);
        EXPECT_EQ(recorder.found.size(), k.expected) << k.quads << " " << k.center.x;
    }
}

TEST(NavMeshSpatialQueries, SurfacesAndTileColumns)
{
    NavMesh mesh;
    const int32_t surface = mesh.CreateSurface(2, UnitTileSettings(), Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));
    // Tile column -1 holds a quad at x in [-1, 0]; a tile naming column 0 for a quad there
    // would never be found, and is refused.
    NavMeshTileBuilder minusOne = RowTileBuilder(1, -1.0f, 0.0f, -1, 0);
    NavMeshTileBuilder zero = RowTileBuilder(1, -1.0f, 0.0f, 0, 0);
    const NavMeshPolyRef left = AddBuiltTile(mesh, minusOne, surface);
    {
        LogCapture log;
        NavMeshStatus status = 0;
        EXPECT_EQ(AddBuiltTile(mesh, zero, surface, &status), 0u);
        EXPECT_EQ(status, kNavMeshFailure | kNavMeshInvalidParam);
        EXPECT_EQ(log.Count("NavMesh tile (0, 0) lies in the tile grid cell (-1, 0) of its surface; the tile is not added."), 1);
    }
    BatchRecorder recorder;
    mesh.QueryPolygons(-1, Vector3f(-0.5f, 0, 0.5f), Vector3f(0.1f, 1, 0.1f), &recorder);
    EXPECT_EQ(recorder.found, (std::vector<NavMeshPolyRef>{left}));

    // A box touching the surface bounds on a face still queries it.
    BatchRecorder touching;
    mesh.QueryPolygons(-1, Vector3f(-0.5f, 2, 0.5f), Vector3f(0.1f, 2, 0.1f), &touching);
    EXPECT_EQ(touching.found.size(), 1u);
    // Another agent type skips the surface.
    BatchRecorder other;
    mesh.QueryPolygons(3, Vector3f(-0.5f, 0, 0.5f), Vector3f(0.1f, 1, 0.1f), &other);
    EXPECT_TRUE(other.found.empty());
}

TEST(NavMeshSpatialQueries, NearestPolygonByDetailSurface)
{
    // Two stacked floors: the upper one is nearer to a centre just above it.
    NavMesh mesh;
    NavMeshTileBuilder builder;
    builder.AddQuad(0, 0, 1, 1, 0.0f);
    builder.AddQuad(0, 0, 1, 1, 2.0f);
    const NavMeshPolyRef base = AddBuiltTile(mesh, builder, 1);
    Vector3f nearest;
    EXPECT_EQ(mesh.FindNearestPoly(-1, Vector3f(0.5f, 2.4f, 0.5f), Vector3f(1, 3, 1), &nearest), base | 1);
    EXPECT_TRUE(CompareApproximately(nearest, Vector3f(0.5f, 2, 0.5f), 1e-6f));
    EXPECT_EQ(mesh.FindNearestPoly(-1, Vector3f(0.5f, 0.4f, 0.5f), Vector3f(1, 3, 1), &nearest), base | 0);
    EXPECT_EQ(mesh.FindNearestPoly(-1, Vector3f(9, 0, 9), Vector3f(1, 1, 1), &nearest), 0u);
}

TEST(NavMeshSpatialQueries, SegmentOverlapReportsTheCrossedParts)
{
    NavMesh mesh;
    const NavMeshPolyRef base = AddBuiltTile(mesh, RowTileBuilder(3), 1);
    NavMeshPolyRef refs[4];
    float ranges[8];
    int count = 0;
    mesh.FindPolygonsOverlappingSegment(-1, Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 0.5f), 0.5f, refs, ranges, &count, 4);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(refs[1], base | 1);
    EXPECT_FLOAT_EQ(ranges[2], 0.25f);
    EXPECT_FLOAT_EQ(ranges[3], 0.75f);
    EXPECT_FLOAT_EQ(ranges[0], 0.0f);
    mesh.FindPolygonsOverlappingSegment(-1, Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 0.5f), 0.5f, refs, ranges, &count, 1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(refs[0], base | 0);
}

TEST(NavMeshSpatialQueries, RotatedSurfacesAreQueriedInTheirFrame)
{
    NavMesh mesh;
    // A quarter turn about y and a shift: local x runs along world -z.
    const int32_t surface = mesh.CreateSurface(1, NavMeshBuildSettings(), Vector3f(10, 0, 0), Quaternionf(0, 0.7071068f, 0, 0.7071068f));
    const NavMeshPolyRef base = AddBuiltTile(mesh, RowTileBuilder(2), surface);
    Vector3f nearest;
    EXPECT_EQ(mesh.FindNearestPoly(-1, Vector3f(10.5f, 0.2f, -1.5f), Vector3f(0.2f, 1, 0.2f), &nearest), base | 1);
    EXPECT_TRUE(CompareApproximately(nearest, Vector3f(10.5f, 0, -1.5f), 1e-5f));
}

TEST(NavMeshSpatialQueries, TreeQueryWithAnInfiniteQuantFactorStaysDefined)
{
    // The quantization factor is read from the tile block as it is: with an infinite one,
    // a query box clamped to the tile's lower bound gives 0 * inf, which must not reach
    // the integer quantization as NaN.
    NavMesh mesh;
    NavMeshTileBuilder builder = RowTileBuilder(2);
    builder.buildTree = true;
    int32_t size = 0;
    unsigned char* data = builder.BuildOwned(&size);
    reinterpret_cast<NavMeshDataHeader*>(data)->bvQuantFactor = std::numeric_limits<float>::infinity();
    NavMeshPolyRef tileRef = 0;
    ASSERT_FALSE(NavMeshStatusFailed(mesh.AddTile(data, size, kTileFreeData, 1, &tileRef)));
    BatchRecorder recorder;
    mesh.QueryPolygons(-1, Vector3f(1, 0, 0.5f), Vector3f(2, 1, 1), &recorder);
    for (NavMeshPolyRef ref : recorder.found)
        EXPECT_TRUE(mesh.IsValidPolyRef(ref));
}
