/*
 * Tests the app controller against a virtual clock and a real screen manager, so that time,
 * orientation requests and lifecycle events come from the test and not from a device. The shell
 * keeps much of its state in process-wide objects, so the fixture installs its own before each
 * test and puts them back afterwards. The orientation tests share one path: request an
 * orientation, create the window and then the interface, and let checkOrientationRequest choose a
 * root controller. They read the result from the controller's slot, orientation and transition
 * count.
 */
#include "Classes/NuvroAppController.h"

#include <gtest/gtest.h>

#include "Classes/Nuvro/Display/NuvroView.h"
#include "Classes/UI/LaunchScreen.h"
#include "Platform/UIKit/UIApplicationDelegate.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIViewController.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/Input/FakeClock.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/TargetFrameRate.h"
#include "Runtime/Utilities/SystemInformation.h"

namespace
{
// Waiting moves the virtual time on instead of sleeping. The cast is unchecked, so the user data
// given to SetDisplayClock has to be a FakeClock.
void AdvanceControllerClock(double seconds, void* clock)
{
    static_cast<FakeClock*>(clock)->Advance(seconds);
}

class NuvroAppControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test creates its controller in its own body, so the screen manager and clock are in
        // place before the controller exists and before createDisplayLink, as SetDisplayClock
        // requires.
        SetScreenManager(&m_Screen);
        NuvroAppController::SetDisplayClock(&m_Clock, &AdvanceControllerClock, &m_Clock);
        SetTargetFrameRate(-1);
    }
    void TearDown() override
    {
        // The test's local controller has already been destroyed here, so the shared state is
        // reset with no controller using it.
        SetTargetFrameRate(-1);
        NuvroAppController::SetDisplayClock(nullptr, nullptr, nullptr);
        UIMainRunLoop::shared().ResetForTests();
        ResetLaunchScreenForTests();
        UIApplication::sharedApplication().ResetForTests();
        SetScreenManager(nullptr);
        ResetIosScreenState();
    }

    // Both members outlive TearDown, which clears the global pointers to them first.
    FakeClock m_Clock;
    ScreenManagerIPhone m_Screen;
};

TEST_F(NuvroAppControllerTest, DisplayLinkRateFollowsTheTargetWithinTheScreensMaximum)
{
    NuvroAppController controller;
    EXPECT_EQ(NuvroAppController::Current(), &controller);
    controller.createDisplayLink();
    const int maximum = UIScreen::mainScreen().maximumFramesPerSecond();
    // The table's expected rates rest on this maximum, so another value stops the test here.
    ASSERT_EQ(maximum, 60);
    // Touch pumping is expected at the full 60 only with more than one processor, so the
    // expectation follows the machine running the test.
    const bool severalCores = systeminfo::GetProcessorCount() > 1;
    struct Case
    {
        int requested;
        int rate;
        bool pumping;
    };
    // With the target at -1 from SetUp, requests of 0 and -1 both give 30. A request of 120 is cut
    // to the screen's 60, while 24 is below the maximum and stays 24.
    const Case cases[] = {{0, 30, false}, {-1, 30, false}, {120, 60, severalCores}, {60, 60, severalCores}, {24, 24, false}};
    for (const Case& c : cases)
    {
        controller.callbackFramerateChange(c.requested);
        EXPECT_EQ(controller.displayLinkFramesPerSecond(), c.rate) << c.requested;
        EXPECT_EQ(controller.isTouchPumping(), c.pumping) << c.requested;
    }
    // The scripts' target rate stands in for the default.
    SetTargetFrameRate(45);
    // The same request of 0 that gave 30 above now gives 45, which is under the maximum and so is
    // not cut.
    controller.callbackFramerateChange(0);
    EXPECT_EQ(controller.displayLinkFramesPerSecond(), 45);
}

TEST_F(NuvroAppControllerTest, ResignedTicksDoNoWork)
{
    NuvroAppController controller;
    int frames = 0;
    // The observer is static and holds a reference to the local counter, so it is taken away again
    // before the test ends.
    NuvroAppController::SetFrameObserver([&frames] { ++frames; });
    controller.createDisplayLink();
    controller.applicationWillResignActive();
    EXPECT_TRUE(controller.didResignActive());
    m_Screen.RequestOrientation(kLandscapeLeft);
    // The request is made after resigning, so a tick that did its usual work would consume it.
    // Finding it still pending shows that the tick stopped early.
    UIMainRunLoop::shared().RunTurn();
    EXPECT_TRUE(NuvroHasOrientationRequest()) << "a resigned tick leaves the request for later";
    NuvroAppController::SetFrameObserver(nullptr);
    EXPECT_EQ(frames, 0);
}

TEST_F(NuvroAppControllerTest, OrientationRequestsTransitionOnlyToAnotherController)
{
    NuvroAppController controller;
    // Requested before createUI, so the first root is already the controller locked to orientation
    // 1.
    m_Screen.RequestOrientation(kPortrait);
    controller.createWindow();
    controller.createUI();
    EXPECT_EQ(controller.rootControllerSlot(), 1);
    EXPECT_EQ(controller.window()->rootViewController(), GetLaunchScreenController()) << "the launch screen is shown";
    m_Screen.RequestOrientation(kLandscapeLeft);
    controller.checkOrientationRequest();
    EXPECT_EQ(controller.rootControllerSlot(), 3);
    EXPECT_EQ(controller.interfaceOrientation(), 3);
    EXPECT_EQ(UIApplication::sharedApplication().statusBarOrientation(), 3);
    EXPECT_FALSE(NuvroHasOrientationRequest());
    // Later checks compare with this count, so they do not depend on how many transitions the
    // steps above took.
    const int transitions = controller.transitionCount();

    // The same orientation on the controller locked to it: the request clears, nothing moves.
    m_Screen.RequestOrientation(kLandscapeLeft);
    // Without a pending request, the check below that it clears would pass without proving
    // anything.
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
    EXPECT_EQ(controller.window()->rootViewController(), controller.rootViewController());
    // The one main view moves along to the new root controller.
    EXPECT_EQ(controller.rootViewController()->view(), controller.nuvroView());
}

// The launch builds the controller for the requested orientation and shows the launch
// screen as the window's root; the game's interface takes its place, turned to the
// controller's orientation, with the main view filling the turned screen.
TEST_F(NuvroAppControllerTest, TheGameInterfaceReplacesTheLaunchScreenInTheControllersOrientation)
{
    NuvroAppController controller;
    m_Screen.RequestOrientation(kLandscapeLeft);
    controller.createWindow();
    controller.createUI();
    UIViewController* root = controller.rootViewController();
    ASSERT_NE(root, nullptr);
    // The mask has the bit numbered by the orientation: 1 << 3 is 8.
    EXPECT_EQ(root->supportedInterfaceOrientations(), 8u);
    EXPECT_EQ(controller.rootView(), controller.nuvroView());
    EXPECT_EQ(controller.window()->rootViewController(), GetLaunchScreenController());
    EXPECT_EQ(controller.topMostController(), GetLaunchScreenController());

    // What showGameUI does before its first frame: the request is already met by the root.
    controller.checkOrientationRequest();
    EXPECT_EQ(controller.transitionCount(), 0);
    HideSplashScreen();
    controller.transitionToViewController(root);
    EXPECT_EQ(controller.window()->rootViewController(), root);
    EXPECT_EQ(controller.interfaceOrientation(), 3);
    EXPECT_EQ(controller.nuvroView()->contentOrientation(), 3);
    UIScreen& screen = UIScreen::mainScreen();
    // Orientation 3 lies on its side, so the view's width is the screen's height and its height
    // the screen's width.
    EXPECT_FLOAT_EQ(controller.nuvroView()->frame().width, screen.height());
    EXPECT_FLOAT_EQ(controller.nuvroView()->frame().height, screen.width());

    // A controller presented over the root is the top-most; the snapshot shows the root view.
    UIViewController alert;
    root->presentViewController(&alert);
    EXPECT_EQ(controller.topMostController(), &alert);
    // The alert is a local declared after the controller and is destroyed before it, so it is
    // dismissed while both still exist.
    root->dismissViewController();
    const std::unique_ptr<UIView> snapshot = controller.createSnapshotView();
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(static_cast<UISnapshotView*>(snapshot.get())->source(), controller.nuvroView());
    EXPECT_FLOAT_EQ(snapshot->frame().width, screen.height());
}

// Locked controllers for orientations 1 to 4 only; every controller made so far hears of a
// change of the home-indicator and edge preferences.
TEST_F(NuvroAppControllerTest, ControllersPerOrientationAndTheirPreferenceUpdates)
{
    NuvroAppController controller;
    LogCapture log;
    // A mask of 0 stands for a null result; 0 and 5 are the values just outside the range.
    const struct
    {
        int orientation;
        uint32_t mask;
    } cases[] = {{1, 2}, {2, 4}, {3, 8}, {4, 16}, {0, 0}, {5, 0}};
    for (const auto& c : cases)
    {
        const std::unique_ptr<UIViewController> made = controller.createNuvroViewControllerForOrientation(c.orientation);
        EXPECT_EQ(made != nullptr ? made->supportedInterfaceOrientations() : 0u, c.mask) << c.orientation;
    }
    EXPECT_EQ(controller.createRootViewControllerForOrientation(0), nullptr);
    EXPECT_TRUE(log.Contains("bad UIInterfaceOrientation provided"));
    EXPECT_TRUE(log.Contains("Bad UIInterfaceOrientation provided"));
    UIViewController* portrait = controller.createRootViewControllerForOrientation(1);
    EXPECT_EQ(controller.createRootViewControllerForOrientation(1), portrait) << "made once and kept";
    UIViewController* landscape = controller.createRootViewControllerForOrientation(4);
    // One call against two gives different counts, so a mix-up of the two notifications would
    // show. No window exists here, so the updates also reach controllers that are not on display.
    controller.notifyHideHomeButtonChange();
    controller.notifyDeferSystemGesturesChange();
    controller.notifyDeferSystemGesturesChange();
    for (UIViewController* made : {portrait, landscape})
    {
        EXPECT_EQ(made->HomeIndicatorUpdatesForTests(), 1);
        EXPECT_EQ(made->ScreenEdgesUpdatesForTests(), 2);
    }
}
// Auto-rotation requested over a locked controller moves to the auto-rotating one and turns
// the interface to the device; taking away the current orientation's flag replaces that
// controller by a new one, which the interface moves to.
TEST_F(NuvroAppControllerTest, AutoRotationFollowsTheDeviceAndANewFlagSetBringsANewController)
{
    NuvroAppController controller;
    m_Screen.SetOrientationFlag(kAutorotateToPortrait | kAutorotateToLandscapeLeft | kAutorotateToLandscapeRight, true);
    // Starting locked to portrait makes the later auto-rotation request a real change from slot 1
    // to slot 0.
    m_Screen.RequestOrientation(kPortrait);
    controller.createWindow();
    controller.createUI();
    controller.checkOrientationRequest();
    HideSplashScreen();
    controller.transitionToViewController(controller.rootViewController());
    UIDevice::currentDevice().beginGeneratingDeviceOrientationNotifications();
    // Device and interface numbers differ: device orientation 4 is expected to show as interface
    // orientation 3.
    UIDevice::currentDevice().SetOrientationForTests(4);

    m_Screen.RequestOrientation(kAutoRotation);
    controller.checkOrientationRequest();
    EXPECT_EQ(controller.rootControllerSlot(), 0);
    EXPECT_EQ(controller.interfaceOrientation(), 3);
    EXPECT_EQ(controller.nuvroView()->contentOrientation(), 3);
    UIViewController* first = controller.rootViewController();
    const int transitions = controller.transitionCount();

    m_Screen.SetOrientationFlag(kAutorotateToLandscapeLeft, false);
    ASSERT_FALSE(NuvroIsOrientationEnabled(3));
    // No new RequestOrientation call is made; the changed flag alone has to bring the new
    // controller.
    controller.checkOrientationRequest();
    EXPECT_EQ(controller.rootControllerSlot(), 0);
    // The slot stays 0 through the replacement, so only the pointer tells the two controllers
    // apart.
    EXPECT_NE(controller.rootViewController(), first);
    EXPECT_EQ(controller.transitionCount(), transitions + 1);
    EXPECT_EQ(controller.window()->rootViewController(), controller.rootViewController());
    EXPECT_NE(controller.interfaceOrientation(), 3) << "the new controller does not allow the old orientation";
    // The device is shared and TearDown does not reset it.
    UIDevice::currentDevice().ResetForTests();
}
} // namespace
