/*
 * Checks the splash screen's start, fade, pause and end through its free functions, with a fake
 * clock for time and a recording device in place of real graphics. The fixture installs the
 * settings, the time manager, the screen and the device before a test, and cleans the splash up
 * before it takes them out again. Frame draws one splash frame and counts one named device call in
 * it, which is how the tests tell clearing from fading and see who opened the frame.
 */
#include "Application/Player/PlayerSplashScreen.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Input/FakeClock.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ScreenManager.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace
{
class SplashScreenSize : public ScreenManager
{
public:
    int32_t GetWidth() override { return 320; }
    int32_t GetHeight() override { return 480; }
};

class PlayerSplashScreenTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterPlayerSettingsClass();
        RegisterTimeManagerClass();
    }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        InitializePlayerSettingsClass();
        m_Settings = NewObject<PlayerSettings>();
        SetManagerInContext(kPlayerSettings, m_Settings);
        TimeManager* time = NewObject<TimeManager>();
        // The tests move time by advancing this clock, so the fade is measured in exact steps and
        // not by how fast the test runs.
        time->SetClock(&m_Clock);
        SetManagerInContext(kTimeManager, time);
        SetScreenManager(&m_Screen);
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // The splash is cleaned up while its device, screen and managers are still installed. The
        // device and screen are members of the fixture, so the global pointers to them are cleared
        // before the fixture goes.
        CleanupSplashScreen();
        SetGfxDevice(nullptr);
        SetScreenManager(nullptr);
        for (int slot : {kPlayerSettings, kTimeManager})
            if (Object* manager = GetManagerFromContext(slot))
            {
                // The slot is emptied before its object is destroyed, so the context never holds a
                // pointer to a destroyed manager.
                SetManagerInContext(slot, nullptr);
                Object::DestroyPersistentAware(manager);
            }
        ObjectModelTest::TearDown();
    }
    // One splash frame outside the device's frame; the calls it made.
    int Frame(const char* call)
    {
        // Cleared first, so later CountCalls checks in the test still speak of this one frame.
        m_Device.ClearCalls();
        RenderSplashScreenFrame();
        return m_Device.CountCalls(call);
    }

    FakeClock m_Clock{100.0};
    SplashScreenSize m_Screen;
    RecordingGfxDevice m_Device;
    PlayerSettings* m_Settings = nullptr;
};

TEST_F(PlayerSplashScreenTest, ASplashSwitchedOffIsDoneAtOnceAndDrawsNothing)
{
    m_Settings->GetSplashScreen().showSplashScreen = false;
    EXPECT_FALSE(ShouldShowSplashScreen());
    EXPECT_TRUE(IsSplashScreenDone());
    EXPECT_FALSE(IsSplashScreenFading());
    m_Device.ClearCalls();
    RenderSplashScreenFrame();
    EXPECT_TRUE(m_Device.Calls().empty());
    EXPECT_EQ(GetSplashScreenState(), kSplashNotStarted);
}

// Without logos: the background cleared once, then half a second of fading that stands
// still while paused; each frame outside the device's frame opens and ends one,
// and the viewport the frame had comes back.
TEST_F(PlayerSplashScreenTest, TheSplashClearsDuringItsLogosFadesOnItsClockAndThenStops)
{
    ASSERT_TRUE(ShouldShowSplashScreen());
    EXPECT_FALSE(IsSplashScreenDone());
    // Four different values, unlike the 320 by 480 screen, so a viewport left at the screen's size
    // would be noticed.
    const RectInt viewport{1, 2, 30, 40};
    m_Device.SetViewport(viewport);

    EXPECT_EQ(Frame("Clear"), 1);
    EXPECT_EQ(m_Device.CountCalls("BeginFrame"), 1);
    EXPECT_EQ(m_Device.CountCalls("EndFrame"), 1);
    EXPECT_EQ(m_Device.GetViewport(), viewport);
    // No logo to show: the logo phase ends within the first frame, and the frames after
    // it fade without clearing.
    EXPECT_EQ(GetSplashScreenState(), kSplashFading);
    EXPECT_TRUE(IsSplashScreenFading());
    m_Clock.Advance(0.1);
    EXPECT_EQ(Frame("Clear"), 0);
    EXPECT_EQ(GetSplashScreenState(), kSplashFading);

    PauseSplashScreen(true);
    // Ten times the length of the fade: if paused time counted, the splash would be done here.
    m_Clock.Advance(5.0);
    EXPECT_FALSE(IsSplashScreenDone());
    PauseSplashScreen(false);
    // Unpaused time is now 0.1 + 0.3 = 0.4 seconds, still short of the half second; the next step
    // makes it 0.6.
    m_Clock.Advance(0.3);
    EXPECT_FALSE(IsSplashScreenDone());
    m_Clock.Advance(0.2);
    EXPECT_TRUE(IsSplashScreenDone());
    // The state stays at fading after the end; being done is a separate answer, and it is what
    // stops the drawing.
    EXPECT_TRUE(IsSplashScreenFading());
    m_Device.ClearCalls();
    RenderSplashScreenFrame();
    EXPECT_TRUE(m_Device.Calls().empty());
}

// Inside the player's frame the splash draws into it without ending it.
TEST_F(PlayerSplashScreenTest, InsideAnOpenFrameTheSplashLeavesTheFrameOpen)
{
    // Opened before Frame clears the record, so this call is not in the BeginFrame count below.
    m_Device.BeginFrame();
    EXPECT_EQ(Frame("Clear"), 1);
    EXPECT_EQ(m_Device.CountCalls("BeginFrame"), 0);
    EXPECT_EQ(m_Device.CountCalls("EndFrame"), 0);
    EXPECT_TRUE(m_Device.IsInsideFrame());
    m_Device.EndFrame();
}

TEST_F(PlayerSplashScreenTest, WithoutPlayerSettingsThereIsNoSplash)
{
    SetManagerInContext(kPlayerSettings, nullptr);
    EXPECT_FALSE(ShouldShowSplashScreen());
    EXPECT_TRUE(IsSplashScreenDone());
    m_Device.ClearCalls();
    RenderSplashScreenFrame();
    EXPECT_TRUE(m_Device.Calls().empty());
    // Put back so that TearDown, which finds the managers through their slots, destroys the
    // settings as well.
    SetManagerInContext(kPlayerSettings, m_Settings);
}
} // namespace
