#include "Classes/PlayerDevice.h"

#include <gtest/gtest.h>

#include "Platform/CrashKit/CrashKitReporter.h"
#include "PlatformDependent/iPhonePlayer/IosTouchScreenKeyboard.h"
#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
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
    EXPECT_EQ(keyboard.shows, 0);
    PlayerRepaint();
    EXPECT_EQ(keyboard.shows, 1);
    PlayerRepaint();
    EXPECT_EQ(keyboard.shows, 1);
}

TEST_F(PlayerDeviceTest, StoppingTakesTheScreenManagerAway)
{
    PlayerStopDeviceServices();
    EXPECT_EQ(GetScreenManagerPtr(), nullptr);
    PlayerRepaint();   // nothing to turn, nothing to show
    PlayerStartDeviceServices();
    EXPECT_NE(GetScreenManagerPtr(), nullptr);
}
} // namespace
