#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Animation/Evaluation/AvatarEvaluation.h"

using namespace kolvex;

namespace
{
void ExpectNearRootMotion(float4 actual, float4 expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A generic avatar of three nodes in a chain, root 0, "Armature" 1 and the root-motion bone
// "Hips" 2, with a root-motion skeleton of the same chain. Node i's position, rotation and
// scale are values i of each kind.
struct RootMotionChainAvatar
{
    memory::HeapAllocator heap{kMemAnimation};
    Skeleton* skeleton = CreateSkeleton(3, 0, heap);
    Skeleton* rootMotionSkeleton = CreateSkeleton(3, 0, heap);
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, heap);
    SkeletonPose* defaults = CreateSkeletonPose(*skeleton, heap);
    SkeletonPose* rootMotionPose = CreateSkeletonPose(*skeleton, heap);
    SkeletonPose* globalPose = CreateSkeletonPose(*skeleton, heap);
    AvatarConstant* avatar = nullptr;
    ValueArray* values = nullptr;
    int32_t indices[9] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
    SkeletonNodeValueIndices bindings{indices, 3};

    RootMotionChainAvatar()
    {
        for (Skeleton* s : {skeleton, rootMotionSkeleton})
        {
            for (uint32_t i = 0; i < 3; ++i)
            {
                s->m_Node[i].m_ParentId = int32_t(i) - 1;
                s->m_ID[i] = 10 + i;
            }
        }
        pose->m_X[1].t = {0, 3, 0, 0};
        pose->m_X[2].t = {0, 0, 7, 0};
        defaults->m_X[1].t = {0, 2, 0, 0};
        avatar = CreateAvatarConstant(skeleton, pose, defaults, nullptr, rootMotionSkeleton, 2, xform(), heap);
        ValueArrayCounts counts;
        counts.count[kValuePosition] = counts.count[kValueRotation] = counts.count[kValueScale] = 3;
        values = CreateValueArray(counts, heap);
        values->positions[1] = {0, 1, 0, 0};
        values->positions[2] = {1, 0, 0, 0};
        values->rotations[2] = {0, 0.70710678f, 0, 0.70710678f};
    }
    ~RootMotionChainAvatar()
    {
        DestroyValueArray(values, heap);
        DestroyAvatarConstant(avatar, heap);
        for (SkeletonPose* p : {pose, defaults, rootMotionPose, globalPose})
            DestroySkeletonPose(p, heap);
        DestroySkeleton(skeleton, heap);
        DestroySkeleton(rootMotionSkeleton, heap);
    }
};
} // namespace

TEST(GenericRootMotion, TheBoneKeepsItsGlobalTransformUnderTheMovedRoot)
{
    RootMotionChainAvatar a;
    ASSERT_NE(a.avatar, nullptr);
    xform motion;
    motion.t = {5, 0, 0, 0};
    motion.q = {0, 0, 0.38268343f, 0.92387953f}; // 45 degrees about z
    EvaluateGenericRootMotion(*a.avatar, a.bindings, motion, *a.values, *a.rootMotionPose, *a.globalPose);

    // The nodes between take the default pose; the root ends as the identity.
    ExpectNearRootMotion(a.values->positions[1], {0, 2, 0, 0});
    EXPECT_EQ(a.rootMotionPose->m_X[0].t, (float4{0, 0, 0, 0}));
    EXPECT_EQ(a.rootMotionPose->m_X[0].q, kIdentityQuaternion);
    // Placed under the motion and the default chain, the bone stands where the values put it.
    xform bone;
    bone.t = a.values->positions[2];
    bone.q = a.values->rotations[2];
    xform armature;
    armature.t = a.values->positions[1];
    const xform placed = XformMul(XformMul(motion, armature), bone);
    ExpectNearRootMotion(placed.t, {1, 1, 0, 0});
    ExpectNearRootMotion(placed.q, {0, 0.70710678f, 0, 0});
    EXPECT_NEAR(placed.q.w, 0.70710678f, 1e-5f);
    // The root's own values are not written.
    EXPECT_EQ(a.values->positions[0], (float4{0, 0, 0, 0}));
}

TEST(GenericRootMotion, UnboundPartsComeFromTheAvatarPoseAndRootBoneKeepsItsLocal)
{
    RootMotionChainAvatar a;
    ASSERT_NE(a.avatar, nullptr);
    // The bone's position unbound: it is read from the avatar skeleton pose (0, 0, 7).
    a.indices[6] = -1;
    xform motion;
    motion.t = {5, 0, 0, 0};
    EvaluateGenericRootMotion(*a.avatar, a.bindings, motion, *a.values, *a.rootMotionPose, *a.globalPose);
    ExpectNearRootMotion(a.rootMotionPose->m_X[2].t, {-5, -1, 7, 0}); // (0, 1, 7) in the values' chain, seen from (5, 2, 0)
    EXPECT_EQ(a.values->positions[2], (float4{1, 0, 0, 0}));  // unbound: not written

    // A root-motion bone index of 0 leaves the globals above the bone as they were, so the
    // bone keeps its local transform.
    RootMotionChainAvatar b;
    b.avatar->m_RootMotionBoneIndex = 0;
    EvaluateGenericRootMotion(*b.avatar, b.bindings, motion, *b.values, *b.rootMotionPose, *b.globalPose);
    ExpectNearRootMotion(b.values->positions[2], {1, 0, 0, 0});
    ExpectNearRootMotion(b.values->positions[1], {0, 2, 0, 0});
}

TEST(GenericRootMotion, WritesEveryBoundNodeOfAPose)
{
    RootMotionChainAvatar a;
    a.indices[3] = -1; // node 1's position unbound
    a.pose->m_X[0].t = {4, 4, 4, 0};
    a.pose->m_X[2].s = {2, 2, 2, 1};
    WriteSkeletonPoseValues(a.bindings, *a.pose, *a.values);
    EXPECT_EQ(a.values->positions[0], (float4{4, 4, 4, 0}));
    EXPECT_EQ(a.values->positions[1], (float4{0, 1, 0, 0}));
    EXPECT_EQ(a.values->positions[2], (float4{0, 0, 7, 0}));
    EXPECT_EQ(a.values->scales[2], (float4{2, 2, 2, 1}));
    EXPECT_EQ(a.values->rotations[2], kIdentityQuaternion);
}
