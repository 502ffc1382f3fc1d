/*
 * Checks how a clip playable turns playback time into event windows, sampled values and root
 * motion, and how it lets go of a clip's data. A test typically describes the value layout, builds
 * a clip and binds its curves to that layout, in that order, then moves time and evaluates or
 * collects. Results land in the fixture's shared output, where a value and its mask flag are
 * checked together, because a default can look the same as a sample. Event tests skip evaluation
 * and read the collected window, which depends on the previous time, the current time and the
 * weight kept from the last collect.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Animation/Director/AnimationDirectorTestSupport.h"

namespace
{
// Global because the dispatcher is a plain function that gets no pointer to the test. It outlives
// a single test, so SetUp has to empty it.
std::vector<std::string> s_ClipEventsFired;
void RecordClipEvent(const AnimationEvent& event, Object*, void*, void*)
{
    s_ClipEventsFired.push_back(event.functionName.c_str());
}

class AnimationClipPlayableTest : public AnimationDirectorTest
{
protected:
    void SetUp() override
    {
        AnimationDirectorTest::SetUp();
        SetAnimationEventDispatcher(&RecordClipEvent);
        s_ClipEventsFired.clear();
    }
    void TearDown() override
    {
        // The dispatcher is global too: left in place, it would go on recording events fired by
        // later tests.
        SetAnimationEventDispatcher(nullptr);
        AnimationDirectorTest::TearDown();
    }
    // A bound clip with one event and a float curve of value 5.
    AnimationClipPlayable* EventClip(float eventTime, float length = 1.0f)
    {
        // The layout's five counts and BindClip's five lists share one order: positions,
        // rotations, scales, floats, integers. A list holds one entry per value, the index of its
        // first curve, or -1 for none; here float 0 reads curve 0.
        SetLayout(0, 0, 0, 1, 0);
        AnimationClip& clip = ConstantClip({5.0f}, length);
        AnimationEvent& event = clip.m_Events.emplace_back();
        event.time = eventTime;
        event.functionName = "Hit";
        BindClip(clip, {{}, {}, {}, {0}, {}});
        AnimationClipPlayable* playable = New<AnimationClipPlayable>(&clip);
        // The event tests go on to move time and collect without an evaluation, so the allocation
        // an evaluation would have made is done here.
        ReallocateAnimationTree(*playable, m_Constant);
        return playable;
    }
    // Collecting also changes the playable: it stores the weight passed in, and the next collect
    // compares against it to tell whether the clip has just become active or inactive. Calling
    // this twice is therefore not the same as calling it once.
    ClipEventRecord CollectOne(AnimationClipPlayable& playable, float weight = 1.0f)
    {
        dynamic_array<ClipEventRecord> events(kMemTempAlloc);
        playable.CollectClipEvents(events, weight);
        EXPECT_EQ(1u, events.size());
        // The size check above does not stop the test, so an empty result yields a default record
        // instead of an access out of range.
        return events.empty() ? ClipEventRecord() : events[0];
    }
};
} // namespace

TEST_F(AnimationClipPlayableTest, AZeroLengthClipSamplesAtTheStartAndWindowsWithLengthOne)
{
    AnimationClipPlayable* playable = EventClip(0.0f, 0.0f);
    playable->SetTime(0.5);
    EXPECT_EQ(0.0f, playable->GetNormalizedTime());
    Evaluate(*playable);
    EXPECT_EQ(0.0f, playable->GetMemory().lastSampleTime);
    EXPECT_FLOAT_EQ(5.0f, m_Output.values->floats[0]);
    const ClipEventRecord record = CollectOne(*playable);
    // Dividing by the clip's length of zero would show up here as infinity or NaN.
    EXPECT_TRUE(std::isfinite(record.startTime) && std::isfinite(record.endTime));
    EXPECT_FLOAT_EQ(0.0f, record.endTime);
}

TEST_F(AnimationClipPlayableTest, BecomingActiveOnAnEventsTimeFiresIt)
{
    AnimationClipPlayable* playable = EventClip(0.5f);
    playable->SetTime(0.5);
    // A seek is held for one frame: the advance after SetTime leaves the time at the sought value.
    // This call uses that frame up, so the next advance really moves from 0.5 to 0.6.
    playable->AdvanceTime(0.0); // the frame of the seek
    // A stored weight of 0 means the clip was inactive until now, so the collect below, with
    // weight 1, sees it becoming active.
    playable->SetEventWeight(0.0f);
    playable->AdvanceTime(0.1);
    ClipEventRecord first = CollectOne(*playable);
    // On becoming active the start is moved back by 1e-6, which puts an event at exactly 0.5
    // strictly inside the window. The clip is one second long, so seconds and normalized time have
    // the same numbers here.
    EXPECT_FLOAT_EQ(0.5f - 1e-6f, first.startTime);
    EXPECT_EQ(playable->GetClip()->GetInstanceID(), first.clipInfo.instanceID);
    playable->GetClip()->FireAnimationEvents(first.ToWindow(), nullptr);
    EXPECT_EQ(std::vector<std::string>{"Hit"}, s_ClipEventsFired);

    // Still active on the next frame: the window starts where the last one ended.
    playable->AdvanceTime(0.1);
    // The first collect stored weight 1, so the clip no longer counts as newly active and the
    // start is a plain 0.6. Moving it back again would make this window overlap the last one and
    // could fire an event twice.
    ClipEventRecord second = CollectOne(*playable);
    EXPECT_FLOAT_EQ(0.6f, second.startTime);
    EXPECT_FLOAT_EQ(0.7f, second.endTime);
}

TEST_F(AnimationClipPlayableTest, WindowsFollowSeeksUnlessTheStateMachineSetsOne)
{
    AnimationClipPlayable* playable = EventClip(0.9f);
    playable->AdvanceTime(0.2);
    playable->SetTime(0.7);
    playable->AdvanceTime(0.1); // the seek holds for this frame
    ClipEventRecord seek = CollectOne(*playable);
    // The window runs from the time before the seek, 0.2, to the sought time, 0.7, and the 0.1
    // advance adds nothing. The playable has never been active, so its start is moved back by 1e-6
    // as well.
    EXPECT_FLOAT_EQ(0.2f - 1e-6f, seek.startTime);
    EXPECT_FLOAT_EQ(0.7f, seek.endTime);

    // No time passes between the two collects, so the change from 0.2..0.7 to 0.1..0.3 comes from
    // the explicit window alone.
    playable->SetEventWindow(0.1f, 0.3f);
    ClipEventRecord explicitWindow = CollectOne(*playable);
    EXPECT_FLOAT_EQ(0.1f, explicitWindow.startTime);
    EXPECT_FLOAT_EQ(0.3f, explicitWindow.endTime);
}

TEST_F(AnimationClipPlayableTest, WindowsAcrossLoopsAndBackwardsPlayback)
{
    AnimationClipPlayable* playable = EventClip(0.5f);
    const struct
    {
        // With speed -1 the clip time is the length less the local time within its cycle. Local
        // 0.25 to 0.5 thus reads 0.75 to 0.5. Local 1.25 to 0.75 reads 0.75 to 0.25, and crossing
        // the wrap takes one length off the end, giving -0.75. Forwards, 0.75 to 1.25 reads 0.75
        // to 0.25, and the end gains one length instead.
        double previous, current;
        float speed;
        float start, end;
    } cases[] = {
        {0.75, 1.25, 1.0f, 0.75f, 1.25f}, // the end moves forward one length
        {0.25, 0.5, -1.0f, 0.75f, 0.5f},  // reversed inside the clip
        {1.25, 0.75, -1.0f, 0.75f, -0.75f}, // back one length across the wrap
    };
    for (const auto& c : cases)
    {
        playable->SetSpeedFactor(c.speed);
        // Marks the clip as already active, so the start is not moved back by 1e-6 and can be
        // compared directly.
        playable->SetEventWeight(1.0f);
        // SetTime keeps the time it replaces as the previous time, so two calls in a row produce a
        // window between exactly these two times.
        playable->SetTime(c.previous);
        playable->SetTime(c.current);
        ClipEventRecord record = CollectOne(*playable);
        EXPECT_FLOAT_EQ(c.start, record.startTime) << c.previous << " -> " << c.current;
        EXPECT_FLOAT_EQ(c.end, record.endTime) << c.previous << " -> " << c.current;
        EXPECT_EQ(c.speed, record.speed);
    }
}

TEST_F(AnimationClipPlayableTest, BecomingInactiveStopsTheWindowAtTheTransitionEnd)
{
    AnimationClipPlayable* playable = EventClip(0.9f);
    ClipTransitionTiming timing{0.5f, 0.25f, false};
    // The playable keeps the pointer, not a copy, so the timing has to stay alive for as long as
    // events are collected.
    playable->SetOwningStateMachine(&timing);
    playable->GetStateInfo().speedMultiplier = 1.0f;
    playable->SetEventWeight(1.0f);
    playable->SetTime(0.6);
    playable->SetTime(0.95);
    // Weight 0 after a stored weight of 1 is the frame in which the clip goes inactive. It still
    // reports one last window, flagged to fire although its weight is zero. Time went from 0.6 to
    // 0.95, but the end is cut to 0.5 + 0.25 = 0.75, which leaves the event at 0.9 outside.
    ClipEventRecord record = CollectOne(*playable, 0.0f);
    EXPECT_FLOAT_EQ(0.75f, record.endTime) << "exit time 0.5 plus a quarter of the clip";
    EXPECT_FLOAT_EQ(0.6f, record.startTime);
    EXPECT_TRUE(record.fireAtZero);
    dynamic_array<ClipEventRecord> none(kMemTempAlloc);
    // The collect above stored weight 0, so now both the last and the present weight are zero and
    // there is no final window left to report.
    playable->CollectClipEvents(none, 0.0f);
    EXPECT_TRUE(none.empty()) << "an inactive clip reports nothing";
}

TEST_F(AnimationClipPlayableTest, AnEmptyStateHoldsOrLeavesTheValuesBelow)
{
    SetLayout(1, 0, 0, 2, 1);
    kolvex::ValueArray* below = NewValues();
    below->positions[0] = kolvex::float4{7, 8, 9, 0};
    below->floats[0] = 1.5f;
    below->floats[1] = 2.5f;
    below->integers[0] = 42;
    // Makes position 0 the root's position, which sets it apart from the other values: its flag is
    // expected to be false in both passes of the loop.
    m_Constant.rootPositionIndex = 0;
    m_Constant.rootTransformBound = true;
    kolvex::PlayableEvalInput input;
    input.currentValues = below;
    for (bool writeDefaults : {false, true})
    {
        AnimationClipPlayable* empty = New<AnimationClipPlayable>();
        empty->SetWriteDefaultValues(writeDefaults);
        // With the flags all set beforehand, a false one afterwards must have been cleared by the
        // evaluation.
        kolvex::SetValueMask(*m_Output.mask, true);
        Evaluate(*empty, input);
        const kolvex::ValueArrayMask& mask = *m_Output.mask;
        // Without write defaults an empty state passes on the values from below and flags them as
        // written. With write defaults it leaves the flags off, so the output's contents do not
        // count and are not checked.
        EXPECT_EQ(!writeDefaults, mask.kinds[kolvex::kValueFloat][1]) << writeDefaults;
        EXPECT_EQ(!writeDefaults, mask.kinds[kolvex::kValueInteger][0]) << writeDefaults;
        EXPECT_FALSE(mask.kinds[kolvex::kValuePosition][0]) << "root values are not written by the animation pass";
        if (!writeDefaults)
        {
            EXPECT_EQ(2.5f, m_Output.values->floats[1]);
            EXPECT_EQ(42, m_Output.values->integers[0]);
        }
    }
}

TEST_F(AnimationClipPlayableTest, SamplingWritesAnimatedValuesAndDefaultsElsewhere)
{
    SetLayout(1, 1, 0, 2, 1);
    m_Constant.rootPositionIndex = 0;
    m_Constant.rootTransformBound = true;
    // Curves: position (1, 2, 3)... at 0..2, rotation (0, 0, 0, 2) at 3..6, float at 7, integer at 8.
    AnimationClip& clip = ConstantClip({4, 5, 6, 0, 0, 0, 2, 0.5f, 6.7f});
    BindClip(clip, {{0}, {3}, {}, {7, -1}, {8}});
    AnimationClipPlayable* playable = New<AnimationClipPlayable>(&clip);
    // EvaluateAnimation is called directly below, without the walk that reallocates flagged
    // playables before an evaluation, so the buffers have to be there already.
    ReallocateAnimationTree(*playable, m_Constant);
    // The animation pass alone runs the root-motion pass (and its sampling) first.
    playable->EvaluateAnimation(m_Constant, kolvex::PlayableEvalInput(), m_Output);
    const kolvex::ValueArray& values = *m_Output.values;
    EXPECT_EQ((kolvex::float4{4, 5, 6, 0}), values.positions[0]);
    // The sampled rotation (0, 0, 0, 2) is normalized to length one, which gives the identity.
    EXPECT_EQ(kolvex::kIdentityQuaternion, values.rotations[0]);
    EXPECT_EQ(0.5f, values.floats[0]);
    EXPECT_EQ(11.0f, values.floats[1]) << "not animated: the default";
    EXPECT_FALSE(m_Output.mask->kinds[kolvex::kValueFloat][1]) << "defaults are left to the level above";
    // The curve holds 6.7; an integer value drops the fraction and does not round up to 7.
    EXPECT_EQ(6, values.integers[0]);

    playable->SetWriteDefaultValues(false);
    kolvex::ValueArray* below = NewValues();
    below->floats[1] = -3;
    kolvex::PlayableEvalInput input;
    input.currentValues = below;
    // The root-motion pass samples the clip and the animation pass writes from that sample, so
    // this is the order in which a frame runs them.
    playable->EvaluateRootMotion(m_Constant, input, m_Output);
    playable->EvaluateAnimation(m_Constant, input, m_Output);
    EXPECT_EQ(-3.0f, values.floats[1]) << "without write defaults the value below is kept and written";
    EXPECT_TRUE(m_Output.mask->kinds[kolvex::kValueFloat][1]);
}

// A value whose curves run past the clip's sample is not animated; a sampled rotation of
// zero or of a length that overflows becomes the identity; a requested float mask leaves
// the floats outside it untouched.
TEST_F(AnimationClipPlayableTest, OnlyCurvesInsideTheSampleAnimateTheirValues)
{
    // The clip has 16 curves, 0 to 15. A position or scale needs three in a row and a rotation
    // four, so a value is animated only if its last curve is at most 15: scale 0 at 13 ends on 15
    // and fits, while position 1 at 14 would end on 16.
    SetLayout(2, 4, 1, 3, 0);
    // Curves: rotation (0, 0, 3, 4) at 0..3, rotation (1e30, 0, 0, 0) at 4..7, position
    // (1, 2, 3) at 8..10, float 0.25 at 11, zeros at 12..15.
    AnimationClip& clip = ConstantClip({0, 0, 3, 4, 1e30f, 0, 0, 0, 1, 2, 3, 0.25f, 0, 0, 0, 0});
    BindClip(clip, {{8, 14}, {0, 4, 12, 13}, {13}, {11, 16, -1}, {}});
    AnimationClipPlayable* playable = New<AnimationClipPlayable>(&clip);
    const struct
    {
        int kind;
        uint32_t index;
        // The expected mask flag. Several rows need it to tell a sample from a default: positions
        // 0 and 1 both read (1, 2, 3), and rotations 1 to 3 all read the identity, though only the
        // last of them is unanimated.
        bool animated;
        kolvex::float4 value;
    } cases[] = {
        {kolvex::kValuePosition, 0, true, {1, 2, 3, 0}},
        {kolvex::kValuePosition, 1, false, {1, 2, 3, 0}}, // curves 14..16 of 16
        {kolvex::kValueRotation, 0, true, kolvex::QuatNormalize({0, 0, 3, 4})},
        {kolvex::kValueRotation, 1, true, kolvex::kIdentityQuaternion}, // length overflows
        {kolvex::kValueRotation, 2, true, kolvex::kIdentityQuaternion}, // zero
        {kolvex::kValueRotation, 3, false, kolvex::kIdentityQuaternion}, // curves 13..16 of 16
        {kolvex::kValueScale, 0, true, {0, 0, 0, 1}},                     // curves 13..15: the last that fit
        {kolvex::kValueFloat, 0, true, {0.25f, 0, 0, 0}},
        {kolvex::kValueFloat, 1, false, {11, 0, 0, 0}}, // curve 16 of 16
        {kolvex::kValueFloat, 2, false, {12, 0, 0, 0}}, // not bound
    };
    Evaluate(*playable);
    const kolvex::ValueArray& values = *m_Output.values;
    for (const auto& c : cases)
    {
        const kolvex::float4 value = c.kind == kolvex::kValueFloat ? kolvex::float4{values.floats[c.index], 0, 0, 0} : values.Vectors(c.kind)[c.index];
        // Compares bits, which is stricter than ==: a negative zero would not pass for a zero.
        EXPECT_EQ(0, std::memcmp(&c.value, &value, sizeof(value))) << "kind " << c.kind << " value " << c.index;
        EXPECT_EQ(c.animated, m_Output.mask->kinds[c.kind][c.index]) << "kind " << c.kind << " value " << c.index;
    }

    // Only the requested floats are written; the others keep what the output held.
    kolvex::ValueArrayMask* requested = kolvex::CreateValueArrayMask(m_Constant.counts, m_Allocator);
    requested->kinds[kolvex::kValueFloat][1] = true;
    // The first evaluation left 0.25 and a set flag here. Both are overwritten so that a second
    // write to this float could not go unnoticed.
    m_Output.values->floats[0] = -1;
    m_Output.mask->kinds[kolvex::kValueFloat][0] = false;
    kolvex::PlayableEvalInput input;
    input.requestedMask = requested;
    Evaluate(*playable, input);
    EXPECT_EQ(-1.0f, values.floats[0]) << "not requested";
    EXPECT_FALSE(m_Output.mask->kinds[kolvex::kValueFloat][0]);
    EXPECT_EQ(11.0f, values.floats[1]) << "requested, past the sample: the default";
    EXPECT_EQ((kolvex::float4{1, 2, 3, 0}), values.positions[0]) << "the vector kinds ignore the requested mask";
    kolvex::DestroyValueArrayMask(requested, m_Allocator);
}

// A playable without a clip holds nothing, so the walk before each evaluation leaves it
// allocated instead of allocating it again; giving it a clip flags it again.
TEST_F(AnimationClipPlayableTest, APlayableWithoutAClipStaysAllocatedUntilItGetsOne)
{
    SetLayout(0, 0, 0, 1, 0);
    AnimationClip& clip = ConstantClip({3});
    BindClip(clip, {{}, {}, {}, {0}, {}});
    AnimationClipPlayable* playable = New<AnimationClipPlayable>();
    // Replacing no clip with no clip is not a change of clip.
    playable->SetClip(nullptr);
    ReallocateAnimationTree(*playable, m_Constant);
    EXPECT_TRUE(playable->IsAllocated());
    EXPECT_FALSE(playable->NeedsReallocation());
    Evaluate(*playable);
    EXPECT_FALSE(m_Output.mask->kinds[kolvex::kValueFloat][0]) << "nothing sampled";

    playable->SetClip(&clip);
    EXPECT_TRUE(playable->NeedsReallocation());
    // Evaluating first walks the tree and allocates what is flagged, so the new clip is sampled in
    // this same call without an explicit reallocation.
    Evaluate(*playable);
    EXPECT_FALSE(playable->NeedsReallocation());
    EXPECT_EQ(3.0f, m_Output.values->floats[0]);
    EXPECT_TRUE(m_Output.mask->kinds[kolvex::kValueFloat][0]);
}

TEST_F(AnimationClipPlayableTest, ChangingTheClipFlagsTheRootForReallocation)
{
    SetLayout(0, 0, 0, 1, 0);
    AnimationClip& first = ConstantClip({1});
    AnimationClip& second = ConstantClip({2});
    BindClip(first, {{}, {}, {}, {0}, {}});
    BindClip(second, {{}, {}, {}, {0}, {}});
    AnimationClipPlayable* parent = New<AnimationClipPlayable>();
    AnimationClipPlayable* child = New<AnimationClipPlayable>(&first);
    ASSERT_TRUE(ConnectPlayables(child, parent, 0, -1));
    // Clears the flags left from construction and connecting, so that those seen after SetClip can
    // only come from SetClip.
    ReallocateAnimationTree(*parent, m_Constant);
    EXPECT_TRUE(child->IsAllocated());
    EXPECT_EQ(parent, AnimationPlayable::FindAnimationRoot(child));
    child->SetClip(&second);
    EXPECT_TRUE(child->NeedsReallocation());
    // The flag has to reach the root as well, because reallocation starts there and not at the
    // playable that changed.
    EXPECT_TRUE(parent->SubtreeNeedsReallocation());
    ReallocateAnimationTree(*parent, m_Constant);
    EXPECT_FALSE(child->NeedsReallocation());
    EXPECT_FALSE(parent->SubtreeNeedsReallocation());
    // Reallocating clears the reallocation flags but not this one, which still reports the earlier
    // connection.
    EXPECT_TRUE(parent->HasTopologyChanged()) << "the connection changed the inputs";
    dynamic_array<AnimationClip*> clips(kMemTempAlloc);
    parent->CollectAnimationClips(clips);
    // The parent has no clip and adds nothing; the single entry is the child's new clip, found by
    // walking the inputs.
    ASSERT_EQ(1u, clips.size());
    EXPECT_EQ(&second, clips[0]);
}

TEST_F(AnimationClipPlayableTest, EulerCurvesBecomeRotationsInTheirOrder)
{
    SetLayout(0, 2, 0, 0, 0);
    // Value 0: 90 degrees about z; value 1: 90 about x, then 90 about y (order XYZ).
    AnimationClip& clip = ConstantClip({0, 0, 90, 90, 90, 0});
    // Both rotations have no quaternion curve, so what is written can only come from the Euler
    // curves set below.
    BindClip(clip, {{}, {-1, -1}, {}, {}, {}});
    static const int32_t eulerCurves[2] = {0, 3};
    static const uint8_t orders[2] = {kolvex::kEulerZXY, kolvex::kEulerXYZ};
    // The last record is the one BindClip has just added. It is reached through a const view,
    // hence the cast, and it keeps bare pointers to the two arrays, which are static so that they
    // outlive it.
    kolvex::ClipBindingRecord& record = const_cast<kolvex::ClipBindingRecord&>(m_Constant.clipBindings[m_Constant.clipBindingCount - 1]);
    record.eulerCurveIndices = eulerCurves;
    record.eulerRotationOrders = orders;
    AnimationClipPlayable* playable = New<AnimationClipPlayable>(&clip);
    Evaluate(*playable);
    const float h = 0.70710678f;
    const kolvex::float4 aboutZ = m_Output.values->rotations[0];
    EXPECT_NEAR(h, aboutZ.z, 1e-5f);
    EXPECT_NEAR(h, aboutZ.w, 1e-5f);
    EXPECT_TRUE(m_Output.mask->kinds[kolvex::kValueRotation][0]);
    // y(90) * x(90): (0.5, 0.5, -0.5, 0.5).
    const kolvex::float4 both = m_Output.values->rotations[1];
    EXPECT_NEAR(0.5f, both.x, 1e-5f);
    EXPECT_NEAR(0.5f, both.y, 1e-5f);
    // The sign of z shows the order. Turning about x first and then y gives y(90) * x(90) with z =
    // -0.5; the opposite order would give the same x, y and w but z = +0.5.
    EXPECT_NEAR(-0.5f, both.z, 1e-5f);
    EXPECT_NEAR(0.5f, both.w, 1e-5f);
}

// A binding without euler indices, one whose indices hold no curve and one with an euler
// curve on another rotation write the quaternion-curve rotations as the same bits and flags.
TEST_F(AnimationClipPlayableTest, QuaternionRotationsAreTheSameBitsWhateverTheEulerIndices)
{
    SetLayout(0, 5, 0, 0, 0);
    // Quaternions: unnormalised (0, 0, -3, 4) at 0, zero at 4, overflowing at 8, one running
    // past the sample at 13; Euler angles (0, 0, 90) at 12..14 for value 4 only.
    AnimationClip& clip = ConstantClip({0, 0, -3, 4, 0, 0, 0, 0, 1e30f, 1e30f, 0, 0, 0, 0, 90});
    // The clip has 15 curves, so the rotation at 13 would need curves 13 to 16 and is not
    // animated.
    BindClip(clip, {{}, {0, 4, 8, 13, -1}, {}, {}, {}});
    static const int32_t noCurve[5] = {-1, -1, -1, -1, -1};
    static const int32_t otherRotation[5] = {-1, -1, -1, -1, 12};
    const struct
    {
        const char* name;
        const int32_t* eulerCurveIndices;
    } cases[] = {{"no euler indices", nullptr}, {"euler indices without a curve", noCurve}, {"an euler curve on another rotation", otherRotation}};
    kolvex::ClipBindingRecord& record = const_cast<kolvex::ClipBindingRecord&>(m_Constant.clipBindings[m_Constant.clipBindingCount - 1]);
    AnimationClipPlayable* playable = New<AnimationClipPlayable>(&clip);
    // Rotation 4 is left out of the comparison because the last case gives it an Euler curve and
    // is meant to change it.
    constexpr uint32_t kCompared = 4;
    kolvex::float4 expected[kCompared];
    bool expectedWritten[kCompared];
    for (const auto& c : cases)
    {
        record.eulerCurveIndices = c.eulerCurveIndices;
        for (uint32_t i = 0; i < 5; ++i)
        {
            // The output is shared by the three cases. Without this reset, a case that wrote
            // nothing would still show the previous case's results and pass.
            m_Output.values->rotations[i] = kolvex::float4{9, 9, 9, 9};
            m_Output.mask->kinds[kolvex::kValueRotation][i] = false;
        }
        Evaluate(*playable);
        // The first case has no Euler indices at all and serves as the reference for the other
        // two.
        if (&c == &cases[0])
        {
            std::memcpy(expected, m_Output.values->rotations, sizeof(expected));
            std::memcpy(expectedWritten, m_Output.mask->kinds[kolvex::kValueRotation], sizeof(expectedWritten));
            // Guards the reference itself: if no rotation were written, the three cases would
            // agree without proving anything.
            EXPECT_TRUE(expectedWritten[0]);
            continue;
        }
        EXPECT_EQ(0, std::memcmp(expected, m_Output.values->rotations, sizeof(expected))) << c.name;
        EXPECT_EQ(0, std::memcmp(expectedWritten, m_Output.mask->kinds[kolvex::kValueRotation], sizeof(expectedWritten))) << c.name;
    }
    // Looks at what the last case left behind, the only one with an Euler curve for rotation 4.
    EXPECT_TRUE(m_Output.mask->kinds[kolvex::kValueRotation][4]) << "the euler curve applies";
    record.eulerCurveIndices = nullptr;
}

TEST_F(AnimationClipPlayableTest, AClipAnimatingTheRootTransformMovesTheRoot)
{
    SetLayout(1, 1, 0, 0, 0);
    // Value 0 of both kinds is the root's, so the clip's position and rotation curves drive the
    // root transform instead of an ordinary bone.
    m_Constant.rootPositionIndex = 0;
    m_Constant.rootRotationIndex = 0;
    m_Constant.rootTransformBound = true;
    // Over one second the root goes from x = 0 to x = 2 and turns 90 degrees about y (Euler
    // curves 3-5).
    AnimationClip& clip = DenseClip({{0, 0, 0, 0, 0, 0}, {2, 0, 0, 0, 90, 0}}, 1.0f, 1.0f);
    BindClip(clip, {{0}, {-1}, {}, {}, {}});
    static const int32_t eulerCurves[1] = {3};
    static const uint8_t orders[1] = {kolvex::kEulerZXY};
    kolvex::ClipBindingRecord& record = const_cast<kolvex::ClipBindingRecord&>(m_Constant.clipBindings[m_Constant.clipBindingCount - 1]);
    record.eulerCurveIndices = eulerCurves;
    record.eulerRotationOrders = orders;
    AnimationClipPlayable* playable = New<AnimationClipPlayable>(&clip);
    playable->SetTime(0.75);
    // Has to follow SetTime, which stores a previous time of its own. Together they make a step
    // from 0.25 to 0.75, the 0.5 seconds checked below.
    playable->SetPreviousLocalTime(0.25);
    kolvex::PlayableEvalInput input;
    input.rootMotionRequested = true;
    Evaluate(*playable, input);
    EXPECT_TRUE(m_Output.hasRootMotion);
    EXPECT_FLOAT_EQ(m_Output.motion.m_DeltaTime, 0.5f);
    // From (0.5, 0, 0) turned 22.5 degrees to (1.5, 0, 0) turned 67.5 degrees: one unit along
    // x seen from the earlier root, and a 45-degree turn.
    const double earlier = 22.5 * 3.14159265358979 / 180.0;
    // The step of (1, 0, 0) is turned back by the earlier 22.5 degrees, giving x = cos 22.5 =
    // 0.924 and z = sin 22.5 = 0.383. The 45-degree turn has the same two numbers in its
    // quaternion, as that uses half the angle: y = sin 22.5 and w = cos 22.5.
    EXPECT_NEAR(m_Output.motion.m_DeltaT.x, float(std::cos(earlier)), 1e-4f);
    EXPECT_NEAR(m_Output.motion.m_DeltaT.z, float(std::sin(earlier)), 1e-4f);
    EXPECT_NEAR(m_Output.motion.m_DeltaQ.y, 0.38268343f, 1e-4f);
    EXPECT_NEAR(m_Output.motion.m_DeltaQ.w, 0.92387953f, 1e-4f);

    // Without root motion requested the record stays at rest.
    Evaluate(*playable);
    // The output still held the motion of the first evaluation, so a zero here shows that the
    // record is reset and not merely skipped.
    EXPECT_EQ(m_Output.motion.m_DeltaT, (kolvex::float4{0, 0, 0, 0}));
}

TEST_F(AnimationClipPlayableTest, ClearedOrDestroyedClipDataIsDroppedFromThePlayable)
{
    SetLayout(0, 0, 0, 1, 0);
    AnimationClip& clip = ConstantClip({1});
    BindClip(clip, {{}, {}, {}, {0}, {}});
    AnimationClipPlayable* playable = New<AnimationClipPlayable>(&clip);
    ReallocateAnimationTree(*playable, m_Constant);
    // Makes sure something is bound first; otherwise the null checks below would hold without
    // anything having been dropped.
    ASSERT_NE(nullptr, playable->GetMemory().constant);

    clip.ClipWasModified(true); // frees the compiled clip the buffers were bound to
    EXPECT_EQ(nullptr, playable->GetMemory().constant);
    EXPECT_EQ(nullptr, playable->GetMemory().current);
    EXPECT_TRUE(playable->NeedsReallocation());
    // Clearing the data drops only the buffers. The clip stays assigned, so the next reallocation
    // can bind to it again.
    EXPECT_EQ(&clip, playable->GetClip());

    // From here on the reference to the clip is dead and must not be used; the playable is told
    // through its registration with the clip.
    Object::DestroyPersistentAware(&clip);
    EXPECT_EQ(nullptr, playable->GetClip());
    // Reallocating without a clip has to work and leaves the memory unbound.
    ReallocateAnimationTree(*playable, m_Constant);
    EXPECT_EQ(nullptr, playable->GetMemory().constant);
}
