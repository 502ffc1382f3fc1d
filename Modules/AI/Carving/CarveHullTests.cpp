#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Modules/AI/Carving/CarveHull.h"
#include "Modules/AI/Carving/CarveTestSupport.h"

namespace
{
std::vector<Vector2f> ToVector(const Outline2D& outline) { return std::vector<Vector2f>(outline.begin(), outline.end()); }

CarveLocalShape UprightBox(const Vector3f& center, const Vector3f& extents) { return AsLocalShape(BoxObstacle(center, extents)); }

// Tilted by 45 degrees about x.
CarveLocalShape TiltedBox(const Vector3f& extents)
{
    CarveLocalShape shape = UprightBox(Vector3f(0, 0, 0), extents);
    const float c = 0.70710677f;
    shape.yAxis = Vector3f(0, c, c);
    shape.zAxis = Vector3f(0, -c, c);
    Vector3f points[8];
    BuildCarveShapePoints(shape, points);
    shape.localBounds = MinMaxAABB();
    for (const Vector3f& p : points)
        shape.localBounds.Encapsulate(p);
    return shape;
}

bool Inside(const CarvePlanes& planes, const Vector3f& p)
{
    for (const Plane& plane : planes)
        if (Dot(plane.normal, p) + plane.distance > 1e-5f)
            return false;
    return true;
}

int HorizontalPlanes(const CarvePlanes& planes)
{
    int count = 0;
    for (const Plane& plane : planes)
        count += std::fabs(plane.normal.x) < 1e-6f && std::fabs(plane.normal.z) < 1e-6f && std::fabs(plane.normal.y) > 0.99999f;
    return count;
}
}

TEST(ObstacleShapeGeometry, ConvexHullIsClockwiseWithoutCollinearPoints)
{
    const Vector2f points[] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(2, 0), Vector2f(2, 2), Vector2f(0, 2), Vector2f(1, 1), Vector2f(0, 1)};
    Outline2D outline(kMemTempAlloc);
    ConvexHull2D(points, 7, outline);
    EXPECT_EQ(ToVector(outline).size(), 4u);
    // Clockwise with x right and z up: the signed area is negative.
    float area = 0.0f;
    for (size_t i = 0; i < outline.size(); ++i)
    {
        const Vector2f& a = outline[i];
        const Vector2f& b = outline[(i + 1) % outline.size()];
        area += a.x * b.y - b.x * a.y;
    }
    EXPECT_FLOAT_EQ(area, -8.0f);
    ConvexHull2D(points, 1, outline);
    EXPECT_TRUE(outline.empty());
    const Vector2f line[] = {Vector2f(0, 0), Vector2f(1, 1), Vector2f(2, 2)};
    ConvexHull2D(line, 3, outline);
    EXPECT_EQ(outline.size(), 2u);
}

TEST(ObstacleShapeGeometry, SimplifyRemovesPointsNearTheirNeighboursSegment)
{
    Outline2D outline(kMemTempAlloc);
    const Vector2f square[] = {Vector2f(0, 0), Vector2f(0, 2), Vector2f(1, 2.01f), Vector2f(2, 2), Vector2f(2, 0)};
    outline.assign(square, square + 5);
    SimplifyPolygon2D(outline, 0.05f);
    EXPECT_EQ(outline.size(), 4u);
    SimplifyPolygon2D(outline, 0.0f);
    EXPECT_EQ(outline.size(), 4u);
    SimplifyPolygon2D(outline, 100.0f);  // stops at two points
    EXPECT_EQ(outline.size(), 2u);
}

TEST(CarveHull, UprightBoxGetsItsInflatedOutlineAndSlab)
{
    const float radius = 0.5f, height = 2.0f;
    const CarveLocalShape shape = UprightBox(Vector3f(0, 1, 0), Vector3f(1, 1, 1));
    Vector3f points[8];
    ASSERT_EQ(BuildCarveShapePoints(shape, points), 8);
    CarvePlanes planes(kMemTempAlloc);
    MinMaxAABB box;
    ASSERT_TRUE(CalculateCarveHull(planes, box, shape, Vector3f(0, 0, 0), points, 8, height, radius));
    // Four mitred corners give four side planes, then the bottom and the top.
    ASSERT_EQ(planes.size(), 6u);
    struct Probe
    {
        Vector3f p;
        bool inside;
    } probes[] = {
        {Vector3f(0, 1, 0), true},      {Vector3f(1.45f, 1, 0), true},  {Vector3f(1.55f, 1, 0), false},
        {Vector3f(0, -1.95f, 0), true}, {Vector3f(0, -2.05f, 0), false}, {Vector3f(0, 2.05f, 0), false},
        {Vector3f(1.45f, 1, 1.45f), true},
    };
    for (const Probe& k : probes)
        EXPECT_EQ(Inside(planes, k.p), k.inside) << k.p.x << "," << k.p.y << "," << k.p.z;
    // The box: x and z to the inflated outline, y grown by half the diagonal x 0.17632698
    // at both ends and by the agent height below.
    EXPECT_NEAR(box.m_Min.x, -1.5f, 1e-5f);
    EXPECT_NEAR(box.m_Max.z, 1.5f, 1e-5f);
    const float grow = std::sqrt(3.0f * 3.0f * 2.0f) * 0.5f * 0.17632698f;
    EXPECT_NEAR(box.m_Max.y, 2.0f + grow, 1e-5f);
    EXPECT_NEAR(box.m_Min.y, 0.0f - grow - height, 1e-5f);
    EXPECT_EQ(HorizontalPlanes(planes), 2);  // bottom and top along the vertical up

    // Relative to the tile centre.
    MinMaxAABB shifted;
    CarveLocalShape moved = UprightBox(Vector3f(0, 1, 0), Vector3f(1, 1, 1));
    ASSERT_TRUE(CalculateCarveHull(planes, shifted, moved, Vector3f(0, 0, 10), points, 8, height, radius));
    EXPECT_NEAR(shifted.m_Min.z, -10.0f - 1.0f + 0.0f, 1e-5f);
}

TEST(CarveHull, CornersGetOneMitredPointOrTwoBeyondARightAngle)
{
    const float radius = 0.5f;
    // A square footprint: every corner turns by exactly 90 degrees.
    const CarveLocalShape square = UprightBox(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    Vector3f points[8];
    BuildCarveShapePoints(square, points);
    CarvePlanes planes(kMemTempAlloc);
    MinMaxAABB box;
    ASSERT_TRUE(CalculateCarveHull(planes, box, square, Vector3f(0, 0, 0), points, 8, 2.0f, radius));
    EXPECT_EQ(planes.size(), 4u + 2u);
    // The mitred corner lies at radius x sqrt(2) from the corner, diagonally.
    EXPECT_TRUE(Inside(planes, Vector3f(1.0f + 0.49f, 0, 1.0f + 0.49f)));
    EXPECT_FALSE(Inside(planes, Vector3f(1.0f + 0.51f, 0, 1.0f + 0.51f)));

    // A triangle's corners turn by more than 90 degrees: two points each.
    CarveLocalShape triangle = square;
    const Vector3f tri[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 2), Vector3f(2, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 2), Vector3f(2, 1, 0)};
    triangle.localBounds = MinMaxAABB(Vector3f(0, 0, 0), Vector3f(2, 1, 2));
    ASSERT_TRUE(CalculateCarveHull(planes, box, triangle, Vector3f(0, 0, 0), tri, 6, 2.0f, radius));
    EXPECT_EQ(planes.size(), 6u + 2u);

    // A flat shape seen from above (a segment) turns back at both ends: a thin hull.
    const Vector3f line[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 1), Vector3f(2, 0, 2)};
    EXPECT_TRUE(CalculateCarveHull(planes, box, triangle, Vector3f(0, 0, 0), line, 3, 2.0f, radius));
    EXPECT_EQ(planes.size(), 4u + 2u);
    // A shape of no extent gives fewer than 3 outline points and is skipped.
    const Vector3f point[] = {Vector3f(1, 0, 1), Vector3f(1, 0, 1), Vector3f(1, 0, 1)};
    EXPECT_FALSE(CalculateCarveHull(planes, box, triangle, Vector3f(0, 0, 0), point, 3, 2.0f, radius));
    EXPECT_FALSE(CalculateCarveHull(planes, box, triangle, Vector3f(0, 0, 0), point, 1, 2.0f, radius));
}

TEST(CarveHull, TiltedLongBoxesGetHorizontalPlanes)
{
    // A long box tilted 45 degrees about x leans its up direction about 39 degrees, so two
    // horizontal planes at its local bounds are added; a cube tilted alike keeps a
    // vertical up (the weighted axes cancel sideways) and gets none.
    struct Case
    {
        const char* name;
        Vector3f extents;
        int planesWithHeight;  // planes whose normal has a y part
        bool leaning;
    } cases[] = {
        {"long box", Vector3f(0.1f, 0.1f, 1.0f), 4, true},
        {"cube", Vector3f(1, 1, 1), 2, false},
    };
    for (const Case& k : cases)
    {
        const CarveLocalShape shape = TiltedBox(k.extents);
        Vector3f points[8];
        BuildCarveShapePoints(shape, points);
        CarvePlanes planes(kMemTempAlloc);
        MinMaxAABB box;
        ASSERT_TRUE(CalculateCarveHull(planes, box, shape, Vector3f(0, 0, 0), points, 8, 2.0f, 0.5f)) << k.name;
        int withHeight = 0;
        for (const Plane& plane : planes)
            withHeight += plane.normal.y != 0.0f;
        EXPECT_EQ(withHeight, k.planesWithHeight) << k.name;
        const Plane& top = planes[size_t(planes.size() - (k.leaning ? 3 : 1))];
        if (k.leaning)
        {
            EXPECT_NEAR(std::acos(top.normal.y) * 57.29578f, 39.3f, 0.2f);
            EXPECT_EQ(planes[planes.size() - 2].normal, Vector3f(0, -1, 0));
            EXPECT_FLOAT_EQ(planes[planes.size() - 2].distance, shape.localBounds.m_Min.y - 2.0f);
            EXPECT_EQ(planes.back().normal, Vector3f(0, 1, 0));
            EXPECT_FLOAT_EQ(planes.back().distance, -shape.localBounds.m_Max.y);
        }
        else
            EXPECT_NEAR(top.normal.y, 1.0f, 1e-5f) << k.name;
        EXPECT_EQ(HorizontalPlanes(planes), 2) << k.name;
    }
}

TEST(CarveHull, CapsulePointsSpanTheCapsule)
{
    CarveLocalShape capsule = UprightBox(Vector3f(0, 0, 0), Vector3f(0.5f, 2.0f, 0.5f));
    capsule.shape = kCarveShapeCapsule;
    Vector3f points[kCarveCapsulePointCount];
    ASSERT_EQ(BuildCarveShapePoints(capsule, points), 34);
    EXPECT_TRUE(CompareApproximately(points[33], Vector3f(0, 1.5f + 0.5f * 1.0823922f, 0), 1e-5f));
    EXPECT_TRUE(CompareApproximately(points[0], Vector3f(0.5f * 1.0823922f, -1.5f, 0), 1e-5f));
    capsule.shape = 7;
    EXPECT_EQ(BuildCarveShapePoints(capsule, points), 0);
}
