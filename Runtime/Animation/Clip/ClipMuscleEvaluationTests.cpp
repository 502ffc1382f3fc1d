/*
 * Tests the clip evaluation on small clips baked from functions of curve index and time, so the
 * expected results can be worked out by hand. A BakedClip fills a dense clip and a muscle
 * constant, ValuesAt samples it at a time, and View hands the sampled floats to the evaluation
 * functions. Tests that check the delta pose, or step through root motion with root curves, first
 * run ComputeClipStartStopValues on the constant. Each test bakes its own clips, because the tests
 * change loop, mirror and stop time settings directly on the constant.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "Runtime/Animation/Clip/ClipMuscleEvaluation.h"
#include "Runtime/Animation/Clip/MuscleClipBuilder.h"
#include "Runtime/Animation/Evaluation/ClipSampling.h"
#include "Runtime/Animation/RuntimeMemoryTestSupport.h"

using namespace kolvex;
using namespace kolvex::memory;

namespace
{
// A tiny baked clip: dense samples of a few humanoid curves over one second at 30 frames
// per second, each curve a function of time; the constant maps each humanoid curve index
// to its position among the sampled values.
struct BakedClip
{
    // Both the clip and the constant are allocated from here, so the raw pointers below are valid
    // only as long as this object lives.
    ChainedAllocator memory;
    ClipMuscleConstant* constant = nullptr;
    // The place of a curve in this list is also its position among the sampled values. With {42,
    // 43}, muscle curve 43 is read from value 1.
    std::vector<int32_t> curves;

    BakedClip(std::vector<int32_t> humanoidCurves, std::function<float(int32_t curve, float time)> value) : curves(std::move(humanoidCurves))
    {
        // Frame 30 falls exactly on 1.0 s, so 31 frames are needed to hold both ends of a one
        // second clip at 30 frames per second.
        constexpr int32_t kFrames = 31;
        Clip* clip = CreateClip(memory);
        clip->m_DenseClip.m_FrameCount = kFrames;
        clip->m_DenseClip.m_CurveCount = uint32_t(curves.size());
        clip->m_DenseClip.m_SampleRate = 30;
        // Samples are stored frame by frame: the value of list entry c in frame f is at f * curve
        // count + c. With 7 curves, entry 2 of frame 3 is at 23.
        AllocateCountedArray(clip->m_DenseClip.m_SampleArray, uint32_t(kFrames * curves.size()), memory, 4);
        for (int32_t f = 0; f < kFrames; ++f)
            for (uint32_t c = 0; c < curves.size(); ++c)
                clip->m_DenseClip.m_SampleArray[f * curves.size() + c] = value(curves[c], float(f) / 30.0f);
        constant = CreateClipMuscleConstant(memory);
        constant->m_Clip.Set(clip);
        // Only the listed curves get a position here; the tests rely on the others reading as
        // missing.
        for (uint32_t c = 0; c < curves.size(); ++c)
            constant->m_IndexArray[curves[c]] = int32_t(c);
        // One entry per sampled value, addressed by position and not by humanoid curve index.
        // ComputeClipStartStopValues writes its results here, so the array must exist before that
        // call.
        AllocateCountedArray(constant->m_ValueArrayDelta, uint32_t(curves.size()), memory, 4);
    }

    // Samples with a new cache and output on each call, so a result never depends on the times
    // asked for before. The time is in seconds, which equals the clip cycle while the clip runs
    // from 0 to 1 s.
    std::vector<float> ValuesAt(float time)
    {
        HeapAllocator heap(kMemTempAlloc);
        ClipMemory* cache = CreateClipMemory(*constant->m_Clip.Get(), heap);
        ClipOutput* output = CreateClipOutput(*constant->m_Clip.Get(), heap);
        SampleClipCurves(*constant->m_Clip.Get(), time, *cache, *output);
        // The values are copied out because the output that holds them is destroyed before the
        // return.
        std::vector<float> values(output->m_Values.begin(), output->m_Values.end());
        DestroyClipOutput(output, heap);
        DestroyClipMemory(cache, heap);
        return values;
    }
};

// Compares the components, not the rotation: (0, 0, 0, -1) turns nothing either but would fail on
// w.
void ExpectIdentityRotation(float4 q)
{
    EXPECT_NEAR(q.x, 0.0f, 1e-6f);
    EXPECT_NEAR(q.y, 0.0f, 1e-6f);
    EXPECT_NEAR(q.z, 0.0f, 1e-6f);
    EXPECT_NEAR(q.w, 1.0f, 1e-6f);
}

// The view points into the vector and owns nothing, so the vector must outlive it. The tests
// therefore keep their samples in named variables.
ClipValues View(const std::vector<float>& values)
{
    return {values.data(), uint32_t(values.size())};
}

// Root curves (7-13) of a walk along +z at 2 units a second turning about +y at 0.5
// radians a second; a rising y when asked.
float WalkingRoot(int32_t curve, float time, float rise)
{
    // A quaternion holds half the angle: 0.5 radians a second gives 0.25 * time. After one second
    // the rotation is (0, sin 0.25, 0, cos 0.25), a turn of 0.5 radians.
    const float half = 0.25f * time;
    switch (curve)
    {
    case 7: return 0.0f;
    case 8: return rise * time;
    case 9: return 2.0f * time;
    case 11: return std::sin(half);
    case 13: return std::cos(half);
    // Takes Q.x and Q.z of the root, and also the goal curves that the mirroring test passes on to
    // this function.
    default: return 0.0f;
    }
}

std::vector<int32_t> RootCurves()
{
    return {7, 8, 9, 10, 11, 12, 13};
}
} // namespace

TEST(ClipMuscleEvaluation, CurveBasesOfThePose)
{
    // Every humanoid curve holds its own index, so each pose member shows where it was read.
    std::vector<int32_t> all;
    for (int32_t i = 0; i < kBuiltinBindingCount; ++i)
        all.push_back(i);
    BakedClip baked(all, [](int32_t curve, float) { return float(curve); });
    const std::vector<float> values = baked.ValuesAt(0);
    HumanPose pose;
    GetHumanPoseFromValues(*baked.constant, View(values), pose);
    // The expected numbers are base plus offset: the root starts at 7, goal 2 at 14 + 2 * 7 = 28,
    // the last muscle is 42 + 54 = 96, and translation slot 20 starts at 137 + 60 = 197. A wrong
    // base or stride shows up as a wrong number.
    EXPECT_EQ(pose.m_RootX.t, (float4{7, 8, 9, 0}));
    EXPECT_EQ(pose.m_GoalArray[2].m_X.t, (float4{28, 29, 30, 0}));
    EXPECT_EQ(pose.m_DoFArray[0], 42.0f);
    EXPECT_EQ(pose.m_DoFArray[54], 96.0f);
    EXPECT_EQ(pose.m_LeftHandPose.m_DoFArray[3], 100.0f);
    EXPECT_EQ(pose.m_RightHandPose.m_DoFArray[19], 136.0f);
    EXPECT_EQ(pose.m_TDoFArray[2], (float4{143, 144, 145, 0}));
    EXPECT_EQ(pose.m_TDoFArray[20], (float4{197, 198, 199, 0}));
    EXPECT_TRUE(HasMotionCurves(*baked.constant));
    EXPECT_TRUE(HasHumanCurves(*baked.constant));
    EXPECT_EQ(GetClipCurveCount(*baked.constant), 200u);

    // Missing curves read as defaults; all-zero rotation curves give the identity; a stored
    // position beyond the values reads as missing.
    BakedClip zero(RootCurves(), [](int32_t, float) { return 0.0f; });
    const std::vector<float> zeros = zero.ValuesAt(0);
    const xform root = GetXformFromValues(*zero.constant, View(zeros), kRootCurveBase);
    // Two different cases give the identity: the root's Q.w is present but zero, so normalising
    // has to handle a zero rotation, while the motion curves are missing and Q.w defaults to one.
    ExpectIdentityRotation(root.q);
    ExpectIdentityRotation(GetXformFromValues(*zero.constant, View(zeros), kMotionCurveBase).q);
    // Only seven values were sampled, so position 5000 has to be caught by the count check instead
    // of being read.
    zero.constant->m_IndexArray[kRootCurveBase] = 5000;
    EXPECT_EQ(GetXformFromValues(*zero.constant, View(zeros), kRootCurveBase).t.x, 0.0f);
}

TEST(ClipMuscleEvaluation, StartStopValuesAndAverageSpeed)
{
    HeapAllocator scratch(kMemTempAlloc);
    // No root curves: identity start and stop, no speed.
    BakedClip still({42, 43}, [](int32_t, float time) { return time; });
    // Two samples are the start and the stop; the 21 below are the end points of 20 intervals.
    EXPECT_EQ(ComputeClipStartStopValues(*still.constant, kClipHumanoid, scratch), 2u);
    EXPECT_EQ(ComputeClipAverageSpeed(*still.constant, 20, scratch), 21u);
    EXPECT_EQ(still.constant->m_StartX.t, (float4{0, 0, 0, 0}));
    ExpectIdentityRotation(still.constant->m_StopX.q);
    EXPECT_EQ(still.constant->m_AverageSpeed, (float4{0, 0, 0, 0}));
    EXPECT_NEAR(still.constant->m_ValueArrayDelta[0].m_Stop, 1.0f, 1e-6f);
    // The delta pose is start minus stop, here 0 - 1 = -1. Added in full at the end of the cycle,
    // it brings the muscle back to its start value.
    EXPECT_NEAR(still.constant->m_DeltaPose.m_DoFArray[0], -1.0f, 1e-6f);

    // The root rises by 1 and turns by 0.5 radians in one second. Loop blending of Y or of
    // orientation takes that part out of the average, and mirroring reverses the turn but not the
    // rise.
    const struct
    {
        bool loopBlendY;
        bool loopBlendOrientation;
        bool mirror;
        float speedY;
        float angular;
    } cases[] = {{false, false, false, 1.0f, 0.5f}, {true, false, false, 0.0f, 0.5f}, {false, true, false, 1.0f, 0.0f}, {false, false, true, 1.0f, -0.5f}};
    for (const auto& c : cases)
    {
        BakedClip walk(RootCurves(), [](int32_t curve, float time) { return WalkingRoot(curve, time, 1.0f); });
        walk.constant->m_LoopBlendPositionY = c.loopBlendY;
        walk.constant->m_LoopBlendOrientation = c.loopBlendOrientation;
        walk.constant->m_Mirror = c.mirror;
        // Without the humanoid option no delta pose is computed; the speeds checked here need only
        // the root curves.
        ComputeClipStartStopValues(*walk.constant, 0, scratch);
        ComputeClipAverageSpeed(*walk.constant, 20, scratch);
        EXPECT_NEAR(walk.constant->m_AverageAngularSpeed, c.angular, 1e-4f);
        EXPECT_NEAR(walk.constant->m_AverageSpeed.y, c.speedY, 1e-4f);
        // Measured in the walker's own frame it keeps walking forward at about 2.
        EXPECT_NEAR(walk.constant->m_AverageSpeed.z, 2.0f, 0.1f);
    }
}

TEST(ClipMuscleEvaluation, ComputeMotionDataIsTheBuildersDefault)
{
    // The overrides are empty stubs that make the class usable. ComputeMotionData is not among
    // them, so the call below reaches the inherited one, which has to fill both the stop transform
    // and the average speeds.
    class PlainBuilder : public MuscleClipBuilder
    {
    public:
        void Begin(float, float, bool, float) override {}
        void AddPositionCurve(const AnimationCurveVec3&, const core::string&, bool) override {}
        void AddRotationCurve(const AnimationCurveQuat&, const core::string&, bool) override {}
        void AddEulerCurve(const AnimationCurveVec3&, const core::string&, bool) override {}
        void AddScaleCurve(const AnimationCurveVec3&, const core::string&, bool) override {}
        void AddFloatCurve(const AnimationCurve&, const GenericBinding&, bool) override {}
        void AddPPtrCurve(const dynamic_array<PPtrKeyframe>&, const GenericBinding&) override {}
        bool HasCurves() const override { return false; }
        ClipMuscleConstant* CreateMuscleClip(const AnimationClipSettings&, bool, AnimationClipBindingConstant&, RuntimeBaseAllocator&) override { return nullptr; }
        void CreateGenericBinding(const core::string&, const TypeRecord*, int32_t, const core::string&, bool, GenericBinding&) override {}
    } builder;
    BakedClip walk(RootCurves(), [](int32_t curve, float time) { return WalkingRoot(curve, time, 0.0f); });
    builder.ComputeMotionData(*walk.constant, false, walk.memory);
    EXPECT_NEAR(walk.constant->m_StopX.t.z, 2.0f, 1e-5f);
    EXPECT_NEAR(walk.constant->m_AverageAngularSpeed, 0.5f, 1e-4f);
}

TEST(ClipMuscleEvaluation, PoseOfOneFrameBlendsTheLoop)
{
    HeapAllocator scratch(kMemTempAlloc);
    BakedClip baked({42}, [](int32_t, float time) { return time; });
    baked.constant->m_LoopTime = true;
    baked.constant->m_LoopBlend = true;
    ComputeClipStartStopValues(*baked.constant, kClipHumanoid, scratch);
    ASSERT_NEAR(baked.constant->m_DeltaPose.m_DoFArray[0], -1.0f, 1e-6f);

    const ClipMotionState state;
    // The muscle equals the time and the delta is -1, so the result is time minus blend weight. At
    // 0.25 the weight is 0.25 forwards, giving 0, and 0.75 backwards, giving -0.5.
    const struct
    {
        float time;
        float speed;
        float expected;
    } cases[] = {
        {1.0f, 1.0f, 0.0f},              // phase 0: nothing added
        {0.999f, 1.0f, 0.999f - 0.999f}, // nearly the whole delta pose
        {0.25f, 1.0f, 0.25f - 0.25f},
        {0.25f, -1.0f, 0.25f - 0.75f}, // backwards: phase 1 - fraction
    };
    for (const auto& c : cases)
    {
        ClipEvaluationInput input;
        input.time = c.time;
        input.speed = c.speed;
        // With looping on, time 1 is phase 0 of the next cycle, so the pose has to come from the
        // clip's first frame. A sample at 1 s would give 1 instead of the expected 0.
        const std::vector<float> values = baked.ValuesAt(c.time == 1.0f ? 0.0f : c.time);
        HumanPose pose;
        EvaluateClipMusclePose(*baked.constant, input, View(values), state, pose);
        EXPECT_NEAR(pose.m_DoFArray[0], c.expected, 1e-4f) << c.time << " " << c.speed;
    }
}

TEST(ClipRootMotion, NoSourceLeavesIdentity)
{
    BakedClip baked({42}, [](int32_t, float time) { return time; });
    const std::vector<float> values = baked.ValuesAt(0.5f);
    MotionTransforms motion;
    // Starts from a nonzero step to show that the evaluation resets the result even when it has
    // neither motion curves, root curves nor a reference to work from.
    motion.m_DeltaT = {5, 5, 5, 0};
    ClipMotionState state;
    ClipEvaluationInput input;
    input.time = 0.5f;
    input.previousTime = 0.25f;
    EvaluateClipRootMotion(*baked.constant, input, View(values), View(values), nullptr, motion, state, true, 0);
    EXPECT_EQ(motion.m_DeltaT, (float4{0, 0, 0, 0}));
    ExpectIdentityRotation(motion.m_DeltaQ);
    // The times differ by 0.25, yet without a source of root motion no time step is reported
    // either.
    EXPECT_EQ(motion.m_DeltaTime, 0.0f);
    EXPECT_FALSE(state.m_Flags[0]);
}

TEST(ClipRootMotion, AddCyclesFollowsTheSpeedsSign)
{
    xform start;
    xform stop;
    stop.t = {0, 0, 3, 0};
    xform here;
    here.t = {1, 0, 0, 0};
    // One cycle moves z by 3. The signs of count and speed combine like a product: -1 at speed -1
    // moves forward by 3, and 1 at speed -1 moves back by 3. As neither end is rotated, x stays at
    // 1.
    const struct
    {
        int32_t n;
        float speed;
        float z;
    } cases[] = {{0, 1.0f, 0.0f}, {1, 1.0f, 3.0f}, {2, 1.0f, 6.0f}, {-1, 1.0f, -3.0f}, {-1, -1.0f, 3.0f}, {1, -1.0f, -3.0f}};
    for (const auto& c : cases)
    {
        const xform moved = AddCycles(here, start, stop, c.n, c.speed);
        EXPECT_NEAR(moved.t.z, c.z, 1e-6f) << c.n << " " << c.speed;
        EXPECT_NEAR(moved.t.x, 1.0f, 1e-6f);
    }
}

TEST(ClipRootMotion, StepsWrapsAndLoopBlends)
{
    HeapAllocator scratch(kMemTempAlloc);
    auto makeWalk = []() {
        return std::make_unique<BakedClip>(RootCurves(), [](int32_t curve, float time) { return WalkingRoot(curve, time, 0.0f); });
    };
    // Both times go through ComputeClipPhase before sampling, as the evaluation does not sample by
    // itself: it expects values already taken at the wrapped phase. The braces list time before
    // previousTime, in the order of the struct's members, not in that of the lambda's parameters.
    auto step = [](BakedClip& walk, float previous, float time, float speed, MotionTransforms& motion) {
        const std::vector<float> before = walk.ValuesAt(ComputeClipPhase(*walk.constant, ClipEvaluationInput{time, previous, speed}, previous).phase);
        const std::vector<float> after = walk.ValuesAt(ComputeClipPhase(*walk.constant, ClipEvaluationInput{time, previous, speed}, time).phase);
        ClipEvaluationInput input;
        input.time = time;
        input.previousTime = previous;
        input.speed = speed;
        ClipMotionState state;
        EvaluateClipRootMotion(*walk.constant, input, View(before), View(after), nullptr, motion, state, true, 0);
    };

    // Equal times without looping: no step, identity delta, no foot speeds.
    auto walk = makeWalk();
    ComputeClipStartStopValues(*walk->constant, kClipHumanoid, scratch);
    walk->constant->m_KeepOriginalPositionY = false;
    MotionTransforms motion;
    step(*walk, 0.5f, 0.5f, 1.0f, motion);
    EXPECT_EQ(motion.m_DeltaTime, 0.0f);
    EXPECT_EQ(motion.m_DeltaT, (float4{0, 0, 0, 0}));
    EXPECT_EQ(motion.m_LeftFootSpeed, 0.0f);

    // The time step is the clip time covered over the playback speed; 0 at speed 0.
    walk->constant->m_StopTime = 2.0f;
    // A quarter of a cycle of a 2 s clip is 0.5 s of clip time, and at speed 2 that takes 0.25 s.
    step(*walk, 0.25f, 0.5f, 2.0f, motion);
    EXPECT_FLOAT_EQ(motion.m_DeltaTime, 0.25f);
    step(*walk, 0.25f, 0.5f, 0.0f, motion);
    EXPECT_EQ(motion.m_DeltaTime, 0.0f);
    // The same clip is used for the loop below, where phase and seconds must agree again.
    walk->constant->m_StopTime = 1.0f;

    // A loop wrapping from 0.95 to 0.05 counts one cycle: the step is the motion to the end
    // plus the motion from the start.
    walk->constant->m_LoopTime = true;
    // Time 1.05 is phase 0.05 of cycle 1. Each side of the seam covers about 0.1 units; if the
    // cycle were not counted, z would seem to jump back from 1.9 to 0.1.
    step(*walk, 0.95f, 1.05f, 1.0f, motion);
    MotionTransforms tail, head;
    // Stops just short of 1, because on a looping clip time 1 already wraps to phase 0.
    step(*walk, 0.95f, 0.999999f, 1.0f, tail);
    step(*walk, 0.0f, 0.05f, 1.0f, head);
    EXPECT_NEAR(motion.m_DeltaT.z, tail.m_DeltaT.z + head.m_DeltaT.z, 2e-3f);
    EXPECT_GT(motion.m_DeltaT.z, 0.15f);

    // Loop blend of orientation: no turn; of XZ: no horizontal step and weight 0; of Y: keeps x/z.
    const struct
    {
        bool orientation, xz;
    } blends[] = {{true, false}, {false, true}};
    for (const auto& c : blends)
    {
        // A new clip for each case keeps the blend settings apart, and they are set before the
        // start and stop values are computed.
        auto blended = makeWalk();
        blended->constant->m_LoopBlendOrientation = c.orientation;
        blended->constant->m_LoopBlendPositionXZ = c.xz;
        ComputeClipStartStopValues(*blended->constant, kClipHumanoid, scratch);
        step(*blended, 0.25f, 0.5f, 1.0f, motion);
        if (c.orientation)
        {
            ExpectIdentityRotation(motion.m_DeltaQ);
            // A quarter second at 2 units a second is a step of 0.5, so forward motion has to
            // survive the removal of the turn.
            EXPECT_GT(motion.m_DeltaT.z, 0.4f);
        }
        if (c.xz)
        {
            EXPECT_EQ(motion.m_DeltaT.x, 0.0f);
            EXPECT_EQ(motion.m_DeltaT.z, 0.0f);
            EXPECT_EQ(motion.m_HorizontalWeight, 0.0f);
            // The turn remains when only XZ is blended: 0.125 radians gives a y component of
            // sin(0.0625), about 0.06.
            EXPECT_GT(std::fabs(motion.m_DeltaQ.y), 0.01f);
        }
    }
}

TEST(ClipRootMotion, MirroringSwapsTheFeet)
{
    // The left foot moves along x, the right foot stands.
    std::vector<int32_t> curves = RootCurves();
    // Curves 14 to 20 are goal 0, the left foot, and 21 to 27 goal 1, the right foot.
    for (int32_t i = 14; i < 28; ++i)
        curves.push_back(i);
    BakedClip walk(curves, [](int32_t curve, float time) {
        if (curve == 14)
            return 3.0f * time;
        // These are the Q.w curves of the two feet. They are present in the clip, so they need a
        // stored one to give the identity rotation.
        if (curve == 20 || curve == 27)
            return 1.0f;
        return WalkingRoot(curve, time, 0.0f);
    });
    HeapAllocator scratch(kMemTempAlloc);
    ComputeClipStartStopValues(*walk.constant, kClipHumanoid, scratch);
    const std::vector<float> before = walk.ValuesAt(0.25f);
    const std::vector<float> after = walk.ValuesAt(0.5f);
    for (bool mirror : {false, true})
    {
        ClipEvaluationInput input;
        input.time = 0.5f;
        input.previousTime = 0.25f;
        // Mirroring is asked for through the input, so the same constant and the same samples
        // serve both passes.
        input.mirror = mirror;
        MotionTransforms motion;
        ClipMotionState state;
        EvaluateClipRootMotion(*walk.constant, input, View(before), View(after), nullptr, motion, state, true, 0);
        const float moving = mirror ? motion.m_RightFootSpeed : motion.m_LeftFootSpeed;
        const float standing = mirror ? motion.m_LeftFootSpeed : motion.m_RightFootSpeed;
        // The left foot goes from x = 0.75 to 1.5 in 0.25 s, which is 3 units a second. The root's
        // own 2 units a second must not appear in either foot's speed, and mirroring must only
        // change which foot reports it.
        EXPECT_NEAR(moving, 3.0f, 1e-3f) << mirror;
        EXPECT_NEAR(standing, 0.0f, 1e-5f) << mirror;
    }
}
