/*
 * Carves small tiles built in memory and judges each result by area, point probes and structure
 * instead of comparing it with a stored block. Most tests hand the source bytes and obstacle
 * shapes to CarveTile, which copies the output into a CarvedTile and frees the original;
 * ExpectSoundTile then checks the block before it is measured. The expected numbers rest on
 * CarveTile's settings: agent radius 0.25, height 2 and q = 0.01, so a box's hole reaches 0.25
 * beyond its half extents. The output allocator stays replaced until it is reset, so the test that
 * swaps it must restore it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "Modules/AI/Carving/CarveTestSupport.h"
#include "Modules/AI/NavMesh/NavMeshGeometry.h"
#include "Modules/AI/NavMesh/NavMeshTestSupport.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Half extents: the box is 1 x 1 x 1, and its hole is 0.5 + 0.25 = 0.75 to each side of the
// centre.
const Vector3f kUnitBox(0.5f, 0.5f, 0.5f);

// The margin widens only the tile's bounds; the quads keep covering [0, n] in x and z, so the
// walkable area stays n * n.
std::vector<unsigned char> GridTileBytes(int n, float margin = 0.0f) { return QuadGridTile(n, 0.0f, 0.0f, margin).Build(); }

void ExpectSoundTile(const CarvedTile& tile)
{
    // Must come first: the checks below read the header out of these bytes. A failed ASSERT leaves
    // only this helper, and the calling test goes on.
    ASSERT_FALSE(tile.bytes.empty());
    EXPECT_EQ(ValidateNavMeshTileData(tile.bytes.data(), tile.bytes.size()), kNavMeshSuccess);
    EXPECT_EQ(tile.Header().bvNodeCount, 0);
    for (int p = 0; p < tile.Header().polyCount; ++p)
    {
        EXPECT_TRUE(tile.PolygonConvex(p)) << p;
        EXPECT_LE(tile.S().polys[p].vertCount, 6);
        // Clipping treats points within q = 0.01 of a plane as on it, and drops slivers.
        float perimeter = 0.0f;
        for (int k = 0; k < tile.S().polys[p].vertCount; ++k)
            perimeter += Magnitude(tile.PolyVertex(p, (k + 1) % tile.S().polys[p].vertCount) - tile.PolyVertex(p, k));
        // The detail surface may differ from its polygon by a strip q wide along the outline, so
        // the tolerance grows with the perimeter: a unit quad allows 0.04.
        EXPECT_NEAR(tile.DetailArea(p), tile.PolygonArea(p), 0.01f * perimeter) << p;
    }
}

// Whether the point lies inside some polygon of the tile (x and z).
bool Covered(const CarvedTile& tile, float x, float z)
{
    for (int p = 0; p < tile.Header().polyCount; ++p)
    {
        bool inside = true;
        const int n = tile.S().polys[p].vertCount;
        for (int i = 0; i < n && inside; ++i)
        {
            const Vector3f& a = tile.PolyVertex(p, i);
            const Vector3f& b = tile.PolyVertex(p, (i + 1) % n);
            // Polygons are wound clockwise with x right and z up, so the inside is where the cross
            // product is negative. For the edge (0, 0) to (0, 1) it equals -x, which accepts x >=
            // 0. Zero counts as inside, so a point on an edge is covered.
            inside = (b.x - a.x) * (z - a.z) - (b.z - a.z) * (x - a.x) <= 0.0f;
        }
        if (inside)
            return true;
    }
    return false;
}

void* FailingAllocator(size_t) { return nullptr; }
}

TEST(CarveNavMeshTile, StatusesWithoutOutput)
{
    // Each bad tile is a copy of one sound grid with a single defect, and is carved with a box
    // that does cut the sound grid, so the defect alone decides the status.
    const std::vector<unsigned char> grid = GridTileBytes(4);
    std::vector<unsigned char> version15 = grid, wrongMagic = grid, badIndex = grid, nanVertex = grid, truncated = grid;
    reinterpret_cast<NavMeshDataHeader*>(version15.data())->version = 15;
    reinterpret_cast<NavMeshDataHeader*>(wrongMagic.data())->magic = 0x12345678;
    // Polygon 3 is one of the grid's 16 quads; these have at most 64 corners, so 999 lies beyond
    // the vertex array.
    GetNavMeshTileSections(badIndex.data()).polys[3].verts[1] = 999;
    GetNavMeshTileSections(nanVertex.data()).verts[2].y = std::nanf("");
    // The header keeps its counts, so the sizes it implies exceed the block by one byte.
    truncated.pop_back();
    // Despite its name this starts as a box with sound axes and bounds; only the kind is replaced
    // by 2, which the table expects to be skipped as unknown.
    CarveShape capsuleKindTwo = BoxObstacle(Vector3f(2, 0.5f, 2), kUnitBox);
    capsuleKindTwo.shape = 2;
    CarveShape nanShape = BoxObstacle(Vector3f(2, 0.5f, 2), kUnitBox);
    nanShape.center.x = std::nanf("");
    struct Case
    {
        const char* name;
        // Points at the vectors above, which outlive the table.
        const std::vector<unsigned char>* tile;
        std::vector<CarveShape> shapes;
        int32_t status;
    };
    const Case cases[] = {
        {"no shapes", &grid, {}, kCarveTileUnchanged},
        {"a shape away from every polygon", &grid, {BoxObstacle(Vector3f(10, 0.5f, 10), kUnitBox)}, kCarveTileUnchanged},
        {"a shape far above the surface", &grid, {BoxObstacle(Vector3f(2, 5, 2), kUnitBox)}, kCarveTileUnchanged},
        {"an unknown shape kind", &grid, {capsuleKindTwo}, kCarveTileUnchanged},
        {"a shape with NaN", &grid, {nanShape}, kCarveTileUnchanged},
        {"covering the whole tile", &grid, {BoxObstacle(Vector3f(2, 0.5f, 2), Vector3f(5, 0.5f, 5))}, kCarveTileCarved},
        {"version 15", &version15, {BoxObstacle(Vector3f(2, 0.5f, 2), kUnitBox)}, kCarveTileBadSource},
        {"wrong magic", &wrongMagic, {BoxObstacle(Vector3f(2, 0.5f, 2), kUnitBox)}, kCarveTileBadSource},
        {"a vertex index out of range", &badIndex, {BoxObstacle(Vector3f(2, 0.5f, 2), kUnitBox)}, kCarveTileBadSource},
        {"a NaN vertex", &nanVertex, {BoxObstacle(Vector3f(2, 0.5f, 2), kUnitBox)}, kCarveTileBadSource},
        {"a block shorter than its header says", &truncated, {BoxObstacle(Vector3f(2, 0.5f, 2), kUnitBox)}, kCarveTileBadSource},
    };
    for (const Case& c : cases)
    {
        CarvedTile result;
        EXPECT_EQ(CarveTile(*c.tile, c.shapes, &result), c.status) << c.name;
        // Holds for the carved case too: a box covering x and z from -3 to 7 leaves no polygon, so
        // the status is kCarveTileCarved while the output is null.
        EXPECT_TRUE(result.bytes.empty()) << c.name;
    }
}

TEST(CarveNavMeshTile, BoxInTheMiddleCutsItsInflatedFootprint)
{
    const std::vector<unsigned char> source = GridTileBytes(4);
    CarvedTile tile;
    ASSERT_EQ(CarveTile(source, {BoxObstacle(Vector3f(2, 0.5f, 2), kUnitBox)}, &tile), kCarveTileCarved);
    ExpectSoundTile(tile);
    // 16 minus the 1.5 x 1.5 square of the box inflated by the agent radius.
    EXPECT_NEAR(tile.TotalArea(), 16.0f - 2.25f, 1e-3f);
    // x, z and whether the point is still covered. The hole spans 1.25 to 2.75 on both axes, so
    // 1.3 and 2.7 fall just inside it, and 1.2 and 2.8 just outside.
    const float probes[][3] = {{2, 2, 0}, {1.3f, 1.3f, 0}, {2.7f, 1.5f, 0}, {1.2f, 2, 1}, {0.5f, 0.5f, 1}, {3.9f, 3.9f, 1}, {2, 2.8f, 1}};
    for (const auto& p : probes)
        EXPECT_EQ(Covered(tile, p[0], p[1]), p[2] != 0.0f) << p[0] << " " << p[1];
    // The tile store takes the carved block.
    NavMesh store;
    int32_t size = int32_t(tile.bytes.size());
    // The store cannot own the vector's memory, so it gets a copy with the label and alignment of
    // a real output block. The copy is handed over with kTileFreeData, and the test does not free
    // it.
    unsigned char* owned = static_cast<unsigned char*>(AllocateLabeled(tile.bytes.size(), kMemAI, 16, __FILE__, __LINE__));
    std::memcpy(owned, tile.bytes.data(), tile.bytes.size());
    NavMeshPolyRef ref = 0;
    EXPECT_EQ(store.AddTile(owned, size, kTileFreeData, 1, &ref), kNavMeshSuccess);
}

TEST(CarveNavMeshTile, CapsuleCutsItsInflatedOctagon)
{
    // A standing capsule of radius 0.3: an octagon round its circle, pushed out by the agent
    // radius along each corner's bisector.
    CarveShape capsule = BoxObstacle(Vector3f(2, 1, 2), Vector3f(0.3f, 1, 0.3f));
    capsule.shape = kCarveShapeCapsule;
    CarvedTile tile;
    ASSERT_EQ(CarveTile(GridTileBytes(4), {capsule}, &tile), kCarveTileCarved);
    ExpectSoundTile(tile);
    // 1.0823922 is 1 / cos(22.5 degrees), which makes the octagon's sides touch the circle of
    // radius 0.3. Pushing each corner out by 0.25 / cos(22.5 degrees) moves the sides by exactly
    // 0.25. The corner distance is 0.3247 + 0.2706 = 0.5953, and an octagon's area is 2 * sqrt(2)
    // * corner^2, here about 1.0024.
    const float corner = 0.3f * 1.0823922f + 0.25f / std::cos(3.14159265f / 8);
    EXPECT_NEAR(tile.TotalArea(), 16.0f - 2.0f * std::sqrt(2.0f) * corner * corner, 2e-3f);
    // One corner points along +x, so the hole ends at x = 2.5953 on the line z = 2; the probes lie
    // 0.01 to either side of it.
    EXPECT_FALSE(Covered(tile, 2.0f + corner - 0.01f, 2.0f));
    EXPECT_TRUE(Covered(tile, 2.0f + corner + 0.01f, 2.0f));
}

TEST(CarveNavMeshTile, TheSameInputCarvesTheSameBytes)
{
    const std::vector<unsigned char> source = GridTileBytes(4);
    // The inflated holes do not overlap: x runs from 0.55 to 2.05 in one and from 2.45 to 3.55 in
    // the other. The second starts at z = -0.05, so it also cuts through the tile's border.
    const std::vector<CarveShape> shapes = {BoxObstacle(Vector3f(1.3f, 0.5f, 2.2f), kUnitBox), BoxObstacle(Vector3f(3, 0.3f, 0.8f), Vector3f(0.3f, 0.3f, 0.6f))};
    CarvedTile first, second;
    ASSERT_EQ(CarveTile(source, shapes, &first), kCarveTileCarved);
    ASSERT_EQ(CarveTile(source, shapes, &second), kCarveTileCarved);
    // Comparing bytes also catches a changed order of polygons or vertices and unset padding,
    // which areas would miss.
    EXPECT_EQ(first.bytes, second.bytes);
    ExpectSoundTile(first);
}

TEST(CarveNavMeshTile, ThreadsCarveIndependently)
{
    // Carving runs on worker threads, one tile each: it shares nothing but its read-only inputs.
    const std::vector<unsigned char> source = GridTileBytes(4);
    const std::vector<CarveShape> shapes = {BoxObstacle(Vector3f(1.3f, 0.5f, 2.2f), kUnitBox), BoxObstacle(Vector3f(3, 0.3f, 0.8f), Vector3f(0.3f, 0.3f, 0.6f))};
    CarvedTile expected;
    ASSERT_EQ(CarveTile(source, shapes, &expected), kCarveTileCarved);
    // Sized before the threads start, so the references they hold stay valid, and each thread
    // writes only its own element.
    std::vector<CarvedTile> results(4);
    std::vector<std::thread> threads;
    for (CarvedTile& result : results)
        threads.emplace_back([&source, &shapes, &result] {
            // Each round overwrites the result, so the last one is compared. The status is not
            // checked here, but a failed carve leaves no bytes and fails the comparison below.
            for (int round = 0; round < 3; ++round)
                CarveTile(source, shapes, &result);
        });
    for (std::thread& thread : threads)
        thread.join();
    for (const CarvedTile& result : results)
        EXPECT_EQ(result.bytes, expected.bytes);
}

TEST(CarveNavMeshTile, SurfaceTransformMapsWorldShapesIntoTheTile)
{
    // The same obstacle given in the world of a surface moved to (10, 1, -3) and turned by 90
    // degrees about y carves what it carves on an unmoved surface.
    const std::vector<unsigned char> source = GridTileBytes(4);
    CarvedTile plain;
    ASSERT_EQ(CarveTile(source, {BoxObstacle(Vector3f(1.5f, 0.5f, 2), Vector3f(0.4f, 0.5f, 0.8f))}, &plain), kCarveTileCarved);

    const float s = 0.70710677f;
    const Quaternionf rotation(0, s, 0, s);  // local x maps to world -z, local z to world x
    const Vector3f position(10, 1, -3);
    // The centre is the local (1.5, 0.5, 2) rotated and then moved: local z = 2 adds 2 to x = 10,
    // and local x = 1.5 takes 1.5 from z = -3. The extents stay as they were because they are
    // measured along the box's own axes, which are turned next.
    CarveShape world = BoxObstacle(Vector3f(10 + 2, 1.5f, -3 - 1.5f), Vector3f(0.4f, 0.5f, 0.8f));
    world.xAxis = Vector3f(0, 0, -1);
    world.zAxis = Vector3f(1, 0, 0);
    // BoxObstacle computed bounds for an unturned box. After the quarter turn the 0.8 half extent
    // lies along world x and the 0.4 along world z.
    world.bounds = MinMaxAABB(world.center - Vector3f(0.8f, 0.5f, 0.4f), world.center + Vector3f(0.8f, 0.5f, 0.4f));
    // CarveTile always passes an unmoved surface, so this test calls the carver directly and has
    // to align the block itself, rounding the size up to whole 4-byte words.
    std::vector<uint32_t> aligned((source.size() + 3) / 4);
    std::memcpy(aligned.data(), source.data(), source.size());
    unsigned char* data = nullptr;
    int32_t size = 0;
    ASSERT_EQ(CarveNavMeshTile(&data, &size, reinterpret_cast<const unsigned char*>(aligned.data()), source.size(), &world, 1, position, rotation,
                               2.0f, 0.25f, 0.01f),
              kCarveTileCarved);
    // Copies the bytes, so the block can be freed right after.
    const CarvedTile moved(data, size);
    FreeLabeled(data, kMemAI);
    EXPECT_NEAR(moved.TotalArea(), plain.TotalArea(), 1e-3f);
    // The hole is 1.3 wide in x and 2.1 in z, which leaves 16 - 2.73 = 13.27.
    EXPECT_NEAR(moved.TotalArea(), 16.0f - (0.8f + 0.5f) * (1.6f + 0.5f), 1e-3f);
    // In tile space the hole ends at z = 2 + 0.8 + 0.25 = 3.05. With x and z swapped it would end
    // at 2.65, and the point at 2.9 would still be covered.
    EXPECT_FALSE(Covered(moved, 1.5f, 2.9f));
    EXPECT_TRUE(Covered(moved, 1.5f, 3.1f));
}

TEST(CarveNavMeshTile, BorderLinksOnlyOnEdgesNearTheirSide)
{
    // An obstacle on the +x border: the pieces' edges on x = 4 link to side 0. Bounds 0.02
    // beyond the quads leave every edge without a border link; 0.005 beyond keeps them.
    struct Case
    {
        float margin;
        bool linked;
    };
    const Case cases[] = {{0.0f, true}, {0.005f, true}, {0.02f, false}};
    for (const Case& c : cases)
    {
        CarvedTile tile;
        ASSERT_EQ(CarveTile(GridTileBytes(4, c.margin), {BoxObstacle(Vector3f(4, 0.5f, 2), Vector3f(0.3f, 0.5f, 0.3f))}, &tile), kCarveTileCarved);
        ExpectSoundTile(tile);
        // Links counted per side; the sides are numbered 0, 2, 4 and 6, so side / 2 is the index.
        int onBorder[4] = {};
        for (int p = 0; p < tile.Header().polyCount; ++p)
        {
            const NavMeshPoly& poly = tile.S().polys[p];
            for (int e = 0; e < poly.vertCount; ++e)
            {
                const Vector3f& a = tile.PolyVertex(p, e);
                const Vector3f& b = tile.PolyVertex(p, (e + 1) % poly.vertCount);
                const uint16_t nei = poly.neis[e];
                if (nei & kNavMeshExternalLink)
                {
                    const int side = nei & 0x7fff;
                    ASSERT_TRUE(side == 0 || side == 2 || side == 4 || side == 6);
                    ++onBorder[side / 2];
                    // Side 0 is the greatest x, 2 the greatest z, 4 the least x and 6 the least z.
                    const float border = side == 0 ? tile.Header().bmax[0] : side == 2 ? tile.Header().bmax[2] : side == 4 ? tile.Header().bmin[0] : tile.Header().bmin[2];
                    const float ca = side == 0 || side == 4 ? a.x : a.z, cb = side == 0 || side == 4 ? b.x : b.z;
                    // Both ends must be near the border, since an edge that only touches it with
                    // one end, such as a side of the hole, is no crossing.
                    EXPECT_LT(std::fabs(ca - border), 0.01f);
                    EXPECT_LT(std::fabs(cb - border), 0.01f);
                }
                else if (nei == 0 && c.linked)
                {
                    // A wall: only along the hole.
                    EXPECT_FALSE(std::fabs(a.x - 4) < 1e-4f && std::fabs(b.x - 4) < 1e-4f) << p << " " << e;
                }
            }
        }
        for (int side = 0; side < 4; ++side)
            EXPECT_EQ(onBorder[side] > 0, c.linked) << c.margin << " side " << side * 2;
        // The hole reaches the border: (3.9, 2) is cut, (3.9, 2.7) is not.
        EXPECT_FALSE(Covered(tile, 3.9f, 2.0f));
        EXPECT_TRUE(Covered(tile, 3.9f, 2.7f));
    }
}

TEST(CarveNavMeshTile, CarvedPolygonsGetClippedDetailOrAFan)
{
    // Along x: a plain quad [0, 2] (a carved piece of 4 vertices, as many as the quad's
    // vertices and detail vertices, gets a fan); a quad [2, 4] over a pyramid of height 0.4
    // (a centre detail vertex: its pieces get clipped detail meshes); a triangle with a raised
    // detail vertex that no obstacle reaches; a plain triangle whose pieces are triangles.
    NavMeshTileBuilder builder;
    builder.SetBounds(Vector3f(0, -1, 0), Vector3f(6, 1, 2));
    builder.AddQuad(0, 0, 2, 2);
    const int pyramid = builder.AddQuad(2, 0, 4, 2);
    builder.SetDetail(pyramid, {Vector3f(3, 0.4f, 1)}, {{{4, 0, 1}}, {{4, 1, 2}}, {{4, 2, 3}}, {{4, 3, 0}}});
    const int raised = builder.AddPolygon({Vector3f(4, 0, 0), Vector3f(4, 0, 2), Vector3f(6, 0, 0)});
    builder.SetDetail(raised, {Vector3f(4.6666667f, 0.3f, 0.6666667f)}, {{{3, 0, 1}}, {{3, 1, 2}}, {{3, 2, 0}}});
    builder.AddPolygon({Vector3f(4, 0, 2), Vector3f(6, 0, 2), Vector3f(6, 0, 0)});
    const std::vector<unsigned char> source = builder.Build();
    CarvedTile tile;
    const Vector3f corner(0.25f, 0.5f, 0.25f);
    ASSERT_EQ(CarveTile(source, {BoxObstacle(Vector3f(0, 0.5f, 0), corner), BoxObstacle(Vector3f(3, 0.5f, 2), corner), BoxObstacle(Vector3f(6, 0.5f, 2), corner)},
                        &tile),
              kCarveTileCarved);
    ExpectSoundTile(tile);
    // Each box cuts 0.5 to each side of its centre, clipped by the surface: a 0.5 x 0.5 corner at
    // (0, 0), a 1 x 0.5 strip at (3, 2) and a 0.5 x 0.5 corner at (6, 2).
    EXPECT_NEAR(tile.TotalArea(), 12.0f - 0.25f - 0.5f - 0.25f, 1e-3f);
    // 0.4 at the peak (3, 1), falling evenly to 0 on the quad's outline. The hole's corner (2.5,
    // 1.5) is 0.5 away on both axes, so a vertex there must have height 0.2.
    const auto pyramidHeight = [](const Vector3f& v) { return 0.4f * (1.0f - std::max(std::fabs(v.x - 3), std::fabs(v.z - 1))); };

    int fans = 0, loneTriangles = 0, clipped = 0, kept = 0;
    for (int p = 0; p < tile.Header().polyCount; ++p)
    {
        const NavMeshPoly& poly = tile.S().polys[p];
        const NavMeshPolyDetail& detail = tile.S().detailMeshes[p];
        if (detail.vertCount == 1 && detail.triCount == 3 && poly.vertCount == 3)
        {
            ++kept;  // the untouched triangle keeps its detail
            EXPECT_NEAR(tile.S().detailVerts[detail.vertBase].y, 0.3f, 1e-6f);
            continue;
        }
        if (detail.vertCount == 0)
        {
            ++fans;
            loneTriangles += detail.triCount == 1;
            ASSERT_EQ(detail.triCount, poly.vertCount - 2);
            for (int t = 0; t < detail.triCount; ++t)
            {
                const NavMeshDetailTri& d = tile.S().detailTris[detail.triBase + t];
                EXPECT_EQ(d.v[0], 0);
                EXPECT_EQ(d.v[1], t + 1);
                // Two bits per edge, where edge k runs from v[k] to v[k + 1] and 1 marks the
                // outline. The middle triangles have only edge 1 on it (4); the first adds edge 0
                // (1 + 4 = 5), the last edge 2 (4 + 16 = 20), and a lone triangle has all three
                // (21).
                const uint16_t expected = detail.triCount == 1 ? 21 : t == 0 ? 5 : t == detail.triCount - 1 ? 20 : 4;
                EXPECT_EQ(d.flags, expected);
            }
            continue;
        }
        ++clipped;
        // Pieces of the pyramid quad: new vertices and detail vertices lie on its surface.
        for (int k = 0; k < poly.vertCount; ++k)
            EXPECT_NEAR(tile.PolyVertex(p, k).y, pyramidHeight(tile.PolyVertex(p, k)), 1e-4f);
        for (int k = 0; k < detail.vertCount; ++k)
            EXPECT_NEAR(tile.S().detailVerts[detail.vertBase + k].y, pyramidHeight(tile.S().detailVerts[detail.vertBase + k]), 1e-4f);
        // Every boundary flag names an edge along the polygon's outline.
        for (int t = 0; t < detail.triCount; ++t)
        {
            const NavMeshDetailTri& d = tile.S().detailTris[detail.triBase + t];
            for (int k = 0; k < 3; ++k)
            {
                EXPECT_GE(d.v[k], poly.vertCount);  // clipped meshes use their own vertices
                // The midpoint decides, because an inner edge can have both ends on the outline
                // while its middle lies inside the polygon.
                const Vector3f mid = (tile.DetailVertex(p, d.v[k]) + tile.DetailVertex(p, d.v[(k + 1) % 3])) * 0.5f;
                float nearest = 1e30f;
                for (int e = 0; e < poly.vertCount; ++e)
                {
                    float t2;
                    nearest = std::min(nearest, SqrDistancePointSegment2D(&t2, mid, tile.PolyVertex(p, e), tile.PolyVertex(p, (e + 1) % poly.vertCount)));
                }
                // The distance is squared, so 1e-4 means within 0.01 of the outline. The check
                // goes both ways: inner edges must carry no flag.
                EXPECT_EQ(((d.flags >> (2 * k)) & 3) != 0, nearest < 1e-4f) << p << " " << t << " " << k;
            }
        }
    }
    // Just one triangle is out of reach of the obstacles. The other counts depend on how the
    // remainder is split into convex pieces, so they are only lower bounds.
    EXPECT_EQ(kept, 1);
    EXPECT_GE(fans, 2);
    EXPECT_GE(loneTriangles, 1);
    EXPECT_GE(clipped, 1);
}

TEST(CarveNavMeshTile, AOutOfMemoryOutputKeepsTheTile)
{
    SetCarveTileAllocator(FailingAllocator);
    LogCapture log;
    CarvedTile tile;
    // The status is kept and checked later, so the allocator is restored before any expectation
    // runs and later tests allocate normally.
    const int32_t status = CarveTile(GridTileBytes(4), {BoxObstacle(Vector3f(2, 0.5f, 2), kUnitBox)}, &tile);
    SetCarveTileAllocator(nullptr);
    EXPECT_EQ(status, kCarveTileFailed);
    EXPECT_TRUE(tile.bytes.empty());
    // The failure must be logged exactly once; the capture is set up before carving so that it
    // sees the message.
    EXPECT_EQ(log.CountOfType(kLogTypeError), 1);
    EXPECT_TRUE(log.Contains("out of memory"));
}
