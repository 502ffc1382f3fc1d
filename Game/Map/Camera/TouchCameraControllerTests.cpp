// The touch camera: zoom limits and the slow zone, pinch flicks that switch views (only
// the newest direction's quick steps count), the camera's glide to its target, panning
// with its release rules and the rectangle, taps, switches to the view already shown,
// the input switches and the close view's rotation.

#include "Game/Map/Camera/TouchCameraController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Map/Camera/TestTouchCameraRig.h"

namespace
{
using Game::Map::TouchCameraController;
using Gestures::PointerPhase;
using NuvroEngine::Vector3;

// The handlers are plain functions with no state of their own, so they write into these file-wide
// lists. SetUp empties them before each test; otherwise a test would see the events of the one
// before it.
std::vector<std::string> s_CameraEvents;
void OnOverviewStarted() { s_CameraEvents.push_back("OverviewStarted"); }
void OnCloseViewStarted() { s_CameraEvents.push_back("CloseViewStarted"); }
void OnOverviewReached() { s_CameraEvents.push_back("OverviewReached"); }
void OnCloseViewReached() { s_CameraEvents.push_back("CloseViewReached"); }
void OnPinchStarted() { s_CameraEvents.push_back("PinchStarted"); }
void OnPinchEnded() { s_CameraEvents.push_back("PinchEnded"); }
void OnCameraSettled() { s_CameraEvents.push_back("CameraSettled"); }
void OnZoomedIn() { s_CameraEvents.push_back("ZoomedIn"); }
void OnZoomedOut() { s_CameraEvents.push_back("ZoomedOut"); }
void OnZoomInFinished() { s_CameraEvents.push_back("ZoomInFinished"); }
void OnZoomOutFinished() { s_CameraEvents.push_back("ZoomOutFinished"); }
std::vector<NuvroEngine::Vector2> s_MapTaps;
void OnMapTapped(NuvroEngine::Vector2 at) { s_MapTaps.push_back(at); }

class TouchCameraControllerTest : public Game::Map::TouchCameraRigTest
{
protected:
    // The base SetUp runs first, since the subscriptions below need m_Rig. Every camera event is
    // recorded by name in one list, so a test can check the order of events across different
    // sources, not just that they came.
    void SetUp() override
    {
        TouchCameraRigTest::SetUp();
        s_CameraEvents.clear();
        s_MapTaps.clear();
        using Handler = TouchCameraController::Handler;
        m_Rig->add_OverviewStarted(Handler(&OnOverviewStarted));
        m_Rig->add_CloseViewStarted(Handler(&OnCloseViewStarted));
        m_Rig->add_OverviewReached(Handler(&OnOverviewReached));
        m_Rig->add_CloseViewReached(Handler(&OnCloseViewReached));
        m_Rig->add_PinchStarted(Handler(&OnPinchStarted));
        m_Rig->add_PinchEnded(Handler(&OnPinchEnded));
        m_Rig->add_CameraSettled(Handler(&OnCameraSettled));
        m_Rig->add_ZoomedIn(Handler(&OnZoomedIn));
        m_Rig->add_ZoomedOut(Handler(&OnZoomedOut));
        m_Rig->add_ZoomInFinished(Handler(&OnZoomInFinished));
        m_Rig->add_ZoomOutFinished(Handler(&OnZoomOutFinished));
        m_Rig->add_MapTapped(TouchCameraController::TapHandler(&OnMapTapped));
    }
    // Brings the rig into the overview and runs past the one-second switch, then drops the events
    // and sounds of that switch. A test that starts here sees only what it causes itself.
    void Overview()
    {
        m_Rig->ShowOverview(false);
        Frames(1.5f);
        s_CameraEvents.clear();
        m_Sounds->m_Requests.clear();
    }
};

TEST_F(TouchCameraControllerTest, CloseViewZoomStaysInItsLimitsAndSlowsAboveMinusTwelve)
{
    EXPECT_FLOAT_EQ(-12.0f, TargetZ());
    // 10 pixels are 0.1 inch: the first step from -12 is whole, the next ones at 15 %.
    Pinch({10, 10, 10}, 0.25f, false);
    // -12 + 0.1 for the whole step, then twice 0.1 * 0.15 = 0.015, gives -11.87. The spread also
    // shows that one inch of pinch is one unit of zoom in the close view.
    EXPECT_NEAR(-11.87f, TargetZ(), 1e-4f);
    // Even slowed to 0.075 a step, 40 steps of half an inch make 3 units, more than the 1.87 left,
    // so the result rests on the limit of -10.
    Pinch(std::vector<float>(40, 50.0f), 0.25f);
    EXPECT_FLOAT_EQ(-10.0f, TargetZ());
    EXPECT_FALSE(m_Rig->get_IsOverview()) << "spreading in the close view switches nothing";

    // A slow pinch in: each step alone is within the window, under 0.3 inch.
    Pinch(std::vector<float>(20, -25.0f), 0.25f);
    // The slow zone does not brake the way out: 20 steps of 0.25 would go 5 units from -10 and
    // stop at the limit of -14, while at 15 % they would only reach -10.75.
    EXPECT_FLOAT_EQ(-14.0f, TargetZ());
    EXPECT_FALSE(m_Rig->get_IsOverview());
    m_Rig->ZoomInStep();
    EXPECT_NEAR(-13.9f, TargetZ(), 1e-5f);
    m_Rig->ZoomOutStep();
    // The first step out returns from -13.9 to -14 and the second would go to -14.1, so this one
    // tests the limit.
    m_Rig->ZoomOutStep();
    EXPECT_FLOAT_EQ(-14.0f, TargetZ());
    // Neither pinching nor the zoom steps make a sound, so the single request counted further down
    // must come from the switch.
    EXPECT_TRUE(m_Sounds->m_Requests.empty());

    // A quick one: 0.4 inch within 0.15 s.
    Pinch({-10, -10, -10, -10});
    EXPECT_TRUE(m_Rig->get_IsOverview());
    EXPECT_FLOAT_EQ(-50.0f, TargetZ());
    ASSERT_EQ(1u, m_Sounds->m_Requests.size());
    EXPECT_EQ(TouchCameraController::kOverviewSound, m_Sounds->m_Requests[0].name);
    EXPECT_FALSE(m_Follow->enabled());
}

TEST_F(TouchCameraControllerTest, OnlyTheNewestDirectionsQuickStepsSwitchTheView)
{
    Overview();
    Pinch(std::vector<float>(15, -50.0f), 0.25f);
    // 15 steps of half an inch are 7.5 inches, doubled to 15 units: -50 - 15 = -65. The same pinch
    // again would end at -80 and is held at -70.
    EXPECT_FLOAT_EQ(-65.0f, TargetZ()) << "twice the close view's zoom speed";
    Pinch(std::vector<float>(15, -50.0f), 0.25f);
    EXPECT_FLOAT_EQ(-70.0f, TargetZ()) << "the overview's limits";
    s_CameraEvents.clear();

    // Spread 0.4 inch quickly, then a small step back: only the step back counts.
    Pinch({10, 10, 10, 10, -5});
    EXPECT_TRUE(m_Rig->get_IsOverview());
    EXPECT_EQ((std::vector<std::string>{"PinchStarted", "PinchEnded"}), s_CameraEvents);

    // Pinch in, then one quick spread of 0.35 inch: that alone switches, to the start
    // distance.
    Pinch({-10, -10, -10, 35});
    EXPECT_FALSE(m_Rig->get_IsOverview());
    // The switch sets the close view's start zoom of -12, whatever zoom the steps before the quick
    // spread had reached.
    EXPECT_FLOAT_EQ(-12.0f, TargetZ());
    EXPECT_TRUE(m_Follow->enabled());
}

TEST_F(TouchCameraControllerTest, TheCameraGlidesToItsTargetAndSettlesOnce)
{
    m_Rig->ShowOverview(true);
    EXPECT_EQ((std::vector<std::string>{"OverviewStarted"}), s_CameraEvents) << "raised before the tweens run";
    Touch({}, 0.1f);
    // The camera covers 0.1 * 9 = 0.9 of the remaining way in this frame: 38 units lie between -12
    // and -50, so it stands at -46.2.
    EXPECT_NEAR(-12.0f - 38.0f * 0.9f, m_CameraObject->transform()->localPosition().z, 1e-3f) << "a frame of 0.1 s at lerp speed 9";
    Frames(2.0f);
    // The order matters as well as the names: the zoom settles before the overview is reported as
    // reached, and each event comes once although the frames run on for two seconds.
    EXPECT_EQ((std::vector<std::string>{"OverviewStarted", "CameraSettled", "OverviewReached"}), s_CameraEvents);
    EXPECT_NEAR(75.0f, m_RigObject->transform()->localEulerAngles().x, 0.01f);

    // A switch to the view already shown: no sound, no event.
    s_CameraEvents.clear();
    m_Sounds->m_Requests.clear();
    m_Rig->ShowOverview(true);
    // The distance of 80 is ignored together with the switch, which the target still at -50 shows
    // below.
    m_Rig->SwitchToOverview(true, 80.0f);
    Frames(0.5f);
    EXPECT_TRUE(s_CameraEvents.empty());
    EXPECT_TRUE(m_Sounds->m_Requests.empty());
    EXPECT_FLOAT_EQ(-50.0f, TargetZ());
    m_Rig->ShowCloseView(false);
    // The first call has already changed the view silently, so this one finds the close view shown
    // and its request for a sound has no effect. Only one CloseViewStarted is recorded for the two
    // calls.
    m_Rig->ShowCloseView(true);
    EXPECT_TRUE(m_Sounds->m_Requests.empty());
    EXPECT_EQ((std::vector<std::string>{"CloseViewStarted"}), s_CameraEvents);
}

TEST_F(TouchCameraControllerTest, TheZoomedInViewFinishesOnceTheCameraHasSettledAndReturnsToTheZoomItLeft)
{
    // A zoom other than the start zoom of -12, so that the return to -14 later proves the zoom was
    // remembered and not reset. The frames after it let the camera settle before the events are
    // cleared.
    m_Rig->TargetLocalPosition.z = -14.0f;
    Frames(2.0f);
    s_CameraEvents.clear();
    m_Rig->ZoomIn(true);
    EXPECT_TRUE(m_Rig->get_IsZoomedIn());
    EXPECT_EQ((std::vector<std::string>{"ZoomedIn"}), s_CameraEvents) << "raised as the motion starts";
    EXPECT_FLOAT_EQ(-10.0f, TargetZ()) << "the closest zoom of the close view";
    // Besides raising nothing, this call must not store the zoom again: the target is now -10, and
    // remembering that would lose the -14 to which ZoomOut has to return.
    m_Rig->ZoomIn(true);
    Frames(2.0f);
    EXPECT_EQ((std::vector<std::string>{"ZoomedIn", "CameraSettled", "ZoomInFinished"}), s_CameraEvents) << "a second zoom in does nothing";
    ASSERT_EQ(1u, m_Sounds->m_Requests.size());
    EXPECT_EQ(TouchCameraController::kZoomInSound, m_Sounds->m_Requests[0].name);

    s_CameraEvents.clear();
    m_Rig->ZoomOut(false);
    EXPECT_FALSE(m_Rig->get_IsZoomedIn());
    EXPECT_FLOAT_EQ(-14.0f, TargetZ());
    Frames(2.0f);
    m_Rig->ZoomOut(true);
    Frames(0.5f);
    EXPECT_EQ((std::vector<std::string>{"ZoomedOut", "CameraSettled", "ZoomOutFinished"}), s_CameraEvents);
    EXPECT_EQ(1u, m_Sounds->m_Requests.size()) << "no sound without it, and none for the view shown already";
}

TEST_F(TouchCameraControllerTest, APanReleasedQuicklyGlidesForASecondInsideTheRectangle)
{
    Overview();
    // At 100 pixels to a world unit, the first case moves one unit a frame and glides. The other
    // two each break one release rule: too long a pause, or a last step that is not above the rest
    // speed of 0.01.
    const struct
    {
        float step;          // pixels per frame
        float pauseBeforeRelease;
        bool glides;
    } cases[] = {
        {100, 0.0f, true},
        {100, 0.15f, false},   // released more than 0.1 s after the last step
        {1, 0.0f, false},      // a last step of 0.01 world units
    };
    for (const auto& c : cases)
    {
        s_MapTaps.clear();
        // Each case starts from the origin, since the pivot stays where the glide of the previous
        // one left it.
        m_RigObject->transform()->set_position({0, 0, 0});
        float x = 500;
        Touch({{3, {x, 500}, PointerPhase::kBegan}});
        for (int i = 0; i < 4; ++i)
        {
            x += c.step;
            Touch({{3, {x, 500}, PointerPhase::kMoved}});
        }
        // The first move started the pan; the three after it moved the pivot.
        EXPECT_NEAR(-3.0f * c.step / 100.0f, Pivot().x, 1e-4f) << c.step;
        if (c.pauseBeforeRelease > 0.0f)
            Touch({{3, {x, 500}, PointerPhase::kStationary}}, c.pauseBeforeRelease);
        // Released with no time added, so only pauseBeforeRelease decides how old the last step
        // is.
        Touch({{3, {x, 500}, PointerPhase::kEnded}}, 0.0f);
        const float released = Pivot().x;
        EXPECT_EQ(c.glides, m_Rig->InertiaActive) << c.step;
        Frames(1.5f);
        EXPECT_FALSE(m_Rig->InertiaActive);
        if (c.glides)
        {
            EXPECT_LT(Pivot().x, released - 0.5f) << "the glide goes on the way the finger went";
            EXPECT_GE(Pivot().x, -13.0f) << "inside the rectangle";
        }
        else
        {
            EXPECT_FLOAT_EQ(released, Pivot().x);
        }
        // The one-pixel case travels just 4 pixels, which may still count as a tap, so only the
        // long drags are checked.
        if (c.step > 20)
        {
            EXPECT_TRUE(s_MapTaps.empty()) << "a drag is no tap";
        }
    }

    // Far past the rectangle's corner.
    float y = 500;
    Touch({{4, {500, y}, PointerPhase::kBegan}});
    for (int i = 0; i < 10; ++i)
    {
        y -= 1000;
        Touch({{4, {500, y}, PointerPhase::kMoved}});
    }
    EXPECT_FLOAT_EQ(16.0f, Pivot().z);
    // Let go at full speed while the pivot is already at the edge: the glide must not carry it
    // beyond 16 either.
    Touch({{4, {500, y}, PointerPhase::kEnded}}, 0.0f);
    Frames(1.5f);
    EXPECT_FLOAT_EQ(16.0f, Pivot().z);
}

TEST_F(TouchCameraControllerTest, TapsInTheOverviewAndTheInputSwitches)
{
    Tap(300, 200);
    EXPECT_TRUE(s_MapTaps.empty()) << "the close view reports no taps";
    Overview();

    m_Rig->set_DoubleTapEnabled(false);
    Tap(300, 200);
    // With the double tap off, two quick taps on one spot are reported as two single taps, each
    // with its screen position.
    Tap(300, 200);
    EXPECT_TRUE(m_Rig->get_IsOverview()) << "the double tap is off";
    ASSERT_EQ(2u, s_MapTaps.size());
    EXPECT_FLOAT_EQ(300.0f, s_MapTaps[0].x);
    EXPECT_FLOAT_EQ(200.0f, s_MapTaps[0].y);
    Frames(0.5f);

    m_Rig->set_InputEnabled(false);
    Tap(300, 200);
    // Five steps spread half an inch, above the 0.3 inch that would switch the view if input were
    // on. The drag after it would likewise move the pivot, as its second move follows the one that
    // starts a pan.
    Pinch({10, 10, 10, 10, 10});
    Touch({{5, {500, 500}, PointerPhase::kBegan}});
    Touch({{5, {800, 500}, PointerPhase::kMoved}});
    Touch({{5, {900, 500}, PointerPhase::kMoved}});
    Touch({{5, {900, 500}, PointerPhase::kEnded}});
    EXPECT_EQ(2u, s_MapTaps.size());
    EXPECT_TRUE(s_CameraEvents.empty()) << "no pinch events either";
    EXPECT_FLOAT_EQ(-50.0f, TargetZ());
    EXPECT_FLOAT_EQ(0.0f, Pivot().x);
    // The input switch holds back gestures only; calls from code change the view regardless.
    m_Rig->ShowCloseView(false);
    EXPECT_FALSE(m_Rig->get_IsOverview()) << "the switches still work";
    m_Rig->ShowOverview(false);
    EXPECT_TRUE(m_Rig->get_IsOverview());

    m_Rig->set_InputEnabled(true);
    m_Rig->set_DoubleTapEnabled(true);
    // Time passes before the double tap, so that it is made of the next two taps alone.
    Frames(0.5f);
    Tap(300, 200);
    Tap(300, 200);
    EXPECT_FALSE(m_Rig->get_IsOverview()) << "a double tap goes back";
}

TEST_F(TouchCameraControllerTest, TheCloseViewRotationSetInTheOverviewWaitsForTheNextSwitch)
{
    Overview();
    // The overview only stores the new angles: the pivot stays at its 75 degrees until the switch
    // back turns it to 45 and 10.
    m_Rig->set_CloseViewRotation({45, 10, 0});
    Frames(1.5f);
    EXPECT_NEAR(75.0f, m_RigObject->transform()->localEulerAngles().x, 0.01f);
    m_Rig->ShowCloseView(false);
    Frames(1.5f);
    Vector3 angles = m_RigObject->transform()->localEulerAngles();
    EXPECT_NEAR(45.0f, angles.x, 0.01f);
    EXPECT_NEAR(10.0f, angles.y, 0.01f);

    // In the close view the rotation turns there at once.
    m_Rig->set_CloseViewRotation({30, 0, 0});
    Frames(1.5f);
    EXPECT_NEAR(30.0f, m_RigObject->transform()->localEulerAngles().x, 0.01f);
}
} // namespace
