#include "PlatformDependent/iPhonePlayer/TouchInput.h"

#include <gtest/gtest.h>

#include <vector>

#include "Platform/UIKit/DeviceProfile.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/PlatformServices.h"
#include "PlatformDependent/iPhonePlayer/iOSInput.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/PlatformInputHooks.h"
#include "Runtime/Interfaces/ScreenManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/InputEvent.h"

namespace
{
class FixedScreen : public ScreenManager
{
public:
    int32_t GetWidth() override { return 640; }
    int32_t GetHeight() override { return 1136; }
};

// A 320 x 568 point main view on a 640 x 1136 pixel screen, on a device without force
// touch.
class TouchInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetScreenManager(&m_Screen);
        DeviceProfile profile;
        profile.forceTouch = false;
        SetDeviceProfile(profile);
        ResetTouchPressureCapabilitiesForTests();
        SetTouchMainView(&m_View);
        StartTouchInput(true);
        GetGUIEventManager().ClearEvents();
    }
    void TearDown() override
    {
        StopTouchInput();
        SetViewTouchProcessing(&m_Other, 2);
        SetTouchMainView(nullptr);
        SetScreenManager(nullptr);
        ResetDeviceProfile();
        NuvroResetDeviceInfoCaches();
        ResetPlatformServiceCaches();
        ResetTouchPressureCapabilitiesForTests();
        GetGUIEventManager().ClearEvents();
    }
    static void Deliver(const UITouchEvent& event) { ProcessTouches(event.touches, event.allTouches); }
    std::vector<Touch> Frame()
    {
        UpdateTouches();
        std::vector<Touch> touches(static_cast<size_t>(GetPublishedTouchCount()));
        for (size_t i = 0; i < touches.size(); ++i)
            EXPECT_TRUE(GetPublishedTouch(int(i), touches[i]));
        return touches;
    }

    FixedScreen m_Screen;
    UIView m_View{CGRect{0, 0, 320, 568}};
    UIView m_Other{CGRect{0, 468, 320, 100}};
    ScriptedTouches m_Touches{m_View};
};

TEST_F(TouchInputTest, TheLowestFreeFingerIdIsReused)
{
    Deliver(m_Touches.Begin(0, {10, 10}, 1.0));
    Deliver(m_Touches.Begin(1, {20, 20}, 1.0));
    std::vector<Touch> frame = Frame();
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[0].fingerId, 0);
    EXPECT_EQ(frame[1].fingerId, 1);
    Deliver(m_Touches.End(0, 1.1));
    frame = Frame();
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[0].phase, kTouchEnded);
    Deliver(m_Touches.Begin(2, {30, 30}, 1.2));
    frame = Frame();
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[0].fingerId, 0);
    EXPECT_EQ(frame[0].phase, kTouchBegan);
    EXPECT_EQ(frame[1].fingerId, 1);
    EXPECT_EQ(frame[1].phase, kTouchStationary);
}

TEST_F(TouchInputTest, PhasesOfTheFrame)
{
    // Began and ended between two frames: began, then ended with no movement, then gone.
    Deliver(m_Touches.Begin(0, {10, 10}, 1.0));
    Deliver(m_Touches.Move(0, {20, 10}, 1.01));
    Deliver(m_Touches.End(0, 1.02));
    std::vector<Touch> frame = Frame();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].phase, kTouchBegan);
    frame = Frame();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].phase, kTouchEnded);
    EXPECT_EQ(frame[0].deltaPosition.x, 0.0f);
    EXPECT_TRUE(Frame().empty());

    // A quiet touch is stationary with no movement and keeps its delta time; moved and
    // ended in one frame is ended with the move's delta.
    Deliver(m_Touches.Begin(0, {10, 10}, 2.0));
    Frame();
    Deliver(m_Touches.Move(0, {15, 10}, 2.25));
    frame = Frame();
    EXPECT_EQ(frame[0].phase, kTouchMoved);
    EXPECT_FLOAT_EQ(frame[0].deltaTime, 0.25f);
    frame = Frame();
    EXPECT_EQ(frame[0].phase, kTouchStationary);
    EXPECT_EQ(frame[0].deltaPosition.x, 0.0f);
    EXPECT_FLOAT_EQ(frame[0].deltaTime, 0.25f);
    Deliver(m_Touches.Move(0, {25, 10}, 2.5));
    Deliver(m_Touches.End(0, 2.5));
    frame = Frame();
    EXPECT_EQ(frame[0].phase, kTouchEnded);
    EXPECT_FLOAT_EQ(frame[0].deltaPosition.x, 20.0f);  // 10 points are 20 pixels
}

TEST_F(TouchInputTest, PositionsArePixelsFromTheBottomLeft)
{
    struct Case { CGPoint point; Vector2f pixels; };
    const Case cases[] = {{{0, 0}, {0, 1136}}, {{320, 568}, {640, 0}}, {{160, 142}, {320, 852}}};
    for (const Case& c : cases)
    {
        Deliver(m_Touches.Begin(0, c.point, 1.0));
        std::vector<Touch> frame = Frame();
        ASSERT_EQ(frame.size(), 1u);
        EXPECT_EQ(frame[0].position.x, c.pixels.x);
        EXPECT_EQ(frame[0].position.y, c.pixels.y);
        EXPECT_EQ(frame[0].rawPosition.x, c.point.x);
        EXPECT_EQ(frame[0].rawPosition.y, c.point.y);
        // Without force touch a finger reads full pressure.
        EXPECT_EQ(frame[0].pressure, 1.0f);
        EXPECT_EQ(frame[0].maximumPossiblePressure, 1.0f);
        Deliver(m_Touches.End(0, 1.1));
        Frame();
    }
}

TEST_F(TouchInputTest, AStylusReportsItsForce)
{
    Deliver(m_Touches.Begin(0, {1, 1}, 1.0));
    m_Touches.Get(0)->SetType(UITouchTypePencil);
    m_Touches.Get(0)->SetForce(0.5f, 4.0f);
    Deliver(m_Touches.Move(0, {2, 2}, 1.1));
    const std::vector<Touch> frame = Frame();
    EXPECT_EQ(frame[0].type, kTouchStylus);
    EXPECT_EQ(frame[0].pressure, 0.5f);
    EXPECT_EQ(frame[0].maximumPossiblePressure, 4.0f);
}

TEST_F(TouchInputTest, The129thTouchIsRefusedAtEveryEvent)
{
    for (int i = 0; i < kMaxTouchSlots; ++i)
        Deliver(m_Touches.Begin(i, {1, 1}, 1.0));
    LogCapture log;
    Deliver(m_Touches.Begin(kMaxTouchSlots, {2, 2}, 1.0));
    Deliver(m_Touches.Move(kMaxTouchSlots, {3, 3}, 1.0));
    EXPECT_EQ(log.Count("Out of free touches!"), 2);
    EXPECT_EQ(Frame().size(), size_t(kMaxTouchSlots));
}

TEST_F(TouchInputTest, ADroppedTouchIsCancelledAtTheNextEvent)
{
    Deliver(m_Touches.Begin(0, {1, 1}, 1.0));
    Deliver(m_Touches.Begin(1, {2, 2}, 1.0));
    Frame();
    m_Touches.Drop(0);
    Deliver(m_Touches.Move(1, {3, 3}, 1.1));
    const std::vector<Touch> frame = Frame();
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[0].phase, kTouchCanceled);
    EXPECT_EQ(frame[1].phase, kTouchMoved);
    EXPECT_EQ(Frame().size(), 1u);
}

TEST_F(TouchInputTest, ResetEmptiesTheListAndTheAcceleration)
{
    Deliver(m_Touches.Begin(0, {1, 1}, 1.0));
    Frame();
    AddAccelerationEvent(Vector3f(1, 2, 3), 1.0);
    ResetTouches();
    EXPECT_EQ(GetPublishedTouchCount(), 0);
    EXPECT_EQ(GetLastAcceleration().x, 0.0f);
    EXPECT_TRUE(Frame().empty());
}

TEST_F(TouchInputTest, TheEnginesHookEmptiesTheListWhileTheStoreRuns)
{
    Deliver(m_Touches.Begin(0, {1, 1}, 1.0));
    Frame();
    ASSERT_EQ(GetPublishedTouchCount(), 1);
    ResetPlatformTouches();  // a scene was integrated, or focus was lost
    EXPECT_EQ(GetPublishedTouchCount(), 0);
    StopTouchInput();
    ResetPlatformTouches();  // nothing installed: nothing happens
    StartTouchInput(false);
    Deliver(m_Touches.Begin(1, {1, 1}, 1.0));
    ResetPlatformTouches();
    GetGUIEventManager().ClearEvents();
}

TEST_F(TouchInputTest, ScriptReadsCheckTheIndex)
{
    Deliver(m_Touches.Begin(0, {1, 1}, 1.0));
    Frame();
    Touch touch{};
    struct Case { int index; const char* error; };
    const Case cases[] = {{-1, "Index out of bounds."}, {0, nullptr}, {1, "Index out of bounds."}};
    for (const Case& c : cases)
    {
        const char* error = GetScriptTouch(c.index, touch);
        EXPECT_STREQ(error != nullptr ? error : "", c.error != nullptr ? c.error : "") << c.index;
    }
    EXPECT_EQ(GetActiveTouchCount(), 1);
}

TEST_F(TouchInputTest, ViewPoliciesIgnoreOrMeasureInTheMainView)
{
    ScriptedTouches other(m_Other);
    SetViewTouchProcessing(&m_Other, 0);
    Deliver(other.Begin(0, {10, 10}, 1.0));
    EXPECT_TRUE(Frame().empty());

    // Policy 1: the point of the other view is measured in the main view.
    SetViewTouchProcessing(&m_Other, 1);
    Deliver(other.Begin(1, {10, 50}, 1.0));
    std::vector<Touch> frame = Frame();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].rawPosition.y, 518.0f);

    SetViewTouchProcessing(&m_Other, 2);
    Deliver(other.Move(1, {10, 50}, 1.1));
    frame = Frame();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].rawPosition.y, 50.0f);
}

TEST_F(TouchInputTest, WithoutTheClassicStoreTouchesAreGuiMouseEvents)
{
    StartTouchInput(false);
    Deliver(m_Touches.Begin(0, {0, 0}, 1.0));
    Deliver(m_Touches.Stay(0, 1.05));
    Deliver(m_Touches.Move(0, {320, 568}, 1.1));
    Deliver(m_Touches.End(0, 1.2));
    EXPECT_EQ(Frame().size(), 0u);
    struct Expected { int64_t type; int clickCount; Vector2f position; };
    const Expected expected[] = {{0, 1, {0, 0}}, {3, 0, {640, 1136}}, {1, 1, {640, 1136}}};
    InputEvent event(0);
    for (const Expected& e : expected)
    {
        ASSERT_TRUE(GetGUIEventManager().PopEvent(event));
        EXPECT_EQ(event.type, e.type);
        EXPECT_EQ(event.clickCount, e.clickCount);
        EXPECT_EQ(event.mousePosition.x, e.position.x);
        EXPECT_EQ(event.mousePosition.y, e.position.y);
        EXPECT_EQ(event.pressure, 1.0f);
    }
    EXPECT_FALSE(GetGUIEventManager().PopEvent(event));
}
} // namespace
