/*
 * Drives the player's frame against a recording device and counts the calls that reach it. The
 * fixture puts the device and the loop callbacks in place, and the tests either call
 * PlayerRenderFrame directly or run single loop systems by hand, in the order they list them,
 * without running the loop itself. Flags, frame state, hooks and callback slots are global, so the
 * fixture resets frame state and loop values on both sides of a test. The hooks are plain
 * functions, so what they count is kept in namespace variables that the tests zero first.
 */
#include "Runtime/Misc/Player/PlayerRendering.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/CommandLine.h"
#include "Runtime/Misc/PlayerLoop.h"

namespace
{
// A recording device that a test can lose and bring back. It presents after drawing unless a test
// says otherwise, and the using-declaration lets tests switch that.
class PresentingDevice : public RecordingGfxDevice
{
public:
    PresentingDevice() { SetPresentAfterDraw(true); }
    using RecordingGfxDevice::SetPresentAfterDraw;
    bool QueryValidState() override { return valid; }
    // A successful recovery also sets valid, so later state queries pass without another attempt;
    // a failed one leaves the device lost.
    bool HandleInvalidState() override
    {
        ++recoveryAttempts;
        if (recovers)
            valid = true;
        return recovers;
    }

    bool valid = true;
    bool recovers = false;
    int recoveryAttempts = 0;
};

class PlayerRenderingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetPlayerFrameState();
        ResetPlayerLoopFrameValues();
        SetGfxDevice(&m_Device);
        RegisterPlayerLoopCallbacks();
        // Set for every test because one may end with rendering off, as the last row of the flags
        // test does.
        SetPlayerRenderingEnabled(true);
    }
    void TearDown() override
    {
        UnregisterPlayerLoopCallbacks();
        // The device is a member of the fixture, so the global pointer has to let go of it before
        // the fixture is destroyed.
        SetGfxDevice(nullptr);
        SetBatchmode(false);
        ResetPlayerFrameState();
        ResetPlayerLoopFrameValues();
    }
    // Reads the slot at the time of the call, as the loop does. An empty slot fails the test, but
    // the assertion returns only from this helper and the test's later lines still run.
    static void Run(PlayerLoopSystem system)
    {
        PlayerLoopCallback callback = GetPlayerLoopCallbackSlots().callbacks[system];
        ASSERT_NE(callback, nullptr);
        callback();
    }

    PresentingDevice m_Device;
};

TEST_F(PlayerRenderingTest, RenderedFramesWaitUntilPresented)
{
    PlayerRenderFrame(false);
    EXPECT_TRUE(IsPlayerFrameWaiting());
    EXPECT_EQ(m_Device.CountCalls("BeginFrame"), 1);
    EXPECT_EQ(m_Device.CountCalls("PresentFrame"), 0);
    // The end of the frame ends the device frame once and presents.
    Run(kPlayerLoopPostLateUpdatePresentAfterDraw);
    EXPECT_FALSE(IsPlayerFrameWaiting());
    EXPECT_EQ(m_Device.CountCalls("EndFrame"), 1);
    EXPECT_EQ(m_Device.CountCalls("PresentFrame"), 1);

    m_Device.ClearCalls();
    // With true the same call begins, ends and presents the frame itself, so no loop system is
    // needed and nothing is left waiting.
    PlayerRenderFrame(true);
    EXPECT_FALSE(IsPlayerFrameWaiting());
    EXPECT_EQ(m_Device.CountCalls("BeginFrame"), 1);
    EXPECT_EQ(m_Device.CountCalls("EndFrame"), 1);
    EXPECT_EQ(m_Device.CountCalls("PresentFrame"), 1);
}

TEST_F(PlayerRenderingTest, ALostDeviceSkipsTheFrame)
{
    m_Device.valid = false;
    // Raises the waiting flag by hand, so the check below shows that a skipped frame does not
    // clear it.
    SetFrameRendered(true);
    LogCapture log;
    PlayerRenderFrame(true);
    EXPECT_TRUE(log.Contains("Skipped rendering frame because GfxDevice is in invalid state (device lost)"));
    EXPECT_TRUE(IsPlayerFrameWaiting()) << "the waiting flag stays as it was";
    EXPECT_EQ(m_Device.CountCalls("BeginFrame"), 0);

    // A device that recovers renders after all.
    m_Device.recovers = true;
    // The first attempt's message is still captured and would fail the next check.
    log.Clear();
    PlayerRenderFrame(true);
    EXPECT_FALSE(log.Contains("Skipped rendering frame"));
    EXPECT_EQ(m_Device.CountCalls("PresentFrame"), 1);
}

int s_IntermediateClears = 0;
void CountIntermediateClear() { ++s_IntermediateClears; }

TEST_F(PlayerRenderingTest, FrameSystemsFollowTheRenderingAndBatchFlags)
{
    // One pair of flags and the calls it must lead to. Batch mode wins over rendering: the third
    // row has both on and still begins no frame.
    struct Case
    {
        bool rendering;
        bool batch;
        int begins;
        int presents;
        int clears;
    };
    // Batch mode clears the cameras' intermediate renderers whether rendering is on or not.
    const Case cases[] = {
        {true, false, 1, 1, 0},
        {false, false, 0, 0, 0},
        {true, true, 0, 0, 1},
        {false, true, 0, 0, 1},
    };
    for (const Case& c : cases)
    {
        m_Device.ClearCalls();
        ResetPlayerFrameState();
        s_IntermediateClears = 0;
        GetPlayerFrameHooks().clearCameraIntermediateRenderers = &CountIntermediateClear;
        SetPlayerRenderingEnabled(c.rendering);
        SetBatchmode(c.batch);
        // A request is pending even where nothing is drawn, so the rows with 0 presents show that
        // it is dropped and not carried over.
        SetPresentPending(true);
        // All three systems run for every row; the flags alone must decide which of them act.
        for (PlayerLoopSystem system : {kPlayerLoopPostLateUpdateFinishFrameRendering, kPlayerLoopPostLateUpdateBatchModeUpdate,
                                        kPlayerLoopPostLateUpdatePresentAfterDraw})
            Run(system);
        EXPECT_EQ(m_Device.CountCalls("BeginFrame"), c.begins) << c.rendering << c.batch;
        EXPECT_EQ(m_Device.CountCalls("PresentFrame"), c.presents) << c.rendering << c.batch;
        EXPECT_FALSE(IsPresentPending()) << "the present request is consumed in every case";
        EXPECT_EQ(s_IntermediateClears, c.clears) << c.rendering << c.batch;
    }
}

TEST_F(PlayerRenderingTest, ADeviceThatPresentsLaterPresentsBeforeTheNextUpdate)
{
    m_Device.SetPresentAfterDraw(false);
    // Starts with no present request, and the frame drawn next must still be presented.
    SetPresentPending(false);
    Run(kPlayerLoopPostLateUpdateFinishFrameRendering);
    Run(kPlayerLoopPostLateUpdatePresentAfterDraw);
    EXPECT_EQ(m_Device.CountCalls("PresentFrame"), 0);
    EXPECT_TRUE(IsPlayerFrameWaiting());
    Run(kPlayerLoopEarlyUpdatePresentBeforeUpdate);
    EXPECT_EQ(m_Device.CountCalls("PresentFrame"), 1);
    EXPECT_FALSE(IsPlayerFrameWaiting());
}

// The counts a present hands on are the frame's own: a device that presents after drawing
// starts counting anew after its present, the other kind after its present at the start
// of the next frame's update.
TEST_F(PlayerRenderingTest, TheFrameCountsStartAgainAfterEachPresent)
{
    const struct
    {
        // Selects when the device presents, and with it how many systems a row needs: two when it
        // presents after drawing, four when the present and the reset of the counts wait for the
        // early update.
        bool presentsAfterDraw;
        std::vector<PlayerLoopSystem> systems;
    } cases[] = {
        {true, {kPlayerLoopPostLateUpdateFinishFrameRendering, kPlayerLoopPostLateUpdatePresentAfterDraw}},
        {false,
         {kPlayerLoopPostLateUpdateFinishFrameRendering, kPlayerLoopPostLateUpdatePresentAfterDraw, kPlayerLoopEarlyUpdatePresentBeforeUpdate,
          kPlayerLoopEarlyUpdateResetFrameStatsAfterPresent}},
    };
    for (const auto& c : cases)
    {
        m_Device.SetPresentAfterDraw(c.presentsAfterDraw);
        ResetPlayerFrameState();
        // Any count but zero would do: 7 goes in before the frame, and 0 must be read once the
        // row's systems have run.
        m_Device.GetFrameStats().SetDrawCounter(kGfxStatDrawCalls, 7);
        for (PlayerLoopSystem system : c.systems)
            Run(system);
        EXPECT_EQ(m_Device.CountCalls("PresentFrame"), 1) << c.presentsAfterDraw;
        EXPECT_EQ(m_Device.GetFrameStats().GetDrawCounter(kGfxStatDrawCalls), 0u) << c.presentsAfterDraw;
        m_Device.ClearCalls();
    }
}

int s_Overlays = 0;
int s_Repaints = 0;
// Starts as true, so a repaint hook that never ran cannot pass the gamma check.
bool s_SRGBAtRepaint = true;
// Another display weighs 100, so the expected total of 1 rules out both a second call and a wrong
// display: displays 0 and 1 would give 101.
void CountOverlay(int display) { s_Overlays += display == 0 ? 1 : 100; }
// Samples the flag during the call, since its value after the frame would not tell what the GUI
// was drawn with.
void CountRepaint(int) { ++s_Repaints; s_SRGBAtRepaint = GetGfxDevice().GetSRGBWrite(); }

TEST_F(PlayerRenderingTest, ModuleHooksJoinTheMainDisplayWithTheGUIInGamma)
{
    s_Overlays = s_Repaints = 0;
    GetPlayerFrameHooks().canvasOverlay = &CountOverlay;
    GetPlayerFrameHooks().guiRepaint = &CountRepaint;
    // Switched on beforehand, so a false seen by the repaint hook must come from the frame itself.
    m_Device.SetSRGBWrite(true);
    PlayerRenderFrame(false);
    EXPECT_EQ(s_Overlays, 1);
    EXPECT_EQ(s_Repaints, 1);
    EXPECT_FALSE(s_SRGBAtRepaint);
}
} // namespace

namespace
{
int s_PostPresentHookRuns = 0;
void CountPostPresentHook() { ++s_PostPresentHookRuns; }
} // namespace

TEST_F(PlayerRenderingTest, PostPresentHooksRunOnlyForRenderedFrames)
{
    s_PostPresentHookRuns = 0;
    GetFramePostPresentHooks().Register(&CountPostPresentHook);
    // No frame is drawn in this test; the rendering flag alone holds the hooks back here and lets
    // them run below.
    SetPlayerRenderingEnabled(false);
    Run(kPlayerLoopPostLateUpdatePlayerSendFramePostPresent);
    EXPECT_EQ(s_PostPresentHookRuns, 0);
    SetPlayerRenderingEnabled(true);
    Run(kPlayerLoopPostLateUpdatePlayerSendFramePostPresent);
    EXPECT_EQ(s_PostPresentHookRuns, 1);
    // The list of hooks is not the fixture's, so the test takes out its own entry.
    GetFramePostPresentHooks().Unregister(&CountPostPresentHook);
}
