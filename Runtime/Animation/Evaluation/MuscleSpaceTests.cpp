/*
 * Checks the muscle mapping on a skeleton with one node and one joint frame, rebuilt for each
 * test. Most checks write muscles into the pose, inspect the quaternion and read the muscles back,
 * changing the frame's type, limits or signs in between. The pre and post quaternions stay at
 * identity, so the pose rotation is the joint-space rotation itself.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Animation/Evaluation/MuscleSpace.h"

using namespace kolvex;
using namespace kolvex::memory;

namespace
{
constexpr float kDegree = 3.14159265f / 180.0f;

// The pose is sized from the skeleton, so it is created after it; both are released through the
// heap that made them.
struct OneJoint : ::testing::Test
{
    HeapAllocator heap{kMemAnimation};
    Skeleton* skeleton = nullptr;
    SkeletonPose* pose = nullptr;

    void SetUp() override
    {
        skeleton = CreateSkeleton(1, 1, heap);
        // A new node has frame index -1, so without this line every test would take the path for
        // nodes without a frame.
        skeleton->m_Node[0].m_AxesId = 0;
        pose = CreateSkeletonPose(*skeleton, heap);
    }
    void TearDown() override
    {
        DestroySkeletonPose(pose, heap);
        DestroySkeleton(skeleton, heap);
    }
};
}

TEST_F(OneJoint, NodeWithoutFrameUsesTheFallback)
{
    skeleton->m_Node[0].m_AxesId = -1;
    SetNodeMuscles(*skeleton, *pose, {0, 0, 0, 0}, 0);
    EXPECT_EQ(pose->m_X[0].q, kIdentityQuaternion);
    // Without a frame the muscles act as x, y, z beside w = 1, so {1, 0, 0} normalizes to x = w =
    // sqrt(0.5), and dividing x by w gives 1 again.
    SetNodeMuscles(*skeleton, *pose, {1, 0, 0, 0}, 0);
    EXPECT_NEAR(pose->m_X[0].q.x, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(pose->m_X[0].q.w, std::sqrt(0.5f), 1e-6f);
    const float4 muscles = GetNodeMuscles(*skeleton, *pose, 0);
    EXPECT_NEAR(muscles.x, 1, 1e-5f);
}

TEST_F(OneJoint, TwistSwingLimitsRoundTrip)
{
    Axes& axes = skeleton->m_AxesArray[0];
    axes.m_Type = 1;
    axes.m_Limit.m_Min = {-40 * kDegree, -40 * kDegree, -40 * kDegree, 0};
    axes.m_Limit.m_Max = {60 * kDegree, 60 * kDegree, 60 * kDegree, 0};
    struct Case
    {
        float muscle, degrees;
    };
    // The two sides scale separately: -1 reaches the minimum of -40 degrees, while 0.5 is half of
    // the 60 degree maximum.
    for (Case c : {Case{-1, -40}, Case{0.5f, 30}, Case{0, 0}, Case{1, 60}})
    {
        SetNodeMuscles(*skeleton, *pose, {0, c.muscle, 0, 0}, 0);
        const float4 q = pose->m_X[0].q;
        // With the other two muscles at zero there are no cross terms, so y and w are the sine and
        // cosine of half the bend.
        EXPECT_NEAR(2 * std::atan2(q.y, q.w), c.degrees * kDegree, 1e-5f) << c.muscle;
        EXPECT_NEAR(GetNodeMuscles(*skeleton, *pose, 0).y, c.muscle, 1e-5f) << c.muscle;
    }
    // A negative sign turns the bend the other way but reads back the same muscle.
    axes.m_Sgn = {1, -1, 1, 0};
    SetNodeMuscles(*skeleton, *pose, {0, 0.5f, 0, 0}, 0);
    EXPECT_LT(pose->m_X[0].q.y, 0);
    EXPECT_NEAR(GetNodeMuscles(*skeleton, *pose, 0).y, 0.5f, 1e-5f);
}

TEST_F(OneJoint, EulerFrameRoundTripsAndHalfTurnsStayFinite)
{
    // The default range has its limits on the wrong sides of zero, so GetNodeMuscles returns plain
    // radians.
    const float4 angles{0.3f, -0.4f, 0.5f, 0};
    SetNodeMuscles(*skeleton, *pose, angles, 0);
    const float4 back = GetNodeMuscles(*skeleton, *pose, 0);
    EXPECT_NEAR(back.x, angles.x, 1e-5f);
    EXPECT_NEAR(back.y, angles.y, 1e-5f);
    EXPECT_NEAR(back.z, angles.z, 1e-5f);

    skeleton->m_AxesArray[0].m_Type = 0;
    pose->m_X[0].q = {1, 0, 0, 0}; // w = 0
    // The guarded w makes the tangent about 1e6, whose arctangent doubled is close to pi rather
    // than infinite.
    const float4 halfTurn = GetNodeMuscles(*skeleton, *pose, 0);
    EXPECT_TRUE(std::isfinite(halfTurn.x));
    // More than a half turn is held just short of it.
    SetNodeMuscles(*skeleton, *pose, {3.0f, 0, 0, 0}, 0);
    // The default limits pass 3.0 through as radians; half of it is 1.5, and x is sin 1.5, about
    // 0.997.
    EXPECT_TRUE(std::isfinite(pose->m_X[0].q.x));
    EXPECT_GT(std::fabs(pose->m_X[0].q.x), 0.99f);
}

TEST_F(OneJoint, KeepNodeAxisKeepsTwist)
{
    // A pure twist leaves the x axis in place, so the correction is the identity and the rotation
    // survives unchanged.
    const float4 twist = QuatNormalize({0.3f, 0, 0, 1}); // about the bone axis
    float4 rotation = twist;
    KeepNodeAxis(*skeleton, kIdentityQuaternion, rotation, 0);
    EXPECT_NEAR(rotation.x, twist.x, 1e-6f);
    EXPECT_NEAR(rotation.w, twist.w, 1e-6f);

    float4 bent = QuatNormalize({0, 0, 0.4f, 1});
    KeepNodeAxis(*skeleton, kIdentityQuaternion, bent, 0);
    // This bend has no twist in it, so realigning the axis leaves the identity; w is compared by
    // magnitude because q and -q are the same rotation.
    EXPECT_NEAR(bent.z, 0, 1e-6f);
    EXPECT_NEAR(std::fabs(bent.w), 1, 1e-6f);
}
