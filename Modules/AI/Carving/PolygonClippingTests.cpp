/*
 * Checks clipping and merging on small outlines whose results can be worked out by hand. The
 * clipping tests start from a unit square and compare vertices, areas and edge marks; the merging
 * tests start from triangles and check the joined outline or the refusal. The helpers build
 * clockwise input, which the corner tests in the merging code need.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Modules/AI/Carving/PolygonClipping.h"

namespace
{
// Edge i ends at vertex i, so edge 0 is the bottom, 1 the left side, 2 the top and 3 the right
// side.
ClipPolygon UnitSquare()
{
    ClipPolygon square(kMemTempAlloc);
    const Vector3f v[] = {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1), Vector3f(1, 0, 0)};
    square.assign(v, v + 4);
    return square;
}

// There is no bounds check: the list may hold at most kMaxCarvePolygonVerts positions.
CarvePolygon Polygon(std::initializer_list<Vector3f> verts)
{
    CarvePolygon polygon;
    for (const Vector3f& v : verts)
        polygon.verts[polygon.count++] = v;
    return polygon;
}

// Area of a clockwise outline seen from above (positive).
float ClockwiseArea(const Vector3f* v, int n)
{
    float area = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const Vector3f& a = v[i];
        const Vector3f& b = v[(i + 1) % n];
        // The usual shoelace term with its sign turned, so that clockwise outlines count positive:
        // the unit square sums to 2 and gives 1.
        area += b.x * a.z - a.x * b.z;
    }
    return area * 0.5f;
}
}

TEST(PolygonClipping, PlaneKeepsTheInsidePartWithEdgeMarks)
{
    const ClipPolygon square = UnitSquare();
    const uint8_t marks[] = {0, 1, 2, 3};
    ClipPolygon out(kMemTempAlloc);
    ClipMarks outMarks(kMemTempAlloc);
    const Plane half(Vector3f(1, 0, 0), -0.5f);  // inside: x <= 0.5
    ASSERT_EQ(ClipPolygonByPlane(square.data(), marks, 4, half, 3, 1e-4f, out, &outMarks), 0);
    // The distances are -0.5, -0.5, 0.5, 0.5. The closing edge comes in from outside, so its
    // crossing is first and gets 0x80 | 3; the top edge goes out at x = 0.5 and its crossing keeps
    // mark 2.
    const std::vector<Vector3f> expected = {Vector3f(0.5f, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(0.5f, 0, 1)};
    EXPECT_EQ(std::vector<Vector3f>(out.begin(), out.end()), expected);
    EXPECT_EQ(std::vector<uint8_t>(outMarks.begin(), outMarks.end()), (std::vector<uint8_t>{0x83, 0, 1, 2}));

    EXPECT_EQ(ClipPolygonByPlane(square.data(), marks, 4, Plane(Vector3f(1, 0, 0), -2.0f), 0, 1e-4f, out, &outMarks), -1);
    EXPECT_EQ(ClipPolygonByPlane(square.data(), marks, 4, Plane(Vector3f(1, 0, 0), 2.0f), 0, 1e-4f, out, &outMarks), 1);
    // A plane through an edge within the tolerance leaves the polygon whole.
    EXPECT_EQ(ClipPolygonByPlane(square.data(), nullptr, 4, Plane(Vector3f(1, 0, 0), -1.00005f), 0, 1e-4f, out, nullptr), -1);
    // Touching the far side at a vertex only: the vertex is on the plane, nothing cut away.
    EXPECT_EQ(ClipPolygonByPlane(square.data(), nullptr, 4, Plane(Vector3f(-1, 0, 0), 0.0f), 0, 1e-4f, out, nullptr), -1);
}

TEST(PolygonClipping, HullIntersectionAndMisses)
{
    // A square hull [0.25, 0.75]^2 inside the unit square.
    CarvePlanes hull(kMemTempAlloc);
    // In order the planes keep x <= 0.75, x >= 0.25, z <= 0.75 and z >= 0.25.
    hull.push_back(Plane(Vector3f(1, 0, 0), -0.75f));
    hull.push_back(Plane(Vector3f(-1, 0, 0), 0.25f));
    hull.push_back(Plane(Vector3f(0, 0, 1), -0.75f));
    hull.push_back(Plane(Vector3f(0, 0, -1), 0.25f));
    ClipPolygon polygon = UnitSquare();
    ClipMarks marks(kMemTempAlloc);
    ClipPolygonByHull(polygon, &marks, hull, 1e-4f);
    ASSERT_EQ(polygon.size(), 4u);
    EXPECT_NEAR(ClockwiseArea(polygon.data(), 4), 0.25f, 1e-6f);
    // All four sides of the square are cut away, so the marks end up as 0x82, 0x80, 0x83, 0x81.
    for (uint8_t mark : marks)
        EXPECT_TRUE(mark & kEdgeOnHullPlane);

    // A hull beside the polygon: nothing left.
    CarvePlanes beside(kMemTempAlloc);
    // The distances are 2, 2, 1, 1, so the lowest is above 0 and the clip clears both arrays.
    beside.push_back(Plane(Vector3f(-1, 0, 0), 2.0f));  // x >= 2
    polygon = UnitSquare();
    ClipPolygonByHull(polygon, &marks, beside, 1e-4f);
    EXPECT_TRUE(polygon.empty());
    EXPECT_TRUE(marks.empty());

    // A hull holding the polygon keeps it and its own edge marks.
    CarvePlanes around(kMemTempAlloc);
    around.push_back(Plane(Vector3f(1, 0, 0), -5.0f));
    polygon = UnitSquare();
    // The marks array is empty from the case before; the clip sizes and numbers it again, and a
    // plane that cuts nothing leaves those numbers.
    ClipPolygonByHull(polygon, &marks, around, 1e-4f);
    EXPECT_EQ(polygon.size(), 4u);
    EXPECT_EQ(std::vector<uint8_t>(marks.begin(), marks.end()), (std::vector<uint8_t>{0, 1, 2, 3}));
}

TEST(PolygonClipping, MergePairJoinsConvexUnionsOnly)
{
    const Vector3f a(0, 0, 0), b(0, 0, 1), c(1, 0, 1), d(1, 0, 0);
    CarvePolygon merged;
    ASSERT_TRUE(MergePolygonPair(Polygon({a, b, c}), Polygon({a, c, d}), merged));
    ASSERT_EQ(merged.count, 4);
    EXPECT_EQ(std::vector<Vector3f>(merged.verts, merged.verts + 4), (std::vector<Vector3f>{a, b, c, d}));

    // The cases fail at different steps. The flat corner passes both junction tests, but its far
    // vertex gives 0.505 - 0.5 = 0.005, below the 0.01 limit. The concave one gives -1 at the
    // junction a. The last has 6 + 3 - 2 = 7 vertices and is refused before any edge search.
    struct Case
    {
        const char* name;
        CarvePolygon first, second;
    } refused[] = {
        // The union's corner at the far vertex has a value of 0.005.
        {"flat corner", Polygon({a, b, c}), Polygon({a, c, Vector3f(0.5f, 0, 0.495f)})},
        // The union would be concave at the junction.
        {"concave", Polygon({a, b, c}), Polygon({a, c, Vector3f(-1, 0, -2)})},
        {"no shared edge", Polygon({a, b, c}), Polygon({d, Vector3f(2, 0, 0), Vector3f(2, 0, -1)})},
        {"shared edge in the same direction", Polygon({a, b, c}), Polygon({c, a, d})},
        {"seven vertices", Polygon({a, b, c, Vector3f(1.5f, 0, 0.8f), Vector3f(1.5f, 0, 0.2f), d}), Polygon({a, d, Vector3f(0.5f, 0, -1)})},
    };
    for (const Case& k : refused)
        EXPECT_FALSE(MergePolygonPair(k.first, k.second, merged)) << k.name;
}

TEST(PolygonClipping, MergePolygonsJoinsAFanIntoConvexPieces)
{
    // A clockwise hexagon cut into a fan from vertex 0.
    Vector3f hexagon[6];
    for (int k = 0; k < 6; ++k)
    {
        // The negative angle makes the outline run clockwise with x to the right and z up.
        const float angle = -float(k) * 3.14159265f / 3.0f;
        hexagon[k] = Vector3f(std::cos(angle), 0, std::sin(angle));
    }
    dynamic_array<CarvePolygon> pieces(kMemTempAlloc);
    for (int k = 1; k < 5; ++k)
        pieces.push_back(Polygon({hexagon[0], hexagon[k], hexagon[k + 1]}));
    // Triangle 0 shares no edge with the last two pieces but joins the second into a quad. The
    // next remaining triangle then joins the last one, leaving two quads.
    MergePolygons(pieces);
    ASSERT_EQ(pieces.size(), 2u);
    float area = 0.0f;
    for (const CarvePolygon& piece : pieces)
    {
        EXPECT_EQ(piece.count, 4);
        for (int k = 0; k < piece.count; ++k)
        {
            const Vector3f& prev = piece.verts[(k + piece.count - 1) % piece.count];
            const Vector3f& next = piece.verts[(k + 1) % piece.count];
            const Vector3f& cur = piece.verts[k];
            EXPECT_GT((cur.z - prev.z) * (next.x - prev.x) - (cur.x - prev.x) * (next.z - prev.z), 0.01f);
        }
        area += ClockwiseArea(piece.verts, piece.count);
    }
    // Equal areas show that merging neither lost nor doubled any part of the hexagon.
    EXPECT_NEAR(area, ClockwiseArea(hexagon, 6), 1e-5f);
}
