// The gesture hint and the prompt icon on the real player loop with the game's tween
// driver: the arrow's turns, the drag loop's legs (the way back twice as fast, both on
// unscaled time), a new drag replacing a running one, and a tapping hand left tapping.

#include "Game/Story/Tutorial/TutorialGestureHint.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Game/Story/Tutorial/TutorialWidgetTestFixture.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace
{
using namespace Game::Story;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Builds one hint with its hand, marker and arrow as children of the hint object. The tests read
// the result from the hint's own transform, from which parts are active and from the recorded
// animator plays.
class TutorialGestureHintTest : public TutorialWidgetTest
{
protected:
    void SetUp() override
    {
        TutorialWidgetTest::SetUp();
        // The tween host is reached through statics, so it is emptied before it gets a driver.
        // Tweens left by an earlier test would otherwise count in ActiveCount.
        Tweening::TweenHost::Reset();
        Tweening::TweenHost::EnsureDriver();
        NovaBehaviour* behaviour = AddScript<TutorialGestureHint>("hint");
        m_HintObject = behaviour->GetGameObject();
        m_Hint = Ref<TutorialGestureHint>(&ScriptOf<TutorialGestureHint>(behaviour));
        m_Hint->HandAnimator = MakeAnimator("hand", &m_Hand, TransformOf(m_HintObject));
        m_Hint->MarkerAnimator = MakeAnimator("marker", &m_Marker, TransformOf(m_HintObject));
        m_Arrow = MakeGameObject("arrow", TransformOf(m_HintObject));
        m_Arrow->Activate();
        m_Hint->HandObject = GameObjectRefOf(m_Hand);
        m_Hint->MarkerObject = GameObjectRefOf(m_Marker);
        m_Hint->ArrowObject = GameObjectRefOf(m_Arrow);
    }
    void TearDown() override
    {
        // The time scale is global and one test sets it to 0, so it is put back here, also after a
        // failed assertion.
        NuvroEngine::Time::set_timeScale(1.0f);
        m_Hint = nullptr;
        Tweening::TweenHost::Reset();
        TutorialWidgetTest::TearDown();
    }
    float HintX() { return m_Hint->transform()->position().x; }
    // Frames until the hint's x comes within a hair of the value; the budget plus one
    // when it never does.
    int FramesUntilX(float x, int budget)
    {
        // A frame runs before each check, so the smallest answer is 1. Only positions at the end
        // of a frame are seen: a hint that passes x between two frames without stopping there is
        // missed.
        for (int frame = 1; frame <= budget; ++frame)
        {
            m_Loop.Frame(0.1);
            if (std::fabs(HintX() - x) < 1e-3f)
                return frame;
        }
        return budget + 1;
    }

    Ref<TutorialGestureHint> m_Hint;
    GameObject* m_HintObject = nullptr;
    GameObject* m_Hand = nullptr;
    GameObject* m_Marker = nullptr;
    GameObject* m_Arrow = nullptr;
};

TEST_F(TutorialGestureHintTest, TheArrowTurnsByItsDirectionAndShowsAlone)
{
    // The rows that expect 0 come after the one that expects 270, so direction 2 also shows that
    // an earlier turn is cleared, not kept.
    const struct
    {
        int32_t direction;
        float angle;
    } turns[] = {{0, 180.0f}, {1, 90.0f}, {3, 270.0f}, {2, 0.0f}, {4, 0.0f}, {-1, 0.0f}};
    for (const auto& c : turns)
    {
        m_Hint->ShowArrow(c.direction, 3.0f, 4.0f, 5.0f);
        const float z = m_Hint->transform()->localEulerAngles().z;
        // Angles are compared modulo a full turn: a z of -90 against 270 differs by -360, whose
        // remainder is 0.
        EXPECT_NEAR(0.0f, std::remainder(z - c.angle, 360.0f), 1e-3f) << c.direction;
        EXPECT_TRUE(m_Arrow->IsActive());
        EXPECT_FALSE(m_Hand->IsActive());
        EXPECT_FALSE(m_Marker->IsActive());
        EXPECT_FLOAT_EQ(4.0f, m_Hint->transform()->position().y);
    }
}

TEST_F(TutorialGestureHintTest, TheWayBackRunsAtTwiceTheSpeedOnUnscaledTime)
{
    // The hand holds at once and its release has played, so only the legs take time.
    SetTime(m_Hint->HandAnimator, kHandHoldState, 1.0f);
    // With scaled time stopped, a delay or tween that used it would never advance, and the count
    // below would end at 41.
    NuvroEngine::Time::set_timeScale(0.0f);
    m_Hint->ShowDrag(0, 0, 0, 10, 0, 0, 10.0f, 0.2f);
    EXPECT_TRUE(m_Hand->IsActive());
    EXPECT_EQ(kHandPressState, PlaysOf(m_Hint->HandAnimator).back().stateName);
    // 0.2 s of delay and 10 units at 10 per second, then 10 back at 20 per second.
    const int there = FramesUntilX(10.0f, 40);
    // 0.2 s and 1 s make 1.2 s, which is 12 frames of 0.1 s. The upper bound leaves two frames for
    // the steps between wait and move.
    EXPECT_GE(there, 12);
    EXPECT_LE(there, 14);
    const int back = FramesUntilX(0.0f, 40);
    // Half a second is 5 frames. A way back at the outward speed would need 10 and break the upper
    // bound.
    EXPECT_GE(back, 5);
    EXPECT_LE(back, 8);
    // The whole list is searched, as other plays may have followed the release by the time the
    // hand is back.
    EXPECT_NE(PlaysOf(m_Hint->HandAnimator).end(),
              std::find_if(PlaysOf(m_Hint->HandAnimator).begin(), PlaysOf(m_Hint->HandAnimator).end(),
                           [](const NuvroEngine::TestAnimatorCalls::PlayCall& play) { return play.stateName == kHandReleaseState; }));
    // The outward leg alone takes 10 frames; a loop that had ended would give 41.
    EXPECT_LE(FramesUntilX(10.0f, 40), 16) << "and the loop goes on";
}

TEST_F(TutorialGestureHintTest, ANewDragStopsTheRunningLoopAndItsTweens)
{
    SetTime(m_Hint->HandAnimator, kHandHoldState, 1.0f);
    m_Hint->ShowDrag(0, 0, 0, 10, 0, 0, 10.0f, 0.0f);
    // Without a delay the hint moves about 1 unit a frame, so four frames leave it well inside the
    // first leg. The two assertions make sure of that, since replacing a finished drag would prove
    // nothing.
    for (int frame = 0; frame < 4; ++frame)
        m_Loop.Frame(0.1);
    ASSERT_GT(HintX(), 0.0f);
    ASSERT_LT(HintX(), 10.0f);
    // The new range, 50 to 60, does not touch the old one, so a single move by the old loop shows
    // as an x below 50.
    m_Hint->ShowDrag(50, 0, 0, 60, 0, 0, 10.0f, 0.0f);
    EXPECT_FLOAT_EQ(50.0f, HintX());
    // Three seconds cover more than one full round of 1 s out and 0.5 s back, so the new loop's
    // repeat is checked too.
    for (int frame = 0; frame < 30; ++frame)
    {
        m_Loop.Frame(0.1);
        ASSERT_GE(HintX(), 50.0f - 1e-3f) << "the old loop moves it no more, frame " << frame;
        // Zero is allowed because there may be no tween between two legs; two would mean the old
        // one still runs.
        ASSERT_LE(Tweening::TweenHost::Manager().ActiveCount(), 1);
    }
    m_Hint->Hide();
    m_Loop.Frame(0.1);
    EXPECT_EQ(0, Tweening::TweenHost::Manager().ActiveCount());
    EXPECT_FALSE(m_Hand->IsActive());
}

class TutorialPromptIconTest : public TutorialWidgetTest
{
};

TEST_F(TutorialPromptIconTest, ATappingHandKeepsTappingAndOtherPartsGoOff)
{
    NovaBehaviour* behaviour = AddScript<TutorialPromptIcon>("prompt");
    TutorialPromptIcon& icon = ScriptOf<TutorialPromptIcon>(behaviour);
    GameObject* hand = nullptr;
    GameObject* marker = nullptr;
    icon.Hand = MakeAnimator("hand", &hand, TransformOf(behaviour->GetGameObject()));
    icon.Marker = MakeAnimator("marker", &marker, TransformOf(behaviour->GetGameObject()));
    GameObject* arrow = MakeGameObject("arrow", TransformOf(behaviour->GetGameObject()));
    arrow->Activate();
    icon.Arrow = TransformRefOf(arrow);

    // The hand starts hidden and the arrow shown, so both must change for the checks to pass.
    hand->SetActive(false);
    SetTime(icon.Hand, "Idle", 0.3f);
    icon.ShowHandTapping();
    EXPECT_TRUE(hand->IsActive());
    EXPECT_FALSE(marker->IsActive());
    EXPECT_FALSE(arrow->IsActive());
    ASSERT_EQ(1u, PlaysOf(icon.Hand).size());
    EXPECT_EQ(kHandTapState, PlaysOf(icon.Hand)[0].stateName);
    EXPECT_EQ(0, PlaysOf(icon.Hand)[0].layer);
    EXPECT_FLOAT_EQ(0.0f, PlaysOf(icon.Hand)[0].normalizedTime);

    // The animator now reports the tap state part way through, and a second call must add no play,
    // as that would throw the hand back to the start of its tap.
    SetTime(icon.Hand, kHandTapState, 0.6f);
    icon.ShowHandTapping();
    EXPECT_EQ(1u, PlaysOf(icon.Hand).size()) << "already tapping: no restart";

    icon.ShowMarkerC();
    EXPECT_FALSE(hand->IsActive());
    EXPECT_TRUE(marker->IsActive());
    EXPECT_EQ(kMarkerStateC, PlaysOf(icon.Marker).back().stateName);
    EXPECT_FLOAT_EQ(0.0f, PlaysOf(icon.Marker).back().normalizedTime);
}
} // namespace
