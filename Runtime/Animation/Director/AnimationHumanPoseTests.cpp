#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Animation/Director/AnimationDirectorTestSupport.h"
#include "Runtime/Animation/Director/AnimationLayerMixerPlayable.h"
#include "Runtime/Animation/Director/AnimationMixerPlayable.h"

namespace
{
// A humanoid animator: clips carry muscle and root curves, and every evaluation output
// holds a human pose beside its one motion record.
class AnimationHumanPoseTest : public AnimationDirectorTest
{
protected:
    void SetUp() override
    {
        AnimationDirectorTest::SetUp();
        m_Constant.humanoid = true;
        SetLayout(1, 1, 0, 1, 0);
    }
    // A clip whose first muscle is `muscle` and whose root stands at x = rootX.
    AnimationClipPlayable* HumanClip(float muscle, float rootX)
    {
        AnimationClip& clip = ConstantClip({muscle, rootX, 0, 0, 0, 0, 0, 1});
        kolvex::ClipMuscleConstant* constant = clip.GetRuntimeMuscleClip();
        constant->m_IndexArray[kolvex::kMuscleCurveBase] = 0;
        for (int k = 0; k < 7; ++k)
            constant->m_IndexArray[kolvex::kRootCurveBase + k] = 1 + k;
        BindClip(clip, {{}, {}, {}, {}, {}});
        return New<AnimationClipPlayable>(&clip);
    }
};
} // namespace

TEST_F(AnimationHumanPoseTest, OutputsCarryOneMotionRecordAndAPose)
{
    ASSERT_NE(m_Output.humanPose, nullptr);
    kolvex::PlayableEvalConstant generic = m_Constant;
    generic.humanoid = false;
    kolvex::PlayableEvalOutput plain;
    ASSERT_TRUE(kolvex::CreateEvalOutput(generic, plain, m_Allocator));
    EXPECT_EQ(plain.humanPose, nullptr);
    kolvex::DestroyEvalOutput(plain, m_Allocator);
}

TEST_F(AnimationHumanPoseTest, ClipPoseStandsOnTheBodyOfItsRootMotion)
{
    AnimationClipPlayable* clip = HumanClip(0.4f, 2.0f);
    Evaluate(*clip);
    EXPECT_TRUE(m_Output.hasHumanPose);
    EXPECT_FLOAT_EQ(m_Output.humanPose->m_DoFArray[0], 0.4f);
    // The root curves are the motion: the body relative to it is where the root is.
    EXPECT_NEAR(m_Output.humanPose->m_RootX.t.x, 0.0f, 1e-6f);
    EXPECT_NEAR(m_Output.humanPose->m_RootX.q.w, 1.0f, 1e-6f);
}

TEST_F(AnimationHumanPoseTest, MixerAndLayersCombinePoses)
{
    AnimationMixerPlayable* mixer = Mix<AnimationMixerPlayable>({{HumanClip(0.2f, 0), 0.5f}, {HumanClip(0.6f, 0), 0.5f}});
    Evaluate(*mixer);
    EXPECT_TRUE(m_Output.hasHumanPose);
    EXPECT_FLOAT_EQ(m_Output.humanPose->m_DoFArray[0], 0.4f);
    EXPECT_NEAR(m_Output.humanPose->m_RootX.q.w, 1.0f, 1e-6f);

    AnimationLayerMixerPlayable* layers = Mix<AnimationLayerMixerPlayable>({{HumanClip(0.2f, 0), 1.0f}, {HumanClip(1.0f, 0), 0.25f}});
    Evaluate(*layers);
    EXPECT_FLOAT_EQ(m_Output.humanPose->m_DoFArray[0], 0.75f * 0.2f + 0.25f * 1.0f);
}

TEST_F(AnimationHumanPoseTest, ClipRootMotionStepReachesTheOutput)
{
    AnimationClipPlayable* clip = HumanClip(0, 0);
    clip->SetTime(0.5);
    clip->SetPreviousLocalTime(0.25);
    kolvex::PlayableEvalInput input;
    input.rootMotionRequested = true;
    Evaluate(*clip, input);
    // Root curves give free horizontal motion; the step covers a quarter of the clip.
    EXPECT_FLOAT_EQ(m_Output.motion.m_DeltaTime, 0.25f);
    EXPECT_EQ(m_Output.motion.m_HorizontalWeight, 1.0f);

    AnimationMixerPlayable* mixer = Mix<AnimationMixerPlayable>({{clip, 0.5f}, {HumanClip(0, 0), 0.5f}});
    Evaluate(*mixer, input);
    EXPECT_FLOAT_EQ(m_Output.motion.m_HorizontalWeight, 1.0f);
    EXPECT_NEAR(m_Output.motion.m_DeltaQ.w, 1.0f, 1e-6f);
}

TEST(RootTransforms, ExtractedFromStartStopValuesAndDeltas)
{
    kolvex::memory::HeapAllocator heap(kMemAnimation);
    kolvex::ClipMuscleConstant* constant = kolvex::CreateClipMuscleConstant(heap);
    kolvex::AllocateCountedArray(constant->m_ValueArrayDelta, 7, heap, 4);
    for (uint32_t i = 0; i < 7; ++i)
        constant->m_ValueArrayDelta[i] = {0.0f, 2.0f};
    const float start[7] = {1, 2, 3, 0, 0, 0, 0}; // an all-zero rotation
    const float stop[7] = {4, 5, 6, 0, 0, 0, 2};
    kolvex::RootCurves curves;
    curves.position = 0;
    curves.quaternion = 3;
    const kolvex::RootTransforms root = kolvex::ExtractRootTransforms(curves, *constant, {start, 7}, {stop, 7});
    EXPECT_TRUE(root.m_HasPosition);
    EXPECT_TRUE(root.m_HasRotation);
    EXPECT_EQ(root.m_StartX.t, (kolvex::float4{1, 2, 3, 0}));
    EXPECT_EQ(root.m_StartX.q, kolvex::kIdentityQuaternion);
    EXPECT_NEAR(root.m_StopX.q.w, 1.0f, 1e-6f);
    // Deltas are taken as stored.
    EXPECT_EQ(root.m_DeltaStopX.q, (kolvex::float4{2, 2, 2, 2}));
    EXPECT_EQ(root.m_DeltaStartX.q, (kolvex::float4{0, 0, 0, 0}));

    // No curves: identity transforms, no flags; curves beyond the values read as absent.
    kolvex::RootCurves none;
    const kolvex::RootTransforms empty = kolvex::ExtractRootTransforms(none, *constant, {start, 7}, {stop, 7});
    EXPECT_FALSE(empty.m_HasPosition || empty.m_HasRotation);
    EXPECT_EQ(empty.m_StopX.q, kolvex::kIdentityQuaternion);
    kolvex::RootCurves outside;
    outside.position = 5;
    EXPECT_EQ(kolvex::ExtractRootTransforms(outside, *constant, {start, 7}, {stop, 7}).m_StartX.t, (kolvex::float4{0, 0, 0, 0}));

    // Euler curves in degrees turn through the rotation order.
    const float turned[3] = {0, 90, 0};
    kolvex::RootCurves euler;
    euler.euler = 0;
    const kolvex::RootTransforms yaw = kolvex::ExtractRootTransforms(euler, *constant, {turned, 3}, {turned, 3});
    EXPECT_NEAR(yaw.m_StartX.q.y, 0.70710678f, 1e-5f);
    EXPECT_NEAR(yaw.m_StartX.q.w, 0.70710678f, 1e-5f);
    kolvex::DeallocateCountedArray(constant->m_ValueArrayDelta, heap);
    heap.Deallocate(constant);
}

TEST_F(AnimationHumanPoseTest, AdditiveClipPoseIsRelativeToItsReferencePose)
{
    AnimationClipPlayable* clip = HumanClip(0.4f, 2.0f);
    kolvex::PlayableEvalInput input;
    input.additive = true;
    auto expectGoalsIdentity = [this] {
        for (const kolvex::HumanGoal& goal : m_Output.humanPose->m_GoalArray)
        {
            EXPECT_EQ(goal.m_X.t, (kolvex::float4{0, 0, 0, 0}));
            EXPECT_EQ(goal.m_X.q, kolvex::kIdentityQuaternion);
        }
    };
    // Without a reference pose the clip's start values are the reference: none here, so the
    // pose keeps its muscles and its root stands where the clip puts it.
    Evaluate(*clip, input);
    EXPECT_FLOAT_EQ(m_Output.humanPose->m_DoFArray[0], 0.4f);
    EXPECT_NEAR(m_Output.humanPose->m_RootX.t.x, 2.0f, 1e-5f);
    expectGoalsIdentity();

    // A reference pose with the first muscle at 0.1 and the root at x = 0.5.
    kolvex::ClipMuscleConstant& muscle = *clip->GetClip()->GetRuntimeMuscleClip();
    ASSERT_TRUE(kolvex::AllocateCountedArray(muscle.m_ValueArrayReferencePose, 8, clip->GetClip()->GetMuscleClipAllocator()));
    const float reference[8] = {0.1f, 0.5f, 0, 0, 0, 0, 0, 1};
    for (uint32_t i = 0; i < 8; ++i)
        muscle.m_ValueArrayReferencePose[i] = reference[i];
    Evaluate(*clip, input);
    EXPECT_FLOAT_EQ(m_Output.humanPose->m_DoFArray[0], 0.3f);
    EXPECT_NEAR(m_Output.humanPose->m_RootX.t.x, 1.5f, 1e-5f);
    EXPECT_NEAR(m_Output.humanPose->m_RootX.q.w, 1.0f, 1e-6f);
    expectGoalsIdentity();

    // A mirrored clip mirrors its reference too, so the difference mirrors.
    muscle.m_Mirror = true;
    Evaluate(*clip, input);
    EXPECT_FLOAT_EQ(m_Output.humanPose->m_DoFArray[0], 0.3f);
    EXPECT_NEAR(m_Output.humanPose->m_RootX.t.x, -1.5f, 1e-5f);

    // Not additive: no reference is taken away.
    muscle.m_Mirror = false;
    Evaluate(*clip);
    EXPECT_FLOAT_EQ(m_Output.humanPose->m_DoFArray[0], 0.4f);
}
