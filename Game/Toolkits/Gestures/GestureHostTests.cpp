// Gestures recognised from scripted touches as the engine reports them through
// Input.touches: a 100 x 50 point view on a 200 x 100 pixel screen, one display frame of
// 1/60 s each, stepped by hand.

#include "Game/Toolkits/Gestures/GestureHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "PlatformBindings/Input/InputBindingsTestSupport.h"

namespace
{
// Frame sets this just before the step, and the replaced get_unscaledDeltaTime call hands it to
// the host as the frame's length.
float s_GestureHostDelta = 0;
float ReadGestureHostDelta()
{
    return s_GestureHostDelta;
}

// Runs the host on the touch input of the base fixture, with a frame time the test sets. Gestures
// are locals of the test bodies, so they are gone by the time TearDown drops the manager, as Reset
// requires.
class GestureHostTest : public InputBindingsTestFixture
{
protected:
    void SetUp() override
    {
        InputBindingsTestFixture::SetUp();
        ScriptRuntime::AddInternalCall("NuvroEngine.Time::get_unscaledDeltaTime()", &ReadGestureHostDelta);
    }
    void TearDown() override
    {
        TouchGestures::GestureHost::Reset();
        InputBindingsTestFixture::TearDown();
    }
    // One display frame: the touch events of the frame, the engine's settling of them,
    // then the host's step.
    void Frame(std::vector<UITouchEvent> events = {}, float delta = 1.0f / 60)
    {
        // Each event goes in on its own, but the host steps once after all of them, so two fingers
        // moved in one frame reach the gestures as one change.
        for (const UITouchEvent& e : events)
            ProcessTouches(e.touches, e.allTouches);
        UpdateTouches();
        s_GestureHostDelta = delta;
        TouchGestures::GestureHost::Step();
    }
    // Pauses for the seconds given, frame by frame, with the fingers down staying put.
    void Wait(float seconds)
    {
        // Only the frame time moves on here, not Now(), so the gestures' waiting is measured by
        // the deltas: 0.5 s is about 30 steps.
        for (float t = 0; t < seconds; t += 1.0f / 60)
            Frame();
    }
    double m_Time = 1;
    // Each call moves the touch clock on by 1/60 s, so two touches of the same frame carry
    // different, rising times.
    double Now() { return m_Time += 1.0 / 60; }
    ScriptedTouches m_Fingers{m_View};
    Gestures::GestureManager& Manager() { return TouchGestures::GestureHost::Manager(); }
};

TEST_F(GestureHostTest, TouchesArriveInScreenPixelsWithTheirPhases)
{
    Frame({m_Fingers.Begin(0, CGPoint{25, 25}, Now())});
    std::vector<Gestures::PointerInput> inputs = TouchGestures::GestureHost::ReadTouches();
    ASSERT_EQ(inputs.size(), 1u);
    // 25 points on a screen of two pixels per point make 50 pixels.
    EXPECT_NEAR(inputs[0].position.x, 50, 1e-4f);
    EXPECT_EQ(Manager().Pointers().size(), 1u);
    Frame({m_Fingers.End(0, Now())});
    EXPECT_TRUE(Manager().Pointers().empty());
}

TEST_F(GestureHostTest, ADoubleTapNeedsTwoTapsWithinTheInterval)
{
    Gestures::TapGesture tap(Manager());
    tap.SetRequiredTaps(2);
    tap.SetTapInterval(0.3f);
    int tapped = 0;
    tap.OnTapped.Add([&](Gestures::TapGesture&) { ++tapped; });
    auto tapOnce = [&] {
        Frame({m_Fingers.Begin(0, CGPoint{20, 20}, Now())});
        Frame({m_Fingers.End(0, Now())});
    };
    tapOnce();
    Wait(0.5f); // too slow: the first tap is forgotten
    tapOnce();
    EXPECT_EQ(tapped, 0);
    // The late tap counted as the first of a new pair. The next one follows after about 0.1 s and
    // a few frames, inside the 0.3 s interval, and completes it.
    Wait(0.1f);
    tapOnce();
    EXPECT_EQ(tapped, 1);
}

TEST_F(GestureHostTest, ALongPressIsCancelledByAMoveAfterItWasRecognised)
{
    Gestures::LongPressGesture press(Manager());
    press.SetTimeToPress(0.5f);
    press.SetDistanceLimit(10);
    std::vector<Gestures::GestureState> states;
    press.OnStateChanged.Add([&](Gestures::Gesture&, Gestures::GestureState state) { states.push_back(state); });

    Frame({m_Fingers.Begin(0, CGPoint{20, 20}, Now())});
    // Longer than the 0.5 s to press, so the press is recognised while the finger is still down.
    Wait(0.6f);
    // The finger goes 20 points to the right, 40 pixels, against a limit of 10; the gesture is
    // expected to pass through cancelled and back to idle.
    Frame({m_Fingers.Move(0, CGPoint{40, 20}, Now())});
    using S = Gestures::GestureState;
    EXPECT_EQ(states, (std::vector<S>{S::kPossible, S::kRecognized, S::kCancelled, S::kIdle}));
}

TEST_F(GestureHostTest, TheTransformGestureFollowsTwoFingers)
{
    Gestures::TransformGesture transform(Manager());
    std::vector<std::string> events;
    transform.OnStarted.Add([&](Gestures::TransformGesture&) { events.push_back("started"); });
    transform.OnChanged.Add([&](Gestures::TransformGesture&) { events.push_back("changed"); });
    transform.OnEnded.Add([&](Gestures::TransformGesture&) { events.push_back("ended"); });

    // The fingers start 20 points apart, at 80 and 120 pixels.
    Frame({m_Fingers.Begin(0, CGPoint{40, 25}, Now()), m_Fingers.Begin(1, CGPoint{60, 25}, Now())});
    // Now they are 40 points apart, at 60 and 140 pixels, so the scale for this step is 40 / 20 =
    // 2.
    Frame({m_Fingers.Move(0, CGPoint{30, 25}, Now()), m_Fingers.Move(1, CGPoint{70, 25}, Now())});
    ASSERT_EQ(transform.ActivePointers().size(), 2u);
    EXPECT_NEAR(transform.ActivePointers()[0].position.x, 60, 1e-4f);
    EXPECT_NEAR(transform.ActivePointers()[0].previousPosition.x, 80, 1e-4f);
    EXPECT_NEAR(transform.DeltaScale(), 2, 1e-5f);
    // Both fingers shift by 5 points: the position changes by 10 pixels, and the distance stays at
    // 40 points, so the scale is 1. The deltas are per step, not summed since the start.
    Frame({m_Fingers.Move(0, CGPoint{35, 25}, Now()), m_Fingers.Move(1, CGPoint{75, 25}, Now())});
    EXPECT_NEAR(transform.DeltaPosition().x, 10, 1e-4f);
    EXPECT_NEAR(transform.DeltaScale(), 1, 1e-5f);
    // Lifting one of the two fingers is enough to end the gesture.
    Frame({m_Fingers.End(1, Now())});
    EXPECT_EQ(events, (std::vector<std::string>{"started", "changed", "ended"}));
}
}
