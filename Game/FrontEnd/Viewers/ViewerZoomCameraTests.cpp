// The turntable and the zoom camera on the real player loop with fake input (the mouse,
// the touch count, the keys), a screen of 100 dots per inch and a fake camera's field of
// view; the gestures are the toolkit's, fed pointers through their own manager. Covered:
// the drag's degrees per inch each way, the settle to the nearest preset and the coast
// without one, the two-finger twist that stops the drag and the settle, the twist of a
// vertical pair, the reset key, the pinch that zooms distance and field of view together
// within their limits, the first placement of the model, and a screen without dots per
// inch.

#include "Game/FrontEnd/Viewers/ViewerZoomCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::FrontEnd::ModelTurntable;
using Game::FrontEnd::ViewerZoomCamera;
using NuvroEngine::Quaternion;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Each test builds its viewer with MakeViewer, changes the input fields below and runs frames; the
// fakes read those fields at the time of the call, so a change shows in the next frame.
class ViewerTest : public ScriptLoopTest
{
protected:
    // At this frame time the default zoom smoothing covers 1/6 of the remaining way per frame and
    // the turntable's settle 1/12, which is why a few hundred frames are ample to arrive.
    static constexpr double kFrame = 1.0 / 60.0;

    void SetUp() override
    {
        // Added ahead of the base SetUp so that the list is complete when it runs.
        m_MoreImages.push_back("Game.Core.dll");
        m_MoreImages.push_back("Game.Toolkits.dll");
        m_MoreImages.push_back("Game.FrontEnd.dll");
        ScriptLoopTest::SetUp();
        RegisterQuaternionInternalCalls();
        using ScriptRuntime::Object;
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Fakes->Add<void(Vector3f*)>("NuvroEngine.Input::get_mousePosition_Injected(NuvroEngine.Vector3&)",
                                      [this](Vector3f* out) { *out = Vector3f(pointer.x, pointer.y, 0.0f); })
            .Static();
        // The button number is ignored, so every button reads the same state.
        m_Fakes->Add<bool(int32_t)>("NuvroEngine.Input::GetMouseButtonDown(System.Int32)", [this](int32_t) { return pressed; });
        m_Fakes->Add<bool(int32_t)>("NuvroEngine.Input::GetMouseButton(System.Int32)", [this](int32_t) { return held; });
        m_Fakes->Add<bool(int32_t)>("NuvroEngine.Input::GetMouseButtonUp(System.Int32)", [this](int32_t) { return lifted; });
        m_Fakes->Add<bool(int32_t)>("NuvroEngine.Input::GetKeyDownInt(NuvroEngine.KeyCode)", [this](int32_t key) { return keysDown.count(key) != 0; });
        // No key is ever held, so the editor's twist key stays out of play and two fingers come
        // from the touch count alone.
        m_Fakes->Add<bool(int32_t)>("NuvroEngine.Input::GetKeyInt(NuvroEngine.KeyCode)", [](int32_t) { return false; });
        m_Fakes->Add<int32_t()>("NuvroEngine.Input::get_touchCount()", [this] { return touches; });
        m_Fakes->Add<bool()>("NuvroEngine.Input::get_touchSupported()", [this] { return touchSupported; });
        m_Fakes->Add<float()>("NuvroEngine.Screen::get_dpi()", [this] { return dpi; });
        m_Fakes->Add<float(Object*)>("NuvroEngine.Camera::get_fieldOfView()", [this](Object* camera) { return fieldOfView[camera]; });
        m_Fakes->Add<void(Object*, float)>("NuvroEngine.Camera::set_fieldOfView(System.Single)",
                                           [this](Object* camera, float value) { fieldOfView[camera] = value; });
        m_Camera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
        // Differs from the default of 60 and from both limits, so a field of view written by the
        // zoom camera can be told from the starting one.
        fieldOfView[m_Camera.Get()] = 45.0f;
    }
    // The references go first, then the objects, and a frame runs while the fakes can still answer
    // it. The fakes are released last, after the base has torn down.
    void TearDown() override
    {
        m_Zoom = nullptr;
        m_Turntable = nullptr;
        DestroyCreatedGameObjects();
        m_Loop.Frame(kFrame);
        m_Camera = nullptr;
        ScriptLoopTest::TearDown();
        m_Fakes.reset();
    }
    // The zoom camera at the origin looking along z, and the model on the turntable.
    void MakeViewer(Vector3 modelPosition = Vector3{5, 5, 5})
    {
        // Everything is wired before either object is activated, because the scripts subscribe to
        // their gestures when they wake or are enabled. The default model position is off the
        // camera's axis, so being moved by Initialise is visible.
        GameObject* modelObject = MakeGameObject("model");
        m_Turntable = AddScriptOn<ModelTurntable>(modelObject);
        GameObject* cameraObject = MakeGameObject("camera");
        m_Zoom = AddScriptOn<ViewerZoomCamera>(cameraObject);
        m_Zoom->viewCamera = m_Camera;
        m_Zoom->target = m_Turntable->transform();
        m_Zoom->pinchGesture = &m_Pinch;
        m_Turntable->zoomCamera = m_Zoom;
        m_Turntable->twistGesture = &m_Twist;
        m_Turntable->transform()->set_position(modelPosition);
        modelObject->Activate();
        cameraObject->Activate();
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            m_Loop.Frame(kFrame);
    }
    // One frame of the mouse: pressed, held or lifted at the point.
    void Mouse(float x, float y, bool down, bool hold, bool up)
    {
        // Press and lift last for one frame, as real button edges do, while held keeps its value
        // until the next call. Plain frames after a release therefore see no button at all.
        pointer = {x, y, 0};
        pressed = down;
        held = hold;
        lifted = up;
        Frames(1);
        pressed = lifted = false;
    }
    Quaternion Rotation() { return m_Turntable->transform()->rotation(); }
    // Two pointers on the gesture manager: down at the first pair, moved to the second.
    void TwoPointers(Gestures::Vector2 a0, Gestures::Vector2 b0, Gestures::Vector2 a1, Gestures::Vector2 b1)
    {
        // Two updates are needed: the first puts the pointers down, the second gives them a
        // previous position that differs from the current one, which both measurements compare.
        m_Gestures.Update(0.016f, {{1, a0, Gestures::PointerPhase::kBegan}, {2, b0, Gestures::PointerPhase::kBegan}});
        m_Gestures.Update(0.016f, {{1, a1, Gestures::PointerPhase::kMoved}, {2, b1, Gestures::PointerPhase::kMoved}});
    }

    Vector3 pointer{0, 0, 0};
    bool pressed = false, held = false, lifted = false;
    std::set<int32_t> keysDown;
    int32_t touches = 0;
    bool touchSupported = false;
    float dpi = 100.0f;
    // Stands in for the camera's own storage, keyed by the script object the fake calls receive.
    std::map<const ScriptRuntime::Object*, float> fieldOfView;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    // Declared before the two gestures, which take it in their initialisers and are destroyed
    // before it.
    Gestures::GestureManager m_Gestures;
    Gestures::TransformGesture m_Pinch{m_Gestures};
    Gestures::TransformGesture m_Twist{m_Gestures};
    Ref<NuvroEngine::Camera> m_Camera;
    Ref<ModelTurntable> m_Turntable;
    Ref<ViewerZoomCamera> m_Zoom;
};

// From the origin looking along z, the default distance of 3 puts the model at z = 3. Switching
// the camera off and on calls Initialise again, and the model staying at z = 7 shows the second
// call did nothing.
TEST_F(ViewerTest, InitialisePlacesTheModelAtTheDefaultDistanceOnce)
{
    MakeViewer();
    Frames(1);
    EXPECT_TRUE(m_Zoom->initialised);
    const Vector3 placed = m_Turntable->transform()->position();
    EXPECT_NEAR(0.0f, placed.x, 1e-5f);
    EXPECT_NEAR(3.0f, placed.z, 1e-5f);
    EXPECT_FLOAT_EQ(3.0f, m_Zoom->currentDistance);
    EXPECT_FLOAT_EQ(60.0f, m_Zoom->targetFov);
    m_Turntable->transform()->set_position(Vector3{1, 2, 7});
    m_Zoom->gameObject()->SetActive(false);
    m_Zoom->gameObject()->SetActive(true);
    EXPECT_FLOAT_EQ(7.0f, m_Turntable->transform()->position().z) << "the second enable places nothing";
}

TEST_F(ViewerTest, APinchZoomsDistanceAndFieldOfViewTogetherWithinTheirLimits)
{
    MakeViewer();
    Frames(1);
    // The fingers go from 100 to 200 pixels apart, which is 1 inch at 100 dots per inch.
    TwoPointers({100, 100}, {200, 100}, {50, 100}, {250, 100});
    m_Zoom->MeasurePinch(m_Pinch);
    EXPECT_FLOAT_EQ(1.0f, m_Zoom->pinchAmount) << "spread by 100 pixels, one inch";
    Frames(1);
    // At 1/60 second a 1 inch pinch takes a sixth off each target, about 3 to 2.5 and 60 to 50.
    EXPECT_LT(m_Zoom->targetDistance, 3.0f);
    EXPECT_LT(m_Zoom->targetFov, 60.0f);
    EXPECT_EQ(0.0f, m_Zoom->pinchAmount) << "read once";
    // The amount is set anew each frame because LateUpdate clears it. The targets reach their
    // lower limits within a few frames; the rest of the 120 lets the eased values catch up.
    for (int frame = 0; frame < 120; ++frame)
    {
        m_Zoom->pinchAmount = 1.0f;
        Frames(1);
    }
    EXPECT_FLOAT_EQ(1.5f, m_Zoom->targetDistance);
    EXPECT_FLOAT_EQ(30.0f, m_Zoom->targetFov);
    EXPECT_NEAR(1.5f, m_Zoom->currentDistance, 1e-3f);
    EXPECT_NEAR(30.0f, fieldOfView[m_Camera.Get()], 1e-2f);
    // The camera stands behind the model on z, so the difference is minus the distance.
    EXPECT_NEAR(-1.5f, m_Zoom->transform()->position().z - m_Turntable->transform()->position().z, 1e-3f);
    // A negative amount is a closing pinch; each target grows by a sixth a frame until its upper
    // limit stops it.
    for (int frame = 0; frame < 120; ++frame)
    {
        m_Zoom->pinchAmount = -1.0f;
        Frames(1);
    }
    EXPECT_FLOAT_EQ(5.0f, m_Zoom->targetDistance);
    EXPECT_FLOAT_EQ(80.0f, m_Zoom->targetFov);
    // Checked without running a frame, since the reset changes the targets straight away.
    m_Zoom->ResetZoom();
    EXPECT_FLOAT_EQ(3.0f, m_Zoom->targetDistance);
    EXPECT_FLOAT_EQ(60.0f, m_Zoom->targetFov);
}

TEST_F(ViewerTest, TheTwistOfTwoFingersAndOfAVerticalPair)
{
    MakeViewer();
    struct Case
    {
        Gestures::Vector2 a0, b0, a1, b1;
        float angle;
    };
    // In the first case the slope goes from 0 to 1, giving atan(-1) = -45 degrees; the last one
    // runs it backwards for 45.
    const Case cases[] = {
        {{100, 100}, {200, 100}, {100, 100}, {200, 200}, -45.0f},
        {{100, 100}, {100, 200}, {100, 100}, {100, 250}, 0.0f},  // a vertical pair: no number, no twist
        {{100, 100}, {200, 200}, {100, 100}, {200, 100}, 45.0f},
    };
    for (const Case& c : cases)
    {
        // Lifts the pointers of the previous case, so that the next pair starts as new touches
        // with no position carried over.
        m_Gestures.Update(0.016f, {{1, c.a1, Gestures::PointerPhase::kEnded}, {2, c.b1, Gestures::PointerPhase::kEnded}});
        TwoPointers(c.a0, c.b0, c.a1, c.b1);
        // A value none of the cases expects, so the 0 of the vertical pair must have been written
        // by MeasureTwist and not left over.
        m_Turntable->twistAngle = 99.0f;
        m_Turntable->MeasureTwist(m_Twist);
        EXPECT_NEAR(c.angle, m_Turntable->twistAngle, 1e-3f) << c.a1.x << "," << c.a1.y << " " << c.b1.x << "," << c.b1.y;
    }
}

// The press only records where the pointer is; the second frame measures the move, and Settle
// applies it in the same frame, so one frame is enough to compare.
TEST_F(ViewerTest, ADragTurnsTwoHundredDegreesAnInchEachWay)
{
    struct Case
    {
        float dx, dy;  // the pointer moves by minus these
        Vector3 axis;
        float degrees;
    };
    // The camera looks along z with y up: its up axis is y, its right axis x.
    const Case cases[] = {{-50, 0, {0, 1, 0}, -100.0f}, {50, 0, {0, 1, 0}, 100.0f}, {0, -25, {1, 0, 0}, 50.0f}, {0, 25, {1, 0, 0}, -50.0f}};
    for (const Case& c : cases)
    {
        // A new viewer for each case, because the last drag's rotation and its remaining coast
        // would add to the next.
        MakeViewer();
        Frames(1);
        Mouse(500, 300, true, true, false);
        Mouse(500 - c.dx, 300 - c.dy, false, true, false);
        const Quaternion expected = Quaternion::AngleAxis(c.degrees, c.axis);
        EXPECT_LT(Quaternion::Angle(Rotation(), expected), 0.05f) << c.dx << "," << c.dy;
        DestroyCreatedGameObjects();
    }
}

TEST_F(ViewerTest, AReleaseSettlesToTheNearestPresetOrCoastsWithoutOne)
{
    MakeViewer();
    m_Turntable->snapOrientations = {{0, 90, 0}, {0, -90, 0}, {0, 170, 0}};
    Frames(1);
    // From no turn the first two presets are equally near: the earlier wins.
    Mouse(500, 300, true, true, false);
    Mouse(500, 300, false, false, true);
    EXPECT_TRUE(m_Turntable->returning);
    // The bound makes a settle that never ends fail the check below and not hang the test.
    for (int frame = 0; frame < 300 && m_Turntable->returning; ++frame)
        Frames(1);
    EXPECT_FALSE(m_Turntable->returning);
    EXPECT_LT(Quaternion::Angle(Rotation(), Quaternion::Euler(0, 90, 0)), 1e-3f);
    // From 150 degrees the presets lie 60, 120 and 20 degrees away, so the third is chosen
    // although it comes last.
    m_Turntable->transform()->set_rotation(Quaternion::Euler(0, 150, 0));
    Mouse(500, 300, true, true, false);
    Mouse(500, 300, false, false, true);
    Frames(300);
    EXPECT_LT(Quaternion::Angle(Rotation(), Quaternion::Euler(0, 170, 0)), 1e-3f);

    // Without presets the turn coasts on, each frame less than the one before.
    m_Turntable->snapOrientations.clear();
    Mouse(500, 300, true, true, false);
    // Ten pixels to the left are a tenth of an inch, a 20 degree turn; the part not yet faded at
    // release is what coasts.
    Mouse(490, 300, false, true, false);
    Mouse(490, 300, false, false, true);
    float previous = 1000.0f;
    for (int frame = 0; frame < 5; ++frame)
    {
        const Quaternion before = Rotation();
        Frames(1);
        const float step = Quaternion::Angle(before, Rotation());
        EXPECT_GT(step, 0.0f);
        EXPECT_LT(step, previous);
        previous = step;
    }
}

TEST_F(ViewerTest, TwoFingersTwistAndSkipTheDragAndTheSettleUntilANewPress)
{
    MakeViewer();
    Frames(1);
    touchSupported = true;
    touches = 1;
    Mouse(500, 300, true, true, false);
    ASSERT_TRUE(m_Turntable->dragging);
    // A return to 90 degrees is set up by hand while the drag is on, so a settle running during
    // the twist would show as a rotation other than the twist alone.
    m_Turntable->returning = true;
    m_Turntable->targetRotation = Quaternion::Euler(0, 90, 0);
    touches = 2;
    m_Turntable->twistAngle = 30.0f;
    // The pointer also moves by 100 pixels, which a drag that was still alive would turn into yaw.
    Mouse(600, 300, false, true, false);
    EXPECT_FALSE(m_Turntable->dragging);
    EXPECT_EQ(0.0f, m_Turntable->twistAngle);
    EXPECT_LT(Quaternion::Angle(Rotation(), Quaternion::AngleAxis(-30.0f, Vector3{0, 0, 1})), 0.01f) << "about the view axis; no settle";

    touches = 1;
    const Quaternion twisted = Rotation();
    // The button is held but no press edge comes, so neither drag branch is taken and Settle goes
    // on with the return.
    Mouse(700, 300, false, true, false);
    Mouse(800, 300, false, true, false);
    EXPECT_FALSE(m_Turntable->dragging) << "back to one finger, no drag without a new press";
    EXPECT_FALSE(Quaternion::op_Equality(twisted, Rotation())) << "the settle runs again";
    // With the return switched off and nothing pending, the last move can change the rotation only
    // by way of a drag, so equality proves there is none.
    m_Turntable->returning = false;
    m_Turntable->transform()->set_rotation(twisted);
    Mouse(800, 300, false, true, false);
    EXPECT_TRUE(Quaternion::op_Equality(twisted, Rotation()));
}

// The model was not turned before it woke, so the rotation it goes back to is identity.
TEST_F(ViewerTest, TheResetKeyAndATapTurnBackAndResetTheZoom)
{
    MakeViewer();
    Frames(1);
    m_Turntable->transform()->set_rotation(Quaternion::Euler(0, 40, 0));
    m_Zoom->set_TargetDistance(4.5f);
    keysDown = {ModelTurntable::kResetKey};
    Frames(1);
    keysDown.clear();
    EXPECT_TRUE(m_Turntable->returning);
    // The zoom target is back after a single frame, while the model still has its turn ahead of
    // it.
    EXPECT_FLOAT_EQ(3.0f, m_Zoom->get_TargetDistance());
    Frames(300);
    EXPECT_LT(Quaternion::Angle(Rotation(), Quaternion::identity()), 1e-3f);

    m_Turntable->tapResetEnabled = false;
    m_Turntable->ResetView();
    EXPECT_FALSE(m_Turntable->returning) << "taps may be switched off";
}

// The pointer moves 200 pixels each way and the fingers spread by 100, far more than enough to
// show if pixels were divided by anything but a real density.
TEST_F(ViewerTest, AScreenWithoutDotsPerInchReadsDragsAndPinchesAsNothing)
{
    dpi = 0.0f;
    MakeViewer();
    Frames(1);
    Mouse(500, 300, true, true, false);
    Mouse(300, 100, false, true, false);
    EXPECT_LT(Quaternion::Angle(Rotation(), Quaternion::identity()), 1e-4f);
    TwoPointers({100, 100}, {200, 100}, {50, 100}, {250, 100});
    m_Zoom->MeasurePinch(m_Pinch);
    EXPECT_EQ(0.0f, m_Zoom->pinchAmount);
    Frames(1);
    // An infinite or NaN pinch would have spoiled the target in the frame just run; a pinch of 0
    // leaves it at exactly the default.
    EXPECT_TRUE(std::isfinite(m_Zoom->targetDistance));
    EXPECT_FLOAT_EQ(3.0f, m_Zoom->targetDistance);
}
} // namespace
