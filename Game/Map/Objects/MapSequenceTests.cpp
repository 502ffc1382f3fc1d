// The map's queued sequences: two asked in one frame play in their call order, the first
// waits while the map refuses menus, a second Play while the steps run changes nothing,
// the camera follow's target and speed and the avatar's input come back after the steps, a
// sequence destroyed while queued holds back none of the later ones, and Dequeue takes
// an entry out once.

#include "Game/Map/Objects/MapSequence.h"

#include <gtest/gtest.h>

#include "Game/Map/MapControllerTestSupport.h"
#include "Game/Map/Objects/TestMapSequence.h"

namespace
{
using Game::Map::MapSequence;
using Game::Map::TestMapSequence;
using ScriptRuntime::Ref;

// Gives each test an empty queue and a camera follow with a known target and a speed of 6, the
// values a sequence has to bring back.
class MapSequenceTest : public Game::Map::MapControllerTest
{
protected:
    void SetUp() override
    {
        MapControllerTest::SetUp();
        // The queue is static and outlives a test, so entries left by an earlier one would stand
        // in front of this test's sequences.
        MapSequence::ResetStatics();
        Wake();
        m_Follow = m_Context->CameraTarget->gameObject()->AddComponent<Game::Map::MapCameraFollow>();
        m_AvatarMark = Make("Avatar Mark")->transform();
        m_Follow->set_Target(m_AvatarMark);
        m_Follow->FollowSpeed = 6.0f;
    }
    void TearDown() override
    {
        // The references and the queue are let go before the base fixture takes its scene down.
        m_Follow = nullptr;
        m_AvatarMark = nullptr;
        MapSequence::ResetStatics();
        MapControllerTest::TearDown();
    }
    Ref<TestMapSequence> MakeSequence(const std::string& name, float seconds)
    {
        // Each sequence gets its own game object, so a test can destroy one and leave the others.
        Ref<TestMapSequence> sequence = Make(name)->AddComponent<TestMapSequence>();
        sequence->bodySeconds = seconds;
        return sequence;
    }
    void RunFor(double seconds)
    {
        // Steps in frames of 0.05 s, so RunFor(0.2) makes 4 frames. The small margin keeps
        // rounding in the summed time from adding one more.
        for (double t = 0.0; t < seconds - 1e-9; t += 0.05)
            m_Loop.Frame(0.05);
    }

    // While its dialogueShown is true the map refuses menus, which holds sequences in the queue.
    Game::Map::TestMapStoryLink m_Story;
    Ref<Game::Map::MapCameraFollow> m_Follow;
    Ref<NuvroEngine::Transform> m_AvatarMark;
};

TEST_F(MapSequenceTest, TwoSequencesAskedInOneFrameRunOneAfterTheOtherInTheirCallOrder)
{
    Ref<TestMapSequence> first = MakeSequence("First", 1.0f);
    Ref<TestMapSequence> second = MakeSequence("Second", 0.5f);
    first->Play();
    second->Play();
    // After 0.2 s the first is inside its 1 s body, so the second must still be waiting.
    RunFor(0.2);
    EXPECT_TRUE(MapSequence::get_AnyQueued());
    ASSERT_EQ(first->bodyStarts.size(), 1u);
    EXPECT_TRUE(second->bodyStarts.empty());
    RunFor(1.5);
    ASSERT_EQ(first->finishes.size(), 1u);
    ASSERT_EQ(second->bodyStarts.size(), 1u);
    // Equality is allowed, as the second may start in the very frame in which the first finishes.
    EXPECT_GE(second->bodyStarts[0], first->finishes[0]);
    RunFor(1.0);
    EXPECT_EQ(second->finishes.size(), 1u);
    EXPECT_FALSE(MapSequence::get_AnyQueued());
}

TEST_F(MapSequenceTest, TheFirstWaitsWhileTheMapRefusesMenusAndStartsInTheFirstFrameAllowed)
{
    m_Story.dialogueShown = true;
    Ref<TestMapSequence> sequence = MakeSequence("Waiting", 0.5f);
    sequence->Play();
    RunFor(2.0);
    EXPECT_TRUE(sequence->bodyStarts.empty());
    EXPECT_TRUE(MapSequence::get_AnyQueued());
    m_Story.dialogueShown = false;
    // Read before the frame, which moves the clock on by 0.05 s; a start at that time shows that
    // no further frame was lost after the dialogue closed.
    const float allowed = NuvroEngine::Time::time();
    m_Loop.Frame(0.05);
    ASSERT_EQ(sequence->bodyStarts.size(), 1u);
    EXPECT_NEAR(sequence->bodyStarts[0], allowed + 0.05f, 1e-4f);
}

TEST_F(MapSequenceTest, ASecondPlayWhileTheStepsRunChangesNothing)
{
    Ref<TestMapSequence> sequence = MakeSequence("Once", 1.0f);
    sequence->Play();
    RunFor(0.3);
    ASSERT_NE(sequence->RunningBody, nullptr);
    sequence->Play();
    // A second run, had it been queued, would start soon after the first body ends at about 1 s,
    // well within these 2.3 s in total, and bodyStarts would hold 2.
    RunFor(2.0);
    EXPECT_EQ(sequence->bodyStarts.size(), 1u);
    EXPECT_EQ(sequence->finishes.size(), 1u);
    EXPECT_EQ(sequence->RunningBody, nullptr);
    EXPECT_FALSE(MapSequence::get_AnyQueued());
}

TEST_F(MapSequenceTest, TheMapComesBackAfterTheStepsWithTheFollowTargetAndSpeedFromBefore)
{
    Ref<TestMapSequence> sequence = MakeSequence("Look Away", 1.0f);
    sequence->followDuringBody = Make("Somewhere")->transform();
    // Switched on first, so that finding it off during the steps is the sequence's doing.
    m_Avatar->inputEnabled = true;
    sequence->Play();
    RunFor(0.3);
    EXPECT_FALSE(m_Avatar->inputEnabled);
    ASSERT_FALSE(m_Avatar->stops.empty());
    // The pair holds the two arguments TakeMapOver passes to StopWalk.
    EXPECT_EQ(m_Avatar->stops.back(), std::make_pair(true, true));
    EXPECT_EQ(m_Follow->get_Target().Get(), sequence->followDuringBody.Get());
    EXPECT_EQ(m_Follow->FollowSpeed, 40.0f);
    EXPECT_EQ(sequence->CameraFollow.Get(), m_Follow.Get());
    EXPECT_EQ(sequence->TouchCamera.Get(), m_Context->TouchCamera.Get());
    // Brings the total to 1.3 s, past the 1 s body, so the map has been given back.
    RunFor(1.0);
    EXPECT_TRUE(m_Avatar->inputEnabled);
    EXPECT_EQ(m_Follow->get_Target().Get(), m_AvatarMark.Get());
    EXPECT_EQ(m_Follow->FollowSpeed, 6.0f);
}

TEST_F(MapSequenceTest, ASequenceDestroyedWhileQueuedHoldsBackNoneOfTheLaterOnes)
{
    m_Story.dialogueShown = true;
    Ref<TestMapSequence> cutOff = MakeSequence("Cut Off", 1.0f);
    Ref<TestMapSequence> later = MakeSequence("Later", 0.5f);
    cutOff->Play();
    later->Play();
    RunFor(0.2);
    // The destroyed sequence was first and its entry is still in the list; the later one's own
    // IsNextInQueue call has to drop it.
    NuvroEngine::Object::DestroyImmediate(cutOff->gameObject().Get());
    m_Story.dialogueShown = false;
    RunFor(1.0);
    EXPECT_EQ(later->bodyStarts.size(), 1u);
    EXPECT_EQ(later->finishes.size(), 1u);
    EXPECT_FALSE(MapSequence::get_AnyQueued());
}

TEST_F(MapSequenceTest, DequeueTakesAWaitingEntryOutOnce)
{
    // The open dialogue keeps the sequence waiting, so it is Dequeue and not the end of a run that
    // empties the queue.
    m_Story.dialogueShown = true;
    Ref<TestMapSequence> sequence = MakeSequence("Dropped", 0.5f);
    sequence->Play();
    RunFor(0.2);
    EXPECT_TRUE(MapSequence::Dequeue(sequence));
    // One Play made one entry, so the second call finds nothing to remove.
    EXPECT_FALSE(MapSequence::Dequeue(sequence));
    EXPECT_FALSE(MapSequence::get_AnyQueued());
}
} // namespace
