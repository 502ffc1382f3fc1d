/*
 * Checks that a tick takes a script's orientation request and shows its keyboard, that stopping
 * removes the screen manager, and that the root controller fits the settings' orientation. Both
 * fixtures start the device services in SetUp and stop them in TearDown, since the state behind
 * them is global. The second also registers a PlayerSettings object, which
 * PlayerApplyScreenSettings then reads; under the first it finds none. The expected sizes come
 * from a portrait screen of 1125 x 2436 pixels, which landscape swaps to 2436 x 1125.
 */
#include "Classes/PlayerDevice.h"

#include <gtest/gtest.h>

#include "Classes/NuvroAppController.h"
#include "Classes/UI/LaunchScreen.h"
#include "Platform/CrashKit/CrashKitReporter.h"
#include "Platform/UIKit/UIApplicationDelegate.h"
#include "PlatformDependent/iPhonePlayer/IosTouchScreenKeyboard.h"
#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace
{
// Counts the Show calls that reach the controller. IsActive turns true with the first and stays
// so, because Hide does nothing.
class ShownKeyboard : public IKeyboardController
{
public:
    void SetParameters(const KeyboardParameters&) override {}
    void Show() override { ++shows; }
    void Hide() override {}
    core::string GetText() override { return core::string(); }
    void SetText(const core::string&) override {}
    void SetHideInput(bool) override {}
    bool IsActive() override { return shows > 0; }
    int32_t GetStatus() override { return 0; }
    void SetCharacterLimit(int32_t) override {}
    void GetSelection(int32_t&, int32_t&) override {}
    void SetSelection(int32_t, int32_t) override {}
    int shows = 0;
};

class PlayerDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override { PlayerStartDeviceServices(); }
    void TearDown() override
    {
        // A test's keyboard is a local already destroyed by now, so the registered pointer is
        // dropped before anything else runs.
        SetKeyboardController(nullptr);
        PlayerStopDeviceServices();
        // The test program's own crash handling comes back.
        CrashKitReporter::sharedReporter().disableCrashReporter();
    }
};

TEST_F(PlayerDeviceTest, TheViewTakesOrientationRequestsAtTheNextTick)
{
    ASSERT_NE(GetScreenManagerPtr(), nullptr);
    LogCapture log;
    PlayerApplyScreenSettings();   // no player settings: portrait
    EXPECT_EQ(log.ConsoleText(), "Screen 1125x2436, portrait, 458 dpi\n");
    ScreenManager& screen = GetScreenManager();

    // The rows run in order, each starting from the orientation the one before left. Auto-rotation
    // is outside the range portrait to landscape right, so the tick takes the request but keeps
    // landscape left and, with nothing turned, reports no surface.
    const struct
    {
        int32_t requested;
        int32_t width, height, orientation;
        const char* printed;
    } cases[] = {
        {kLandscapeLeft, 2436, 1125, kLandscapeLeft, "Screen 2436x1125, landscape left, 458 dpi\n"},
        {kAutoRotation, 2436, 1125, kLandscapeLeft, ""},   // the device is still held as it was
        {kLandscapeRight, 2436, 1125, kLandscapeRight, "Screen 2436x1125, landscape right, 458 dpi\n"},
        {kPortrait, 1125, 2436, kPortrait, "Screen 1125x2436, portrait, 458 dpi\n"},
    };
    for (const auto& c : cases)
    {
        screen.RequestOrientation(c.requested);
        // Cleared after the request, so that the text compared below is only what the tick prints.
        log.Clear();
        PlayerRepaint();
        EXPECT_EQ(screen.GetWidth(), c.width) << c.requested;
        EXPECT_EQ(screen.GetHeight(), c.height) << c.requested;
        EXPECT_EQ(screen.GetScreenOrientation(), c.orientation) << c.requested;
        EXPECT_FALSE(NuvroHasOrientationRequest()) << c.requested;
        EXPECT_EQ(log.ConsoleText(), c.printed) << c.requested;
    }
}

TEST_F(PlayerDeviceTest, AScriptKeyboardShowsAtTheNextTick)
{
    ShownKeyboard keyboard;
    SetKeyboardController(&keyboard);
    RequestKeyboardShow();
    // The request only waits here; the tick carries it out.
    EXPECT_EQ(keyboard.shows, 0);
    PlayerRepaint();
    EXPECT_EQ(keyboard.shows, 1);
    // The first tick used the request up, so a second one must not show the keyboard again.
    PlayerRepaint();
    EXPECT_EQ(keyboard.shows, 1);
}

TEST_F(PlayerDeviceTest, StoppingTakesTheScreenManagerAway)
{
    // The body stops and restarts the services itself, which leaves TearDown a running set to stop
    // as usual.
    PlayerStopDeviceServices();
    EXPECT_EQ(GetScreenManagerPtr(), nullptr);
    PlayerRepaint();   // nothing to turn, nothing to show
    PlayerStartDeviceServices();
    EXPECT_NE(GetScreenManagerPtr(), nullptr);
}
// The player settings' start orientation stays requested until the view controller has
// built its root controller from it: a fixed orientation gets the controller locked to
// it, auto-rotation the auto-rotating one, and the first frame's check takes the request.
class PlayerStartOrientationTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterPlayerSettingsClass(); }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        InitializePlayerSettingsClass();
        m_Settings = NewObject<PlayerSettings>();
        // The settings have to be in the manager slot before a test calls
        // PlayerApplyScreenSettings, which looks them up there.
        SetManagerInContext(kPlayerSettings, m_Settings);
        PlayerStartDeviceServices();
    }
    void TearDown() override
    {
        PlayerStopDeviceServices();
        // Stopping the services leaves crash reporting on, so it is switched off separately.
        CrashKitReporter::sharedReporter().disableCrashReporter();
        UIMainRunLoop::shared().ResetForTests();
        ResetLaunchScreenForTests();
        UIApplication::sharedApplication().ResetForTests();
        // The slot is emptied before the object is destroyed, so that no lookup can return dead
        // settings.
        SetManagerInContext(kPlayerSettings, nullptr);
        Object::DestroyPersistentAware(m_Settings);
        ObjectModelTest::TearDown();
    }

    PlayerSettings* m_Settings = nullptr;
};

TEST_F(PlayerStartOrientationTest, TheRootControllerIsBuiltForTheSettingsOrientation)
{
    const struct
    {
        // Settings and orientations are numbered differently: setting 2 gives landscape right,
        // slot 4, and setting 3 landscape left, slot 3. Setting 4 is auto-rotation: slot 0, with a
        // portrait surface because the device is held in neither landscape.
        int32_t setting;
        int slot;
        const char* printed;
    } cases[] = {
        {0, 1, "Screen 1125x2436, portrait, 458 dpi\n"},
        {1, 1, "This device does not support UpsideDown orientation, so we use Portrait instead.\nScreen 1125x2436, portrait, 458 dpi\n"},
        {2, 4, "Screen 2436x1125, landscape right, 458 dpi\n"},
        {3, 3, "Screen 2436x1125, landscape left, 458 dpi\n"},
        {4, 0, "Screen 1125x2436, portrait, 458 dpi\n"},
    };
    for (const auto& c : cases)
    {
        m_Settings->m_DefaultScreenOrientation = c.setting;
        LogCapture log;
        PlayerApplyScreenSettings();
        EXPECT_EQ(log.ConsoleText(), c.printed) << c.setting;
        EXPECT_TRUE(NuvroHasOrientationRequest()) << c.setting;
        {
            // Scoped so that the controller is gone before the run loop and the launch screen are
            // reset for the next row.
            NuvroAppController controller;
            controller.createWindow();
            controller.createUI();
            EXPECT_EQ(controller.rootControllerSlot(), c.slot) << c.setting;
            controller.checkOrientationRequest();
            EXPECT_FALSE(NuvroHasOrientationRequest()) << c.setting;
            // Taking the request must not change the root controller, which was already built for
            // that orientation.
            EXPECT_EQ(controller.rootControllerSlot(), c.slot) << c.setting;
        }
        EXPECT_EQ(log.CountOfType(kLogTypeAssert), 0) << c.setting << "\n" << log.ConsoleText();
        UIMainRunLoop::shared().ResetForTests();
        ResetLaunchScreenForTests();
    }
}
} // namespace
