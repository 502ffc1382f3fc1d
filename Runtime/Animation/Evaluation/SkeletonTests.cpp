/*
 * Tests skeleton creation, identifier lookup, pose conversion and copying on a small three-node
 * chain, followed by the human and avatar records that build on skeletons. The fixture sets up
 * parents and identifiers afresh for each test, so a test may alter them freely. Expected
 * transforms are simple enough to work out by hand, using translations, quarter turns and
 * single-axis scales. Records made inside a test are released there, through the fixture's heap.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <new>

#include "Runtime/Animation/BlobCopy.h"
#include "Runtime/Animation/Evaluation/HumanData.h"
#include "Runtime/Animation/Evaluation/Skeleton.h"

using namespace kolvex;
using namespace kolvex::memory;

namespace
{
// Root 0, child 1, grandchild 2, with identifiers 10, 20, 30.
struct ThreeNodeSkeleton : ::testing::Test
{
    HeapAllocator heap{kMemAnimation};
    Skeleton* skeleton = nullptr;

    void SetUp() override
    {
        skeleton = CreateSkeleton(3, 1, heap);
        // A fatal assertion, because the loop below writes through the pointer.
        ASSERT_NE(skeleton, nullptr);
        const int32_t parents[3] = {-1, 0, 1};
        for (uint32_t i = 0; i < 3; ++i)
        {
            skeleton->m_Node[i].m_ParentId = parents[i];
            skeleton->m_ID[i] = 10 * (i + 1);
        }
    }
    void TearDown() override { DestroySkeleton(skeleton, heap); }
};

// Rotation and scale keep their defaults, so the result only moves.
xform Translate(float x, float y, float z)
{
    xform result;
    result.t = {x, y, z, 0};
    return result;
}

// Compares all four components, so a quaternion and its negation count as different although they
// rotate alike.
void ExpectNear(float4 a, float4 b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
    EXPECT_NEAR(a.w, b.w, 1e-5f);
}
}

TEST_F(ThreeNodeSkeleton, CreationDefaults)
{
    // The fixture assigns parents but no frame index, so this sees the value CreateSkeleton gave
    // it.
    EXPECT_EQ(skeleton->m_Node[2].m_AxesId, -1);
    EXPECT_EQ(skeleton->m_Node[0].m_ParentId, -1);
    const Axes& axes = skeleton->m_AxesArray[0];
    // A minimum above the maximum is the default range, which the muscle code reads as unscaled
    // radians.
    EXPECT_EQ(axes.m_Limit.m_Min, (float4{1, 1, 1, 0}));
    EXPECT_EQ(axes.m_Limit.m_Max, (float4{-1, -1, -1, 0}));
    EXPECT_EQ(axes.m_Length, 1.0f);
    EXPECT_EQ(axes.m_Type, 3u);
    // The frames are requested with 16-byte alignment.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(skeleton->m_AxesArray.begin()) % 16, 0u);

    Skeleton* empty = CreateSkeleton(0, 0, heap);
    // Zero counts succeed and leave null array pointers, which destruction has to accept.
    EXPECT_TRUE(empty->m_Node.IsNull() && empty->m_ID.IsNull() && empty->m_AxesArray.m_Data.IsNull());
    DestroySkeleton(empty, heap);
    DestroySkeleton(nullptr, heap);

    SkeletonPose* pose = CreateSkeletonPose(*skeleton, heap);
    ASSERT_EQ(pose->m_X.size(), 3u);
    EXPECT_EQ(pose->m_X[2].q, kIdentityQuaternion);
    EXPECT_EQ(pose->m_X[2].s, (float4{1, 1, 1, 1}));
    DestroySkeletonPose(pose, heap);

    SkeletonMatrixPose* matrices = CreateSkeletonMatrixPose(*skeleton, heap);
    // The translation column ends in 0, not in the 1 of a full 4x4 matrix.
    EXPECT_EQ(matrices->m_X[1].m_Col[3], (float4{0, 0, 0, 0}));
    EXPECT_EQ(matrices->m_X[1].m_Col[1], (float4{0, 1, 0, 0}));
    DestroySkeletonMatrixPose(matrices, heap);
}

TEST_F(ThreeNodeSkeleton, FindAndMapNodesByIdentifier)
{
    EXPECT_EQ(FindSkeletonNode(*skeleton, 20), 1);
    EXPECT_EQ(FindSkeletonNode(*skeleton, 99), -1);
    skeleton->m_ID[2] = 20;
    EXPECT_EQ(FindSkeletonNode(*skeleton, 20), 1); // the lower index of a shared identifier

    // Two mapped nodes naming the same target: the later one wins.
    Skeleton* target = CreateSkeleton(2, 0, heap);
    target->m_ID[0] = 20;
    target->m_ID[1] = 10;
    int32_t map[3];
    BuildSkeletonIndexArray(map, *skeleton, *target);
    // Identifiers 10, 20, 20 are looked up in {20, 10}, giving 1, 0, 0.
    EXPECT_EQ(map[0], 1);
    EXPECT_EQ(map[1], 0);
    EXPECT_EQ(map[2], 0);
    int32_t reverse[2];
    BuildReverseIndexArray(reverse, map, *skeleton, *target);
    // Nodes 1 and 2 both write slot 0, and node 2 comes last.
    EXPECT_EQ(reverse[0], 2);
    EXPECT_EQ(reverse[1], 0);
    DestroySkeleton(target, heap);
}

TEST_F(ThreeNodeSkeleton, LocalToGlobalAndChains)
{
    xform local[3] = {Translate(1, 0, 0), Translate(0, 2, 0), Translate(0, 0, 3)};
    local[1].q = {0, 0, std::sqrt(0.5f), std::sqrt(0.5f)}; // 90 degrees about z
    xform global[3];
    SkeletonPoseLocalToGlobal(*skeleton, local, global);
    // The root's {1, 0, 0} plus the child's {0, 2, 0}; the child's own turn does not move the
    // child itself.
    ExpectNear(global[1].t, {1, 2, 0, 0});
    // The grandchild's offset lies along z, the axis of the turn, so it is added unrotated.
    ExpectNear(global[2].t, {1, 2, 3, 0});

    // A chain that stops at itself recomputes only that node from its parent's global.
    xform chain[3] = {global[0], Translate(5, 5, 5), Translate(9, 9, 9)};
    ComputeGlobalChain(*skeleton, local, chain, 2, 2);
    ExpectNear(chain[1].t, {5, 5, 5, 0});
    // Node 1 still holds the made-up {5, 5, 5}, and adding {0, 0, 3} to it shows that nothing
    // above node 2 was recomputed.
    ExpectNear(chain[2].t, {5, 5, 8, 0});
    ComputeGlobalChain(*skeleton, local, chain, 2, 1);
    // Stopping at node 1 rebuilds that node from the correct global[0], which also corrects node
    // 2.
    ExpectNear(chain[2].t, {1, 2, 3, 0});

    xform back[3];
    // Node 0 has no parent, so its local transform is its global one.
    ComputeLocalChain(*skeleton, global, back, 2, 0);
    for (int i = 0; i < 3; ++i)
    {
        ExpectNear(back[i].t, local[i].t);
        ExpectNear(back[i].q, local[i].q);
    }

    // A parent scale of zero gives zero in that component, not infinity.
    xform parent = Translate(0, 0, 0);
    parent.s = {0, 2, 1, 1};
    xform zeroScaled[3] = {Translate(0, 0, 0), parent, Translate(4, 4, 4)};
    zeroScaled[2].s = {3, 3, 3, 1};
    xform inverse[3];
    ComputeLocalChain(*skeleton, zeroScaled, inverse, 2, 2);
    // The offset {4, 4, 4} divided by the scale {0, 2, 1} gives {0, 2, 4}; likewise the scale 3
    // becomes 0 and 1.5 in x and y.
    ExpectNear(inverse[2].t, {0, 2, 4, 0});
    EXPECT_EQ(inverse[2].s.x, 0.0f);
    EXPECT_EQ(inverse[2].s.y, 1.5f);
}

TEST_F(ThreeNodeSkeleton, SignedRotationUnderAMirroredAncestor)
{
    xform local[3];
    local[1].s = {-1, 1, 1, 1};
    local[2].q = QuatNormalize({0.1f, 0.2f, 0.3f, 0.9f});
    const float4 signedRotation = ComputeGlobalRotationSigned(*skeleton, local, 2);
    // The mirrored x axis negates y and z of the node's rotation. The ancestors' own rotations are
    // identities and add nothing.
    ExpectNear(signedRotation, {local[2].q.x, -local[2].q.y, -local[2].q.z, local[2].q.w});
}

TEST_F(ThreeNodeSkeleton, PoseCopiesAndMatrices)
{
    Skeleton* small = CreateSkeleton(2, 0, heap);
    SkeletonPose* big = CreateSkeletonPose(*skeleton, heap);
    SkeletonPose* little = CreateSkeletonPose(*small, heap);
    for (uint32_t i = 0; i < 3; ++i)
        big->m_X[i] = Translate(float(i + 1), 0, 0);
    // The pose sizes differ, three nodes against two, so the last source node is dropped.
    CopySkeletonPose(*big, *little);
    EXPECT_EQ(little->m_X[1].t.x, 2.0f);

    // Map entries outside the destination are skipped.
    const int32_t map[3] = {1, -1, 7};
    CopySkeletonPoseMapped(*big, *little, 3, map);
    // Source node 0, at x = 1, replaces the 2 copied before; the entries -1 and 7 write nothing.
    EXPECT_EQ(little->m_X[1].t.x, 1.0f);

    big->m_X[0].q = {0, 0, std::sqrt(0.5f), std::sqrt(0.5f)};
    big->m_X[0].s = {2, 1, 1, 1};
    SkeletonMatrixPose* matrices = CreateSkeletonMatrixPose(*skeleton, heap);
    SkeletonPoseToMatrices(*big, *matrices);
    // The quarter turn carries x onto y, and the x scale of 2 stretches that column alone; the y
    // column becomes {-1, 0, 0}.
    ExpectNear(matrices->m_X[0].m_Col[0], {0, 2, 0, 0});
    ExpectNear(matrices->m_X[0].m_Col[1], {-1, 0, 0, 0});
    ExpectNear(matrices->m_X[0].m_Col[3], {1, 0, 0, 0});

    DestroySkeletonMatrixPose(matrices, heap);
    DestroySkeletonPose(big, heap);
    DestroySkeletonPose(little, heap);
    DestroySkeleton(small, heap);
}

TEST_F(ThreeNodeSkeleton, SkeletonDeepCopyResolves)
{
    skeleton->m_AxesArray[0].m_Length = 7;
    size_t size = 0;
    Skeleton* copy = CopyBlob(*skeleton, heap, &size);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_ID[2], 30u);
    EXPECT_EQ(copy->m_Node[2].m_ParentId, 1);
    EXPECT_EQ(copy->m_AxesArray[0].m_Length, 7.0f);
    // Different addresses prove that the copy reads its own identifier array and not the
    // original's.
    EXPECT_NE(copy->m_ID.Get(), skeleton->m_ID.Get());
    // One call frees the whole copy, whereas a skeleton from CreateSkeleton needs DestroySkeleton
    // for its separate arrays.
    heap.Deallocate(copy);
}

TEST(HumanData, DefaultsUpgradeAndStaticVectorSizes)
{
    Human human;
    InitHuman(human);
    float sum = 0;
    for (uint32_t i = 0; i < kHumanBoneCount; ++i)
    {
        EXPECT_EQ(human.m_HumanBoneIndex[i], -1);
        sum += human.m_HumanBoneMass[i];
    }
    // The bone masses are fractions of the whole body; the first is 12 / 82.5, about 0.145.
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(human.m_HumanBoneMass[0], 12.0f / 82.5f);
    EXPECT_TRUE(human.m_Skeleton.IsNull());
    EXPECT_EQ(human.m_ArmStretch, 0.05f);

    // Version 1 stored 24 bones: Neck moves from 9 to 10 and UpperChest is absent.
    for (int32_t i = 0; i < 24; ++i)
        human.m_HumanBoneIndex[i] = 100 + i;
    // Entries from 9 on move up one slot, so the last stored value, 123, goes from slot 23 to 24,
    // and slot 9 is left at -1.
    UpgradeHumanBoneIndices(human, 1, 24);
    EXPECT_EQ(human.m_HumanBoneIndex[8], 108);
    EXPECT_EQ(human.m_HumanBoneIndex[9], -1);
    EXPECT_EQ(human.m_HumanBoneIndex[10], 109);
    EXPECT_EQ(human.m_HumanBoneIndex[24], 123);
    UpgradeHumanBoneIndices(human, 2, 24);
    EXPECT_EQ(human.m_HumanBoneIndex[9], -1);

    // A stored size above the fixed capacity is cut to it, 30 to 25 and 16 to 15, while a smaller
    // one is kept.
    EXPECT_EQ(StaticVectorKeptSize(30, kHumanBoneCount), 25u);
    EXPECT_EQ(StaticVectorKeptSize(16, kHandBoneCount), 15u);
    EXPECT_EQ(StaticVectorKeptSize(3, kHandBoneCount), 3u);
}

TEST_F(ThreeNodeSkeleton, AvatarConstantIndexMaps)
{
    const xform identity;
    // With neither a human nor a root motion skeleton there is nothing to map, so the index arrays
    // stay empty and null.
    AvatarConstant* generic = CreateAvatarConstant(skeleton, nullptr, nullptr, nullptr, nullptr, -1, identity, heap);
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(generic->m_HumanSkeletonIndexArray.m_Count, 0u);
    EXPECT_TRUE(generic->m_HumanSkeletonIndexArray.m_Data.IsNull());
    EXPECT_TRUE(generic->m_RootMotionSkeletonIndexArray.m_Data.IsNull());
    DestroyAvatarConstant(generic, heap);

    Skeleton* humanSkeleton = CreateSkeleton(2, 0, heap);
    // Both nodes share identifier 30, so both map to avatar node 2; in the reverse map the later
    // one, node 1, remains.
    humanSkeleton->m_ID[0] = 30;
    humanSkeleton->m_ID[1] = 30;
    void* memory = heap.Allocate(sizeof(Human), 16);
    Human* human = new (memory) Human;
    InitHuman(*human);
    // Attached after InitHuman, since a freshly initialized human has a null skeleton.
    human->m_Skeleton.Set(humanSkeleton);
    AvatarConstant* humanoid = CreateAvatarConstant(skeleton, nullptr, nullptr, human, nullptr, -1, identity, heap);
    ASSERT_EQ(humanoid->m_HumanSkeletonIndexArray.size(), 2u);
    EXPECT_EQ(humanoid->m_HumanSkeletonIndexArray[1], 2);
    ASSERT_EQ(humanoid->m_HumanSkeletonReverseIndexArray.size(), 3u);
    EXPECT_EQ(humanoid->m_HumanSkeletonReverseIndexArray[0], -1);
    EXPECT_EQ(humanoid->m_HumanSkeletonReverseIndexArray[2], 1);
    // Destroying the constant leaves the skeletons and the human alive: they are used again below
    // and released separately.
    DestroyAvatarConstant(humanoid, heap);

    AvatarConstant* rooted = CreateAvatarConstant(skeleton, nullptr, nullptr, nullptr, humanSkeleton, 1, identity, heap);
    ASSERT_EQ(rooted->m_RootMotionSkeletonIndexArray.size(), 2u);
    // The root motion skeleton is matched by identifier too, so its node 0 with identifier 30
    // finds avatar node 2.
    EXPECT_EQ(rooted->m_RootMotionSkeletonIndexArray[0], 2);
    DestroyAvatarConstant(rooted, heap);

    // The human was constructed in raw heap memory, so that memory is returned to the heap
    // directly; its skeleton is a separate allocation and is destroyed on its own.
    heap.Deallocate(human);
    DestroySkeleton(humanSkeleton, heap);
}
