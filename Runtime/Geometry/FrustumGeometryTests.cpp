#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "Runtime/Geometry/FrustumGeometry.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

namespace
{
// A camera at the origin looking down -z, 90 degrees, near 1, far 10.
Matrix4x4f Projection()
{
    Matrix4x4f p;
    p.SetPerspective(90.0f, 1.0f, 1.0f, 10.0f);
    return p;
}
}

TEST(FrustumGeometry, CornersComeNearFaceFirstInTheFixedOrder)
{
    Matrix4x4f inverse;
    ASSERT_TRUE(Matrix4x4f::InvertGeneral(Projection(), inverse));
    Vector3f corners[8];
    GetFrustumPoints(inverse, corners);
    const Vector3f expected[8] = {Vector3f(-1, -1, -1), Vector3f(1, -1, -1), Vector3f(1, 1, -1), Vector3f(-1, 1, -1),
                                  Vector3f(-10, -10, -10), Vector3f(10, -10, -10), Vector3f(10, 10, -10), Vector3f(-10, 10, -10)};
    for (int k = 0; k < 8; ++k)
        EXPECT_TRUE(CompareApproximately(corners[k], expected[k], 1e-3f)) << k;

    Matrix4x4f zeroW;
    zeroW.SetZero();
    GetFrustumPoints(zeroW, corners);
    EXPECT_EQ(corners[3], Vector3f(0, 0, 0));

    Vector3f portion[8];
    GetFrustumPortion(expected, portion, 0.0f, 1.0f);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(portion[k], expected[k]);
    GetFrustumPortion(expected, portion, 0.5f, 0.5f);
    EXPECT_TRUE(CompareApproximately(portion[0], Vector3f(-5.5f, -5.5f, -5.5f), 1e-5f));
    EXPECT_EQ(portion[0], portion[4]);
}

TEST(FrustumGeometry, BoundingSphereHoldsEveryCorner)
{
    Matrix4x4f inverse;
    Matrix4x4f::InvertGeneral(Projection(), inverse);
    Vector3f corners[8], slice[8];
    GetFrustumPoints(inverse, corners);
    for (float nearFraction : {0.0f, 0.3f, 0.9f})
    {
        GetFrustumPortion(corners, slice, nearFraction, nearFraction + 0.1f);
        Vector3f center;
        float radius;
        CalculateFrustumBoundingSphere(slice, center, radius);
        for (const Vector3f& corner : slice)
            EXPECT_LE(Magnitude(corner - center), radius * 1.0001f + 1e-4f);
    }
    const Vector3f tetrahedron[4] = {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    Vector3f center;
    float radius;
    CalculateCircumsphere(tetrahedron, center, radius);
    EXPECT_TRUE(CompareApproximately(center, Vector3f(0, 0, 0), 1e-6f));
    EXPECT_NEAR(radius, 1.0f, 1e-6f);
}

TEST(FrustumGeometry, ProjectedBoundsOfVolumesInFrontAndBehind)
{
    Matrix4x4f projection = Projection();
    MinMaxAABB bounds;
    // A square 5 units ahead, half the view wide.
    const Vector3f ahead[4] = {Vector3f(-2.5f, -2.5f, -5), Vector3f(2.5f, -2.5f, -5), Vector3f(2.5f, 2.5f, -5), Vector3f(-2.5f, 2.5f, -5)};
    const int one[1] = {4};
    CalculateProjectedBounds(ahead, one, 1, projection, bounds);
    EXPECT_NEAR(bounds.m_Min.x, -0.5f, 1e-5f);
    EXPECT_NEAR(bounds.m_Max.y, 0.5f, 1e-5f);

    const Vector3f behind[4] = {Vector3f(-1, -1, 5), Vector3f(1, -1, 5), Vector3f(1, 1, 5), Vector3f(-1, 1, 5)};
    CalculateProjectedBounds(behind, one, 1, projection, bounds);
    EXPECT_FALSE(bounds.IsValid());
    EXPECT_EQ(bounds.m_Min.x, std::numeric_limits<float>::infinity());

    // A wide wall ahead covers the whole view; a second polygon behind adds nothing.
    const Vector3f wallAndBehind[8] = {Vector3f(-100, -100, -5), Vector3f(100, -100, -5), Vector3f(100, 100, -5), Vector3f(-100, 100, -5),
                                       Vector3f(-1, -1, 5), Vector3f(1, -1, 5), Vector3f(1, 1, 5), Vector3f(-1, 1, 5)};
    const int two[2] = {4, 4};
    CalculateProjectedBounds(wallAndBehind, two, 2, projection, bounds);
    EXPECT_EQ(bounds.m_Min.x, -1.0f);
    EXPECT_EQ(bounds.m_Max.x, 1.0f);
    EXPECT_EQ(bounds.m_Max.y, 1.0f);

    // A floor reaching from behind the eye to 5 units ahead is cut at the near plane: it
    // projects as the part of it from the near plane on, which needs no cut.
    const Vector3f floorThroughTheEye[4] = {Vector3f(-1, -1, 5), Vector3f(1, -1, 5), Vector3f(1, -1, -5), Vector3f(-1, -1, -5)};
    const Vector3f floorFromTheNearPlane[4] = {Vector3f(-1, -1, -1), Vector3f(1, -1, -1), Vector3f(1, -1, -5), Vector3f(-1, -1, -5)};
    MinMaxAABB cut, whole;
    CalculateProjectedBounds(floorThroughTheEye, one, 1, projection, cut);
    CalculateProjectedBounds(floorFromTheNearPlane, one, 1, projection, whole);
    ASSERT_TRUE(whole.IsValid());
    EXPECT_NEAR(whole.m_Min.x, -1.0f, 1e-5f);
    EXPECT_NEAR(whole.m_Max.x, 1.0f, 1e-5f);
    EXPECT_NEAR(whole.m_Min.y, -1.0f, 1e-5f);
    EXPECT_NEAR(whole.m_Max.y, -0.2f, 1e-5f);
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_NEAR(cut.m_Min[axis], whole.m_Min[axis], 1e-5f) << axis;
        EXPECT_NEAR(cut.m_Max[axis], whole.m_Max[axis], 1e-5f) << axis;
    }
}

TEST(FrustumGeometry, SpotPyramidCorners)
{
    Vector3f corners[5];
    CalculateSpotLightCorners(Matrix4x4f(Matrix4x4f::IdentityTag{}), 10.0f, 1.0f, corners);
    EXPECT_EQ(corners[0], Vector3f(0, 0, 0));
    EXPECT_EQ(corners[1], Vector3f(-10, -10, 10));
    EXPECT_EQ(corners[2], Vector3f(10, -10, 10));
    EXPECT_EQ(corners[3], Vector3f(10, 10, 10));
    EXPECT_EQ(corners[4], Vector3f(-10, 10, 10));
}

TEST(FrustumGeometry, ClippingToABoxAndExtrudingAwayFromTheLight)
{
    // An axis-aligned "frustum" [0, 1]^3 (near face z = 0) inside the box [-5, 5]^3.
    const Vector3f cube[8] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0),
                              Vector3f(0, 0, 1), Vector3f(1, 0, 1), Vector3f(1, 1, 1), Vector3f(0, 1, 1)};
    MinMaxAABB box(Vector3f(-5, -5, -5), Vector3f(5, 5, 5));
    dynamic_array<Vector3f> points;
    ClipFrustumToBoxAndExtrude(cube, Vector3f(0, -1, 0), box, points);
    ASSERT_EQ(points.size(), 48u); // 6 faces x 4 corners, each followed by its extrusion
    for (size_t i = 0; i < points.size(); i += 2)
    {
        // Moving against a light shining down lifts every point to the top face.
        EXPECT_EQ(points[i + 1].y, 5.0f);
        EXPECT_EQ(points[i + 1].x, points[i].x);
        EXPECT_EQ(points[i + 1].z, points[i].z);
    }

    points.clear();
    MinMaxAABB elsewhere(Vector3f(10, 10, 10), Vector3f(20, 20, 20));
    ClipFrustumToBoxAndExtrude(cube, Vector3f(0, -1, 0), elsewhere, points);
    EXPECT_TRUE(points.empty());

    // Half the cube lies in the box: cut at x = 0.5, the cut adds a closing face.
    points.clear();
    MinMaxAABB half(Vector3f(0.5f, -5, -5), Vector3f(5, 5, 5));
    ClipFrustumToBoxAndExtrude(cube, Vector3f(0, 0, 1), half, points);
    ASSERT_FALSE(points.empty());
    for (size_t i = 0; i < points.size(); i += 2)
    {
        EXPECT_GE(points[i].x, 0.5f - 1e-6f);
        EXPECT_EQ(points[i + 1].z, -5.0f);
    }
}

TEST(FrustumGeometry, PolygonClippingKeepsTheInsideAndReportsNewPoints)
{
    dynamic_array<Vector3f> square{Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0), Vector3f(-1, 1, 0)};
    dynamic_array<Vector3f> out, created;
    ClipPolygonByPlane(square, Plane(Vector3f(1, 0, 0), 0), out, created);
    EXPECT_EQ(out.size(), 4u);
    EXPECT_EQ(created.size(), 2u);
    for (const Vector3f& p : out)
        EXPECT_GE(p.x, 0.0f);

    dynamic_array<Vector3f> segment{Vector3f(0, 0, 0), Vector3f(1, 0, 0)};
    ClipPolygonByPlane(segment, Plane(Vector3f(1, 0, 0), 5), out, created);
    EXPECT_TRUE(out.empty());
}

namespace
{
bool SameBits(const MinMaxAABB& a, const MinMaxAABB& b)
{
    return std::memcmp(&a.m_Min, &b.m_Min, sizeof(Vector3f)) == 0 && std::memcmp(&a.m_Max, &b.m_Max, sizeof(Vector3f)) == 0;
}
}

TEST(FrustumGeometry, ProjectedPointBoundsAreThoseOfThePolygonsBitForBit)
{
    // Boxes as six quads, their eight corners in the order the quads first use them.
    const Matrix4x4f projection = Projection();
    std::mt19937 random(3);
    std::uniform_real_distribution<float> coordinate(-12, 12), size(0.1f, 4);
    int inFront = 0, needClipping = 0;
    for (int i = 0; i < 2000; ++i)
    {
        const Vector3f c(coordinate(random), coordinate(random), coordinate(random) - 6.0f);
        const Vector3f e(size(random), size(random), size(random));
        Vector3f corners[8];
        for (int k = 0; k < 8; ++k)
            corners[k] = Vector3f(k < 4 ? c.x - e.x : c.x + e.x, (k & 3) == 1 || (k & 3) == 2 ? c.y + e.y : c.y - e.y, (k & 3) >= 2 ? c.z + e.z : c.z - e.z);
        static const int kFaces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 4, 5, 1}, {3, 7, 6, 2}, {0, 3, 7, 4}, {1, 2, 6, 5}};
        Vector3f vertices[24];
        const int counts[6] = {4, 4, 4, 4, 4, 4};
        for (int f = 0; f < 6; ++f)
            for (int k = 0; k < 4; ++k)
                vertices[f * 4 + k] = corners[kFaces[f][k]];
        MinMaxAABB expected, actual;
        CalculateProjectedBounds(vertices, counts, 6, projection, expected);
        actual.m_Min = Vector3f(7, 7, 7);
        if (CalculateProjectedPointBounds(corners, 8, projection, actual))
        {
            ++inFront;
            EXPECT_TRUE(SameBits(expected, actual)) << i;
        }
        else
        {
            ++needClipping;
            EXPECT_EQ(actual.m_Min, Vector3f(7, 7, 7)) << "left untouched";
        }
    }
    EXPECT_GT(inFront, 100);
    EXPECT_GT(needClipping, 100);
}

TEST(FrustumGeometry, ProjectedPointBoundsOfAnyCountAreThoseOfOnePolygonAndFailOnAnyPointBehind)
{
    // Every count from one point to nine, wholly in front: the bounds of one polygon through
    // the same points, bit for bit. Then one point behind the eye, at each position in turn.
    const Matrix4x4f projection = Projection();
    std::mt19937 random(5);
    std::uniform_real_distribution<float> across(-3, 3), depth(-20, -2);
    for (int count = 1; count <= 9; ++count)
        for (int round = 0; round < 50; ++round)
        {
            Vector3f points[9];
            for (int k = 0; k < count; ++k)
                points[k] = Vector3f(across(random), across(random), depth(random));
            MinMaxAABB expected, actual;
            const int counts[1] = {count};
            CalculateProjectedBounds(points, counts, 1, projection, expected);
            ASSERT_TRUE(CalculateProjectedPointBounds(points, count, projection, actual)) << count;
            EXPECT_TRUE(SameBits(expected, actual)) << count << " points, round " << round;

            for (int behind = 0; behind < count; ++behind)
            {
                Vector3f moved[9];
                std::copy(points, points + count, moved);
                moved[behind].z = 5.0f;
                MinMaxAABB untouched;
                untouched.m_Min = Vector3f(7, 7, 7);
                EXPECT_FALSE(CalculateProjectedPointBounds(moved, count, projection, untouched)) << count << " points, " << behind << " behind";
                EXPECT_EQ(untouched.m_Min, Vector3f(7, 7, 7));
            }
        }
}

TEST(FrustumGeometry, ProjectedPointBoundsKeepTheFirstOfEqualValues)
{
    // Clip x is the point's x (x + -0 keeps a negative zero), w is 1: the two points give
    // x = +0 and x = -0, which compare equal; the polygons keep the first they meet.
    Matrix4x4f m(Matrix4x4f::IdentityTag{});
    m[12] = -0.0f;
    m[13] = -0.0f;
    m[14] = -0.0f;
    const Vector3f positiveZero(0.0f, -0.5f, -0.5f), negativeZero(-0.0f, -0.5f, -0.5f);
    const int count[1] = {3};
    for (bool positiveFirst : {true, false})
    {
        const Vector3f points[2] = {positiveFirst ? positiveZero : negativeZero, positiveFirst ? negativeZero : positiveZero};
        const Vector3f triangle[3] = {points[0], points[1], points[0]};
        MinMaxAABB expected, actual;
        CalculateProjectedBounds(triangle, count, 1, m, expected);
        ASSERT_TRUE(CalculateProjectedPointBounds(points, 2, m, actual));
        EXPECT_TRUE(SameBits(expected, actual)) << positiveFirst;
        EXPECT_EQ(std::signbit(actual.m_Min.x), !positiveFirst);
    }
    // No point: the empty bounds, as for no polygon.
    MinMaxAABB none;
    EXPECT_TRUE(CalculateProjectedPointBounds(nullptr, 0, m, none));
    EXPECT_FALSE(none.IsValid());
}

namespace
{
Vector4f ToClip(const Matrix4x4f& m, const Vector3f& v)
{
    return Vector4f(m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12], m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13], m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14],
                    m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15]);
}
}

TEST(FrustumGeometry, ProjectedBoundsOfVolumesWhollyOutsideTheViewAreExactlyEmpty)
{
    // Squares in front of the eye that miss the view on one axis: every form gives the empty
    // box itself, not bounds cut to the view that merely come out inverted.
    struct Square
    {
        const char* name;
        Vector3f corners[4];
    };
    const Square squares[] = {
        {"right of the view", {Vector3f(6, -1, -5), Vector3f(8, -1, -5), Vector3f(8, 1, -5), Vector3f(6, 1, -5)}},
        {"above the view", {Vector3f(-1, 6, -5), Vector3f(1, 6, -5), Vector3f(1, 8, -5), Vector3f(-1, 8, -5)}},
        {"beyond the far plane", {Vector3f(-1, -1, -20), Vector3f(1, -1, -20), Vector3f(1, 1, -20), Vector3f(-1, 1, -20)}},
    };
    const Matrix4x4f projection = Projection();
    const MinMaxAABB empty;
    const int counts[1] = {4};
    const int indices[4] = {0, 1, 2, 3};
    const uint64_t masks[1] = {0xF};
    for (const Square& square : squares)
    {
        MinMaxAABB polygons, points, clipped, masked;
        CalculateProjectedBounds(square.corners, counts, 1, projection, polygons);
        EXPECT_TRUE(SameBits(polygons, empty)) << square.name;
        ASSERT_TRUE(CalculateProjectedPointBounds(square.corners, 4, projection, points)) << square.name;
        EXPECT_TRUE(SameBits(points, empty)) << square.name;
        Vector4f clipPoints[4];
        for (int k = 0; k < 4; ++k)
            clipPoints[k] = ToClip(projection, square.corners[k]);
        CalculateClippedProjectedBounds(clipPoints, 4, indices, nullptr, counts, 1, clipped);
        EXPECT_TRUE(SameBits(clipped, empty)) << square.name;
        CalculateClippedProjectedBounds(clipPoints, 4, indices, masks, counts, 1, masked);
        EXPECT_TRUE(SameBits(masked, empty)) << square.name;
    }
}

TEST(FrustumGeometry, ClippedBoundsOfSharedClipPointsAreThoseOfTheProjectedPolygonsBitForBit)
{
    // Polygons given as indices into points already in clip space give the bits of the same
    // polygons projected and clipped, around the eye and across the near plane: boxes, spot
    // pyramids, repeated corners, a NaN corner, more polygons and vertices than the clipper
    // holds (cut off the same way), and a polygon whose clipping alone passes the limit.
    // Each is also given with its polygons' points as masks, as fixed face tables hold them:
    // the masks stand for the polygons as given, so an empty polygon, which the clipper
    // drops, must not shift the masks onto the polygons after it.
    struct Shape
    {
        const char* name;
        int pointCount;
        std::vector<int> indices;
        std::vector<int> counts;
    };
    std::vector<int> longFirst;
    for (int k = 0; k < 62; ++k)
        longFirst.push_back(k % 3);
    for (int index : {3, 0, 1, 3})
        longFirst.push_back(index);
    const std::vector<Shape> shapes = {
        {"box", 8, {0, 1, 2, 3, 4, 5, 6, 7, 0, 4, 5, 1, 3, 7, 6, 2, 0, 3, 7, 4, 1, 2, 6, 5}, {4, 4, 4, 4, 4, 4}},
        {"box, other winding", 8, {0, 1, 2, 3, 7, 6, 5, 4, 0, 3, 7, 4, 1, 5, 6, 2, 4, 5, 1, 0, 6, 7, 3, 2}, {4, 4, 4, 4, 4, 4}},
        {"pyramid", 5, {0, 1, 2, 3, 4, 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0}, {4, 3, 3, 3, 3}},
        {"repeated corners", 4, {0, 1, 1, 2, 3, 3, 3, 0, 2}, {5, 4}},
        {"nine polygons", 4, {0, 1, 2, 1, 2, 3, 2, 3, 0, 3, 0, 1, 0, 1, 2, 1, 2, 3, 2, 3, 0, 3, 0, 1, 0, 2, 3}, {3, 3, 3, 3, 3, 3, 3, 3, 3}},
        {"seventy vertices", 8, {}, {40, 30}},
        {"empty and degenerate polygons", 3, {0, 1, 2, 0, 1, 2}, {0, 2, 1, 3}},
        {"empty polygon first", 5, {0, 1, 2, 3, 4, 0, 1}, {0, 4, 3}},
        {"faces of different corners", 6, {5, 4, 0, 1, 2, 3, 1, 3, 5}, {3, 3, 3}},
        {"second face cut at the vertex limit", 4, longFirst, {62, 4}},
        // Every edge crosses where one point is in front and the other not: 72 candidates for
        // the clipper's 64 vertices from a single polygon.
        {"zigzag", 2, {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1,
                       0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}, {48}},
    };
    const Matrix4x4f projection = Projection();
    std::mt19937 random(17);
    std::uniform_int_distribution<uint32_t> bits;
    auto uniform = [&](float low, float high) { return low + (high - low) * float(bits(random) >> 8) * (1.0f / 16777216.0f); };
    for (const Shape& shape : shapes)
    {
        std::vector<int> indices = shape.indices;
        if (indices.empty())
            for (int k = 0; k < 70; ++k)
                indices.push_back((k * 5) % shape.pointCount);
        std::vector<uint64_t> masks;
        for (size_t p = 0, next = 0; p < shape.counts.size(); ++p)
        {
            uint64_t mask = 0;
            for (int i = 0; i < shape.counts[p]; ++i)
                mask |= uint64_t(1) << indices[next++];
            masks.push_back(mask);
        }
        int clipped = 0, whole = 0;
        for (int round = 0; round < 400; ++round)
        {
            // Centres from behind the eye to well ahead of it, sizes from a tenth to four.
            const float x = uniform(-4, 4);
            const float y = uniform(-4, 4);
            const float z = uniform(-10, 3);
            const float size = uniform(0.1f, 4);
            std::vector<Vector3f> points(size_t(shape.pointCount));
            for (Vector3f& point : points)
            {
                const float px = x + uniform(-size, size);
                const float py = y + uniform(-size, size);
                const float pz = z + uniform(-size, size);
                point = Vector3f(px, py, pz);
            }
            if (round % 50 == 7)
                points[1].y = std::numeric_limits<float>::quiet_NaN();
            std::vector<Vector3f> vertices;
            for (int index : indices)
                vertices.push_back(points[size_t(index)]);
            std::vector<Vector4f> clipPoints;
            for (const Vector3f& point : points)
                clipPoints.push_back(ToClip(projection, point));
            bool anyBehind = false;
            for (const Vector4f& point : clipPoints)
                anyBehind |= !(point.w >= 0.0f && point.z + point.w >= 0.0f);
            (anyBehind ? clipped : whole) += 1;

            MinMaxAABB expected, actual, masked;
            CalculateProjectedBounds(vertices.data(), shape.counts.data(), int(shape.counts.size()), projection, expected);
            actual.m_Min = Vector3f(7, 7, 7);
            masked.m_Min = Vector3f(7, 7, 7);
            CalculateClippedProjectedBounds(clipPoints.data(), shape.pointCount, indices.data(), nullptr, shape.counts.data(), int(shape.counts.size()),
                                            actual);
            CalculateClippedProjectedBounds(clipPoints.data(), shape.pointCount, indices.data(), masks.data(), shape.counts.data(),
                                            int(shape.counts.size()), masked);
            EXPECT_TRUE(SameBits(expected, actual)) << shape.name << ", round " << round;
            EXPECT_TRUE(SameBits(expected, masked)) << shape.name << ", masked, round " << round;
        }
        EXPECT_GT(clipped, 100) << shape.name;
        EXPECT_GT(whole, 20) << shape.name;
    }
}

