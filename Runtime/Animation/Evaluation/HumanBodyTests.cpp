#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Animation/Evaluation/HumanBody.h"
#include "Runtime/Animation/Evaluation/HumanTestSupport.h"
#include "Runtime/Animation/RuntimeMemoryTestSupport.h"

using namespace kolvex;
using namespace kolvex::human;
using namespace kolvex::memory;

namespace
{
std::vector<xform> GlobalsOf(const TPoseHuman& body)
{
    std::vector<xform> global(TPoseHuman::kNodeCount);
    SkeletonPoseLocalToGlobal(*body.skeleton, body.referencePose->m_X.begin(), global.data());
    return global;
}

void ExpectNearPoint(float4 a, float4 b, float tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

uint32_t Bit(int bone)
{
    return 1u << bone;
}
} // namespace

TEST(HumanBody, MuscleAxisTableMatchesTheBoneMasks)
{
    uint32_t xMask = 0, yMask = 0;
    for (int bone = 0; bone < kBoneCount; ++bone)
    {
        if (GetHumanBoneMuscle(bone, 0) >= 0)
            xMask |= Bit(bone);
        if (GetHumanBoneMuscle(bone, 1) >= 0)
            yMask |= Bit(bone);
        EXPECT_EQ(GetHumanBoneMuscle(bone, 2) >= 0, bone != kHips) << bone;
    }
    EXPECT_EQ(xMask, kHumanBoneXMuscleMask);
    EXPECT_EQ(yMask, kHumanBoneYMuscleMask);
    // Every muscle drives exactly one axis of one bone.
    int uses[kMuscleCount] = {};
    for (int bone = 0; bone < kBoneCount; ++bone)
        for (int axis = 0; axis < 3; ++axis)
            if (GetHumanBoneMuscle(bone, axis) >= 0)
                ++uses[GetHumanBoneMuscle(bone, axis)];
    for (int m = 0; m < kMuscleCount; ++m)
        EXPECT_EQ(uses[m], 1) << m;
    EXPECT_EQ(GetHumanBoneMuscle(kLeftUpperArm, 0), 41);
    EXPECT_EQ(GetHumanBoneMuscle(kLeftLowerLeg, 2), 24);
}

TEST(HumanBody, MassPointsAndBodyTransform)
{
    ChainedAllocator memory;
    TPoseHuman full(memory);
    std::vector<xform> global = GlobalsOf(full);
    auto p = [&](int bone) { return global[TPoseHuman::Node(bone)].t; };

    // The lower arm's point uses the upper arm, as stored root curves were made with it.
    ExpectNearPoint(GetHumanBoneMassPoint(*full.human, global.data(), kLeftLowerArm), (p(kLeftUpperArm) + p(kLeftHand)) * 0.5f, 1e-6f);
    ExpectNearPoint(GetHumanBoneMassPoint(*full.human, global.data(), kRightLowerArm), (p(kRightLowerArm) + p(kRightHand)) * 0.5f, 1e-6f);
    ExpectNearPoint(GetHumanBoneMassPoint(*full.human, global.data(), kHead), p(kHead), 0);

    // Without chest, upper chest, neck and shoulders the spine falls back to the arms.
    TPoseHuman sparse(memory, Bit(kChest) | Bit(kUpperChest) | Bit(kNeck) | Bit(kLeftShoulder) | Bit(kRightShoulder));
    ExpectNearPoint(GetHumanBoneMassPoint(*sparse.human, global.data(), kSpine), p(kSpine) * 0.1f + (p(kLeftUpperArm) + p(kRightUpperArm)) * 0.45f, 1e-6f);
    const xform sparseBody = ComputeHumanBodyTransform(*sparse.human, global.data());
    EXPECT_TRUE(std::isfinite(sparseBody.t.y));

    // Absent eyes and jaw weigh nothing.
    TPoseHuman noFace(memory, Bit(kLeftEye) | Bit(kRightEye) | Bit(kJaw));
    const xform body = ComputeHumanBodyTransform(*full.human, global.data());
    const xform faceless = ComputeHumanBodyTransform(*noFace.human, global.data());
    ExpectNearPoint(body.t, faceless.t, 1e-6f);
    // The T-pose is symmetric but for the left lower arm's point, which sits half the upper
    // arm's length toward the body: the centre of mass moves right by that share.
    float massSum = 0;
    for (int bone = 0; bone < kBoneCount; ++bone)
        massSum += full.human->m_HumanBoneMass[bone];
    const float shift = full.human->m_HumanBoneMass[kLeftLowerArm] * 0.5f * (p(kLeftUpperArm).x - p(kLeftLowerArm).x) / massSum;
    EXPECT_GT(shift, 0.0f);
    EXPECT_NEAR(body.t.x, shift, 1e-6f);
    EXPECT_GT(body.t.y, p(kLeftFoot).y);
    EXPECT_LT(body.t.y, p(kHead).y);

    // A T-pose body rotation is the conjugate of the human's root rotation.
    EXPECT_NEAR(body.q.w, 1.0f, 1e-6f);
    EXPECT_NEAR(body.q.y, 0.0f, 1e-6f);
    full.human->m_RootX.q = {0, 0.38268343f, 0, 0.92387953f};
    const float4 rotated = ComputeHumanBodyRotation(*full.human, global.data());
    EXPECT_NEAR(rotated.y, -0.38268343f, 1e-6f);
    EXPECT_NEAR(rotated.w, 0.92387953f, 1e-6f);
}

TEST(HumanBody, FoldingMissingBones)
{
    ChainedAllocator memory;
    HumanPose pose;
    for (int i = 0; i < kMuscleCount; ++i)
        pose.m_DoFArray[i] = 0.1f + 0.01f * float(i);
    const HumanPose original = pose;

    TPoseHuman full(memory);
    FoldMissingBoneMuscles(*full.human, pose);
    for (int i = 0; i < kMuscleCount; ++i)
        EXPECT_EQ(pose.m_DoFArray[i], original.m_DoFArray[i]) << i;

    TPoseHuman folded(memory, Bit(kChest) | Bit(kUpperChest) | Bit(kNeck) | Bit(kLeftShoulder) | Bit(kRightShoulder));
    FoldMissingBoneMuscles(*folded.human, pose);
    const float* m = original.m_DoFArray;
    for (int i = 0; i < 3; ++i)
    {
        // Half of the upper chest's muscles are dropped on the way down.
        EXPECT_FLOAT_EQ(pose.m_DoFArray[i], m[i] + m[3 + i] + 0.5f * m[6 + i]) << i;
        EXPECT_EQ(pose.m_DoFArray[3 + i], 0.0f);
        EXPECT_EQ(pose.m_DoFArray[6 + i], 0.0f);
        EXPECT_FLOAT_EQ(pose.m_DoFArray[12 + i], m[12 + i] + m[9 + i]);
        EXPECT_EQ(pose.m_DoFArray[9 + i], 0.0f);
    }
    EXPECT_FLOAT_EQ(pose.m_DoFArray[39], m[39] + 0.15f * m[37]);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[40], m[40] + 0.28125f * m[38]);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[48], m[48] + 0.15f * m[46]);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[49], m[49] + 0.28125f * m[47]);
    EXPECT_EQ(pose.m_DoFArray[37], 0.0f);
}

TEST(HumanBody, RotationsFromMusclesAndHints)
{
    ChainedAllocator memory;
    TPoseHuman body(memory);
    HumanPose pose;
    pose.m_DoFArray[41] = 0.5f; // left arm twist, the x axis of the upper arm
    pose.m_DoFArray[0] = 0.25f; // spine front-back, its z axis
    SkeletonPose* local = CreateSkeletonPose(*body.skeleton, memory);
    CopySkeletonPose(*body.referencePose, *local);
    SetSkeletonRotationsFromMuscles(*body.human, pose, *local);
    EXPECT_NEAR(local->m_X[TPoseHuman::Node(kLeftUpperArm)].q.x, std::sin(0.25f), 1e-5f);
    EXPECT_NEAR(local->m_X[TPoseHuman::Node(kSpine)].q.z, std::sin(0.125f), 1e-5f);
    EXPECT_EQ(local->m_X[TPoseHuman::Node(kHips)].q, kIdentityQuaternion);
    EXPECT_EQ(local->m_X[TPoseHuman::Node(kLeftUpperArm)].t, body.referencePose->m_X[TPoseHuman::Node(kLeftUpperArm)].t);

    std::vector<xform> global = GlobalsOf(body);
    ExpectNearPoint(GetHumanGoalHintPosition(*body.human, global.data(), 2), global[TPoseHuman::Node(kLeftLowerArm)].t, 0);
    // A foot goal's hint lies half a unit of scale below the knee along the foot's up axis.
    body.human->m_Scale = 2;
    ExpectNearPoint(GetHumanGoalHintPosition(*body.human, global.data(), 1), global[TPoseHuman::Node(kRightLowerLeg)].t - float4{0, 1, 0, 0}, 1e-6f);
}
