/*
 * Checks point queries on small hand-built meshes: the nearest polygon under a filter, portals,
 * surface heights, closest points and projection. Each test builds its tiles with
 * NavMeshTileBuilder, adds them to a mesh and puts a query on top. The expected values follow from
 * the geometry, and failures are compared as exact status codes. The last test calls the outline
 * function directly, without a mesh.
 */
#include <gtest/gtest.h>

#include "Modules/AI/NavMesh/NavMeshQuery.h"
#include "Modules/AI/NavMesh/NavMeshTestSupport.h"

TEST(NavMeshPointQueries, NearestUnderAFilterPrefersAContainingPolygon)
{
    // A at height 0 contains the centre (1.0 above it); B is a raised quad beside it whose
    // edge lies 0.5 from the centre.
    NavMesh mesh;
    NavMeshTileBuilder builder;
    builder.AddQuad(0, 0, 1, 1, 0.0f);
    builder.AddQuad(1.4f, 0, 2.4f, 1, 1.0f);
    const NavMeshPolyRef base = AddBuiltTile(mesh, builder, 1);
    NavMeshQuery query(&mesh, 0);
    QueryFilter filter;
    NavMeshPolyRef ref = 0;
    Vector3f point;
    // B's squared distance is 0.25 and A's is 1.0, so A wins only because containing polygons are
    // ranked apart from the others.
    query.FindNearestPoly(Vector3f(0.9f, 1.0f, 0.5f), Vector3f(2, 2, 2), &filter, &ref, &point);
    EXPECT_EQ(ref, base | 0);
    EXPECT_TRUE(CompareApproximately(point, Vector3f(0.9f, 0.0f, 0.5f), 1e-6f));

    // Excluded by the filter: never returned, even when it contains the centre.
    NavMeshTileBuilder flagged;
    flagged.AddQuad(0, 0, 1, 1);
    // Flags 2 and includeFlags 1 share no bit, so the filter refuses the polygon.
    flagged.SetFlags(0, 2);
    NavMesh other;
    AddBuiltTile(other, flagged, 1);
    NavMeshQuery otherQuery(&other, 0);
    QueryFilter onlyOne;
    onlyOne.includeFlags = 1;
    // A nonzero start value shows that the call itself writes the 0.
    ref = 123;
    otherQuery.FindNearestPoly(Vector3f(0.5f, 0, 0.5f), Vector3f(1, 1, 1), &onlyOne, &ref, &point);
    EXPECT_EQ(ref, 0u);

    // The polygon's box overlaps the query box but its closest point lies outside it.
    NavMeshTileBuilder slope;
    slope.AddPolygon({Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 2, 1), Vector3f(1, 2, 0)});
    NavMesh sloped;
    AddBuiltTile(sloped, slope, 1);
    NavMeshQuery slopedQuery(&sloped, 0);
    // The slope has height 2x, so at x = 0.9 its surface is at 1.8, while the query box ends at y
    // = 0.4.
    slopedQuery.FindNearestPoly(Vector3f(0.9f, 0.1f, 0.5f), Vector3f(0.3f, 0.3f, 0.3f), &filter, &ref, &point);
    EXPECT_EQ(ref, 0u);
}

TEST(NavMeshPointQueries, PortalsInsideATileAndAcrossTiles)
{
    NavMesh mesh;
    mesh.SetSurfaceSettings(1, UnitGridSettings());
    NavMeshTileBuilder a = CellTileBuilder(0, 0);
    a.AddQuad(0, 0, 0.5f, 1);
    a.AddQuad(0.5f, 0, 1, 1);
    NavMeshTileBuilder b = CellTileBuilder(1, 0);
    // The quad reaches z = 1.5, past its cell, so the bounds are widened to hold it.
    b.SetBounds(Vector3f(1, -1, -0.5f), Vector3f(2, 1, 1.5f));
    b.AddQuad(1, 0.5f, 2, 1.5f);
    const NavMeshPolyRef ta = AddBuiltTile(mesh, a, 1);
    const NavMeshPolyRef tb = AddBuiltTile(mesh, b, 1);
    NavMeshQuery query(&mesh, 0);
    Vector3f left, right;
    ASSERT_EQ(query.GetPortalPoints(ta, ta | 1, &left, &right), kNavMeshSuccess);
    EXPECT_EQ(left, Vector3f(0.5f, 0, 1));
    EXPECT_EQ(right, Vector3f(0.5f, 0, 0));
    // Across the border only the covered half of the edge z in [0.5, 1].
    ASSERT_EQ(query.GetPortalPoints(ta | 1, tb, &left, &right), kNavMeshSuccess);
    EXPECT_TRUE(CompareApproximately(left, Vector3f(1, 0, 1), 1e-6f));
    // The shared edge runs from z = 1 down to 0 and its first half is covered. The end is stored
    // as 127 of 255, so it lands at about 0.502 instead of 0.5.
    EXPECT_TRUE(CompareApproximately(right, Vector3f(1, 0, 1.0f - 127.0f / 255.0f), 1e-6f));
    // Both refs are valid, but the quad ending at x = 0.5 does not touch the other tile, so no
    // link exists.
    EXPECT_EQ(query.GetPortalPoints(ta, tb, &left, &right), 0x80000008u);
}

TEST(NavMeshPointQueries, HeightsClosestPointsAndProjection)
{
    NavMesh mesh;
    NavMeshTileBuilder builder;
    // The detail vertex added below gets index 4, after the four corners, and each triangle joins
    // one side of the quad to it.
    const int poly = builder.AddQuad(0, 0, 2, 2, 0.0f);
    // A peak in the middle; the detail triangles cover only the polygon.
    builder.SetDetail(poly, {Vector3f(1, 1, 1)}, {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}});
    const NavMeshPolyRef ref = AddBuiltTile(mesh, builder, 1);
    NavMeshQuery query(&mesh, 0);
    float height = 0.0f;
    ASSERT_EQ(query.GetPolyHeight(ref, Vector3f(1, 5, 1), &height), kNavMeshSuccess);
    EXPECT_FLOAT_EQ(height, 1.0f);
    // Halfway between the side x = 0 at height 0 and the peak at height 1.
    ASSERT_EQ(query.GetPolyHeight(ref, Vector3f(0.5f, 0, 1), &height), kNavMeshSuccess);
    EXPECT_FLOAT_EQ(height, 0.5f);
    // Outside every detail triangle: the height of the nearest detail edge.
    ASSERT_EQ(query.GetPolyHeight(ref, Vector3f(-1, 0, 1), &height), kNavMeshSuccess);
    EXPECT_FLOAT_EQ(height, 0.0f);

    Vector3f closest;
    ASSERT_EQ(query.ClosestPointOnPoly(ref, Vector3f(1, 7, 1), &closest), kNavMeshSuccess);
    EXPECT_TRUE(CompareApproximately(closest, Vector3f(1, 1, 1), 1e-6f));
    // The point is first moved to the outline at x = 2, where the detail surface has height 0.
    ASSERT_EQ(query.ClosestPointOnPoly(ref, Vector3f(3, 7, 1), &closest), kNavMeshSuccess);
    EXPECT_TRUE(CompareApproximately(closest, Vector3f(2, 0, 1), 1e-6f));
    // Without the detail height, a point inside comes back unchanged, its y of 7 included.
    ASSERT_EQ(query.ClosestPointOnPolyBoundary(ref, Vector3f(1, 7, 1), &closest), kNavMeshSuccess);
    EXPECT_EQ(closest, Vector3f(1, 7, 1));
    Vector3f projected;
    ASSERT_EQ(query.ProjectToPoly(ref, Vector3f(1.5f, 9, 1), &projected), kNavMeshSuccess);
    EXPECT_TRUE(CompareApproximately(projected, Vector3f(1.5f, 0.5f, 1), 1e-6f));
    Vector3f up;
    ASSERT_EQ(query.GetUpAxis(ref, &up), kNavMeshSuccess);
    EXPECT_TRUE(CompareApproximately(up, Vector3f(0, 1, 0), 1e-6f));

    // The same polygon index under another salt, which each query must refuse as an invalid
    // parameter.
    const NavMeshPolyRef stale = ref + (uint64_t(1) << 48);
    EXPECT_EQ(query.GetPolyHeight(stale, Vector3f(1, 0, 1), &height), 0x80000008u);
    EXPECT_EQ(query.ClosestPointOnPoly(stale, Vector3f(1, 0, 1), &closest), 0x80000008u);
    EXPECT_EQ(query.ProjectToPoly(stale, Vector3f(1, 0, 1), &projected), 0x80000008u);
    EXPECT_EQ(query.GetUpAxis(stale, &up), 0x80000008u);
}

TEST(NavMeshPointQueries, ClosestPointOnPolyBoundary2DFlagsPointsOnTheOutline)
{
    // A square in x and z whose height is 2x, so edge heights can be told from the query's own y.
    const Vector3f square[] = {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 2, 1), Vector3f(1, 2, 0)};
    Vector3f closest;
    EXPECT_TRUE(ClosestPointOnPolyBoundary2D(Vector3f(0.5f, 9, 0.5f), square, 4, &closest));
    EXPECT_EQ(closest, Vector3f(0.5f, 9, 0.5f));
    EXPECT_FALSE(ClosestPointOnPolyBoundary2D(Vector3f(2, 0, 0.5f), square, 4, &closest));
    EXPECT_TRUE(CompareApproximately(closest, Vector3f(1, 2, 0.5f), 1e-6f));  // height along the edge
    // Just outside: 0.0001 squared is 1e-8, below the limit of about 1.2e-7, so the point counts
    // as on the outline.
    EXPECT_TRUE(ClosestPointOnPolyBoundary2D(Vector3f(1.0001f, 0, 0.5f), square, 4, &closest));
}
