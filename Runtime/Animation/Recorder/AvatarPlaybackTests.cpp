/*
 * Tests the animator recorder by recording numbered frames and checking slots, indices and times.
 * Each frame's pivot weight carries its number, so a test can tell which recording a slot or a
 * seek result holds. The cases cover a ring that overwrites its oldest frames, an unbounded
 * recording, a recorder that was not prepared, and the copying of controller memory.
 */
#include <gtest/gtest.h>

#include "Runtime/Animation/Controller/ControllerBlobBuilder.h"
#include "Runtime/Animation/Controller/ControllerMemory.h"
#include "Runtime/Animation/Evaluation/AvatarEvaluation.h"
#include "Runtime/Animation/Recorder/AvatarPlayback.h"
#include "Runtime/Logging/LogCapture.h"

using namespace kolvex;

namespace
{
namespace anim = kolvex::animation;

// Frame k (from 1) is told apart by its pivot weight k.
AvatarEvalMemory FrameMemory(int k)
{
    // The other members keep their defaults; the weight alone identifies the frame.
    AvatarEvalMemory memory;
    memory.m_PivotWeight = float(k);
    return memory;
}

// A controller of one layer over one state machine without states.
struct OneMachineController
{
    anim::ControllerBlobBuilder b;
    anim::ControllerConstant* constant = nullptr;
    OneMachineController()
    {
        constant = b.New<anim::ControllerConstant>();
        constant->m_Values.Set(b.New<anim::ValueArrayConstant>());
        constant->m_DefaultValues.Set(b.New<anim::ParameterValueArray>());
        // One machine and one layer give the controller memory one state-machine entry and one
        // layer weight, which the copy test below reads.
        b.Link(constant->m_StateMachineArray, {b.New<anim::StateMachineConstant>()});
        b.Link(constant->m_LayerArray, {b.New<anim::LayerConstant>()});
    }
};
} // namespace

TEST(AvatarPlaybackTest, ARingOfThreeKeepsTheLastThreeFramesAndSeeksAlongTheRing)
{
    AvatarPlayback recorder(kMemAnimation);
    recorder.PrepareRecording(3);
    for (int k = 1; k <= 5; ++k)
        recorder.RecordFrame(FrameMemory(k), nullptr, 1.0f);
    ASSERT_EQ(3u, recorder.GetFrames().size());
    // Frames 1 to 3 fill slots 0 to 2, then frame 4 overwrites slot 0 and frame 5 slot 1. The
    // oldest frame left is 3 in slot 2, so the ring runs through slots 2, 0, 1 with times 2, 3, 4.
    const float heldFrames[] = {4, 5, 3};
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(heldFrames[slot], recorder.GetFrames()[slot].avatarMemory->m_PivotWeight) << slot;
    EXPECT_EQ(2, recorder.GetFirstFrameIndex());
    EXPECT_EQ(1, recorder.GetLastFrameIndex());
    EXPECT_EQ(4.0f, recorder.GetLastFrameTime());

    // Frame k was recorded at time k - 1.
    const struct Case
    {
        float time;
        float frameTime;
        int32_t slot;
    } cases[] = {
        {-1.0f, 2.0f, 2}, // before the oldest frame: the oldest
        {1.5f, 2.0f, 2},
        {2.0f, 2.0f, 2},
        {3.5f, 3.0f, 0},
        {4.0f, 4.0f, 1},
        {10.0f, 4.0f, 1}, // after the last frame: the last
    };
    // A seek moves only the current index, not the first or last, so the cases do not affect one
    // another. For time 3.5 the walk passes slot 2 (2.0) and slot 0 (3.0), meets 4.0 in slot 1 and
    // goes back to slot 0.
    for (const Case& c : cases)
    {
        AvatarEvalMemory* avatar = nullptr;
        anim::ControllerMemory* controller = nullptr;
        EXPECT_EQ(c.frameTime, recorder.SeekRecordedFrame(c.time, avatar, controller)) << c.time;
        EXPECT_EQ(c.slot, recorder.GetCurrentFrameIndex()) << c.time;
        // The same pointer, not an equal copy: a seek hands out the recorder's own memory, which
        // the caller must not free.
        EXPECT_EQ(recorder.GetFrames()[size_t(c.slot)].avatarMemory, avatar) << c.time;
        EXPECT_EQ(nullptr, controller) << c.time;
        EXPECT_EQ(c.frameTime, recorder.GetCurrentFrameTime()) << c.time;
    }
}

TEST(AvatarPlaybackTest, TheFirstFrameIsAtZeroAndAnUnboundedRecordingAppends)
{
    AvatarPlayback recorder(kMemAnimation);
    EXPECT_EQ(-1.0f, recorder.GetCurrentFrameTime());
    EXPECT_EQ(-1.0f, recorder.GetLastFrameTime());
    AvatarEvalMemory* avatar = nullptr;
    anim::ControllerMemory* controller = nullptr;
    // Without frames the seek returns 0 and leaves the outputs alone, so both pointers keep the
    // null they started with.
    EXPECT_EQ(0.0f, recorder.SeekRecordedFrame(5, avatar, controller));
    EXPECT_EQ(nullptr, avatar) << "an empty recorder hands out nothing";

    recorder.PrepareRecording(0);
    recorder.RecordFrame(FrameMemory(1), nullptr, 0.25f);
    recorder.RecordFrame(FrameMemory(2), nullptr, 0.25f);
    recorder.RecordFrame(FrameMemory(3), nullptr, 0.5f);
    ASSERT_EQ(3u, recorder.GetFrames().size());
    // The first frame ignores its step of 0.25. The later times add up from there: 0 + 0.25 =
    // 0.25, then 0.25 + 0.5 = 0.75.
    EXPECT_EQ(0.0f, recorder.GetFrames()[0].time) << "whatever the step";
    EXPECT_EQ(0.25f, recorder.GetFrames()[1].time);
    EXPECT_EQ(0.75f, recorder.GetFrames()[2].time);
    EXPECT_EQ(0, recorder.GetFirstFrameIndex());
    EXPECT_EQ(2, recorder.GetLastFrameIndex());

    // A seek back makes an earlier frame current; the next frame follows it.
    recorder.SeekRecordedFrame(0.3f, avatar, controller);
    // Time 0.3 lies between 0.25 and 0.75, so frame 2 is chosen. The last frame's time stays 0.75,
    // because seeking back drops nothing.
    EXPECT_EQ(2.0f, avatar->m_PivotWeight);
    EXPECT_EQ(0.75f, recorder.GetLastFrameTime());
}

TEST(AvatarPlaybackTest, RecordingWithoutAPreparedCapacityOnlyWarns)
{
    AvatarPlayback recorder(kMemAnimation);
    // Two attempts, each with its own capture, show that the warning comes every time and that a
    // failed attempt leaves nothing behind.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        LogCapture log;
        recorder.RecordFrame(FrameMemory(1), nullptr, 1);
        ASSERT_EQ(1u, log.Records().size());
        EXPECT_EQ("Could not record Animator. Frame allocation has failed.", log.Records()[0].message);
        EXPECT_EQ(512, log.Records()[0].mode);
    }
    EXPECT_TRUE(recorder.GetFrames().empty());
    EXPECT_EQ(-1, recorder.GetFirstFrameIndex());
}

TEST(AvatarPlaybackTest, ControllerMemoriesAreCopiedAndRestoredStateMachinesStartTheirMotions)
{
    OneMachineController controller;
    memory::HeapAllocator heap(kMemAnimation);
    anim::ControllerMemory* live = anim::CreateControllerMemory(*controller.constant, heap);
    ASSERT_NE(nullptr, live);
    ASSERT_EQ(1u, live->m_StateMachineCount);
    // Frame 1 is recorded with 0.75 and the later ones with 0.25, so the weight tells which copy a
    // seek returns.
    live->m_LayerWeights.Get()[0] = 0.75f;

    AvatarPlayback recorder(kMemAnimation);
    recorder.PrepareRecording(2);
    recorder.RecordFrame(FrameMemory(1), live, 0.1f);
    live->m_LayerWeights.Get()[0] = 0.25f;
    recorder.RecordFrame(FrameMemory(2), live, 0.1f);
    recorder.RecordFrame(FrameMemory(3), live, 0.1f); // overwrites frame 1 and frees its copies

    AvatarEvalMemory* avatar = nullptr;
    anim::ControllerMemory* restored = nullptr;
    // The ring of two now holds frame 2 at 0.1 in slot 1 and frame 3 at 0.2 in slot 0. Time 0.15
    // falls between them and gives frame 2.
    EXPECT_FLOAT_EQ(0.1f, recorder.SeekRecordedFrame(0.15f, avatar, restored));
    ASSERT_NE(nullptr, restored);
    EXPECT_NE(live, restored) << "the recorder keeps copies";
    EXPECT_EQ(0.25f, restored->m_LayerWeights.Get()[0]);
    // The seek sets this flag on the recorder's copy; the live memory checked next must stay
    // untouched.
    EXPECT_TRUE(restored->m_StateMachineMemory.Get()[0].Get()->m_ActivateAlways);
    EXPECT_FALSE(live->m_StateMachineMemory.Get()[0].Get()->m_ActivateAlways);
    // The live memory belongs to the test, which created it from its own heap. The restored one
    // belongs to the recorder and is left to it.
    anim::DestroyControllerMemory(live, heap);
}
