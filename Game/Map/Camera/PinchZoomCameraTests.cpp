// The pinch zoom camera over a fake main camera (its field of view kept here) and the
// game's gesture manager fed by hand, at 100 dots per inch: a spread shortens the distance
// and narrows the field of view by the same share of each, the two stay within their
// bounds however fast the pinch, and a second enable sets nothing up again.

#include "Game/Map/Camera/PinchZoomCamera.h"

#include <gtest/gtest.h>

#include <vector>

#include "Game/Toolkits/Gestures/GestureHost.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/Calls/CoreModule/CameraCalls.h"
#include "ScriptApi/Calls/CoreModule/ScreenCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Map::PinchZoomCamera;
using ScriptRuntime::Ref;

class PinchZoomCameraTest : public ScriptLoopTest
{
protected:
    // A fiftieth of a second, which the engine's frame time takes whole.
    static constexpr double kFrame = 0.02;

    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterQuaternionInternalCalls();
        TouchGestures::GestureHost::Reset();
        m_Camera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
        m_Fakes.Add<CameraCalls::get_main::Signature>(CameraCalls::get_main::kScriptName, [this]() -> ScriptRuntime::Object* { return m_Camera.Get(); });
        m_Fakes.Add<CameraCalls::get_fieldOfView::Signature>(CameraCalls::get_fieldOfView::kScriptName, [this](ScriptRuntime::Object*) { return m_FieldOfView; });
        m_Fakes.Add<CameraCalls::set_fieldOfView::Signature>(CameraCalls::set_fieldOfView::kScriptName,
                                                             [this](ScriptRuntime::Object*, float value) { m_FieldOfView = value; });
        m_Fakes.Add<ScreenCalls::get_dpi::Signature>(ScreenCalls::get_dpi::kScriptName, [] { return 100.0f; });
        m_Loop.Frame(kFrame);
        m_Object = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Viewer"));
        m_Zoom = m_Object->AddComponent<PinchZoomCamera>();
        m_Loop.Frame(kFrame);
    }
    void TearDown() override
    {
        if (m_Zoom != nullptr && m_Zoom->pivot != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Zoom->pivot->gameObject().Get());
        m_Zoom = nullptr;
        NuvroEngine::Object::DestroyImmediate(m_Object.Get());
        m_Object = nullptr;
        TouchGestures::GestureHost::Reset();
        m_Camera = nullptr;
        ScriptLoopTest::TearDown();
    }
    static void Feed(std::vector<Gestures::PointerInput> pointers) { TouchGestures::GestureHost::Manager().Update(static_cast<float>(kFrame), pointers); }
    // Two fingers on the x axis 100 pixels apart, which start the pinch and then move
    // apart by `spread` pixels in a frame of the loop (negative: together).
    void Pinch(float spread)
    {
        Feed({{1, {100.0f, 0.0f}, Gestures::PointerPhase::kBegan}, {2, {200.0f, 0.0f}, Gestures::PointerPhase::kBegan}});
        Feed({{1, {99.0f, 0.0f}, Gestures::PointerPhase::kMoved}, {2, {201.0f, 0.0f}, Gestures::PointerPhase::kMoved}});
        Feed({{1, {99.0f - spread / 2.0f, 0.0f}, Gestures::PointerPhase::kMoved}, {2, {201.0f + spread / 2.0f, 0.0f}, Gestures::PointerPhase::kMoved}});
    }
    void Release()
    {
        Feed({{1, {0.0f, 0.0f}, Gestures::PointerPhase::kEnded}, {2, {0.0f, 0.0f}, Gestures::PointerPhase::kEnded}});
    }

    ScriptRuntime::FakeInternalCalls m_Fakes;
    Ref<NuvroEngine::Camera> m_Camera;
    float m_FieldOfView = 30.0f;
    Ref<NuvroEngine::GameObject> m_Object;
    Ref<PinchZoomCamera> m_Zoom;
};

// Set up, the pivot stands the starting distance in front of the object and the camera
// has the starting field of view; a spread of ten pixels (a tenth of an inch) takes the
// same share off both targets, and each current value moves a tenth of the way to its
// target in a fiftieth of a second.
TEST_F(PinchZoomCameraTest, ASpreadShortensTheDistanceAndNarrowsTheViewByTheSameShareOfEach)
{
    ASSERT_TRUE(m_Zoom->initialised);
    ASSERT_NE(nullptr, m_Zoom->pivot.Get());
    EXPECT_FLOAT_EQ(3.0f, m_Zoom->pivot->position().z);
    EXPECT_FLOAT_EQ(60.0f, m_FieldOfView);
    Pinch(10.0f);
    EXPECT_FLOAT_EQ(0.1f, m_Zoom->pinchDelta);
    m_Loop.Frame(kFrame);
    const float share = 1.0f - 0.1f * 0.02f * 40.0f;
    EXPECT_FLOAT_EQ(3.0f * share, m_Zoom->get_TargetDistance());
    EXPECT_FLOAT_EQ(60.0f * share, m_Zoom->get_TargetFieldOfView());
    EXPECT_FLOAT_EQ(60.0f + (60.0f * share - 60.0f) * 0.1f, m_FieldOfView);
    EXPECT_FLOAT_EQ(3.0f + (3.0f * share - 3.0f) * 0.1f, m_Zoom->distance);
    EXPECT_FLOAT_EQ(3.0f - m_Zoom->distance, m_Object->transform()->position().z) << "the distance before the pivot";
    EXPECT_EQ(0.0f, m_Zoom->pinchDelta) << "a frame's change counts once";
}

// However fast the pinch, the targets and the values stay within their bounds.
TEST_F(PinchZoomCameraTest, TheFieldOfViewAndTheDistanceStayWithinTheirBoundsHoweverFastThePinch)
{
    struct Row
    {
        float spread;
        float distance, fieldOfView;
    };
    for (const Row& row : {Row{1000.0f, 0.6f, 50.0f}, Row{-100.0f, 20.0f, 70.0f}})
    {
        for (int frame = 0; frame < 40; ++frame)
        {
            Pinch(row.spread);
            m_Loop.Frame(kFrame);
            Release();
            EXPECT_GE(m_Zoom->get_TargetDistance(), 0.6f);
            EXPECT_LE(m_Zoom->get_TargetDistance(), 20.0f);
            EXPECT_GE(m_FieldOfView, 50.0f);
            EXPECT_LE(m_FieldOfView, 70.0f);
        }
        EXPECT_FLOAT_EQ(row.distance, m_Zoom->get_TargetDistance()) << row.spread;
        EXPECT_FLOAT_EQ(row.fieldOfView, m_Zoom->get_TargetFieldOfView()) << row.spread;
    }
}

// Enabled again, the camera sets nothing up anew: no second pivot, the distance it has
// reached kept; the pinch still works.
TEST_F(PinchZoomCameraTest, ASecondEnableSetsNothingUpAgain)
{
    Pinch(10.0f);
    m_Loop.Frame(kFrame);
    Release();
    const float reached = m_Zoom->distance;
    const Ref<NuvroEngine::Transform> pivot = m_Zoom->pivot;
    Gestures::TransformGesture* gesture = m_Zoom->PinchGesture();
    m_Zoom->set_enabled(false);
    m_Zoom->set_enabled(true);
    EXPECT_EQ(pivot.Get(), m_Zoom->pivot.Get());
    EXPECT_EQ(gesture, m_Zoom->PinchGesture());
    EXPECT_FLOAT_EQ(reached, m_Zoom->distance);
    const auto pivots = NuvroEngine::Object::FindObjectsOfType<NuvroEngine::Transform>();
    int named = 0;
    for (int32_t i = 0; pivots != nullptr && i < pivots->Length(); ++i)
        named += System::String::Utf8Of((*pivots)[i]->gameObject()->name()) == PinchZoomCamera::kPivotName ? 1 : 0;
    EXPECT_EQ(1, named);
}

TEST(PinchZoomCameraLabels, TheLabelsValuesAreRoundedDownToTwoDecimals)
{
    struct Row
    {
        float value;
        const char* shown;
    };
    for (const Row& row : {Row{3.0f, "3.00"}, Row{2.999f, "2.99"}, Row{0.6f, "0.60"}, Row{59.526f, "59.52"}})
        EXPECT_EQ(row.shown, PinchZoomCamera::LabelValue(row.value)) << row.value;
}
} // namespace
