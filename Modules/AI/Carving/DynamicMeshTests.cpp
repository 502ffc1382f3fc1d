/*
 * Builds small meshes by hand, cuts them with box-shaped prisms or just finalizes them, and checks
 * what is left by area, convexity, polygon data and neighbour links. The helpers share one
 * winding: AddQuad lists corners clockwise, and PolyArea and IsConvex are positive for that order.
 * Shapes are read after Finalize, which drops vertices and polygons, so indices taken earlier may
 * no longer hold. One test calls ClipPolygonByHull and SubtractHull directly, without a mesh.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Modules/AI/Carving/DynamicMesh.h"

namespace
{
// Adds the quad (x0, z0)-(x1, z1) in the clockwise winding.
void AddQuad(DynamicMesh& mesh, float x0, float z0, float x1, float z1, int32_t data)
{
    // A braced list is evaluated left to right, so the first quad of an empty mesh gets the
    // indices 0 to 3 in this order, and its edge 2 is the one at x1.
    const uint16_t v[] = {uint16_t(mesh.FindOrAddVertex(Vector3f(x0, 0, z0), false)), uint16_t(mesh.FindOrAddVertex(Vector3f(x0, 0, z1), false)),
                          uint16_t(mesh.FindOrAddVertex(Vector3f(x1, 0, z1), false)), uint16_t(mesh.FindOrAddVertex(Vector3f(x1, 0, z0), false))};
    mesh.AddPolygon(v, 4, data);
}

// A vertical prism over the box [x0, x1] x [z0, z1] that may cut the listed polygons.
DetailHull BoxHull(float x0, float z0, float x1, float z1, std::initializer_list<int32_t> polygons)
{
    DetailHull hull;
    // The normals point out of the box, so a point is inside where every plane gives zero or less:
    // with x1 = 2, x = 1.5 gives -0.5 and x = 3 gives 1. No plane bounds y.
    hull.planes.push_back(Plane(Vector3f(1, 0, 0), -x1));
    hull.planes.push_back(Plane(Vector3f(-1, 0, 0), x0));
    hull.planes.push_back(Plane(Vector3f(0, 0, 1), -z1));
    hull.planes.push_back(Plane(Vector3f(0, 0, -1), z0));
    for (int32_t p : polygons)
        hull.polygons.push_back(p);
    return hull;
}

// Half the sum of the edges' cross products in xz, positive for the clockwise order of AddQuad and
// negative for the reverse. The unit quad sums 0 + 1 + 1 + 0 and gives 1.
float PolyArea(const DynamicMesh& mesh, int p)
{
    const DynamicMeshPoly& poly = mesh.GetPoly(p);
    float area = 0.0f;
    for (int i = 0; i < poly.vertCount; ++i)
    {
        const Vector3f& a = mesh.GetVertex(poly.verts[i]);
        const Vector3f& b = mesh.GetVertex(poly.verts[(i + 1) % poly.vertCount]);
        area += b.x * a.z - a.x * b.z;
    }
    return area * 0.5f;
}

// Tests the turn at each corner; the modulo wraps both ends of the list. The comparison is strict,
// so a corner on a straight line fails as well as one that turns the wrong way, and so does a NaN.
bool IsConvex(const DynamicMesh& mesh, int p)
{
    const DynamicMeshPoly& poly = mesh.GetPoly(p);
    for (int i = 0; i < poly.vertCount; ++i)
    {
        const Vector3f& prev = mesh.GetVertex(poly.verts[(i + poly.vertCount - 1) % poly.vertCount]);
        const Vector3f& cur = mesh.GetVertex(poly.verts[i]);
        const Vector3f& next = mesh.GetVertex(poly.verts[(i + 1) % poly.vertCount]);
        if (!((cur.z - prev.z) * (next.x - prev.x) - (cur.x - prev.x) * (next.z - prev.z) > 0.0f))
            return false;
    }
    return true;
}

dynamic_array<DetailHull> Hulls(DetailHull hull)
{
    dynamic_array<DetailHull> hulls(kMemTempAlloc);
    hulls.push_back(hull);
    return hulls;
}
}

TEST(DynamicMesh, CoveredPolygonsGoAndOthersStay)
{
    DynamicMesh mesh(0.01f);
    AddQuad(mesh, 0, 0, 1, 1, 0);
    AddQuad(mesh, 3, 0, 4, 1, 1);
    // The hull lists both quads by their data, but its box ends at x = 2: the first quad lies
    // wholly inside and goes, the second starts at x = 3 and stays. One changed polygon is enough
    // for a true result.
    EXPECT_TRUE(mesh.ClipPolys(Hulls(BoxHull(-1, -1, 2, 2, {0, 1}))));
    mesh.Finalize();
    ASSERT_EQ(mesh.GetPolyCount(), 1);
    EXPECT_EQ(mesh.GetPolyData(0), 1);
    EXPECT_EQ(mesh.GetVertexCount(), 4);  // the covered polygon's vertices are dropped

    // A hull that lists no polygon clips nothing.
    DynamicMesh other(0.01f);
    AddQuad(other, 0, 0, 1, 1, 0);
    EXPECT_FALSE(other.ClipPolys(Hulls(BoxHull(-1, -1, 2, 2, {5}))));
    EXPECT_EQ(other.GetPolyCount(), 1);
}

TEST(DynamicMesh, HullTouchingAVertexReFansAndMergesBack)
{
    DynamicMesh mesh(0.01f);
    AddQuad(mesh, 0, 0, 1, 1, 0);
    // The box meets the quad in the point (1, 1) alone. That contact still counts as a cut, so the
    // quad is replaced by pieces marked carved, whose area must add up to the whole quad again.
    EXPECT_TRUE(mesh.ClipPolys(Hulls(BoxHull(1, 1, 2, 2, {0}))));
    mesh.Finalize();
    ASSERT_EQ(mesh.GetPolyCount(), 1);
    EXPECT_EQ(mesh.GetPoly(0).vertCount, 4);
    EXPECT_EQ(mesh.GetPoly(0).carved, 1);
    EXPECT_NEAR(PolyArea(mesh, 0), 1.0f, 1e-5f);
}

TEST(DynamicMesh, AHoleLeavesConvexPiecesAroundIt)
{
    DynamicMesh mesh(0.01f);
    AddQuad(mesh, 0, 0, 3, 3, 7);
    EXPECT_TRUE(mesh.ClipPolys(Hulls(BoxHull(1, 1, 2, 2, {7}))));
    mesh.Finalize();
    ASSERT_GE(mesh.GetPolyCount(), 2);
    float area = 0.0f;
    for (int p = 0; p < mesh.GetPolyCount(); ++p)
    {
        EXPECT_LE(mesh.GetPoly(p).vertCount, 6);
        EXPECT_TRUE(IsConvex(mesh, p)) << p;
        EXPECT_EQ(mesh.GetPolyData(p), 7);
        area += PolyArea(mesh, p);
        // No piece reaches into the hole.
        const DynamicMeshPoly& poly = mesh.GetPoly(p);
        Vector3f centre(0, 0, 0);
        for (int v = 0; v < poly.vertCount; ++v)
            centre += mesh.GetVertex(poly.verts[v]);
        centre /= float(poly.vertCount);
        EXPECT_FALSE(centre.x > 1.0f && centre.x < 2.0f && centre.z > 1.0f && centre.z < 2.0f) << p;
    }
    EXPECT_NEAR(area, 8.0f, 1e-4f);
    // The pieces are linked to each other.
    int links = 0;
    for (int p = 0; p < mesh.GetPolyCount(); ++p)
        for (int e = 0; e < mesh.GetPoly(p).vertCount; ++e)
            links += mesh.GetPoly(p).neighbours[e] != 0;
    // Each shared edge is counted from both of its sides, so 2 stands for a single shared edge.
    EXPECT_GE(links, 2);
}

TEST(DynamicMesh, WeldingSnapsOnlyAwayFromTheTileCentre)
{
    DynamicMesh mesh(0.01f);
    const int right = mesh.AddVertex(Vector3f(1.0f, 0, 0.5f));
    const int left = mesh.AddVertex(Vector3f(-1.0f, 0, -0.5f));
    EXPECT_EQ(mesh.FindOrAddVertex(Vector3f(0.995f, 0.004f, 0.5f), true), right);
    EXPECT_EQ(mesh.GetVertex(right), Vector3f(1.0f, 0, 0.5f));  // inwards: kept
    EXPECT_EQ(mesh.FindOrAddVertex(Vector3f(1.005f, 0.004f, 0.502f), true), right);
    EXPECT_EQ(mesh.GetVertex(right), Vector3f(1.005f, 0, 0.502f));  // outwards: snapped, y kept
    EXPECT_EQ(mesh.FindOrAddVertex(Vector3f(-1.004f, 0, -0.5f), true), left);
    EXPECT_EQ(mesh.GetVertex(left).x, -1.004f);
    EXPECT_EQ(mesh.FindOrAddVertex(Vector3f(-1.004f, 0, -0.47f), false), 2);  // beyond the weld distance
}

TEST(DynamicMesh, SliversAreRemovedAndTheirShortEdgesCollapse)
{
    DynamicMesh mesh(0.1f);
    AddQuad(mesh, 0, 0, 1, 1, 0);
    // A long sliver from the quad's corner (1, 1): only its first edge, to (1.0001, 1), is
    // shorter than the tolerance, so the corner collapses onto that edge's far end.
    const uint16_t corner = uint16_t(mesh.FindOrAddVertex(Vector3f(1, 0, 1), false));
    // AddVertex does not look for a vertex nearby, so (1.0001, 1) gets its own index although it
    // lies well within 0.1 of the corner. FindOrAddVertex would hand back the corner, and there
    // would be no short edge to collapse.
    const uint16_t sliver[] = {corner, uint16_t(mesh.AddVertex(Vector3f(1.0001f, 0, 1))), uint16_t(mesh.AddVertex(Vector3f(2.0f, 0, 1.00001f)))};
    mesh.AddPolygon(sliver, 3, 1);
    mesh.Finalize();
    ASSERT_EQ(mesh.GetPolyCount(), 1);
    EXPECT_EQ(mesh.GetPolyData(0), 0);
    bool moved = false;
    for (int v = 0; v < mesh.GetPoly(0).vertCount; ++v)
        moved |= mesh.GetVertex(mesh.GetPoly(0).verts[v]) == Vector3f(1.0001f, 0, 1);
    EXPECT_TRUE(moved);
}

TEST(DynamicMesh, FinalizeLinksNeighboursAndDropsDuplicateVertices)
{
    DynamicMesh mesh(0.01f);
    AddQuad(mesh, 0, 0, 1, 1, 0);
    AddQuad(mesh, 1, 0, 2, 1, 1);
    const uint16_t twice[] = {0, 0, 1, 2};
    mesh.AddPolygon(twice, 4, 2);  // a repeated vertex: becomes a triangle over the first quad
    const uint16_t line[] = {0, 1, 1};
    mesh.AddPolygon(line, 3, 3);   // two distinct vertices: removed
    mesh.Finalize();
    int withData2 = -1;
    for (int p = 0; p < mesh.GetPolyCount(); ++p)
    {
        EXPECT_NE(mesh.GetPolyData(p), 3);
        if (mesh.GetPolyData(p) == 2)
            withData2 = p;
    }
    ASSERT_GE(withData2, 0);
    EXPECT_EQ(mesh.GetPoly(withData2).vertCount, 3);
    // The two quads share the edge x = 1.
    int first = -1;
    for (int p = 0; p < mesh.GetPolyCount(); ++p)
        if (mesh.GetPolyData(p) == 0)
            first = p;
    ASSERT_GE(first, 0);
    // Edge 2 runs from (1, 1) to (1, 0), which the second quad walks the other way as its edge 0.
    EXPECT_NE(mesh.GetPoly(first).neighbours[2], 0);
}

TEST(DynamicMesh, SubtractHullCoversThePolygonMinusTheIntersection)
{
    const Vector3f square[] = {Vector3f(0, 0, 0), Vector3f(0, 0, 2), Vector3f(2, 0, 2), Vector3f(2, 0, 0)};
    // The box covers the square's right half, x from 1 to 2, so 2 of the area 4 is left. Its
    // polygon list stays empty because the calls below take the planes alone.
    DetailHull hull = BoxHull(1, -1, 3, 3, {});
    ClipPolygon intersection(kMemTempAlloc);
    intersection.assign(square, square + 4);
    ClipMarks marks(kMemTempAlloc);
    ClipPolygonByHull(intersection, &marks, hull.planes, 1e-4f);
    ASSERT_EQ(intersection.size(), 4u);
    dynamic_array<CarvePolygon> triangles(kMemTempAlloc);
    SubtractHull(square, 4, intersection.data(), marks.data(), 4, hull.planes, 1e-4f, triangles);
    float area = 0.0f;
    for (const CarvePolygon& t : triangles)
    {
        EXPECT_EQ(t.count, 3);
        float a = 0.0f;
        for (int i = 0; i < 3; ++i)
            a += t.verts[(i + 1) % 3].x * t.verts[i].z - t.verts[i].x * t.verts[(i + 1) % 3].z;
        area += a * 0.5f;
    }
    EXPECT_NEAR(area, 2.0f, 1e-5f);
}

TEST(DynamicMesh, APolygonPinchedAtARepeatedVertexSplitsIntoItsLoops)
{
    // Polygons that come back to a vertex they have passed, as welding can leave them: a
    // quad with a spike out and back from its third corner, and two triangles touching at
    // one corner.
    struct Case
    {
        const char* name;
        std::vector<Vector3f> corners;
        std::vector<uint16_t> polygon;
        std::vector<int> loopSizes;  // of the polygons left, smallest first
        float area;
    };
    // The spike 0 1 2 3 2 4 splits at vertex 2 into 2 3, which is dropped for having two corners,
    // and the unit quad 0 1 2 4. The figure eight 0 1 2 0 3 4 splits at vertex 0 into two
    // triangles of area 0.5 each.
    const Case cases[] = {
        {"spike", {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1.5f, 0, 1.5f}, {1, 0, 0}}, {0, 1, 2, 3, 2, 4}, {4}, 1.0f},
        {"figure eight", {{1, 0, 1}, {1, 0, 0}, {0, 0, 0}, {1, 0, 2}, {2, 0, 2}}, {0, 1, 2, 0, 3, 4}, {3, 3}, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DynamicMesh mesh(0.01f);
        for (const Vector3f& corner : c.corners)
            mesh.AddVertex(corner);
        mesh.AddPolygon(c.polygon.data(), int(c.polygon.size()), 7);
        mesh.Finalize();
        std::vector<int> sizes;
        float area = 0.0f;
        for (int p = 0; p < mesh.GetPolyCount(); ++p)
        {
            const DynamicMeshPoly& poly = mesh.GetPoly(p);
            EXPECT_EQ(mesh.GetPolyData(p), 7);
            EXPECT_TRUE(IsConvex(mesh, p));
            sizes.push_back(poly.vertCount);
            area += std::fabs(PolyArea(mesh, p));
            // Neighbour entries hold the index plus one, so p + 1 is the polygon itself. A spike's
            // way out and back is one edge in both directions, which a polygon could match with
            // itself.
            for (int v = 0; v < poly.vertCount; ++v)
                EXPECT_NE(poly.neighbours[v], uint16_t(p + 1)) << "polygon " << p << " is its own neighbour";
        }
        std::sort(sizes.begin(), sizes.end());
        EXPECT_EQ(sizes, c.loopSizes);
        EXPECT_NEAR(area, c.area, 1e-6f);
    }
}
