/*
 * Exercises the geometry and path splicing functions on small shapes whose answers can be worked
 * out by hand, and compares NavMeshTransform with the full rotation formula. Most cases sit in
 * tables that name the input and the expected result. They concentrate on borders: clamped ends,
 * points just beyond a tolerance, degenerate shapes and paths without a common element. Paths are
 * built in a NavMeshPath and turned into a std::vector for comparison.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <limits>

#include "Modules/AI/NavMesh/NavMeshGeometry.h"

namespace
{
NavMeshPath MakePath(std::initializer_list<NavMeshPolyRef> refs)
{
    NavMeshPath path(kMemAI);
    for (NavMeshPolyRef r : refs)
        path.push_back(r);
    return path;
}

std::vector<NavMeshPolyRef> ToVector(const NavMeshPath& path) { return std::vector<NavMeshPolyRef>(path.begin(), path.end()); }
}

TEST(NavMeshGeometry, PointSegmentDistancesClampAndHandleDegenerateSegments)
{
    // Starts outside the range 0 to 1, so a call that failed to write t would be noticed.
    float t = -1.0f;
    // The segment is vertical, so it has no length in x and z although its ends differ. The result
    // is 3 * 3 + 4 * 4 = 25, and the height 9 of the point plays no part.
    EXPECT_FLOAT_EQ(SqrDistancePointSegment2D(&t, Vector3f(3, 9, 4), Vector3f(0, 0, 0), Vector3f(0, 5, 0)), 25.0f);
    EXPECT_EQ(t, 0.0f);
    EXPECT_FLOAT_EQ(SqrDistancePointSegment2D(&t, Vector3f(5, 7, 1), Vector3f(0, 0, 0), Vector3f(2, 0, 0)), 10.0f);
    EXPECT_EQ(t, 1.0f);
    EXPECT_FLOAT_EQ(SqrDistancePointSegment2D(&t, Vector3f(1, 7, 2), Vector3f(0, 0, 0), Vector3f(2, 0, 0)), 4.0f);
    EXPECT_FLOAT_EQ(t, 0.5f);
    // The 3D form does count height: the closest point is (1, 0, 0), three units below.
    EXPECT_FLOAT_EQ(SqrDistancePointSegment(&t, Vector3f(1, 3, 0), Vector3f(0, 0, 0), Vector3f(2, 0, 0)), 9.0f);
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_FLOAT_EQ(SqrDistancePointSegment(&t, Vector3f(1, 1, 1), Vector3f(2, 2, 2), Vector3f(2, 2, 2)), 3.0f);
    EXPECT_EQ(t, 0.0f);
}

TEST(NavMeshGeometry, TriangleHeightCountsEdgesInsideWithTolerance)
{
    // With these corners the weight of c is the point's x and the weight of b its z, so the height
    // is 4x + 2z and the tolerance can be read off the coordinates. The outside cases miss by
    // 2e-4, twice the 1e-4 allowed.
    const Vector3f a(0, 0, 0), b(0, 2, 1), c(1, 4, 0);
    struct Case
    {
        Vector3f point;
        bool inside;
        float height;
    } cases[] = {
        {Vector3f(0.25f, 0, 0.25f), true, 0.25f * 4 + 0.25f * 2},
        {Vector3f(0.5f, 0, 0.0f), true, 2.0f},          // on the edge a-c
        {Vector3f(0.0f, 0, 0.5f), true, 1.0f},          // on the edge a-b
        {Vector3f(0.5f, 0, -2e-4f), false, 0.0f},       // 2e-4 outside a-c
        {Vector3f(-2e-4f, 0, 0.5f), false, 0.0f},       // 2e-4 outside a-b
        {Vector3f(0.5001f, 0, 0.5001f), false, 0.0f},   // beyond b-c by 2e-4
    };
    for (const Case& k : cases)
    {
        // A marker value that shows whether a rejected point left the height untouched.
        float h = -100.0f;
        EXPECT_EQ(TriangleHeightAt(&h, k.point, a, b, c), k.inside) << k.point.x << "," << k.point.z;
        if (k.inside)
            EXPECT_NEAR(h, k.height, 1e-5f);
        else
            EXPECT_EQ(h, -100.0f);
    }
    // With three equal corners the determinant is 0 and its inverse infinite, and 0 times infinity
    // is NaN for both weights.
    float h = 0.0f;
    EXPECT_FALSE(TriangleHeightAt(&h, Vector3f(0, 0, 0), a, a, a));  // degenerate: NaN compares false
}

TEST(NavMeshGeometry, SegmentPolygonIntersection)
{
    // The order of the corners matters: it is the winding for which the side value is positive
    // inside. Reversed, inside points would count as outside.
    const Vector3f square[] = {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1), Vector3f(1, 0, 0)};
    float tmin, tmax;
    int segMin, segMax;
    // Both ends lie inside, so no edge narrows the range and both edge indices stay -1.
    EXPECT_TRUE(IntersectSegmentPolygon2D(&tmin, &tmax, &segMin, &segMax, Vector3f(0.2f, 0, 0.5f), Vector3f(0.8f, 0, 0.5f), square, 4));
    EXPECT_EQ(tmin, 0.0f);
    EXPECT_EQ(tmax, 1.0f);
    EXPECT_EQ(segMin, -1);
    EXPECT_EQ(segMax, -1);

    // The segment is 4 long in x and starts at -1, so it reaches x = 0 at t = 1 / 4 and x = 1 at t
    // = 2 / 4.
    EXPECT_TRUE(IntersectSegmentPolygon2D(&tmin, &tmax, &segMin, &segMax, Vector3f(-1, 0, 0.5f), Vector3f(3, 0, 0.5f), square, 4));
    EXPECT_FLOAT_EQ(tmin, 0.25f);
    EXPECT_FLOAT_EQ(tmax, 0.5f);
    EXPECT_EQ(segMin, 0);  // enters through the edge from vertex 0 to 1 (x = 0)
    EXPECT_EQ(segMax, 2);  // leaves through the edge from vertex 2 to 3 (x = 1)

    // Parallel to the x = 0 edge and outside it.
    EXPECT_FALSE(IntersectSegmentPolygon2D(&tmin, &tmax, &segMin, &segMax, Vector3f(-1, 0, 0), Vector3f(-1, 0, 1), square, 4));
    // Misses the corner: outputs still carry the state reached.
    EXPECT_FALSE(IntersectSegmentPolygon2D(&tmin, &tmax, &segMin, &segMax, Vector3f(1.5f, 0, -1), Vector3f(3, 0, 0.5f), square, 4));

    // With no vertices the loop does not run, so the whole segment counts as inside.
    EXPECT_TRUE(IntersectSegmentPolygon2D(&tmin, &tmax, &segMin, &segMax, Vector3f(0, 0, 0), Vector3f(1, 0, 1), square, 0));
    EXPECT_EQ(tmin, 0.0f);
    EXPECT_EQ(tmax, 1.0f);
    EXPECT_EQ(segMin, -1);
    EXPECT_EQ(segMax, -1);
}

TEST(NavMeshGeometry, ClosestPointOnTriangleByRegion)
{
    // A right triangle in the plane y = 0. The cases reach the three corners, the three edges and
    // the interior, one for each return of the function.
    const Vector3f a(0, 0, 0), b(2, 0, 0), c(0, 0, 2);
    struct Case
    {
        Vector3f p, expected;
    } cases[] = {
        {Vector3f(-1, 0, -1), a}, {Vector3f(3, 0, -1), b}, {Vector3f(-1, 0, 3), c},
        {Vector3f(1, 0, -1), Vector3f(1, 0, 0)}, {Vector3f(-1, 0, 1), Vector3f(0, 0, 1)},
        {Vector3f(2, 0, 2), Vector3f(1, 0, 1)}, {Vector3f(0.5f, 3, 0.5f), Vector3f(0.5f, 0, 0.5f)},
    };
    // For p = (2, 0, 2) the weight va is -16, so the edge from b to c is chosen, and its fraction
    // 4 / (4 + 4) gives the midpoint (1, 0, 1).
    for (const Case& k : cases)
        EXPECT_TRUE(CompareApproximately(ClosestPointOnTriangle(k.p, a, b, c), k.expected, 1e-6f)) << k.p.x << "," << k.p.z;
}

// The path is scanned from its end and, for each element, the prefix from its end. For {9, 4} and
// {9, 6, 9} the 4 has no match, then 9 matches at j = 2, so 9 and 6 go in front of the kept {9,
// 4}.
TEST(NavMeshGeometry, MergePathPrefixSplicesAtTheLastRepeat)
{
    struct Case
    {
        std::vector<NavMeshPolyRef> path, prefix, expected;
        bool merged;
    } cases[] = {
        // The prefix ends with the path's first element: the others go in front.
        {{1, 2, 3}, {7, 8, 1}, {7, 8, 1, 2, 3}, true},
        {{1, 2, 3}, {7, 8, 9}, {1, 2, 3}, false},
        // A raycast [A, X, C] on [A, B, C, D] gives [A, X, C, D].
        {{1, 2, 3, 4}, {1, 5, 3}, {1, 5, 3, 4}, true},
        // The reference 9 occurs twice in the prefix: the later one is spliced at.
        {{9, 4}, {9, 6, 9}, {9, 6, 9, 4}, true},
        // Shrinking: the common element is late in the path.
        {{1, 2, 3, 4, 5}, {4}, {4, 5}, true},
        {{}, {1}, {}, false},
    };
    for (const Case& k : cases)
    {
        NavMeshPath path(kMemAI);
        path.assign(k.path.begin(), k.path.end());
        // Where no element is shared the call returns false, and the expected list then equals the
        // input path.
        EXPECT_EQ(MergePathPrefix(path, k.prefix.data(), int(k.prefix.size())), k.merged);
        EXPECT_EQ(ToVector(path), k.expected);
    }
}

// The visited list is oldest first, so the part after the common element goes in reversed. When
// that element comes last in it, nothing is added: {A, B} on {A, B, C} just drops A, and {A}
// leaves the path as it was yet still returns true.
TEST(NavMeshGeometry, MergeVisitedPathPrefixPutsNewestFirst)
{
    const NavMeshPolyRef A = 1, B = 2, C = 3, D = 4, E = 5;
    struct Case
    {
        std::vector<NavMeshPolyRef> path, visited, expected;
        bool merged;
    } cases[] = {
        {{A, B, C}, {A, D, E}, {E, D, A, B, C}, true},
        {{A, B, C}, {A, B}, {B, C}, true},
        {{A, B, C}, {D, E}, {A, B, C}, false},
        {{A, B, C}, {A}, {A, B, C}, true},
    };
    for (const Case& k : cases)
    {
        NavMeshPath path = MakePath({});
        path.assign(k.path.begin(), k.path.end());
        EXPECT_EQ(MergeVisitedPathPrefix(path, k.visited.data(), int(k.visited.size())), k.merged);
        EXPECT_EQ(ToVector(path), k.expected);
    }
}

// Requires the transform to give the same bits as rotating and offsetting in full, so a shortcut
// for the identity rotation must not change signed zeros, NaN or infinities.
TEST(NavMeshGeometry, IdentityTransformKeepsTheBitsOfTheFullRotation)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Values for which skipping arithmetic can show: negative zeros, denormals, a value near the
    // float limit, infinities and NaN.
    const Vector3f points[] = {Vector3f(1.5f, -2.25f, 3.0f), Vector3f(-0.0f, 0.0f, -0.0f), Vector3f(-0.0f, -7.0f, 0.0f),
                               Vector3f(1e-40f, -1e-45f, 3e38f), Vector3f(inf, 1.0f, -2.0f), Vector3f(4.0f, -inf, -0.0f),
                               Vector3f(nan, 2.0f, 3.0f), Vector3f(-5.0f, 0.0f, nan)};
    // Exact identity, two forms with negative zeros that compare equal to it, an all-zero
    // quaternion that is not a rotation, and a quarter turn about y.
    const Quaternionf rotations[] = {Quaternionf(0, 0, 0, 1), Quaternionf(-0.0f, -0.0f, -0.0f, 1), Quaternionf(-0.0f, 0, 0, 1),
                                     Quaternionf(0, 0, 0, 0), Quaternionf(0, 0.70710677f, 0, 0.70710677f)};
    const Vector3f offsets[] = {Vector3f(0, 0, 0), Vector3f(-0.0f, 0, -0.0f), Vector3f(2, -3, 0.5f)};
    // Comparing floats with == would not do here: it treats -0 and 0 as equal, and NaN as
    // different from itself.
    const auto bits = [](const Vector3f& v) {
        return std::array<uint32_t, 3>{std::bit_cast<uint32_t>(v.x), std::bit_cast<uint32_t>(v.y), std::bit_cast<uint32_t>(v.z)};
    };
    for (const Quaternionf& rotation : rotations)
        for (const Vector3f& offset : offsets)
        {
            NavMeshTransform transform;
            transform.rotation = rotation;
            transform.position = offset;
            for (const Vector3f& p : points)
            {
                SCOPED_TRACE(testing::Message() << "rotation " << rotation.x << " " << rotation.w << ", point " << p.x << " " << p.y << " " << p.z);
                EXPECT_EQ(bits(transform.ToWorld(p)), bits(RotateVectorByQuat(rotation, p) + offset));
                // The inverse undoes the steps in reverse order: the offset is subtracted first,
                // then the conjugate rotation applied.
                EXPECT_EQ(bits(transform.ToLocal(p)), bits(RotateVectorByQuat(Conjugate(rotation), p - offset)));
                // Directions ignore the position, so the expected value has no offset.
                EXPECT_EQ(bits(transform.DirectionToWorld(p)), bits(RotateVectorByQuat(rotation, p)));
            }
        }
}
