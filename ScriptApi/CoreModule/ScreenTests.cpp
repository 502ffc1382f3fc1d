// The script class Screen over the device's screen manager: the undefined orientation,
// the device without portrait upside down, the rotation bits and idle sleep.

#include "ScriptApi/CoreModule/Screen.h"

#include <gtest/gtest.h>

#include "Platform/UIKit/DeviceProfile.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/Logging/LogCapture.h"
#include "PlatformBindings/Device/DeviceBindings.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"
#include "Runtime/Scripting/ScriptingLogBindings.h"
#include "ScriptApi/CoreModule/Handheld.h"

namespace
{
using NuvroEngine::Screen;
using NuvroEngine::ScreenOrientation;

// Gives each test a fresh screen manager of its own, showing a portrait surface of 1125 x 2436.
class ScreenScriptTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes up first here and goes down last in TearDown, so the script host
        // surrounds everything this fixture does. The manager is installed before the size is
        // reported.
        ScriptHostTest::SetUp();
        RegisterScreenInternalCalls();
        RegisterScriptLogInternalCalls();
        ResetIosScreenState();
        SetScreenManager(&m_Screen);
        NuvroUpdateScreenSize(1125, 2436, kPortrait);
    }
    void TearDown() override
    {
        // The global pointer is cleared while m_Screen still exists; the member is destroyed with
        // the fixture, after TearDown, and the pointer would otherwise dangle into the next test.
        SetScreenManager(nullptr);
        ResetIosScreenState();
        // Undoes profile changes such as the zero frame rate set in SleepSizeAndDisplayMode, so
        // they do not leak into later tests.
        ResetDeviceProfile();
        ScriptHostTest::TearDown();
    }

    ScreenManagerIPhone m_Screen;
};

TEST_F(ScreenScriptTest, AnUndefinedOrientationLogsOnceAndRequestsAutomaticRotation)
{
    LogCapture log;
    Screen::set_orientation(ScreenOrientation::Unknown);
    // An assertion rather than an expectation, because the next line indexes the first record and
    // must not run on an empty list.
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].type, kLogTypeLog);
    EXPECT_TRUE(NuvroHasOrientationRequest());
    EXPECT_TRUE(NuvroShouldAutorotate());
    EXPECT_EQ(NuvroRequestedScreenOrientation(), kAutoRotation);

    // Asking for automatic rotation itself is the same request, silently.
    ResetIosScreenState();
    // The reset discards the first request, so the checks below can only pass through the second
    // one. The size is then reported again, as in SetUp.
    NuvroUpdateScreenSize(1125, 2436, kPortrait);
    log.Clear();
    Screen::set_orientation(ScreenOrientation::AutoRotation);
    EXPECT_TRUE(log.Records().empty());
    EXPECT_TRUE(NuvroShouldAutorotate());
    EXPECT_EQ(NuvroRequestedScreenOrientation(), kAutoRotation);
}

TEST_F(ScreenScriptTest, UpsideDownOnADeviceWithoutItEndsInPortrait)
{
    // The fallback to portrait exists only on a device without upside down, so the test stops here
    // if the profile supports it.
    ASSERT_FALSE(NuvroDeviceSupportsUpsideDown());
    // Starting from landscape left makes the later portrait result a real change instead of a
    // value that was already there.
    Screen::set_orientation(ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(NuvroRequestedScreenOrientation(), kLandscapeLeft);
    LogCapture log;
    Screen::set_orientation(ScreenOrientation::PortraitUpsideDown);
    EXPECT_EQ(log.ConsoleText(), "This device does not support UpsideDown orientation, so we use Portrait instead.\n");
    EXPECT_EQ(NuvroRequestedScreenOrientation(), kPortrait);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
}

TEST_F(ScreenScriptTest, EachRotationSwitchSetsItsOwnBit)
{
    struct Case { void (*set)(bool); int32_t bit; };
    // Pairs each setter with its expected EnabledOrientation bit, written as a literal so that a
    // changed enum value fails the test.
    const Case cases[] = {
        {&Screen::set_autorotateToPortrait, 1},
        {&Screen::set_autorotateToPortraitUpsideDown, 2},
        {&Screen::set_autorotateToLandscapeLeft, 4},
        {&Screen::set_autorotateToLandscapeRight, 8},
    };
    for (const Case& c : cases)
    {
        // All four switches are cleared first, so only the one under test can be on. For bit 4 the
        // inner loop then expects true for 4 and false for 1, 2 and 8, which catches a setter that
        // touches a neighbour's bit.
        for (const Case& other : cases)
            other.set(false);
        c.set(true);
        for (const Case& other : cases)
            EXPECT_EQ(m_Screen.IsOrientationEnabled(other.bit), other.bit == c.bit) << c.bit << " " << other.bit;
    }
}

TEST_F(ScreenScriptTest, SleepSizeAndDisplayMode)
{
    // The idle timer is the reverse of staying awake: -1 turns it off, and -2 turns it on again.
    Screen::set_sleepTimeout(NuvroEngine::kSleepTimeoutNeverSleep);
    EXPECT_FALSE(NuvroIsIdleTimerEnabled());
    Screen::set_sleepTimeout(-2);
    EXPECT_TRUE(NuvroIsIdleTimerEnabled());

    EXPECT_EQ(Screen::width(), 1125);
    EXPECT_EQ(Screen::height(), 2436);
    EXPECT_EQ(Screen::dpi(), 458.0f);
    const NuvroEngine::Resolution mode = Screen::currentResolution();
    EXPECT_EQ(mode.width(), 1125);
    EXPECT_EQ(mode.height(), 2436);
    EXPECT_EQ(mode.refreshRate(), 60);
    EXPECT_EQ(mode.ToString()->ToUtf8(), "1125 x 2436 @ 60Hz");

    // A system that does not report its maximum rate.
    DeviceProfile profile = GetDeviceProfile();
    // With a maximum of 0 the reported refresh rate becomes 30, where the unchanged profile gave
    // 60 above.
    profile.maximumFramesPerSecond = 0;
    SetDeviceProfile(profile);
    EXPECT_EQ(Screen::currentResolution().refreshRate(), 30);
}
} // namespace

namespace
{
// The safe area crosses as the engine's own rectangle type.
TEST_F(ScreenScriptTest, TheSafeAreaIsTheDevicesOwn)
{
    // Four different numbers, so two swapped fields would show up in the checks.
    NuvroUpdateSafeArea(0.0f, 102.0f, 1125.0f, 2202.0f);
    const NuvroEngine::Rect area = Screen::safeArea();
    EXPECT_EQ(0.0f, area.x);
    EXPECT_EQ(102.0f, area.y);
    EXPECT_EQ(1125.0f, area.width);
    EXPECT_EQ(2202.0f, area.height);
}
} // namespace

namespace
{
// The lock state is read back after each change; going through Confined first makes the final None
// a visible change.
TEST_F(ScreenScriptTest, TheCursorLockReachesTheScreenManager)
{
    NuvroEngine::Cursor::set_lockState(NuvroEngine::CursorLockMode::Confined);
    EXPECT_EQ(NuvroEngine::CursorLockMode::Confined, NuvroEngine::Cursor::lockState());
    NuvroEngine::Cursor::set_visible(false);
    NuvroEngine::Cursor::set_lockState(NuvroEngine::CursorLockMode::None);
    EXPECT_EQ(NuvroEngine::CursorLockMode::None, NuvroEngine::Cursor::lockState());
}
} // namespace
