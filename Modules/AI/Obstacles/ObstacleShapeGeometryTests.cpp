#include <gtest/gtest.h>

#include <cmath>

#include "Modules/AI/Obstacles/ObstacleShapeGeometry.h"

namespace
{
const Vector3f kShapeX(1, 0, 0), kShapeY(0, 1, 0), kShapeZ(0, 0, 1);
const float kHalfSqrt2 = 0.70710677f;

// An axis-aligned box from -1 to 1 in x and z, 0 to 2 in y.
void UnitBoxCorners(Vector3f corners[8]) { CalcBoxCorners(corners, Vector3f(0, 1, 0), Vector3f(1, 1, 1), kShapeX, kShapeY, kShapeZ); }

Outline2D ShapeOutline(std::initializer_list<Vector2f> points)
{
    Outline2D outline(kMemTempAlloc);
    for (const Vector2f& p : points)
        outline.push_back(p);
    return outline;
}
}

TEST(ObstacleShapeGeometry, BoxCornersFollowTheBitsOfTheirIndex)
{
    Vector3f corners[8];
    CalcBoxCorners(corners, Vector3f(10, 20, 30), Vector3f(1, 2, 3), kShapeX, kShapeY, kShapeZ);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(corners[i].x, (i & 1) ? 11.0f : 9.0f) << i;
        EXPECT_EQ(corners[i].y, (i & 2) ? 22.0f : 18.0f) << i;
        EXPECT_EQ(corners[i].z, (i & 4) ? 33.0f : 27.0f) << i;
    }
}

TEST(ObstacleShapeGeometry, WorldExtentsOfRotatedShapes)
{
    Vector3f extents;
    // A box turned by 45 degrees about y spans both of its x and z half sizes on each axis.
    CalcBoxExtents(extents, Vector3f(1, 2, 1), Vector3f(kHalfSqrt2, 0, -kHalfSqrt2), kShapeY, Vector3f(kHalfSqrt2, 0, kHalfSqrt2));
    EXPECT_NEAR(extents.x, 1.4142135f, 1e-5f);
    EXPECT_NEAR(extents.y, 2.0f, 1e-6f);
    EXPECT_NEAR(extents.z, 1.4142135f, 1e-5f);

    struct Case { Vector3f extents, yAxis, expected; } cases[] = {
        {Vector3f(0.5f, 2, 0.5f), kShapeY, Vector3f(0.5f, 2, 0.5f)},        // upright: radius + inner half length in y
        {Vector3f(0.5f, 2, 0.5f), kShapeX, Vector3f(2, 0.5f, 0.5f)},        // lying along x
        {Vector3f(0.25f, 1, 0.75f), kShapeY, Vector3f(0.75f, 1, 0.75f)},    // the larger of x and z is the radius
        {Vector3f(1, 0.5f, 1), kShapeY, Vector3f(1, 1, 1)},                 // shorter than its radius: a sphere
    };
    for (const Case& c : cases)
    {
        CalcCapsuleExtents(extents, c.extents, c.yAxis);
        EXPECT_EQ(extents, c.expected) << c.extents.x << " " << c.extents.y << " " << c.extents.z;
    }
}

TEST(ObstacleShapeGeometry, BoxSlabPointsAndOutline)
{
    Vector3f corners[8];
    UnitBoxCorners(corners);
    dynamic_array<Vector2f> points(kMemTempAlloc);

    // A slab inside the box's height range: four side edges crossing each plane, no corner.
    CollectBoxSlabPoints(points, corners, 0.5f, 1.5f);
    EXPECT_EQ(points.size(), 8u);
    Outline2D outline(kMemTempAlloc);
    ConvexHull2D(points.data(), int(points.size()), outline);
    ASSERT_EQ(outline.size(), 4u);
    for (const Vector2f& p : outline)
        EXPECT_TRUE(std::fabs(p.x) == 1.0f && std::fabs(p.y) == 1.0f) << p.x << " " << p.y;

    // A slab holding the whole box: the corners only (strictly inside, so no crossings).
    CollectBoxSlabPoints(points, corners, -1.0f, 3.0f);
    EXPECT_EQ(points.size(), 8u);
    // A slab touching the top face from above, and one clear of the box: nothing.
    CollectBoxSlabPoints(points, corners, 2.0f, 3.0f);
    EXPECT_TRUE(points.empty());
    CollectBoxSlabPoints(points, corners, 2.5f, 3.0f);
    EXPECT_TRUE(points.empty());

    // A box tilted so that one of its edges crosses the slab gives the crossing heights.
    Vector3f tilted[8];
    CalcBoxCorners(tilted, Vector3f(0, 0, 0), Vector3f(1, 1, 1), kShapeX, Vector3f(0, kHalfSqrt2, kHalfSqrt2),
                   Vector3f(0, -kHalfSqrt2, kHalfSqrt2));
    CollectBoxSlabPoints(points, tilted, -0.1f, 0.1f);
    for (const Vector2f& p : points)
        EXPECT_LE(std::fabs(p.y), 1.4142136f + 1e-5f);
    EXPECT_FALSE(points.empty());
}

TEST(ObstacleShapeGeometry, BoxSlabSegmentsArePushedOutward)
{
    Vector3f corners[8];
    UnitBoxCorners(corners);
    float segments[4 * kMaxBoxSlabPoints];
    Vector2f outline[kMaxBoxSlabPoints];
    ASSERT_EQ(BuildBoxSlabSegments(segments, outline, corners, 0.5f, 1.5f, 0.5f), 4);
    for (int i = 0; i < 4; ++i)
    {
        const Vector2f next = outline[(i + 1) % 4];
        // Segment i runs along the outline edge from point i to point i + 1, moved out by 0.5.
        const float* s = segments + 4 * i;
        const Vector2f start(s[0], s[1]), end(s[2], s[3]);
        EXPECT_NEAR(std::fabs(start.x - outline[i].x) + std::fabs(start.y - outline[i].y), 0.5f, 1e-6f) << i;
        EXPECT_NEAR(std::fabs(end.x - next.x) + std::fabs(end.y - next.y), 0.5f, 1e-6f) << i;
        const Vector2f mid((start.x + end.x) * 0.5f, (start.y + end.y) * 0.5f);
        EXPECT_NEAR(std::fabs(mid.x) + std::fabs(mid.y), 1.5f, 1e-6f) << i;  // outside, not inside
    }
    EXPECT_EQ(BuildBoxSlabSegments(segments, outline, corners, 2.5f, 3.0f, 0.5f), 0);
}

TEST(ObstacleShapeGeometry, DiscPenetrationOfOutlinesAndBoxes)
{
    // Clockwise rectangle, x -1..1 and z -2..2; the first edge tested runs from the last
    // point to the first along z = -2.
    const Outline2D outline = ShapeOutline({Vector2f(-1, -2), Vector2f(-1, 2), Vector2f(1, 2), Vector2f(1, -2)});
    struct Case { Vector2f point; float radius; bool hit; float depth; } cases[] = {
        {Vector2f(0, 0), 0.25f, true, 2.25f},      // at the average point: the first edge's wedge
        {Vector2f(0.5f, 0), 0.25f, true, 0.75f},   // inside, nearest the x = 1 edge
        {Vector2f(1.25f, 0), 0.5f, true, 0.25f},   // outside within the radius
        {Vector2f(1.5f, 0), 0.5f, false, 0.0f},    // outside at exactly the radius
        {Vector2f(3, 0), 0.5f, false, 0.0f},
        {Vector2f(1.25f, 2.25f), 0.5f, true, 0.5f - 0.35355339f},  // beyond a corner
    };
    for (const Case& c : cases)
    {
        float depth = -1.0f;
        EXPECT_EQ(PolygonDiscPenetration(depth, outline, c.point, c.radius), c.hit) << c.point.x << " " << c.point.y;
        EXPECT_NEAR(depth, c.depth, 1e-5f) << c.point.x << " " << c.point.y;
    }

    Vector3f corners[8];
    UnitBoxCorners(corners);
    float depth = -1.0f;
    EXPECT_TRUE(BoxSlabPenetration(depth, corners, Vector2f(1.25f, 0), 0.5f, 0.5f, 1.5f));
    EXPECT_NEAR(depth, 0.25f, 1e-6f);
    depth = -1.0f;
    EXPECT_FALSE(BoxSlabPenetration(depth, corners, Vector2f(0, 0), 0.5f, 2.5f, 3.0f));  // box below the slab
    EXPECT_EQ(depth, 0.0f);
}

TEST(ObstacleShapeGeometry, CapsuleSlabSections)
{
    const Vector3f tiltedUp(0, kHalfSqrt2, -kHalfSqrt2);
    struct Case
    {
        const char* name;
        Vector3f center, extents, yAxis;
        float lo, hi;
        int count;
        Vector2f p0, p1;
        float radius;
    } cases[] = {
        // Upright: lower end at y 0.5, upper end at 1.5, radius 0.5.
        {"upright, slab across the middle", Vector3f(0, 1, 0), Vector3f(0.5f, 1, 0.5f), kShapeY, 0.8f, 1.2f, 2,
         Vector2f(0, 0), Vector2f(0, 0), 0.5f},
        {"upright, slab just above", Vector3f(0, 1, 0), Vector3f(0.5f, 1, 0.5f), kShapeY, 1.8f, 2.5f, 1,
         Vector2f(0, 0), Vector2f(0, 0), 0.4f},
        {"upright, slab just below", Vector3f(0, 1, 0), Vector3f(0.5f, 1, 0.5f), kShapeY, -1.0f, 0.2f, 1,
         Vector2f(0, 0), Vector2f(0, 0), 0.4f},
        {"upright, slab beyond the cap", Vector3f(0, 1, 0), Vector3f(0.5f, 1, 0.5f), kShapeY, 2.1f, 2.5f, 0,
         Vector2f(0, 0), Vector2f(0, 0), 0.0f},
        // Lying along x from -1.5 to 1.5 at height 0, radius 0.5.
        {"flat, slab through it", Vector3f(0, 0, 0), Vector3f(0.5f, 2, 0.5f), kShapeX, -0.1f, 0.1f, 2,
         Vector2f(-1.5f, 0), Vector2f(1.5f, 0), 0.5f},
        {"flat, slab above by less than the radius", Vector3f(0, 0, 0), Vector3f(0.5f, 2, 0.5f), kShapeX, 0.3f, 1.0f, 2,
         Vector2f(1.5f, 0), Vector2f(-1.5f, 0), 0.4f},
        // Tilted by 45 degrees, long enough that the slab cuts inside the inner segment.
        {"tilted, slab across", Vector3f(0, 0, 0), Vector3f(0.5f, 3, 0.5f), tiltedUp, -0.5f, 0.5f, 2,
         Vector2f(0, 0.5f + 0.5f * (1 - kHalfSqrt2)), Vector2f(0, -0.5f - 0.5f * (1 - kHalfSqrt2)), 0.5f},
        {"tilted upside down, the same", Vector3f(0, 0, 0), Vector3f(0.5f, 3, 0.5f), -tiltedUp, -0.5f, 0.5f, 2,
         Vector2f(0, 0.5f + 0.5f * (1 - kHalfSqrt2)), Vector2f(0, -0.5f - 0.5f * (1 - kHalfSqrt2)), 0.5f},
    };
    for (const Case& c : cases)
    {
        Vector2f points[2] = {Vector2f(9, 9), Vector2f(9, 9)};
        float radius = 0.0f;
        ASSERT_EQ(CapsuleSlabSection(points, radius, c.center, c.extents, c.yAxis, c.lo, c.hi), c.count) << c.name;
        if (c.count == 0)
            continue;
        EXPECT_NEAR(radius, c.radius, 1e-5f) << c.name;
        EXPECT_NEAR(points[0].x, c.p0.x, 1e-5f) << c.name;
        EXPECT_NEAR(points[0].y, c.p0.y, 1e-5f) << c.name;
        if (c.count == 2)
        {
            EXPECT_NEAR(points[1].x, c.p1.x, 1e-5f) << c.name;
            EXPECT_NEAR(points[1].y, c.p1.y, 1e-5f) << c.name;
        }
    }
}

TEST(ObstacleShapeGeometry, CapsuleSlabPenetrationCountsTouching)
{
    const Vector3f center(0, 1, 0), extents(0.5f, 1, 0.5f);
    struct Case { Vector2f point; float radius, lo; bool hit; float depth; } cases[] = {
        {Vector2f(0.75f, 0), 0.25f, 0.8f, true, 0.0f},    // touching
        {Vector2f(0.5f, 0), 0.25f, 0.8f, true, 0.25f},
        {Vector2f(1.0f, 0), 0.25f, 0.8f, false, 0.0f},
        {Vector2f(0, 0), 0.25f, 2.1f, false, 0.0f},       // slab clear of the capsule
    };
    for (const Case& c : cases)
    {
        float depth = -1.0f;
        EXPECT_EQ(CapsuleSlabPenetration(depth, center, extents, kShapeY, c.point, c.radius, c.lo, c.lo + 0.4f), c.hit)
            << c.point.x;
        EXPECT_EQ(depth, c.depth) << c.point.x;
    }
    // A lying capsule's section is a 2D capsule: the distance is to its segment.
    float depth = -1.0f;
    EXPECT_TRUE(CapsuleSlabPenetration(depth, Vector3f(0, 0, 0), Vector3f(0.5f, 2, 0.5f), kShapeX, Vector2f(1, 0.75f), 0.5f,
                                       -0.1f, 0.1f));
    EXPECT_NEAR(depth, 0.25f, 1e-6f);
}

TEST(ObstacleShapeGeometry, ClosestPointOnSegmentClampsToItsEnds)
{
    struct Case { Vector2f p, a, b, expected; } cases[] = {
        {Vector2f(-1, 1), Vector2f(0, 0), Vector2f(2, 0), Vector2f(0, 0)},
        {Vector2f(3, -1), Vector2f(0, 0), Vector2f(2, 0), Vector2f(2, 0)},
        {Vector2f(1, 5), Vector2f(0, 0), Vector2f(2, 0), Vector2f(1, 0)},
        {Vector2f(1, 1), Vector2f(0, 0), Vector2f(2, 2), Vector2f(1, 1)},
        {Vector2f(4, 4), Vector2f(1, 1), Vector2f(1, 1), Vector2f(1, 1)},  // a point, not a segment
    };
    for (const Case& c : cases)
    {
        const Vector2f q = ClosestPointOnSegment2D(c.p, c.a, c.b);
        EXPECT_NEAR(q.x, c.expected.x, 1e-5f) << c.p.x << " " << c.p.y;
        EXPECT_NEAR(q.y, c.expected.y, 1e-5f) << c.p.x << " " << c.p.y;
    }
}
