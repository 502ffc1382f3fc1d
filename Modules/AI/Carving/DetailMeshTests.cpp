#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "Modules/AI/Carving/CarveTestSupport.h"
#include "Modules/AI/Carving/DetailMesh.h"

namespace
{
// A unit quad [0, 1] x [0, 1] whose detail surface is a k x k grid of cells split into two
// triangles each; detail vertex heights are x + 2z.
NavMeshTileBuilder GridDetailQuad(int k)
{
    NavMeshTileBuilder builder;
    builder.SetBounds(Vector3f(0, -1, 0), Vector3f(1, 3, 1));
    const int poly = builder.AddQuad(0, 0, 1, 1);
    // Polygon vertices 0 (0,0) 1 (0,1) 2 (1,1) 3 (1,0); the grid's corners map onto them.
    std::vector<Vector3f> extra;
    std::vector<int> index((k + 1) * (k + 1));
    for (int z = 0; z <= k; ++z)
        for (int x = 0; x <= k; ++x)
        {
            int& slot = index[z * (k + 1) + x];
            if (x == 0 && z == 0)
                slot = 0;
            else if (x == 0 && z == k)
                slot = 1;
            else if (x == k && z == k)
                slot = 2;
            else if (x == k && z == 0)
                slot = 3;
            else
            {
                const float fx = float(x) / k, fz = float(z) / k;
                slot = 4 + int(extra.size());
                extra.push_back(Vector3f(fx, fx + 2 * fz, fz));
            }
        }
    std::vector<std::array<uint16_t, 3>> tris;
    for (int z = 0; z < k; ++z)
        for (int x = 0; x < k; ++x)
        {
            const uint16_t a = uint16_t(index[z * (k + 1) + x]), b = uint16_t(index[(z + 1) * (k + 1) + x]);
            const uint16_t c = uint16_t(index[(z + 1) * (k + 1) + x + 1]), d = uint16_t(index[z * (k + 1) + x + 1]);
            tris.push_back({a, b, c});
            tris.push_back({a, c, d});
        }
    builder.SetDetail(poly, extra, tris);
    return builder;
}

struct DecodedTile
{
    std::vector<unsigned char> bytes;
    DetailMesh mesh;
    Vector3f center;

    explicit DecodedTile(const NavMeshTileBuilder& builder) : bytes(builder.Build())
    {
        const NavMeshTileSections s = GetNavMeshTileSections(bytes.data());
        center = (Vector3f(s.header->bmin[0], s.header->bmin[1], s.header->bmin[2]) + Vector3f(s.header->bmax[0], s.header->bmax[1], s.header->bmax[2])) *
                 0.5f;
        DecodeDetailMesh(mesh, s, center);
    }
};

class RecordingCallback : public QueryDetailBVTreeCallback
{
public:
    std::vector<int> batchSizes;
    std::vector<int32_t> triangles;
    void ProcessTriangles(const DetailMesh&, const DetailMeshPoly&, const int32_t* found, int count) override
    {
        batchSizes.push_back(count);
        triangles.insert(triangles.end(), found, found + count);
    }
};

std::set<int32_t> BruteForceOverlap(const DetailMesh& mesh, int polygon, const Vector3f& lo, const Vector3f& hi)
{
    std::set<int32_t> result;
    const DetailMeshPoly& record = mesh.polygons[polygon];
    for (int t = 0; t < record.triangleCount; ++t)
    {
        const NavMeshDetailTri& tri = mesh.triangles[record.triangleBase + t];
        float minX = 1e30f, maxX = -1e30f, minZ = 1e30f, maxZ = -1e30f;
        for (int k = 0; k < 3; ++k)
        {
            const Vector3f& v = mesh.vertices[record.vertexBase + tri.v[k]];
            minX = std::min(minX, v.x);
            maxX = std::max(maxX, v.x);
            minZ = std::min(minZ, v.z);
            maxZ = std::max(maxZ, v.z);
        }
        if (lo.x <= maxX && hi.x >= minX && lo.z <= maxZ && hi.z >= minZ)
            result.insert(record.triangleBase + t);
    }
    return result;
}
}

TEST(DetailMesh, DecodingLaysOutPolygonThenDetailVerticesPerPolygon)
{
    NavMeshTileBuilder builder = GridDetailQuad(2);  // 5 detail vertices, 8 triangles
    builder.AddQuad(1, 0, 2, 1);                     // a fan: 2 triangles, no detail vertices
    builder.SetBounds(Vector3f(0, -1, 0), Vector3f(2, 3, 1));
    const DecodedTile tile(builder);
    const DetailMesh& mesh = tile.mesh;
    ASSERT_EQ(mesh.polygons.size(), 2u);
    EXPECT_EQ(mesh.polygons[0].vertexBase, 0);
    EXPECT_EQ(mesh.polygons[0].vertexCount, 9);
    EXPECT_EQ(mesh.polygons[0].triangleCount, 8);
    EXPECT_GT(mesh.polygons[0].nodeCount, 0);
    EXPECT_EQ(mesh.polygons[1].vertexBase, 9);
    EXPECT_EQ(mesh.polygons[1].vertexCount, 4);
    EXPECT_EQ(mesh.polygons[1].triangleBase, 8);
    EXPECT_EQ(mesh.polygons[1].nodeCount, 0);
    EXPECT_EQ(mesh.triangles.size(), 10u);
    // Positions are relative to the tile centre (1, 1, 0.5).
    EXPECT_EQ(mesh.vertices[0], Vector3f(-1, -1, -0.5f));
    EXPECT_EQ(mesh.vertices[4], Vector3f(-0.5f, -1.0f + 0.5f, -0.5f));  // the first detail vertex (0.5, 0.5, 0)
    EXPECT_EQ(mesh.vertices[9], Vector3f(0, -1, -0.5f));
}

TEST(DetailMesh, TreesOnlyAboveSixTrianglesAndQueriesMatchABruteForceTest)
{
    // 6 triangles: no tree, every query reports all of them.
    {
        NavMeshTileBuilder builder;
        builder.SetBounds(Vector3f(0, -1, 0), Vector3f(1, 1, 1));
        const int poly = builder.AddPolygon({Vector3f(0, 0, 0), Vector3f(0, 0, 0.5f), Vector3f(0, 0, 1), Vector3f(1, 0, 1), Vector3f(1, 0, 0.5f),
                                             Vector3f(1, 0, 0)});
        builder.SetDetail(poly, {Vector3f(0.5f, 0, 0.5f)}, {{{6, 0, 1}}, {{6, 1, 2}}, {{6, 2, 3}}, {{6, 3, 4}}, {{6, 4, 5}}, {{6, 5, 0}}});
        const DecodedTile tile(builder);
        EXPECT_EQ(tile.mesh.polygons[0].nodeCount, 0);
        RecordingCallback callback;
        QueryDetailBVTree(tile.mesh, tile.mesh.polygons[0], Vector3f(50, 0, 50), Vector3f(51, 0, 51), callback);
        EXPECT_EQ(callback.triangles, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    }

    // 8 x 8 cells: 128 triangles, a tree of 255 nodes; queries in batches of 32.
    const DecodedTile tile(GridDetailQuad(8));
    const DetailMeshPoly& poly = tile.mesh.polygons[0];
    ASSERT_EQ(poly.triangleCount, 128);
    EXPECT_EQ(poly.nodeCount, 255);
    struct Case
    {
        Vector3f lo, hi;
    };
    const Case cases[] = {
        {Vector3f(-1, 0, -1), Vector3f(1, 0, 1)},                 // everything
        {Vector3f(-0.05f, 0, -0.05f), Vector3f(0.05f, 0, 0.05f)}, // the middle
        {Vector3f(-0.5f, 0, 0.2f), Vector3f(-0.3f, 0, 0.5f)},     // a corner region
        {Vector3f(0.125f, 0, -0.5f), Vector3f(0.125f, 0, 0.5f)},  // a line on cell edges
        {Vector3f(2, 0, 2), Vector3f(3, 0, 3)},                   // outside
    };
    for (const Case& c : cases)
    {
        RecordingCallback callback;
        QueryDetailBVTree(tile.mesh, poly, c.lo, c.hi, callback);
        const std::set<int32_t> found(callback.triangles.begin(), callback.triangles.end());
        EXPECT_EQ(found.size(), callback.triangles.size());
        EXPECT_EQ(found, BruteForceOverlap(tile.mesh, 0, c.lo, c.hi));
        for (size_t b = 0; b < callback.batchSizes.size(); ++b)
        {
            EXPECT_GT(callback.batchSizes[b], 0);
            EXPECT_LE(callback.batchSizes[b], kDetailQueryBatch);
            if (b + 1 < callback.batchSizes.size())
            {
                EXPECT_EQ(callback.batchSizes[b], kDetailQueryBatch);
            }
        }
    }
    RecordingCallback all;
    QueryDetailBVTree(tile.mesh, poly, Vector3f(-1, 0, -1), Vector3f(1, 0, 1), all);
    EXPECT_EQ(all.batchSizes, (std::vector<int>{32, 32, 32, 32}));
}

TEST(DetailMesh, TreeNodesEncloseTheirSubtrees)
{
    const DecodedTile tile(GridDetailQuad(5));
    const DetailMeshPoly& poly = tile.mesh.polygons[0];
    const DetailBVNode* nodes = tile.mesh.nodes.data() + poly.nodeBase;
    std::vector<int> leaves;
    for (int n = 0; n < poly.nodeCount; ++n)
    {
        if (nodes[n].i >= 0)
        {
            leaves.push_back(nodes[n].i);
            continue;
        }
        const int last = n - nodes[n].i;
        ASSERT_LT(last, poly.nodeCount);
        EXPECT_GE(nodes[last].i, 0);  // a subtree ends with a leaf
        for (int m = n + 1; m <= last; ++m)
            for (int k = 0; k < 3; ++k)
            {
                EXPECT_LE(nodes[n].min[k], nodes[m].min[k]);
                EXPECT_GE(nodes[n].max[k], nodes[m].max[k]);
            }
    }
    std::sort(leaves.begin(), leaves.end());
    std::vector<int> expected(poly.triangleCount);
    for (int t = 0; t < poly.triangleCount; ++t)
        expected[t] = t;
    EXPECT_EQ(leaves, expected);
}

TEST(DetailMesh, PickHeightInsideNearAndFar)
{
    // A: the unit quad with its corner (1, 0) raised to 1, as a fan of two triangles (no
    // tree, so every triangle is visited): (0,0),(0,1),(1,1) at height 0, then
    // (0,0),(1,1),(1,0) at height x - z.
    NavMeshTileBuilder raised;
    raised.SetBounds(Vector3f(0, -1, 0), Vector3f(1, 1, 1));
    raised.AddPolygon({Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1), Vector3f(1, 1, 0)});
    const DecodedTile a(raised);
    // B: a 2 x 2 detail grid (8 triangles, a tree) whose detail vertices lie at x + 2z.
    const DecodedTile b(GridDetailQuad(2));
    struct Case
    {
        const DecodedTile* tile;
        Vector3f point;  // absolute
        float height;    // absolute
    };
    const Case cases[] = {
        {&a, Vector3f(0.2f, 5, 0.8f), 0.0f},     // inside the flat triangle
        {&a, Vector3f(0.75f, 5, 0.25f), 0.5f},   // inside the sloped one
        {&a, Vector3f(1.05f, 5, 0.5f), 0.5f},    // beyond the x = 1 edge: that edge, halfway up
        {&a, Vector3f(0.5f, 5, -0.05f), 0.5f},   // beyond the z = 0 edge, interpolated at x = 0.5
        {&b, Vector3f(1.05f, 5, 0.5f), 2.0f},    // within the 0.1 box: the edge through (1, 2, 0.5)
        {&b, Vector3f(1.3f, 0.7f, 0.5f), 0.7f},  // beyond the box: no triangle visited, its own height
    };
    for (const Case& k : cases)
    {
        const Vector3f& c = k.tile->center;
        EXPECT_NEAR(PickDetailPolyHeight(k.tile->mesh, 0, k.point - c) + c.y, k.height, 1e-5f) << k.point.x << " " << k.point.z;
    }
}

TEST(DetailMesh, SharedEdgeTakesTheLastContainingTriangle)
{
    // Two triangles sharing the edge x = 0.5 whose heights disagree there: the second one wins.
    NavMeshTileBuilder builder;
    builder.SetBounds(Vector3f(0, -1, 0), Vector3f(1, 1, 1));
    const int poly = builder.AddPolygon({Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1), Vector3f(1, 0, 0)});
    // Detail vertices 4, 5 at (0.5, 0.2, 1), (0.5, 0.2, 0) and 6, 7 at the same places, height 0.6.
    builder.SetDetail(poly, {Vector3f(0.5f, 0.2f, 1), Vector3f(0.5f, 0.2f, 0), Vector3f(0.5f, 0.6f, 1), Vector3f(0.5f, 0.6f, 0)},
                      {{{0, 1, 4}}, {{0, 4, 5}}, {{7, 6, 2}}, {{7, 2, 3}}});
    const DecodedTile tile(builder);
    EXPECT_NEAR(PickDetailPolyHeight(tile.mesh, 0, Vector3f(0.5f, 3, 0.5f) - tile.center) + tile.center.y, 0.6f, 1e-5f);
}

TEST(DetailMesh, WelderJoinsNearVerticesAndSnapsOutwards)
{
    DetailVertexWelder welder;
    welder.Reset(0.01f);
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    EXPECT_EQ(welder.FindOrAdd(vertices, Vector3f(0.5f, 0, 0.5f)), 0);
    EXPECT_EQ(welder.FindOrAdd(vertices, Vector3f(-0.5f, 0, -0.5f)), 1);
    EXPECT_EQ(welder.FindOrAdd(vertices, Vector3f(0.5f, 0, 0.52f)), 2);  // beyond the weld distance
    // Within it: the match moves outwards (away from 0) but never inwards, and keeps its y.
    EXPECT_EQ(welder.FindOrAdd(vertices, Vector3f(0.505f, 0.003f, 0.497f)), 0);
    EXPECT_EQ(vertices[0], Vector3f(0.505f, 0, 0.5f));
    EXPECT_EQ(welder.FindOrAdd(vertices, Vector3f(-0.503f, 0, -0.498f)), 1);
    EXPECT_EQ(vertices[1], Vector3f(-0.503f, 0, -0.5f));
    EXPECT_EQ(vertices.size(), 3u);
    // Vertices across a cell boundary still weld.
    EXPECT_EQ(welder.FindOrAdd(vertices, Vector3f(0.3f, 0, 0.0999f)), 3);
    EXPECT_EQ(welder.FindOrAdd(vertices, Vector3f(0.3f, 0, 0.1001f)), 3);
}

TEST(DetailMesh, ClippedDetailCoversCarvedPiecesAndDropsSlivers)
{
    // The 2 x 2 grid quad (9 vertices with its detail vertices) and two carved pieces of it:
    // a triangle over most of it, and a sliver 5e-5 wide whose clipped triangles all have
    // corner values below 1e-4.
    const DecodedTile tile(GridDetailQuad(2));
    const float q = 1e-6f;
    DynamicMesh mesh(q);
    const Vector3f triangle[] = {Vector3f(-0.4f, 0, -0.4f), Vector3f(-0.4f, 0, 0.4f), Vector3f(0.4f, 0, -0.4f)};
    const Vector3f sliver[] = {Vector3f(0.1f, 0, -0.3f), Vector3f(0.1f, 0, 0.3f), Vector3f(0.10005f, 0, -0.3f)};
    mesh.AddPolygonFromVertices(triangle, 3, 0);
    mesh.AddPolygonFromVertices(sliver, 3, 0);
    dynamic_array<ClippedDetailMesh> clipped(kMemTempAlloc);
    ClipDetailMeshes(clipped, mesh, tile.mesh, tile.center, q);
    ASSERT_EQ(clipped.size(), 1u);
    EXPECT_EQ(clipped[0].polygon, 0);
    float area = 0.0f;
    for (size_t t = 0; t + 2 < clipped[0].triangles.size(); t += 3)
    {
        const Vector3f* v[3] = {&clipped[0].vertices[clipped[0].triangles[t]], &clipped[0].vertices[clipped[0].triangles[t + 1]],
                                &clipped[0].vertices[clipped[0].triangles[t + 2]]};
        area += ClockwiseArea(v, 3);
    }
    EXPECT_NEAR(area, 0.32f, 1e-5f);
    // Vertices are absolute and lie in the triangle (0.1, 0.1), (0.1, 0.9), (0.9, 0.1).
    for (const Vector3f& v : clipped[0].vertices)
    {
        EXPECT_GE(v.x, 0.1f - 1e-5f);
        EXPECT_GE(v.z, 0.1f - 1e-5f);
        EXPECT_LE(v.x + v.z, 1.0f + 1e-5f);
    }
}
