/*
 * Runs the local queries on small hand-built meshes and compares status, positions and references
 * with values that can be worked out by hand. A test builds one or two tiles, opens a query on the
 * mesh and calls it with different filters and buffer sizes. AddBuiltTile returns the reference of
 * the tile's first polygon, so base | k names polygon k. The expected polygon lists depend on the
 * order in which polygons are added and linked.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Modules/AI/NavMesh/NavMeshQuery.h"
#include "Modules/AI/NavMesh/NavMeshTestSupport.h"

// Covers the ways a move can end: in the start polygon, in a later one, at a wall, with a short
// visited buffer and with refused input.
TEST(NavMeshLocalQueries, MoveAlongSurfaceSlidesAndStopsAtWalls)
{
    NavMesh mesh;
    // The expected values rest on unit quads side by side along x, with polygon k covering x from
    // k to k + 1 and z from 0 to 1.
    const NavMeshPolyRef base = AddBuiltTile(mesh, RowTileBuilder(3), 1);
    NavMeshQuery query(&mesh, 0);
    QueryFilter filter;
    Vector3f result;
    NavMeshPolyRef visited[8];
    int count = 0;

    // Inside the start polygon.
    EXPECT_EQ(query.MoveAlongSurface(base, Vector3f(0.2f, 0, 0.2f), Vector3f(0.8f, 0, 0.7f), &filter, &result, visited, &count, 8), kNavMeshSuccess);
    // Exact comparison works because a target inside a polygon is returned as given.
    EXPECT_EQ(result, Vector3f(0.8f, 0, 0.7f));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(visited[0], base);

    // Across two polygons.
    EXPECT_EQ(query.MoveAlongSurface(base, Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 0.5f), &filter, &result, visited, &count, 8), kNavMeshSuccess);
    EXPECT_EQ(result, Vector3f(2.5f, 0, 0.5f));
    EXPECT_EQ(std::vector<NavMeshPolyRef>(visited, visited + count), (std::vector<NavMeshPolyRef>{base, base | 1, base | 2}));

    // Into the wall at z = 1: the nearest wall point to the target.
    EXPECT_EQ(query.MoveAlongSurface(base, Vector3f(0.5f, 0, 0.5f), Vector3f(0.7f, 0, 3.0f), &filter, &result, visited, &count, 8), kNavMeshSuccess);
    EXPECT_TRUE(CompareApproximately(result, Vector3f(0.7f, 0, 1.0f), 1e-6f));

    // Too few visited slots.
    EXPECT_EQ(query.MoveAlongSurface(base, Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 0.5f), &filter, &result, visited, &count, 2),
              kNavMeshSuccess | kNavMeshBufferTooSmall);
    // The two polygons nearest the start are kept, and the status reports the shortage next to
    // success.
    EXPECT_EQ(count, 2);

    // A filtered neighbour is a wall.
    QueryFilter none;
    none.includeFlags = 0;
    // The start polygon itself is refused here, which gives the failure bit alone. The zero
    // reference below adds the invalid parameter bit.
    EXPECT_EQ(query.MoveAlongSurface(base, Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 0.5f), &none, &result, visited, &count, 8), 0x80000000u);
    EXPECT_EQ(query.MoveAlongSurface(0, Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 0.5f), &filter, &result, visited, &count, 8), 0x80000008u);
}

TEST(NavMeshLocalQueries, RaycastHitsWallsAndExcludedPolygons)
{
    NavMesh mesh;
    NavMeshTileBuilder builder = RowTileBuilder(3);
    // Polygon 2 gets flag value 2: the default filter lets it through, while a filter that
    // includes only flag 1 stops at its edge.
    builder.SetFlags(2, 2);
    const NavMeshPolyRef base = AddBuiltTile(mesh, builder, 1);
    NavMeshQuery query(&mesh, 0);
    QueryFilter filter;
    NavMeshRaycastHit hit;
    NavMeshPolyRef path[8];
    int count = 0;

    // Ending inside: t = 1 and nextRef = lastRef.
    EXPECT_EQ(query.Raycast(base, Vector3f(0.5f, 0, 0.5f), Vector3f(1.5f, 0, 0.5f), &filter, &hit, path, &count, 8), kNavMeshSuccess);
    EXPECT_EQ(hit.t, 1.0f);
    EXPECT_EQ(hit.lastRef, base | 1);
    EXPECT_EQ(hit.nextRef, base | 1);
    EXPECT_EQ(count, 2);
    // Two halves of a ray of length 1, each at area cost 1.
    EXPECT_FLOAT_EQ(hit.pathCost, 1.0f);

    // Stopped at the border wall z = 1.
    EXPECT_EQ(query.Raycast(base, Vector3f(0.5f, 0, 0.5f), Vector3f(0.5f, 0, 2.5f), &filter, &hit, path, &count, 8), kNavMeshSuccess);
    // The wall is 0.5 away on a ray of length 2.
    EXPECT_FLOAT_EQ(hit.t, 0.25f);
    EXPECT_EQ(hit.nextRef, 0u);
    EXPECT_TRUE(CompareApproximately(hit.hitNormal, Vector3f(0, 0, -1), 1e-6f) || CompareApproximately(hit.hitNormal, Vector3f(0, 0, 1), 1e-6f));

    // Stopped by a polygon the filter excludes: that polygon and the edge normal.
    QueryFilter onlyOne;
    onlyOne.includeFlags = 1;
    EXPECT_EQ(query.Raycast(base, Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 0.5f), &onlyOne, &hit, path, &count, 8), kNavMeshSuccess);
    // The edge at x = 2 is reached after 1.5 of the 2 units.
    EXPECT_FLOAT_EQ(hit.t, 0.75f);
    EXPECT_EQ(hit.lastRef, base | 1);
    EXPECT_EQ(hit.nextRef, base | 2);
    EXPECT_TRUE(CompareApproximately(hit.hitNormal, Vector3f(-1, 0, 0), 1e-6f));

    // A short path buffer only limits the list; the ray itself is still followed to its end.
    EXPECT_EQ(query.Raycast(base, Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 0.5f), &filter, &hit, path, &count, 1), kNavMeshSuccess | kNavMeshBufferTooSmall);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(query.Raycast(0, Vector3f(0, 0, 0), Vector3f(1, 0, 0), &filter, &hit, path, &count, 8), 0x80000008u);
}

// Two tiles meet at x = 1, but the quad of the second reaches only from z = 0 to 0.5. The same
// border edge is therefore open at z = 0.25 and a wall at z = 0.75.
TEST(NavMeshLocalQueries, RaycastCrossesABorderOnlyWhereTheNeighbourCovers)
{
    NavMesh mesh;
    mesh.SetSurfaceSettings(1, UnitGridSettings());
    NavMeshTileBuilder a = CellTileBuilder(0, 0);
    a.AddQuad(0, 0, 1, 1);
    NavMeshTileBuilder b = CellTileBuilder(1, 0);
    b.SetBounds(Vector3f(1, -1, 0), Vector3f(2, 1, 1));
    b.AddQuad(1, 0, 2, 0.5f);
    const NavMeshPolyRef ta = AddBuiltTile(mesh, a, 1);
    const NavMeshPolyRef tb = AddBuiltTile(mesh, b, 1);
    NavMeshQuery query(&mesh, 0);
    QueryFilter filter;
    NavMeshRaycastHit hit;
    // The status is masked because a null path also sets the bit for a short buffer.
    EXPECT_EQ(query.Raycast(ta, Vector3f(0.5f, 0, 0.25f), Vector3f(1.5f, 0, 0.25f), &filter, &hit, nullptr, nullptr, 0) & kNavMeshSuccess, kNavMeshSuccess);
    EXPECT_EQ(hit.t, 1.0f);
    EXPECT_EQ(hit.lastRef, tb);
    EXPECT_EQ(query.Raycast(ta, Vector3f(0.5f, 0, 0.75f), Vector3f(1.5f, 0, 0.75f), &filter, &hit, nullptr, nullptr, 0) & kNavMeshSuccess, kNavMeshSuccess);
    // Stopped at x = 1, halfway, with no polygon behind the edge.
    EXPECT_FLOAT_EQ(hit.t, 0.5f);
    EXPECT_EQ(hit.lastRef, ta);
    EXPECT_EQ(hit.nextRef, 0u);
}

// Checks the distance limit on a row of quads first, then the overlap test on a strip that folds
// back over itself.
TEST(NavMeshLocalQueries, NeighbourhoodSkipsOverlappingPolygons)
{
    NavMesh mesh;
    NavMeshTileBuilder builder = RowTileBuilder(4);
    // A ramp from the end of the row that comes back above its start: it overlaps the
    // first quads in 2D.
    builder.AddPolygon({Vector3f(4, 0, 0), Vector3f(4, 0, 1), Vector3f(5, 1, 1), Vector3f(5, 1, 0)});
    builder.AddPolygon({Vector3f(5, 1, 0), Vector3f(5, 1, 1), Vector3f(5.5f, 1, 1), Vector3f(5.5f, 1, 0)});
    const NavMeshPolyRef base = AddBuiltTile(mesh, builder, 1);
    NavMeshQuery query(&mesh, 0);
    QueryFilter filter;
    NavMeshPolyRef refs[16], parents[16];
    int count = 0;
    // The portals at x = 1, 2 and 3 lie at most 1.5 from the centre. The one at x = 4 is 2.5 away,
    // beyond 1.6, so the ramp is not reached.
    EXPECT_EQ(query.FindLocalNeighbourhood(base | 1, Vector3f(1.5f, 0, 0.5f), 1.6f, &filter, refs, parents, &count, 16), kNavMeshSuccess);
    EXPECT_EQ(std::vector<NavMeshPolyRef>(refs, refs + count), (std::vector<NavMeshPolyRef>{base | 1, base | 0, base | 2, base | 3}));
    EXPECT_EQ(parents[0], 0u);
    // Quad 3 was entered from quad 2, not from the start.
    EXPECT_EQ(parents[3], base | 2);
    EXPECT_EQ(query.FindLocalNeighbourhood(base | 1, Vector3f(1.5f, 0, 0.5f), 1.6f, &filter, refs, parents, &count, 2),
              kNavMeshSuccess | kNavMeshBufferTooSmall);
    EXPECT_EQ(count, 2);

    // Overlap test: a polygon lying over one already taken is left out.
    NavMesh stacked;
    NavMeshTileBuilder loop;
    loop.AddQuad(0, 0, 1, 1);   // 0
    loop.AddQuad(1, 0, 2, 1);   // 1
    loop.AddPolygon({Vector3f(2, 0, 0), Vector3f(2, 0, 1), Vector3f(2.5f, 1, 1), Vector3f(2.5f, 1, 0)});  // 2
    loop.AddPolygon({Vector3f(2.5f, 1, 0), Vector3f(2.5f, 1, 1), Vector3f(0.5f, 2, 1), Vector3f(0.5f, 2, 0)});  // 3: over 0 and 1
    const NavMeshPolyRef sb = AddBuiltTile(stacked, loop, 1);
    NavMeshQuery stackedQuery(&stacked, 0);
    // With a radius of 10 the distance excludes nothing. Polygon 3 is reached from polygon 2 and
    // spans x from 0.5 to 2.5. Polygon 1 is linked to 2 and is not compared, but polygon 0 is, and
    // it overlaps between 0.5 and 1.
    EXPECT_EQ(stackedQuery.FindLocalNeighbourhood(sb | 0, Vector3f(0.5f, 0, 0.5f), 10.0f, &filter, refs, parents, &count, 16), kNavMeshSuccess);
    EXPECT_EQ(std::vector<NavMeshPolyRef>(refs, refs + count), (std::vector<NavMeshPolyRef>{sb | 0, sb | 1, sb | 2}));
}

// Covers both modes of the wall query, a border edge that is only partly linked, a short buffer
// and a polygon without walls.
TEST(NavMeshLocalQueries, WallSegmentsAndPortals)
{
    NavMesh mesh;
    mesh.SetSurfaceSettings(1, UnitGridSettings());
    NavMeshTileBuilder a = CellTileBuilder(0, 0);
    a.AddQuad(0, 0, 0.5f, 1);
    a.AddQuad(0.5f, 0, 1, 1);
    NavMeshTileBuilder b = CellTileBuilder(1, 0);
    b.SetBounds(Vector3f(1, -1, 0), Vector3f(2, 1, 1));
    b.AddQuad(1, 0, 2, 0.5f);
    const NavMeshPolyRef ta = AddBuiltTile(mesh, a, 1);
    const NavMeshPolyRef tb = AddBuiltTile(mesh, b, 1);
    NavMeshQuery query(&mesh, 0);
    QueryFilter filter;
    Vector3f segments[32];
    NavMeshPolyRef refs[16];
    int count = 0;

    // Without references: walls only; the inner neighbour is passable.
    EXPECT_EQ(query.GetPolyWallSegments(ta, &filter, segments, nullptr, &count, 16), kNavMeshSuccess);
    // The sides at x = 0, z = 0 and z = 1; the fourth borders the second quad.
    EXPECT_EQ(count, 3);
    // With references, the +x border edge (z from 1 to 0) of the second quad is split:
    // a wall over its first half and a portal to tile b over the second.
    EXPECT_EQ(query.GetPolyWallSegments(ta | 1, &filter, segments, refs, &count, 16), kNavMeshSuccess);
    int portals = 0, walls = 0;
    bool borderPortal = false;
    for (int i = 0; i < count; ++i)
    {
        (refs[i] ? portals : walls)++;
        if (refs[i] == tb)
        {
            borderPortal = true;
            // Link ranges are stored in steps of 1/255, so the portal starts at step 127, z of
            // about 0.502, and not exactly at 0.5.
            EXPECT_TRUE(CompareApproximately(segments[i * 2], Vector3f(1, 0, 1.0f - 127.0f / 255.0f), 1e-5f));
            EXPECT_TRUE(CompareApproximately(segments[i * 2 + 1], Vector3f(1, 0, 0), 1e-5f));
        }
    }
    EXPECT_TRUE(borderPortal);
    // The portals lead to the first quad and to tile b. The walls are the sides at z = 0 and z = 1
    // and the uncovered half of x = 1.
    EXPECT_EQ(portals, 2);
    EXPECT_EQ(walls, 3);
    EXPECT_EQ(query.GetPolyWallSegments(ta | 1, &filter, segments, refs, &count, 2), kNavMeshSuccess | kNavMeshBufferTooSmall);
    EXPECT_EQ(count, 2);

    // A polygon surrounded by passable polygons has no walls.
    NavMesh ring;
    NavMeshTileBuilder grid;
    for (int z = 0; z < 3; ++z)
        for (int x = 0; x < 3; ++x)
            grid.AddQuad(float(x), float(z), float(x + 1), float(z + 1));
    const NavMeshPolyRef gb = AddBuiltTile(ring, grid, 1);
    NavMeshQuery ringQuery(&ring, 0);
    // Quads are added row by row, so the middle one is 1 * 3 + 1 = 4.
    EXPECT_EQ(ringQuery.GetPolyWallSegments(gb | 4, &filter, segments, nullptr, &count, 16), kNavMeshSuccess);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(ringQuery.GetPolyWallSegments(0, &filter, segments, nullptr, &count, 16), 0x80000008u);
}
