/*
 * Checks how the mixer, layer mixer and pose playables combine constant clips into one set of
 * animation values. The fixture binds a small layout, makes clips whose curves hold one value, and
 * reads back both the values and the mask that tells which of them were written. The short path is
 * to build clips, join them with Mix, set layer options, call Evaluate and compare. Tests that
 * need another output, a pose or threads run the steps by hand: ReallocateAnimationTree first,
 * then EvaluateRootMotion, then EvaluateAnimation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "Runtime/Animation/Director/AnimationDirectorTestSupport.h"
#include "Runtime/Animation/Director/AnimationLayerMixerPlayable.h"
#include "Runtime/Animation/Director/AnimationMixerPlayable.h"
#include "Runtime/Animation/Director/AnimationPosePlayable.h"

namespace
{
// Sine and cosine of 45 degrees, so {0, 0, kSin45, kSin45} is a unit quaternion that turns 90
// degrees about z.
constexpr float kSin45 = 0.70710678f;

class AnimationMixerTest : public AnimationDirectorTest
{
protected:
    // The layout set here is only the starting one: a test that needs other values calls SetLayout
    // again, as the skeleton mask test does, and then Clip's curve numbers no longer fit.
    void SetUp() override
    {
        AnimationDirectorTest::SetUp();
        // One position, one rotation, two floats, one integer.
        SetLayout(1, 1, 0, 2, 1);
    }
    // A clip writing position (p, p, p), the rotation, float 0 = f and integer i.
    AnimationClipPlayable* Clip(float p, kolvex::float4 rotation, float f, float i)
    {
        // Nine curves in this order: 0 to 2 position, 3 to 6 rotation, 7 the float, 8 the integer.
        // The binding below and the reference pose in the last test depend on that order.
        AnimationClip& clip = ConstantClip({p, p, p, rotation.x, rotation.y, rotation.z, rotation.w, f, i});
        // Each group gives the first curve of every value of one kind, in the order of SetLayout's
        // arguments. The -1 leaves float 1 without a curve, which gives the tests a value that no
        // such clip writes.
        BindClip(clip, {{0}, {3}, {}, {7, -1}, {8}});
        return New<AnimationClipPlayable>(&clip);
    }
    AnimationClipPlayable* Clip(float p, float f = 0, float i = 0) { return Clip(p, kolvex::kIdentityQuaternion, f, i); }
    const kolvex::ValueArray& Values() const { return *m_Output.values; }
    // The buffer holds some number whether or not it was written, so only the mask can show that a
    // value was left alone.
    bool Written(int kind, int index) const { return m_Output.mask->kinds[kind][index]; }
};
} // namespace

// The weights add up to 0.75. Position x is 2 + 2 + 0.25 = 4.25, z is 4.75 because its default is
// 3, and float 0 is 1 + 1.5 + 2.5 = 5.
TEST_F(AnimationMixerTest, PartialWeightsLeaveTheRestToTheDefaults)
{
    const kolvex::float4 quarterTurn{0, 0, kSin45, kSin45};
    AnimationMixerPlayable* mixer = Mix<AnimationMixerPlayable>({{Clip(4, quarterTurn, 2, 0), 0.5f}, {Clip(8, 6), 0.25f}});
    Evaluate(*mixer);
    // Default position (1, 2, 3) and float 10 take the missing quarter.
    EXPECT_FLOAT_EQ(0.5f * 4 + 0.25f * 8 + 0.25f * 1, Values().positions[0].x);
    EXPECT_FLOAT_EQ(0.5f * 4 + 0.25f * 8 + 0.25f * 3, Values().positions[0].z);
    EXPECT_FLOAT_EQ(0.5f * 2 + 0.25f * 6 + 0.25f * 10, Values().floats[0]);
    const kolvex::float4 q = Values().rotations[0];
    EXPECT_NEAR(1.0f, q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1e-5f) << "the blended rotation is normalised";
    // The sign shows that the quarter turn still pulls the result its way against the identity
    // rotations it is mixed with.
    EXPECT_GT(q.z, 0.0f);
    EXPECT_FALSE(Written(kolvex::kValueFloat, 1)) << "a value no input wrote stays unwritten";
}

// At weight 0.999 the default must still show: 3.996 + 0.001 = 3.997. A mixer that took "nearly 1"
// as full weight would return 4 and miss the 1e-6 tolerance.
TEST_F(AnimationMixerTest, OnlyExactlyFullWeightPassesStraightThrough)
{
    const struct
    {
        float weight;
        float expected;
    } cases[] = {
        {0.999f, 0.999f * 4 + 0.001f * 1},
        {1.0f, 4},
    };
    for (const auto& c : cases)
    {
        AnimationMixerPlayable* mixer = Mix<AnimationMixerPlayable>({{Clip(4), c.weight}});
        Evaluate(*mixer);
        EXPECT_NEAR(c.expected, Values().positions[0].x, 1e-6f) << c.weight;
    }
    AnimationMixerPlayable* none = Mix<AnimationMixerPlayable>({{Clip(4), 0.0f}});
    // Every value is marked as written beforehand, so the false found below can only come from the
    // mixer clearing the mask, not from a mask that was empty already.
    kolvex::SetValueMask(*m_Output.mask, true);
    Evaluate(*none);
    EXPECT_FALSE(Written(kolvex::kValuePosition, 0)) << "with no active input the mixer clears its output";
}

// Inputs 0 and 1 tie at 0.4 with the values 7 and 9. The earlier one has to win, so a comparison
// that let a later equal weight take over would give 9.
TEST_F(AnimationMixerTest, EqualIntegerWeightsKeepTheFirstValue)
{
    AnimationMixerPlayable* mixer = Mix<AnimationMixerPlayable>({{Clip(0, 0, 7), 0.4f}, {Clip(0, 0, 9), 0.4f}, {Clip(0, 0, 3), 0.2f}});
    Evaluate(*mixer);
    EXPECT_EQ(7, Values().integers[0]);
    EXPECT_TRUE(Written(kolvex::kValueInteger, 0));
}

// With a single layer the weight of 0 is ignored: the result is the clip's 4, not the default 1.
// This differs from the plain mixer, which clears its output when its one input has weight 0.
TEST_F(AnimationMixerTest, ALoneOverrideLayerAppliesInFullAtAnyWeight)
{
    AnimationLayerMixerPlayable* layers = Mix<AnimationLayerMixerPlayable>({{Clip(4), 0.0f}});
    Evaluate(*layers);
    EXPECT_FLOAT_EQ(4, Values().positions[0].x);
    EXPECT_FLOAT_EQ(4, layers->GetLayerOutput(0)->values->positions[0].x) << "the layer keeps its result";
}

// Layer 0 gives 4 and layer 1 gives 2. Adding at half weight makes 5, overriding at half weight
// makes 3, and overriding at full weight makes 2. The added clip has no reference pose set, so its
// whole value counts as the offset.
TEST_F(AnimationMixerTest, LayersOverrideOrAddByWeight)
{
    const struct
    {
        bool additive;
        float weight;
        float expected;
    } cases[] = {
        {true, 0.5f, 4 + 0.5f * 2},
        {false, 0.5f, 4 + 0.5f * (2 - 4)},
        {false, 1.0f, 2},
        {true, 0.0f, 4}, // a layer of weight 0 does not take part
    };
    for (const auto& c : cases)
    {
        AnimationLayerMixerPlayable* layers = Mix<AnimationLayerMixerPlayable>({{Clip(4), 1.0f}, {Clip(2), c.weight}});
        layers->SetLayerAdditive(1, c.additive);
        Evaluate(*layers);
        EXPECT_FLOAT_EQ(c.expected, Values().positions[0].x) << c.additive << " " << c.weight;
    }
}

// A layer whose clip leaves values to the ones below reads the layers under it where they
// wrote, and what the output held before elsewhere; an output of a larger layout than the
// bound one gives the same values.
TEST_F(AnimationMixerTest, ALayerKeepingValuesReadsTheLayersBelowIt)
{
    // The base writes position 4, float 0 = 5 and integer 0, so each value the upper layers keep
    // has a known source.
    AnimationClipPlayable* base = Clip(4, 5);
    // Only the position is animated: float 0 and the integer come from below.
    AnimationClip& positionOnly = ConstantClip({2, 2, 2});
    // Empty groups bind nothing but the position. Together with SetWriteDefaultValues(false) this
    // makes the clip leave the other values to the layers below instead of writing their defaults.
    BindClip(positionOnly, {{0}, {}, {}, {}, {}});
    AnimationClipPlayable* upper = New<AnimationClipPlayable>(&positionOnly);
    upper->SetWriteDefaultValues(false);
    AnimationClip& floatOnly = ConstantClip({9});
    BindClip(floatOnly, {{}, {}, {}, {0, -1}, {}});
    AnimationClipPlayable* top = New<AnimationClipPlayable>(&floatOnly);
    top->SetWriteDefaultValues(false);
    AnimationLayerMixerPlayable* layers = Mix<AnimationLayerMixerPlayable>({{base, 1.0f}, {upper, 1.0f}, {top, 0.5f}});

    // Only the output gets the larger layout, with two more values of each kind. The tree is still
    // allocated and evaluated with m_Constant, so nothing may assume that the output has exactly
    // the bound number of values.
    kolvex::PlayableEvalConstant larger = m_Constant;
    for (uint32_t& count : larger.counts.count)
        count += 2;
    kolvex::PlayableEvalOutput largerOutput;
    // A failed assertion leaves the test at once, before the output is used. On success it has to
    // be given back to the same allocator, which the last line of the test does.
    ASSERT_TRUE(kolvex::CreateEvalOutput(larger, largerOutput, m_Allocator));
    for (kolvex::PlayableEvalOutput* output : {&m_Output, &largerOutput})
    {
        SCOPED_TRACE(output == &m_Output ? "bound layout" : "larger layout");
        // Float 1 is bound to no curve of any layer: the value the output held stays.
        output->values->floats[1] = 77;
        ReallocateAnimationTree(*layers, m_Constant);
        // The passes are called directly because the result has to land in the output of this
        // round, not just in m_Output.
        layers->EvaluateRootMotion(m_Constant, kolvex::PlayableEvalInput(), *output);
        layers->EvaluateAnimation(m_Constant, kolvex::PlayableEvalInput(), *output);
        const kolvex::ValueArray& values = *output->values;
        EXPECT_FLOAT_EQ(2, values.positions[0].x) << "the upper layer replaces the position";
        // The blend starts from the base's 5, as the layer in between wrote no float: 5 + 0.5 * 4
        // = 7. Starting from the default 10 would give 9.5.
        EXPECT_FLOAT_EQ(5 + 0.5f * (9 - 5), values.floats[0]) << "the top layer blends over the base's float, kept by the upper layer";
        EXPECT_EQ(77.0f, values.floats[1]);
        EXPECT_TRUE(output->mask->kinds[kolvex::kValueFloat][1]) << "kept values are written";
        EXPECT_EQ(0, values.integers[0]) << "the base's integer, kept by the upper layers";
    }
    kolvex::DestroyEvalOutput(largerOutput, m_Allocator);
}

TEST_F(AnimationMixerTest, ASkeletonMaskBlocksOtherBonesButPassesFloats)
{
    const uint32_t hips = 111, spine = 222;
    // Replaces the fixture's layout with two positions and one float, one position for each bone.
    SetLayout(2, 0, 0, 1, 0);
    // Ties each value to the bone it belongs to: position 0 to the hips, position 1 to the spine.
    // The skeleton mask names bones by the same numbers, and this table lets it decide which
    // positions to block. The float carries 0 in place of a bone.
    const kolvex::BoundValue values[] = {
        {hips, kolvex::kBoundValuePosition, 0},
        {spine, kolvex::kBoundValuePosition, 1},
        {0, kolvex::kBoundValueFloat, 0},
    };
    // Refers to the local array, which therefore has to live until the evaluation below is done.
    m_Constant.values = values;
    m_Constant.valueCount = 3;
    auto clip = [&](float value) {
        AnimationClip& clip = ConstantClip({value, value, value, value, value, value, value});
        // Curves 0 to 2 drive the hips, 3 to 5 the spine and 6 the float, all with the same
        // number, so each result shows which layer it came from.
        BindClip(clip, {{0, 3}, {}, {}, {6}, {}});
        return New<AnimationClipPlayable>(&clip);
    };
    AnimationLayerMixerPlayable* layers = Mix<AnimationLayerMixerPlayable>({{clip(1), 1.0f}, {clip(5), 1.0f}});
    kolvex::animation::SkeletonMaskElement hipsOnly{hips, 1.0f};
    kolvex::animation::SkeletonMask mask;
    mask.m_Data.m_Count = 1;
    mask.m_Data.m_Data.Set(&hipsOnly);
    // The human pose mask is full, which leaves the skeleton mask as the only thing that can hold
    // values of layer 1 back.
    layers->SetLayerMask(1, kolvex::kFullHumanPoseMask, &mask);
    Evaluate(*layers);
    EXPECT_FLOAT_EQ(5, Values().positions[0].x) << "hips from the masked layer";
    EXPECT_FLOAT_EQ(1, Values().positions[1].x) << "spine from the layer below";
    EXPECT_FLOAT_EQ(5, Values().floats[0]) << "floats pass every mask";
    // The masked layer takes no part in root motion, while the layer without a mask does.
    EXPECT_FALSE(layers->ParticipatesInRootMotion(1));
    EXPECT_TRUE(layers->ParticipatesInRootMotion(0));
}

// A layer keeps its own weight beside the input weight. Setting -1 reaches the layer but leaves
// the input weight at 1, so collection has to look at the layer's weight to skip the clip.
TEST_F(AnimationMixerTest, ANegativeLayerWeightSkipsEventCollection)
{
    AnimationClip& clip = ConstantClip({0});
    AnimationEvent& event = clip.m_Events.emplace_back();
    event.time = 0.5f;
    BindClip(clip, {});
    AnimationClipPlayable* withEvents = New<AnimationClipPlayable>(&clip);
    AnimationLayerMixerPlayable* layers = Mix<AnimationLayerMixerPlayable>({{Clip(1), 1.0f}, {withEvents, 1.0f}});
    layers->SetInputWeight(1, -1.0f);
    EXPECT_EQ(-1.0f, layers->GetLayer(1).weight);
    EXPECT_EQ(1.0f, layers->GetInputWeight(1)) << "the input weight refuses a negative value";
    Evaluate(*layers);
    dynamic_array<ClipEventRecord> events(kMemTempAlloc);
    layers->CollectClipEvents(events, 1.0f);
    EXPECT_TRUE(events.empty());
    // A positive weight brings the event back. It is recorded with the incoming weight times the
    // layer's: 1 * 0.5 = 0.5.
    layers->SetInputWeight(1, 0.5f);
    layers->CollectClipEvents(events, 1.0f);
    ASSERT_EQ(1u, events.size());
    EXPECT_FLOAT_EQ(0.5f, events[0].clipInfo.weight);
}

TEST_F(AnimationMixerTest, APoseReplaysWhatItCapturedOrTheDefaults)
{
    AnimationMixerPlayable* mixer = Mix<AnimationMixerPlayable>({{Clip(4, 2, 5), 1.0f}});
    Evaluate(*mixer);
    AnimationPosePlayable* pose = New<AnimationPosePlayable>();
    // A pose keeps its own buffers, so it must be allocated before anything can be captured into
    // it.
    ReallocateAnimationTree(*pose, m_Constant);
    pose->CapturePoses(m_Constant, m_Output); // nothing requested: nothing captured
    EXPECT_FALSE(pose->GetPose().mask->kinds[kolvex::kValuePosition][0]);
    pose->SetCaptureRequested(true);
    pose->CapturePoses(m_Constant, m_Output);
    // A capture uses up its request, so later calls leave the stored pose as it is until a new
    // request is made.
    EXPECT_FALSE(pose->IsCaptureRequested());

    // A separate output proves that the values come from the pose, since m_Output still holds the
    // mixer's result.
    kolvex::PlayableEvalOutput replay = NewOutput();
    pose->EvaluateRootMotion(m_Constant, {}, replay);
    pose->EvaluateAnimation(m_Constant, {}, replay);
    EXPECT_FLOAT_EQ(4, replay.values->positions[0].x);
    EXPECT_FLOAT_EQ(2, replay.values->floats[0]);
    EXPECT_EQ(5, replay.values->integers[0]);
    EXPECT_FALSE(replay.mask->kinds[kolvex::kValueFloat][1]) << "only what the source wrote is replayed";

    // The captured 4 and 2 give way to the defaults 1 and 10 without a new capture or allocation.
    pose->SetUseDefaults(true);
    pose->EvaluateAnimation(m_Constant, {}, replay);
    EXPECT_FLOAT_EQ(1, replay.values->positions[0].x);
    EXPECT_FLOAT_EQ(10, replay.values->floats[0]);
}

TEST_F(AnimationMixerTest, TreesOfDifferentAnimatorsEvaluateOnTheirOwnThreads)
{
    // Each animator evaluates its own tree in its own job; trees share clips and nothing else.
    constexpr int kTrees = 4;
    AnimationMixerPlayable* trees[kTrees];
    kolvex::PlayableEvalOutput outputs[kTrees];
    for (int t = 0; t < kTrees; ++t)
    {
        trees[t] = Mix<AnimationMixerPlayable>({{Clip(float(t)), 0.5f}, {Clip(8), 0.5f}});
        // Allocation and output creation happen here on the test's thread, before the first job
        // starts. The jobs then only evaluate, each with its own tree and output, and share
        // m_Constant for reading.
        ReallocateAnimationTree(*trees[t], m_Constant);
        outputs[t] = NewOutput();
    }
    std::vector<std::thread> jobs;
    for (int t = 0; t < kTrees; ++t)
    {
        // The index is captured by value because the loop goes on changing it while earlier jobs
        // run. The arrays are captured by reference and outlive the jobs, which are joined below.
        jobs.emplace_back([&, t] {
            for (int frame = 0; frame < 50; ++frame)
            {
                trees[t]->EvaluateRootMotion(m_Constant, {}, outputs[t]);
                trees[t]->EvaluateAnimation(m_Constant, {}, outputs[t]);
            }
        });
    }
    // Joining comes before the results are read, and also before the vector goes away, because
    // destroying a std::thread that is still joinable ends the program.
    for (std::thread& job : jobs)
        job.join();
    for (int t = 0; t < kTrees; ++t)
        EXPECT_FLOAT_EQ(0.5f * float(t) + 4, outputs[t].values->positions[0].x) << t;
}

TEST_F(AnimationMixerTest, AnAdditiveLayerAddsItsOffsetFromTheReferencePose)
{
    AnimationClipPlayable* offset = Clip(3, 2);
    kolvex::ClipMuscleConstant& muscle = *offset->GetClip()->GetMuscleClip();
    // One entry for each of the nine curves that Clip makes, taken from the clip's own allocator.
    // The assertion stops the test before the loop would write to an array that could not be
    // allocated.
    ASSERT_TRUE(kolvex::AllocateCountedArray(muscle.m_ValueArrayReferencePose, 9, offset->GetClip()->GetMuscleClipAllocator()));
    for (uint32_t curve = 0; curve < 9; ++curve)
        muscle.m_ValueArrayReferencePose[curve] = 1.0f;
    AnimationLayerMixerPlayable* layers = Mix<AnimationLayerMixerPlayable>({{Clip(4, 5), 1.0f}, {offset, 0.5f}});
    // Only the difference from the reference pose is added: half of 3 - 1 on top of 4 gives 5, and
    // half of 2 - 1 on top of 5 gives 5.5. Adding the clip's full values would give 5.5 and 6.
    layers->SetLayerAdditive(1, true);
    Evaluate(*layers);
    EXPECT_FLOAT_EQ(4 + 0.5f * (3 - 1), Values().positions[0].x);
    EXPECT_FLOAT_EQ(5 + 0.5f * (2 - 1), Values().floats[0]);
}
