#include "Classes/NuvroAppController.h"

#include <gtest/gtest.h>

#include "Platform/UIKit/UIApplicationDelegate.h"
#include "Platform/UIKit/UIDevice.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/Input/FakeClock.h"
#include "Runtime/Misc/TargetFrameRate.h"
#include "Runtime/Utilities/SystemInformation.h"

namespace
{
void AdvanceControllerClock(double seconds, void* clock)
{
    static_cast<FakeClock*>(clock)->Advance(seconds);
}

class NuvroAppControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetScreenManager(&m_Screen);
        NuvroAppController::SetDisplayClock(&m_Clock, &AdvanceControllerClock, &m_Clock);
        SetTargetFrameRate(-1);
    }
    void TearDown() override
    {
        SetTargetFrameRate(-1);
        NuvroAppController::SetDisplayClock(nullptr, nullptr, nullptr);
        UIMainRunLoop::shared().ResetForTests();
        SetScreenManager(nullptr);
        ResetIosScreenState();
    }

    FakeClock m_Clock;
    ScreenManagerIPhone m_Screen;
};

TEST_F(NuvroAppControllerTest, DisplayLinkRateFollowsTheTargetWithinTheScreensMaximum)
{
    NuvroAppController controller;
    EXPECT_EQ(NuvroAppController::Current(), &controller);
    controller.createDisplayLink();
    const int maximum = UIScreen::mainScreen().maximumFramesPerSecond();
    ASSERT_EQ(maximum, 60);
    const bool severalCores = systeminfo::GetProcessorCount() > 1;
    struct Case
    {
        int requested;
        int rate;
        bool pumping;
    };
    const Case cases[] = {{0, 30, false}, {-1, 30, false}, {120, 60, severalCores}, {60, 60, severalCores}, {24, 24, false}};
    for (const Case& c : cases)
    {
        controller.callbackFramerateChange(c.requested);
        EXPECT_EQ(controller.displayLinkFramesPerSecond(), c.rate) << c.requested;
        EXPECT_EQ(controller.isTouchPumping(), c.pumping) << c.requested;
    }
    // The scripts' target rate stands in for the default.
    SetTargetFrameRate(45);
    controller.callbackFramerateChange(0);
    EXPECT_EQ(controller.displayLinkFramesPerSecond(), 45);
}

TEST_F(NuvroAppControllerTest, ResignedTicksDoNoWork)
{
    NuvroAppController controller;
    int frames = 0;
    NuvroAppController::SetFrameObserver([&frames] { ++frames; });
    controller.createDisplayLink();
    controller.applicationWillResignActive();
    EXPECT_TRUE(controller.didResignActive());
    m_Screen.RequestOrientation(kLandscapeLeft);
    UIMainRunLoop::shared().RunTurn();
    EXPECT_TRUE(NuvroHasOrientationRequest()) << "a resigned tick leaves the request for later";
    NuvroAppController::SetFrameObserver(nullptr);
    EXPECT_EQ(frames, 0);
}

TEST_F(NuvroAppControllerTest, OrientationRequestsTransitionOnlyToAnotherController)
{
    NuvroAppController controller;
    m_Screen.RequestOrientation(kLandscapeLeft);
    controller.checkOrientationRequest();
    EXPECT_EQ(controller.rootControllerSlot(), 3);
    EXPECT_EQ(controller.interfaceOrientation(), 3);
    EXPECT_FALSE(NuvroHasOrientationRequest());
    const int transitions = controller.transitionCount();

    // The same orientation on the controller locked to it: the request clears, nothing moves.
    m_Screen.RequestOrientation(kLandscapeLeft);
    ASSERT_TRUE(NuvroHasOrientationRequest());
    controller.checkOrientationRequest();
    EXPECT_FALSE(NuvroHasOrientationRequest());
    EXPECT_EQ(controller.transitionCount(), transitions);

    m_Screen.RequestOrientation(kPortrait);
    controller.checkOrientationRequest();
    EXPECT_EQ(controller.rootControllerSlot(), 1);
    EXPECT_EQ(controller.transitionCount(), transitions + 1);

    // Auto-rotation moves to the auto-rotating controller.
    m_Screen.RequestOrientation(kAutoRotation);
    controller.checkOrientationRequest();
    EXPECT_EQ(controller.rootControllerSlot(), 0);
}
} // namespace
