/*
 * Checks the box operations against answers worked out by hand, and the direct transforms against
 * the eight-corner form. Several cases put faces exactly in contact, where the strict and the
 * inclusive tests must give different answers. The tests share one constant box and no other
 * state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/MinMaxAABB.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
const AABB kUnit(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
}

TEST(AABB, BoxRelationsFollowTheirInclusiveOrStrictForm)
{
    struct Case
    {
        AABB other;
        bool strict, inclusive, minMax;
    };
    // Two extents of 1 make faces meet when the centres are 2 apart on an axis: 1.5 overlaps, 2
    // touches, 2.01 leaves a gap. The last box ends at z = -2, one short of kUnit.
    const Case cases[] = {
        {AABB(Vector3f(1.5f, 0, 0), Vector3f(1, 1, 1)), true, true, true},     // overlap
        {AABB(Vector3f(2, 0, 0), Vector3f(1, 1, 1)), false, true, true},       // faces touch
        {AABB(Vector3f(2, 2, 2), Vector3f(1, 1, 1)), false, true, true},       // corners touch
        {AABB(Vector3f(2.01f, 0, 0), Vector3f(1, 1, 1)), false, false, false}, // apart
        {AABB(Vector3f(0, 0, -3), Vector3f(0.5f, 0.5f, 1)), false, false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IntersectAABBAABB(kUnit, c.other), c.strict);
        EXPECT_EQ(IntersectAABBAABB(c.other, kUnit), c.strict);
        EXPECT_EQ(IntersectAABBAABBInclusive(kUnit, c.other), c.inclusive);
        // The same two boxes in corner form; touching counts as meeting here, as in the inclusive
        // test.
        MinMaxAABB a(kUnit.GetMin(), kUnit.GetMax()), b(c.other.GetMin(), c.other.GetMax());
        EXPECT_EQ(IntersectMinMaxAABB(a, b), c.minMax);
    }
}

TEST(AABB, PointAndBoxContainmentIncludeFaces)
{
    EXPECT_TRUE(IsInside(kUnit, Vector3f(1, -1, 0)));
    EXPECT_FALSE(IsInside(kUnit, Vector3f(1.0001f, 0, 0)));
    // 0.5 + 0.5 puts the inner face exactly on x = 1; a centre of 0.6 moves it to 1.1, outside.
    EXPECT_TRUE(IsAABBInsideAABB(AABB(Vector3f(0.5f, 0, 0), Vector3f(0.5f, 1, 1)), kUnit));
    EXPECT_FALSE(IsAABBInsideAABB(AABB(Vector3f(0.6f, 0, 0), Vector3f(0.5f, 1, 1)), kUnit));
}

TEST(AABB, IntersectionOfMinMaxBoxesLeavesOutputAloneWhenApart)
{
    MinMaxAABB a(Vector3f(0, 0, 0), Vector3f(2, 2, 2)), b(Vector3f(1, -1, 1), Vector3f(3, 1, 5));
    MinMaxAABB out;
    ASSERT_TRUE(CalculateMinMaxAABBIntersection(a, b, out));
    // Each axis takes the larger minimum and the smaller maximum: on y, max(0, -1) = 0 and min(2,
    // 1) = 1.
    EXPECT_EQ(out, MinMaxAABB(Vector3f(1, 0, 1), Vector3f(2, 1, 2)));

    // Holds values found in neither input, so that any write to the output would show.
    MinMaxAABB sentinel(Vector3f(7, 7, 7), Vector3f(8, 8, 8));
    EXPECT_FALSE(CalculateMinMaxAABBIntersection(a, MinMaxAABB(Vector3f(5, 5, 5), Vector3f(6, 6, 6)), sentinel));
    EXPECT_EQ(sentinel, MinMaxAABB(Vector3f(7, 7, 7), Vector3f(8, 8, 8)));
}

TEST(AABB, SphereTouchingTheBoxDoesNotIntersect)
{
    EXPECT_FLOAT_EQ(CalculateSqrDistance(Vector3f(0.5f, 0, 0), kUnit), 0.0f);
    // The point is 3 past the x face and 4 past the y face, and level with the box on z.
    EXPECT_FLOAT_EQ(CalculateSqrDistance(Vector3f(4, 5, 0), kUnit), 9.0f + 16.0f);
    EXPECT_FALSE(IntersectAABBSphere(kUnit, Vector4f(3, 0, 0, 2)));
    EXPECT_TRUE(IntersectAABBSphere(kUnit, Vector4f(3, 0, 0, 2.001f)));
}

TEST(AABB, CornersFollowTheBitOrder)
{
    Vector3f corners[8];
    GetAABBCorners(AABB(Vector3f(1, 2, 3), Vector3f(1, 1, 1)), corners);
    EXPECT_EQ(corners[0], Vector3f(0, 1, 2));
    EXPECT_EQ(corners[1], Vector3f(2, 1, 2));
    EXPECT_EQ(corners[2], Vector3f(0, 3, 2));
    EXPECT_EQ(corners[3], Vector3f(2, 3, 2));
    EXPECT_EQ(corners[7], Vector3f(2, 3, 4));
}

TEST(AABB, TransformFormsAgreeWithTheCornerForm)
{
    const AABB box(Vector3f(1, -2, 0.5f), Vector3f(0.5f, 2, 1));
    Quaternionf rotation = Normalize(Quaternionf(0.2f, -0.4f, 0.1f, 0.9f));
    Vector3f position(3, 1, -2);
    Matrix4x4f m;
    m.SetTRS(position, rotation, Vector3f(2, 1, 0.5f));

    AABB fast, slow;
    TransformAABB(box, m, fast);
    TransformAABBSlow(box, m, slow);
    EXPECT_TRUE(CompareApproximately(fast.m_Center, slow.m_Center, 1e-5f));
    EXPECT_TRUE(CompareApproximately(fast.m_Extent, slow.m_Extent, 1e-5f));

    Matrix4x4f pose;
    pose.SetTR(position, rotation);
    AABB byPose, byMatrix, back;
    TransformAABBByPose(box, position, rotation, byPose);
    TransformAABB(box, pose, byMatrix);
    EXPECT_TRUE(CompareApproximately(byPose.m_Center, byMatrix.m_Center, 1e-5f));
    EXPECT_TRUE(CompareApproximately(byPose.m_Extent, byMatrix.m_Extent, 1e-5f));
    // Only the centre is compared: byPose already encloses the turned box, and turning it back
    // encloses that in turn, so the extents come out larger than the first ones.
    InverseTransformAABBByPose(byPose, position, rotation, back);
    EXPECT_TRUE(CompareApproximately(back.m_Center, box.m_Center, 1e-5f));

    MinMaxAABB mm(box.GetMin(), box.GetMax()), out;
    TransformMinMaxAABBSlow(mm, m, out);
    EXPECT_TRUE(CompareApproximately(out.ToAABB().m_Extent, slow.m_Extent, 1e-5f));
}

TEST(AABB, TransformedBoxAgainstSphereOnEachPath)
{
    struct Case
    {
        Matrix4x4f matrix;
        int flags;
        Vector3f sphere;
        float radius;
        bool expected;
    };
    Matrix4x4f translate;
    translate.SetTranslate(Vector3f(10, 0, 0));
    Matrix4x4f uniform;
    uniform.SetTRS(Vector3f(10, 0, 0), Quaternionf::identity(), Vector3f(2, 2, 2));
    Matrix4x4f sheared(Matrix4x4f::IdentityTag{});
    sheared.Get(0, 1) = 1.0f; // y axis leans along x
    Matrix4x4f scaled;
    scaled.SetScale(Vector3f(4, 1, 1));
    // In world space the translated box ends at x = 11, the uniform one at 12 and the scaled one
    // at 4, which leaves gaps of 0.5, 1.5 and 1 to the spheres outside. The shear maps x to x + y,
    // so at y = 1 the box covers x from 0 to 2.
    const Case cases[] = {
        {translate, 0, Vector3f(11.5f, 0, 0), 1.0f, true},
        {translate, 0, Vector3f(11.5f, 0, 0), 0.5f, false}, // touching
        {uniform, kTransformedAABBUniformScale, Vector3f(13.5f, 0, 0), 1.6f, true},
        {uniform, kTransformedAABBUniformScale, Vector3f(13.5f, 0, 0), 1.4f, false},
        {scaled, kTransformedAABBGeneral, Vector3f(5, 0, 0), 1.1f, true},
        {scaled, kTransformedAABBGeneral, Vector3f(5, 0, 0), 0.9f, false},
        {scaled, kTransformedAABBGeneral, Vector3f(0.1f, 0, 0), 0.2f, true}, // centre inside
        {sheared, kTransformedAABBGeneral, Vector3f(2, 1, 0), 0.01f, true},  // on the leaning face
        {sheared, kTransformedAABBGeneral, Vector3f(-2, 1, 0), 0.5f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntersectTransformedAABBSphere(kUnit, c.matrix, c.flags, c.sphere, c.radius), c.expected) << c.sphere.x << " r " << c.radius;
}

TEST(AABB, SegmentInsideSphereIsStrictAtBothEnds)
{
    // The rim of a flat end is sqrt(1 + 0.25), about 1.118, from the centre, which is under 1.2.
    // Rounded ends would reach 1.5 and fail, so the thickness counts only across the segment.
    EXPECT_TRUE(IsSegmentInsideSphere(Vector3f(-1, 0, 0), Vector3f(1, 0, 0), 0.5f, Vector3f(0, 0, 0), 1.2f));
    EXPECT_FALSE(IsSegmentInsideSphere(Vector3f(-1, 0, 0), Vector3f(1, 0, 0), 0.0f, Vector3f(0, 0, 0), 1.0f));
    EXPECT_FALSE(IsSegmentInsideSphere(Vector3f(-1, 0, 0), Vector3f(3, 0, 0), 0.0f, Vector3f(0, 0, 0), 2.0f));
}
