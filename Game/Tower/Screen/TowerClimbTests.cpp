// The climb on the tower screen: the floors popping in from the top at their interval, a
// tap that cuts the opening scroll short, the return from a won battle (the column set at
// once to the floor fought, then the marker and the column moving up together, each at its
// own pace), a win on the top floor that leaves the marker and finishes the tower, and a
// loss that leaves the tower a second after the marker's result, and the music that waits
// for the run's jingle.

#include "Game/Tower/Screen/TowerScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/Tower/Screen/TowerScreenTestSupport.h"

namespace
{
using Game::Tower::TowerRun;
using ScriptRuntime::Ref;

// The helpers read the two values the climb animates: the marker's local height, and the column's
// scroll, where 1 is the bottom.
class TowerClimbTest : public Game::Tower::TowerScreenTest
{
protected:
    // Four floors make the numbers easy to follow: each floor is 0.25 of the scroll, index 0 is
    // the top and index 3 the floor where a run starts.
    Ref<Game::Tower::TowerDefinition> FourFloors() { return MakeTower("climb", {Battle(), Battle(), Battle(), Battle()}); }
    float MarkerHeight() { return m_Screen->Marker->transform()->localPosition().y; }
    float Scroll() { return m_Screen->FloorScroller->Value(); }
};

TEST_F(TowerClimbTest, TheFloorsPopInFromTheTopATenthOfASecondApart)
{
    Open(FourFloors());
    // A negative time marks a floor not seen yet, so only the first frame in which it is active is
    // recorded.
    std::vector<float> shownAt(4, -1.0f);
    float elapsed = 0.0f;
    ASSERT_TRUE(FramesUntil([&] {
        for (int32_t i = 0; i < 4; ++i)
            if (shownAt[static_cast<size_t>(i)] < 0.0f && Widget(i)->gameObject()->activeSelf())
                shownAt[static_cast<size_t>(i)] = elapsed;
        elapsed += kFrame;
        return shownAt[3] >= 0.0f;
    }));
    for (size_t i = 1; i < 4; ++i)
    {
        const float gap = shownAt[i] - shownAt[i - 1];
        // The lower bound catches floors that appear together; the upper one leaves room for the
        // interval being rounded up to a whole frame. The small margin absorbs the error of summed
        // floats.
        EXPECT_GE(gap, 0.1f - 1e-4f) << i;
        EXPECT_LE(gap, 0.15f + 1e-4f) << i;
    }
    EXPECT_EQ(Screen::kFloorWaitingTop, PlaysOn(Widget(0)->FloorAnimator).back());
    EXPECT_EQ(Screen::kFloorWaiting, PlaysOn(Widget(1)->FloorAnimator).back());
}

TEST_F(TowerClimbTest, ATapDuringTheOpeningScrollJumpsToTheBottomAndStartsTheFirstFloorAtOnce)
{
    Open(FourFloors());
    // The tap has to land in the middle of the scroll: it has begun, is well short of the bottom,
    // and the marker is still hidden. Without these checks a scroll that had already finished
    // would pass the test.
    ASSERT_TRUE(FramesUntil([this] { return Scroll() > 0.05f; }));
    ASSERT_LT(Scroll(), 0.9f);
    ASSERT_FALSE(m_Screen->Marker->activeSelf());
    Touch();
    // No further frames are run after the tap, so the jump, the marker and the floor's intro must
    // all happen within it.
    EXPECT_FLOAT_EQ(1.0f, Scroll());
    EXPECT_TRUE(m_Screen->Marker->activeSelf());
    const NuvroEngine::Vector3 scale = m_Screen->Marker->transform()->localScale();
    // Full scale right away shows that the marker's pop-in was completed rather than played.
    EXPECT_FLOAT_EQ(1.0f, scale.x) << "no pop-in";
    EXPECT_EQ((std::vector<std::string>{Screen::kFloorWaiting, Screen::kFloorIntro}), PlaysOn(Widget(3)->FloorAnimator))
        << "the bottom floor's intro";
}

TEST_F(TowerClimbTest, WithoutATapTheMarkerPopsInAfterTheScrollReachesTheBottom)
{
    Open(FourFloors());
    ASSERT_TRUE(FramesUntil([this] { return m_Screen->Marker->activeSelf(); }));
    EXPECT_FLOAT_EQ(1.0f, Scroll());
    // A scale below 1 means the pop-in has only begun, and the floor's list still lacks the intro
    // because the first floor starts after that tween.
    EXPECT_LT(m_Screen->Marker->transform()->localScale().x, 1.0f) << "popping in";
    EXPECT_EQ(std::vector<std::string>{Screen::kFloorWaiting}, PlaysOn(Widget(3)->FloorAnimator)) << "no intro before the pop-in";
    ASSERT_TRUE(UntilFightReady());
    EXPECT_TRUE(m_Screen->FloorTouch->Item().Enabled());
}

TEST_F(TowerClimbTest, AWonBattleSetsTheColumnAtOnceThenMovesTheMarkerAndTheColumnUpTogether)
{
    // The second floor from the bottom was fought: index 2 before the advance.
    Open(FourFloors(), 0, true);
    // Index 2 of 4 floors is 2 / 4 = 0.5, already set before any tween has run.
    EXPECT_FLOAT_EQ(0.5f, Scroll());
    // Neighbouring floors are 100 apart in height: index 2 lies at -352 and index 1, the target,
    // at -252.
    EXPECT_FLOAT_EQ(-352.0f, MarkerHeight());
    ASSERT_TRUE(FramesUntil([this] { return MarkerHeight() > -352.0f; }));
    EXPECT_EQ(1, TowerRun::FloorIndexFromTop());
    // If the column waited for the marker, it would still be at 0.5 in the marker's first moving
    // frame.
    EXPECT_LT(Scroll(), 0.5f) << "both move from the same frame";
    // Starts at 1 because the wait above has already run the first frame of the movement.
    int frames = 1;
    int markerFrames = 0;
    // Runs until both have arrived; the limit of 60 frames turns a stuck tween into a failed check
    // instead of an endless loop.
    while (frames < 60 && (Scroll() > 0.25f + 1e-5f || MarkerHeight() < -252.0f - 1e-3f))
    {
        Frame();
        ++frames;
        // Keeps the first frame in which the marker has arrived, while the loop goes on for the
        // slower column.
        if (markerFrames == 0 && MarkerHeight() >= -252.0f - 1e-3f)
            markerFrames = frames;
    }
    EXPECT_FLOAT_EQ(-252.0f, MarkerHeight());
    EXPECT_FLOAT_EQ(0.25f, Scroll());
    // Separate durations are checked in frames, 0.85 seconds for the marker and 1.15 for the
    // column, with a tolerance for rounding to whole frames.
    EXPECT_NEAR(0.85f / kFrame, static_cast<float>(markerFrames), 1.5f);
    EXPECT_NEAR(1.15f / kFrame, static_cast<float>(frames), 1.5f);
    ASSERT_TRUE(UntilFightReady());
    EXPECT_EQ(Screen::kFloorIntro, PlaysOn(Widget(1)->FloorAnimator).back());
}

TEST_F(TowerClimbTest, AWinOnTheTopFloorLeavesTheMarkerAndFinishesTheTower)
{
    Open(MakeTower("top", {Battle(), Battle()}), 0, true);
    const float marker = MarkerHeight();
    ASSERT_TRUE(FramesUntil([this] { return m_Screen->CompleteBanner->activeSelf(); }));
    EXPECT_TRUE(TowerRun::IsComplete());
    // An unchanged height shows that the completion ran in place of the move to a next floor, and
    // the floor's single play shows that no intro followed its result.
    EXPECT_FLOAT_EQ(marker, MarkerHeight());
    EXPECT_EQ(std::vector<std::string>{Screen::kResult}, PlaysOn(Widget(0)->FloorAnimator));
}

TEST_F(TowerClimbTest, ALossLeavesTheTowerASecondAfterTheMarkersResultAndHealsTheTeam)
{
    m_Link.m_Won = false;
    Open(FourFloors(), 0, true);
    // Taken after opening, so that only a heal on the way out is counted.
    const int heals = m_GameLink.m_HealCount;
    ASSERT_TRUE(FramesUntil([this] { return !PlaysOn(m_Screen->MarkerAnimator).empty(); }));
    EXPECT_EQ(std::vector<std::string>{Screen::kResult}, PlaysOn(m_Screen->MarkerAnimator));
    // The marker being back in its idle state means the result has ended, which is where the
    // one-second wait begins; counting from the start of the result would include its length.
    ASSERT_TRUE(FramesUntil([this] { return !m_Animators->Of(m_Screen->MarkerAnimator.Get()).current.empty() &&
                                            m_Animators->Of(m_Screen->MarkerAnimator.Get()).current[0].first == kIdle; }));
    int frames = 0;
    ASSERT_TRUE(FramesUntil([&] {
        ++frames;
        return !m_Link.m_Loads.empty();
    }));
    // Two frames of tolerance cover the frame in which the coroutine notices the end of the state
    // and the rounding of the wait.
    EXPECT_NEAR(1.0f / kFrame, static_cast<float>(frames), 2.0f);
    EXPECT_EQ(std::vector<std::string>{"return"}, m_Link.m_Loads);
    EXPECT_FALSE(TowerRun::InRun());
    EXPECT_EQ(-1, TowerRun::CurrentFloor());
    EXPECT_EQ(heals + 1, m_GameLink.m_HealCount);
    // Index 2 is the floor that was fought; on a loss the result belongs to the marker alone.
    EXPECT_TRUE(PlaysOn(Widget(2)->FloorAnimator).empty()) << "the floor shows no result";
}
TEST_F(TowerClimbTest, TheMusicStartsOnceTheRunJingleHasEnded)
{
    // Marked as playing before the screen opens, so the coroutine that resumes the music finds the
    // jingle running at its first check.
    m_Link.m_PlayingSounds.insert(Screen::kRunJingle);
    Open(FourFloors());
    ASSERT_TRUE(FramesUntil([this] { return SoundsNamed(Screen::kRunJingle) == 1; }));
    Frames(10);
    EXPECT_EQ(0, m_Link.m_MusicStarts);
    m_Link.m_PlayingSounds.clear();
    // One frame is enough, because the coroutine asks again each frame whether the jingle still
    // plays.
    Frame();
    EXPECT_EQ(1, m_Link.m_MusicStarts);
}

} // namespace
