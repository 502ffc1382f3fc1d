#include "Classes/UI/NuvroViewController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/UI/OrientationSupport.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/UIKit/UIDevice.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"

namespace
{
// Records what the view controllers tell the application controller, in order.
class RecordingViewControllerHost : public NuvroViewControllerHost
{
public:
    UIViewController* rootViewController() const override { return root; }
    void updateAppOrientation(int orientation) override { calls.push_back("update " + std::to_string(orientation)); }
    void interfaceWillChangeOrientationTo(int orientation) override { calls.push_back("will " + std::to_string(orientation)); }
    void interfaceDidChangeOrientationFrom(int orientation) override { calls.push_back("did " + std::to_string(orientation)); }
    void startKeyboardReorientation() override { calls.push_back("keyboard start"); }
    void finishKeyboardReorientation() override { calls.push_back("keyboard finish"); }

    UIViewController* root = nullptr;
    std::vector<std::string> calls;
};

class NuvroViewControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetScreenManager(&m_Screen);
        SetNuvroViewControllerHost(&m_Host);
        UIDevice::currentDevice().beginGeneratingDeviceOrientationNotifications();
        UIDevice::currentDevice().SetOrientationForTests(1);
    }
    void TearDown() override
    {
        SetNuvroViewControllerHost(nullptr);
        NSNotificationCenter::defaultCenter().ResetForTests();
        UIDevice::currentDevice().ResetForTests();
        UIWindow::SetInitialInterfaceOrientation(1);
        UIViewSetAnimationsEnabled(true);
        SetScreenManager(nullptr);
        ResetIosScreenState();
    }

    ScreenManagerIPhone m_Screen;
    RecordingViewControllerHost m_Host;
    const float m_ShortSide = UIScreen::mainScreen().width();
    const float m_LongSide = UIScreen::mainScreen().height();
    UIWindow m_Window{CGRect{0.0f, 0.0f, m_ShortSide, m_LongSide}};
};

// A locked controller turns the interface to its orientation as it becomes the root, tells
// the application controller so as it appears, and reports that orientation afterwards.
TEST_F(NuvroViewControllerTest, ALockedControllerTurnsTheInterfaceAndReportsItsOrientation)
{
    NuvroPortraitOnlyViewController portrait;
    NuvroPortraitUpsideDownOnlyViewController upsideDown;
    NuvroLandscapeRightOnlyViewController landscapeRight;
    NuvroLandscapeLeftOnlyViewController landscapeLeft;
    const struct
    {
        UIViewController* controller;
        uint32_t mask;
        int orientation;
        float width;
    } cases[] = {
        {&landscapeRight, 8, 3, m_LongSide},
        {&landscapeLeft, 16, 4, m_LongSide},
        {&upsideDown, 4, 2, m_ShortSide},
        {&portrait, 2, 1, m_ShortSide},
    };
    UIView view(CGRect{0.0f, 0.0f, 375.0f, 667.0f});
    for (const auto& c : cases)
    {
        m_Host.calls.clear();
        EXPECT_EQ(ComputeViewControllerOrientation(*c.controller), 1) << "outside a window";
        c.controller->setView(&view);
        m_Window.setRootViewController(c.controller);
        EXPECT_EQ(c.controller->supportedInterfaceOrientations(), c.mask);
        EXPECT_EQ(m_Window.interfaceOrientation(), c.orientation);
        EXPECT_EQ(ViewControllerInterfaceOrientation(*c.controller), c.orientation);
        EXPECT_EQ(m_Host.calls, std::vector<std::string>{"update " + std::to_string(c.orientation)});
        EXPECT_FLOAT_EQ(view.frame().width, c.width) << "the root view fills the turned screen";
        c.controller->setView(nullptr);
    }
    m_Window.setRootViewController(nullptr);
}

// Every appearance and layout message is posted with the application controller's root
// view controller as object, after the system's own handling.
TEST_F(NuvroViewControllerTest, AppearanceAndLayoutArePostedWithTheRootController)
{
    NuvroPortraitOnlyViewController first;
    NuvroDefaultViewController second;
    m_Host.root = &second;
    std::vector<std::string> posted;
    const char* names[] = {"kNuvroViewWillAppear", "kNuvroViewDidAppear", "kNuvroViewWillDisappear", "kNuvroViewDidDisappear", "kNuvroViewWillLayoutSubviews", "kNuvroViewDidLayoutSubviews"};
    for (const char* name : names)
        NSNotificationCenter::defaultCenter().addObserver(this, name, [&posted, this](const NSNotification& note) {
            posted.push_back(note.name + (note.object == m_Host.root ? "" : " (other object)"));
        });
    m_Window.setRootViewController(&first);
    m_Window.layoutSubviews();
    m_Window.setRootViewController(&second);
    const std::vector<std::string> expected = {"kNuvroViewWillAppear",    "kNuvroViewDidAppear",         "kNuvroViewWillLayoutSubviews", "kNuvroViewDidLayoutSubviews",
                                               "kNuvroViewWillDisappear", "kNuvroViewDidDisappear",      "kNuvroViewWillAppear",         "kNuvroViewDidAppear"};
    EXPECT_EQ(posted, expected);
    m_Window.setRootViewController(nullptr);
}

// A turn the auto-rotating controller allows goes to the application controller before the
// turn and from the coordinator's completion after it; animations run only with the player
// setting and come back on afterwards. A turn it does not allow reaches nobody.
TEST_F(NuvroViewControllerTest, ATurnTheControllerAllowsReachesTheApplicationController)
{
    ApplyOrientationSettings(m_Screen, true, false, true, false, 5);
    NuvroDefaultViewController controller;
    EXPECT_EQ(controller.supportedInterfaceOrientations(), 2u | 8u);
    m_Window.setRootViewController(&controller);
    m_Host.calls.clear();

    UIViewControllerTransitionCoordinator coordinator(TransformBetweenOrientations(1, 3));
    controller.viewWillTransitionToSize(CGSize{667.0f, 375.0f}, &coordinator);
    EXPECT_EQ(m_Host.calls, (std::vector<std::string>{"keyboard start", "will 3"}));
    EXPECT_FALSE(UIViewAreAnimationsEnabled()) << "no player settings: no animated turn";
    coordinator.RunCompletions();
    EXPECT_EQ(m_Host.calls, (std::vector<std::string>{"keyboard start", "will 3", "did 1", "keyboard finish"}));
    EXPECT_TRUE(UIViewAreAnimationsEnabled());

    // Upside down is not allowed: a half turn from portrait changes nothing.
    m_Host.calls.clear();
    UIViewControllerTransitionCoordinator refused(TransformBetweenOrientations(1, 2));
    controller.viewWillTransitionToSize(CGSize{375.0f, 667.0f}, &refused);
    refused.RunCompletions();
    EXPECT_TRUE(m_Host.calls.empty());

    // Through the window: the device turns to landscape and the interface follows it.
    UIDevice::currentDevice().SetOrientationForTests(4);
    m_Window.attemptRotationToDeviceOrientation();
    EXPECT_EQ(m_Window.interfaceOrientation(), 3);
    EXPECT_EQ(m_Host.calls, (std::vector<std::string>{"keyboard start", "will 3", "did 1", "keyboard finish"}));
    m_Window.setRootViewController(nullptr);
}
} // namespace
