// The swipe detector on touches played frame by frame: which gestures raise a swipe (the
// travel of the last movements against the shortest swipe, a finger held still before
// lifting, holds of two seconds and more, a time scale of 0, a second finger), what the
// raised record holds (lengths by the screen's density, directions on the screen and
// turned by the camera's roll, ground points), and the detector switched off, destroyed
// and re-registered.

#include "Game/FrontEnd/Input/SwipeDetector.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Game/FrontEnd/Input/TestGroundPlaneInput.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace
{
using Game::FrontEnd::SwipeData;
using Game::FrontEnd::SwipeDetector;
using NuvroEngine::TouchPhase;
using ScriptRuntime::Ref;

// Holds the swipes raised since the last clear. It sits outside the fixture because RecordSwipe is
// a plain function with no fixture to write to.
std::vector<SwipeData> s_RaisedSwipes;
void RecordSwipe(SwipeData swipe)
{
    s_RaisedSwipes.push_back(swipe);
}

// Plays one-finger gestures against a single detector. The finger's position is kept between
// steps, so Drag, Hold and End go on from where Begin or the last Drag left it. Each step runs
// whole frames of the loop, so its effect can be checked as soon as it returns.
class SwipeDetectorTest : public Game::FrontEnd::TouchTimelineTest
{
protected:
    // Frames of 1/64 s: times on the clock are exact, so that a hold of two seconds is one.
    static constexpr double kStep = 1.0 / 64.0;

public:

    void SetUp() override
    {
        // The base brings up the runtime and the faked input calls, so it runs before the detector
        // is added.
        TouchTimelineTest::SetUp();
        SwipeDetector::ResetStatics();
        s_RaisedSwipes.clear();
        m_Detector = AddSceneScript<SwipeDetector>("swipes");
        m_Detector->add_Swiped(SwipeDetector::SwipeHandler(&RecordSwipe));
        Frames(1, kStep);
    }
    void TearDown() override
    {
        // The time scale outlives a test; without this a test that set it to 0 would stop game
        // time for the next one.
        NuvroEngine::Time::set_timeScale(1.0f);
        m_Detector = nullptr;
        SwipeDetector::ResetStatics();
        TouchTimelineTest::TearDown();
    }

    // Public, like the other steps, because the gesture lambdas call them through a
    // SwipeDetectorTest reference, which protected members would not allow.
    void Begin(float x = 100.0f, float y = 100.0f)
    {
        m_X = x, m_Y = y;
        Touch(TouchPhase::Began, m_X, m_Y, kStep);
    }
    // Moves by (dx, dy) pixels a frame for the frames.
    void Drag(int frames, float dx, float dy = 0.0f)
    {
        // The position moves before the touch is played, so the first frame already carries a
        // movement: 6 frames of 10 pixels travel 60.
        for (int i = 0; i < frames; ++i)
        {
            m_X += dx, m_Y += dy;
            Touch(TouchPhase::Moved, m_X, m_Y, kStep);
        }
    }
    void Hold(int frames)
    {
        for (int i = 0; i < frames; ++i)
            Touch(TouchPhase::Stationary, m_X, m_Y, kStep);
    }
    // Lifts at the last position, so the release's own sample is a movement of zero that still
    // takes a place in the window.
    void End(TouchPhase phase = TouchPhase::Ended) { Touch(phase, m_X, m_Y, kStep); }

protected:

    Ref<SwipeDetector> m_Detector;
    float m_X = 0.0f, m_Y = 0.0f;
};

// The release takes one of the 13 samples. The slow drag therefore keeps 12 movements of 2 pixels,
// 24 in all, and the drag held for 9 frames keeps 13 - 9 - 1 = 3 movements of 20, which make 60.
// For the limit, 120 + 6 + 1 frames after the start are 127/64 s, just under two seconds, while
// 121 + 6 + 1 are exactly 2 s and already too long.
TEST_F(SwipeDetectorTest, OnlyTheLastMovementsOfAShortTouchMakeASwipe)
{
    // 0.2 s of samples is 12.8 frames here: the newest 13 samples count (the release's
    // own movement among them).
    const struct
    {
        const char* what;
        std::function<void(SwipeDetectorTest&)> gesture;
        bool raised;
        float lengthPixels;
    } cases[] = {
        {"a quick flick of 60 pixels", [](SwipeDetectorTest& t) { t.Drag(6, 10.0f); }, true, 60.0f},
        {"a long slow drag, 24 pixels in the last 0.2 s",
         [](SwipeDetectorTest& t) { t.Drag(96, 2.0f); }, false, 24.0f},
        {"a fast drag, then still for 0.2 s", [](SwipeDetectorTest& t) { t.Drag(20, 20.0f), t.Hold(13); }, false, 0.0f},
        {"a fast drag, still for less than 0.2 s", [](SwipeDetectorTest& t) { t.Drag(20, 20.0f), t.Hold(9); }, true, 60.0f},
        {"a tap", [](SwipeDetectorTest&) {}, false, 0.0f},
        {"held 1.98 s, then a flick", [](SwipeDetectorTest& t) { t.Hold(120), t.Drag(6, 10.0f); }, true, 60.0f},
        {"held 2 s with its flick", [](SwipeDetectorTest& t) { t.Hold(121), t.Drag(6, 10.0f); }, false, 60.0f},
        {"held 3 s, then a fast flick", [](SwipeDetectorTest& t) { t.Hold(186), t.Drag(6, 40.0f); }, false, 240.0f},
    };
    for (const auto& c : cases)
    {
        s_RaisedSwipes.clear();
        Begin();
        c.gesture(*this);
        End();
        ASSERT_EQ(c.raised ? 1u : 0u, s_RaisedSwipes.size()) << c.what;
        EXPECT_FALSE(m_Detector->tracking) << c.what;
        // The length is checked for rejected gestures too: the detector works it out before it
        // decides whether to raise, so a hold of 3 s still leaves 240 pixels here.
        EXPECT_NEAR(c.lengthPixels, m_Detector->current.lengthPixels, 1e-3f) << c.what;
        EXPECT_NEAR(c.lengthPixels / 100.0f, m_Detector->current.lengthInches, 1e-5f) << c.what;
    }
}

// Stops game time to tell the two clocks apart: the touch's age must not grow, while the samples
// must still drop out of the window.
TEST_F(SwipeDetectorTest, TheTwoSecondLimitCountsGameTimeAndTheWindowUnscaledTime)
{
    NuvroEngine::Time::set_timeScale(0.0f);
    Begin();
    // 256 frames of 1/64 s are four seconds, twice the limit if it were counted in unscaled time.
    Hold(256);
    Drag(6, 10.0f);
    End();
    ASSERT_EQ(1u, s_RaisedSwipes.size()) << "four seconds on the clock but none of game time";

    Begin();
    Drag(20, 20.0f);
    Hold(13);
    End();
    // The list is not cleared between the two gestures, so a count still at 1 means that the
    // second raised nothing. Measured in game time, its 400 pixels of dragging would never have
    // left the window.
    EXPECT_EQ(1u, s_RaisedSwipes.size()) << "the still 0.2 s before lifting still empties the window";
}

TEST_F(SwipeDetectorTest, TheRaisedSwipeHoldsItsPointsLengthsAndDirections)
{
    const struct
    {
        float dpi, roll, dx, dy;
        float inches;
        NuvroEngine::Vector3 direction, worldDirection;
    } cases[] = {
        {100.0f, 0.0f, 10.0f, 0.0f, 0.6f, {1, 0, 0}, {1, 0, 0}},
        {200.0f, 0.0f, 0.0f, -10.0f, 0.3f, {0, -1, 0}, {0, -1, 0}},
        {100.0f, 90.0f, 10.0f, 0.0f, 0.6f, {1, 0, 0}, {0, 1, 0}},
        {100.0f, -45.0f, 6.0f, 8.0f, 0.6f, {0.6f, 0.8f, 0}, {0.98994949f, 0.14142136f, 0}},
    };
    for (const auto& c : cases)
    {
        s_RaisedSwipes.clear();
        m_Dpi = c.dpi;
        m_Ground.m_Roll = c.roll;
        // By the flat test ground this start lies at (3, 0, 2); six steps of 10 pixels to the
        // right end at x = 3.6.
        Begin(300.0f, 200.0f);
        Drag(6, c.dx, c.dy);
        End();
        ASSERT_EQ(1u, s_RaisedSwipes.size()) << c.dpi << " " << c.roll;
        const SwipeData& swipe = s_RaisedSwipes[0];
        EXPECT_NEAR(c.inches, swipe.lengthInches, 1e-5f);
        EXPECT_EQ(300.0f, swipe.startScreen.x);
        EXPECT_EQ(200.0f, swipe.startScreen.y);
        EXPECT_EQ(300.0f + 6 * c.dx, swipe.endScreen.x);
        EXPECT_EQ(200.0f + 6 * c.dy, swipe.endScreen.y);
        EXPECT_NEAR(3.0f, swipe.startGround.x, 1e-5f);
        EXPECT_NEAR(2.0f, swipe.startGround.z, 1e-5f);
        EXPECT_NEAR((300.0f + 6 * c.dx) / 100.0f, swipe.endGround.x, 1e-5f);
        EXPECT_NEAR((200.0f + 6 * c.dy) / 100.0f, swipe.endGround.z, 1e-5f);
        EXPECT_NEAR(c.direction.x, swipe.Direction2D().x, 1e-5f);
        EXPECT_NEAR(c.direction.y, swipe.Direction2D().y, 1e-5f);
        EXPECT_NEAR(c.worldDirection.x, swipe.worldDirection.x, 1e-5f) << c.roll;
        EXPECT_NEAR(c.worldDirection.y, swipe.worldDirection.y, 1e-5f) << c.roll;
        EXPECT_EQ(0.0f, swipe.worldDirection.z);
    }
}

TEST_F(SwipeDetectorTest, ACancelledTouchEndsItsSwipeAsALiftedOneDoes)
{
    Begin();
    Drag(6, 10.0f);
    End(TouchPhase::Canceled);
    EXPECT_EQ(1u, s_RaisedSwipes.size());
}

// The second finger travels 120 pixels, or 1.2 inches, well over what raises a swipe elsewhere in
// these tests, so only its place as the second touch keeps it silent.
TEST_F(SwipeDetectorTest, OnlyTheFirstTouchIsWatched)
{
    Begin();
    Hold(2);
    // A second finger flicks and lifts while the first stays still.
    Touches({{0, TouchPhase::Stationary, m_X, m_Y}, {1, TouchPhase::Began, 400, 400}}, kStep);
    for (int i = 1; i <= 6; ++i)
        Touches({{0, TouchPhase::Stationary, m_X, m_Y}, {1, TouchPhase::Moved, 400.0f + 20 * i, 400}}, kStep);
    Touches({{0, TouchPhase::Stationary, m_X, m_Y}, {1, TouchPhase::Ended, 520, 400}}, kStep);
    EXPECT_EQ(0u, s_RaisedSwipes.size());
    // The second finger's release must not end the first one's gesture.
    EXPECT_TRUE(m_Detector->tracking);
    End();
    EXPECT_EQ(0u, s_RaisedSwipes.size()) << "the first finger never moved";
}

TEST_F(SwipeDetectorTest, ASwitchedOffDetectorNeitherTracksNorRaises)
{
    const struct
    {
        const char* what;
        bool offBeforeBegin, onBeforeEnd;
    } cases[] = {
        {"off for the whole touch", true, false},
        {"switched on after the touch began", true, true},
        {"switched off while tracking, on again for the next touch", false, true},
    };
    for (const auto& c : cases)
    {
        // A swipe of its own first, whose samples the next touch must not reuse.
        s_RaisedSwipes.clear();
        Begin();
        Drag(6, 10.0f);
        End();
        ASSERT_EQ(1u, s_RaisedSwipes.size()) << c.what;

        // Only the third case has a touch under way when the detector goes off; that touch then
        // ends while it is off.
        if (!c.offBeforeBegin)
        {
            Begin();
            Drag(3, 10.0f);
        }
        m_Detector->set_enabled(false);
        if (!c.offBeforeBegin)
            End();
        Begin(500.0f, 500.0f);
        EXPECT_FALSE(m_Detector->tracking) << c.what;
        Drag(3, 20.0f);
        // The 60 pixels dragged after this point would be long enough for a swipe, so what holds
        // it back is that the touch began while the detector was off.
        if (c.onBeforeEnd)
            m_Detector->set_enabled(true);
        Drag(3, 20.0f);
        End();
        // The one swipe is the case's opening flick.
        EXPECT_EQ(1u, s_RaisedSwipes.size()) << c.what;
        m_Detector->set_enabled(true);
    }
}

// The fixture has already subscribed RecordSwipe once, so adding it again makes two entries, and
// removing it takes off just one of them.
TEST_F(SwipeDetectorTest, TheLastDetectorAwakeIsRegisteredAndDestroyingOneDropsItsListeners)
{
    EXPECT_EQ(m_Detector.Get(), SwipeDetector::Instance().Get());
    Ref<SwipeDetector> second = AddSceneScript<SwipeDetector>("more swipes");
    EXPECT_EQ(second.Get(), SwipeDetector::Instance().Get());
    // Registers the first detector again, so that destroying it below also has a registration to
    // clear.
    SwipeDetector::set_Instance(m_Detector);
    EXPECT_EQ(m_Detector.Get(), SwipeDetector::Instance().Get());

    m_Detector->add_Swiped(SwipeDetector::SwipeHandler(&RecordSwipe));
    EXPECT_EQ(2u, m_Detector->SwipedListenerCount());
    m_Detector->remove_Swiped(SwipeDetector::SwipeHandler(&RecordSwipe));
    EXPECT_EQ(1u, m_Detector->SwipedListenerCount());
    NuvroEngine::Object::DestroyImmediate(m_Detector->gameObject().Get());
    // The reference in m_Detector keeps the script object readable after its game object is
    // destroyed.
    EXPECT_EQ(0u, m_Detector->SwipedListenerCount());
    // The second detector is still there, but it does not take the place back by itself.
    EXPECT_EQ(nullptr, SwipeDetector::Instance().Get());
}
} // namespace
