/*
 * Checks the records an avatar evaluation works with: their starting values, which buffers they
 * hold for each kind of avatar, and which parts are saved or copied. EvaluationAvatars builds the
 * source avatars, and the tests run tables of cases over them. Records created under test come
 * from an allocator of their own and go back to that same allocator. The out-of-memory test
 * repeats creation with different allocation limits and counts what is still held afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Animation/Evaluation/AvatarEvaluation.h"
#include "Runtime/Animation/RuntimeMemoryTestSupport.h"
#include "Runtime/Serialization/StreamTransfer.h"

using namespace kolvex;
using namespace kolvex::memory;

namespace
{
// Avatars of three kinds over a four-node avatar skeleton: with a two-node human, generic,
// and empty (no skeleton at all).
struct EvaluationAvatars
{
    // The skeletons, poses and avatars below are all taken from this allocator and the struct
    // destroys none of them, so use the pointers only while the struct lives.
    ChainedAllocator memory;
    AvatarConstant* human = nullptr;
    AvatarConstant* generic = nullptr;
    AvatarConstant* empty = nullptr;

    EvaluationAvatars()
    {
        Skeleton* avatarSkeleton = CreateSkeleton(4, 0, memory);
        // Node i hangs from node i - 1, and node 0 gets parent -1, which makes it the root. IDs
        // are i + 1, so the human skeleton's IDs 2 and 3 are those of avatar nodes 1 and 2.
        for (uint32_t i = 0; i < 4; ++i)
        {
            avatarSkeleton->m_Node[i].m_ParentId = int32_t(i) - 1;
            avatarSkeleton->m_ID[i] = i + 1;
        }
        Skeleton* humanSkeleton = CreateSkeleton(2, 0, memory);
        humanSkeleton->m_ID[0] = 2;
        humanSkeleton->m_ID[1] = 3;
        Human* humanRecord = NewRecord<Human>(memory);
        InitHuman(*humanRecord);
        humanRecord->m_Skeleton.Set(humanSkeleton);
        SkeletonPose* pose = CreateSkeletonPose(*avatarSkeleton, memory);
        human = CreateAvatarConstant(avatarSkeleton, pose, pose, humanRecord, nullptr, -1, xform{}, memory);
        generic = CreateAvatarConstant(avatarSkeleton, pose, pose, nullptr, nullptr, -1, xform{}, memory);
        empty = CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, xform{}, memory);
    }
};

// Compares exactly, without a tolerance, so it suits transforms that were assigned and not
// computed. The scale must be 1 in all four components, w included.
bool IsIdentity(const xform& x)
{
    return x.t == float4{0, 0, 0, 0} && x.q == float4{0, 0, 0, 1} && x.s == float4{1, 1, 1, 1};
}
} // namespace

TEST(AvatarEvaluation, NewRecordsHoldTheirStartingValues)
{
    HeapAllocator heap(kMemAnimation);
    AvatarEvalInput* input = CreateAvatarEvalInput(heap);
    EXPECT_EQ(0.0f, input->m_DeltaTime);
    EXPECT_EQ(-1, input->m_Index);
    EXPECT_EQ(1.0f, input->m_Weight);
    EXPECT_EQ(1.0f, input->m_PivotCorrectionScale);
    EXPECT_FALSE(input->m_FootSpeedLimit || input->m_CopyPose || input->m_LinearVelocityBlending || input->m_FootGoals);
    EXPECT_EQ(0, input->m_IKRequest);
    DestroyAvatarEvalInput(input, heap);

    AvatarEvalMemory* evalMemory = CreateAvatarEvalMemory(heap);
    EXPECT_TRUE(IsIdentity(evalMemory->m_AvatarX) && IsIdentity(evalMemory->m_LeftFootX) && IsIdentity(evalMemory->m_RightFootX));
    EXPECT_EQ(0.5f, evalMemory->m_PivotWeight);
    EXPECT_TRUE(evalMemory->m_FirstEvaluation);
    EXPECT_FALSE(evalMemory->m_PoseWritten);

    // The saved state: three transforms of 40 bytes, the pivot (12), its weight, two bytes.
    evalMemory->m_AvatarX.t = {1, 2, 3, 0};
    evalMemory->m_PivotWeight = 0.25f;
    // Both flags get the opposite of the starting values checked above, so a read that left them
    // untouched would fail below.
    evalMemory->m_FirstEvaluation = false;
    evalMemory->m_PoseWritten = true;
    StreamWriteTransfer writer(0);
    WriteAvatarEvalMemory(writer, *evalMemory);
    // The total is 138 bytes. A saved transform is ten floats, while t, q and s hold twelve in
    // memory, so a field added to the stream or written with padding changes this size.
    EXPECT_EQ(3u * 40 + 12 + 4 + 2, writer.GetData().size());
    AvatarEvalMemory read;
    StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size(), 0);
    ASSERT_TRUE(ReadAvatarEvalMemory(reader, read));
    EXPECT_EQ(3.0f, read.m_AvatarX.t.z);
    EXPECT_EQ(0.25f, read.m_PivotWeight);
    EXPECT_FALSE(read.m_FirstEvaluation);
    EXPECT_TRUE(read.m_PoseWritten);
    DestroyAvatarEvalMemory(evalMemory, heap);
    // Null has to be accepted here, so that a caller can pass on the result of a failed creation
    // without a check of its own.
    DestroyAvatarEvalMemory(nullptr, heap);
}

// Each row names the buffers that must exist for one avatar and one poseOnly setting. poseOnly
// takes away the global matrices, and for the generic avatar the avatar pose as well. The human
// poses do not depend on it.
TEST(AvatarEvaluation, WorkspaceAndOutputBuffersFollowTheAvatar)
{
    EvaluationAvatars avatars;
    const struct
    {
        const AvatarConstant* avatar;
        bool poseOnly;
        bool pose, matrices, humanPoses, outputPoses;
    } cases[] = {
        {avatars.human, false, true, true, true, true},      {avatars.human, true, true, false, true, true},
        {avatars.generic, false, true, true, false, false},  {avatars.generic, true, false, false, false, false},
        {avatars.empty, false, false, false, false, false},
    };
    for (const auto& c : cases)
    {
        HeapAllocator heap(kMemAnimation);
        AvatarEvalWorkspace* workspace = CreateAvatarEvalWorkspace(*c.avatar, c.poseOnly, heap);
        ASSERT_NE(nullptr, workspace);
        EXPECT_EQ(c.pose, workspace->m_AvatarPose != nullptr);
        EXPECT_EQ(c.matrices, workspace->m_AvatarGlobalMatrices != nullptr);
        for (HumanPose* pose : workspace->m_HumanPoses)
            EXPECT_EQ(c.humanPoses, pose != nullptr);
        // Creation leaves this pointer null for the caller to attach. While it is null, the steps
        // that compute or apply motion return early.
        EXPECT_EQ(nullptr, workspace->m_MotionTransforms);
        if (c.pose)
        {
            EXPECT_EQ(4u, workspace->m_AvatarPose->m_X.m_Count);
        }
        if (c.matrices)
        {
            // Node 3 is the last of the four, so this shows that the initial values reach the end
            // of the array. The two columns are those of an identity matrix.
            const AffineX& m = workspace->m_AvatarGlobalMatrices->m_X[3];
            EXPECT_EQ((float4{0, 1, 0, 0}), m.m_Col[1]);
            EXPECT_EQ((float4{0, 0, 0, 0}), m.m_Col[3]);
        }
        AvatarEvalOutput* output = CreateAvatarEvalOutput(*c.avatar, heap);
        ASSERT_NE(nullptr, output);
        EXPECT_EQ(c.outputPoses, output->m_HumanLocalPose != nullptr && output->m_HumanGlobalPose != nullptr && output->m_HumanWorkPose != nullptr);
        if (c.outputPoses)
        {
            // The avatar skeleton has four nodes and the human one two, so a pose sized from the
            // wrong skeleton is caught here.
            EXPECT_EQ(2u, output->m_HumanWorkPose->m_X.m_Count) << "poses of the human skeleton";
        }
        EXPECT_TRUE(IsIdentity(output->m_BodyX));
        EXPECT_FALSE(output->m_FirstIKPass || output->m_RunIK || output->m_NeedsWrite);
        DestroyAvatarEvalOutput(output, heap);
        DestroyAvatarEvalWorkspace(workspace, heap);
    }
}

TEST(AvatarEvaluation, MotionOutputsCarryTheHumanPosesAskedFor)
{
    // The 3 occurs only once in the list, so the float check below fails if the floats are given
    // the count of another kind.
    const ValueArrayCounts counts{{1, 2, 1, 3, 1}};
    const struct
    {
        bool humanData;
        uint32_t options;
        // Human data alone gives both poses, and the single-pose option then removes just the
        // second.
        bool first, second;
    } cases[] = {{false, 0, false, false}, {true, 0, true, true}, {true, kMotionOutputSingleHumanPose, true, false}};
    for (const auto& c : cases)
    {
        HeapAllocator heap(kMemAnimation);
        MotionOutput* output = CreateMotionOutput(counts, c.humanData, c.options, heap);
        ASSERT_NE(nullptr, output);
        ASSERT_NE(nullptr, output->m_Values);
        ASSERT_NE(nullptr, output->m_Mask);
        EXPECT_EQ(3u, output->m_Values->counts.count[kValueFloat]);
        EXPECT_NE(nullptr, output->m_Values->floats);
        EXPECT_EQ(c.first, output->m_HumanPose != nullptr);
        EXPECT_EQ(c.second, output->m_SecondHumanPose != nullptr);
        EXPECT_EQ((float4{0, 0, 0, 1}), output->m_MotionTransforms.m_DeltaQ);
        DestroyMotionOutput(output, heap);
    }
}

TEST(AvatarEvaluation, CreationRunsOutOfMemoryWithoutLeavingAnything)
{
    EvaluationAvatars avatars;
    const ValueArrayCounts counts{{1, 1, 1, 1, 1}};
    // A growing limit moves the failure from the first allocation to later ones, so records
    // abandoned at different stages of creation are covered.
    for (int allowed = 0; allowed < 12; ++allowed)
    {
        test_support::FailingAllocator allocator(allowed);
        // The result goes straight into the destroy call, so destroying has to cope with whatever
        // a failed creation returns. One allocator serves all three pairs, and its live count is
        // checked after the last.
        DestroyAvatarEvalWorkspace(CreateAvatarEvalWorkspace(*avatars.human, false, allocator), allocator);
        DestroyAvatarEvalOutput(CreateAvatarEvalOutput(*avatars.human, allocator), allocator);
        DestroyMotionOutput(CreateMotionOutput(counts, true, 0, allocator), allocator);
        EXPECT_EQ(0, allocator.m_Live) << allowed;
    }
}

TEST(AvatarEvaluation, MotionTransformsCopyTheSelectedParts)
{
    MotionTransforms source;
    // The parts checked below get values that differ from those of a new record, which lets the
    // checks tell a copied part from one left alone.
    source.m_DeltaTime = 0.5f;
    source.m_DeltaT = {1, 2, 3, 0};
    source.m_GravityWeight = 0.75f;
    source.m_MotionX.t = {4, 0, 0, 0};
    source.m_LeftFootX.t = {5, 0, 0, 0};
    source.m_LeftFootSpeed = 6;
    source.m_RightFootDeltaX.t = {7, 0, 0, 0};
    source.m_RightFootAngularSpeed = 8;
    source.m_HorizontalWeight = 0.25f;
    const struct
    {
        bool maskGiven;
        uint64_t mask;
        // Without a mask only the root part is copied. With one, its bits pick the root and the
        // feet, and the horizontal weight comes along even for mask 0. The bits for right foot and
        // root, for example, give root, right and horizontal, but not left.
        bool root, left, right, horizontal;
    } cases[] = {
        {false, 0, true, false, false, false},
        {true, kMotionRootMaskBit, true, false, false, true},
        {true, kMotionLeftFootMaskBit, false, true, false, true},
        {true, kMotionRightFootMaskBit | kMotionRootMaskBit, true, false, true, true},
        {true, 0, false, false, false, true},
    };
    for (const auto& c : cases)
    {
        MotionTransforms copy;
        CopyMotionTransforms(source, copy, c.maskGiven, c.mask);
        EXPECT_EQ(0.0f, copy.m_DeltaTime) << "the time step is never copied";
        EXPECT_EQ(c.root, copy.m_DeltaT.y == 2 && copy.m_GravityWeight == 0.75f && copy.m_MotionX.t.x == 4) << c.mask;
        EXPECT_EQ(c.left, copy.m_LeftFootX.t.x == 5 && copy.m_LeftFootSpeed == 6) << c.mask;
        EXPECT_EQ(c.right, copy.m_RightFootDeltaX.t.x == 7 && copy.m_RightFootAngularSpeed == 8) << c.mask;
        EXPECT_EQ(c.horizontal, copy.m_HorizontalWeight == 0.25f) << c.mask;
    }
}
