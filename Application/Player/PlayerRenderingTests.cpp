#include "Application/Player/PlayerRendering.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/CommandLine.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/PreloadManager/PreloadManager.h"

namespace
{
class PresentingDevice : public RecordingGfxDevice
{
public:
    PresentingDevice() { SetPresentAfterDraw(true); }
    using RecordingGfxDevice::SetPresentAfterDraw;
    bool QueryValidState() override { return valid; }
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

// A null device that counts the calls the frame skips where they would change nothing on
// it, passing each on.
class CountingNullDevice : public NullGfxDevice
{
public:
    using NullGfxDevice::SetPresentAfterDraw;
    void SetSRGBWrite(bool enable) override
    {
        ++writes;
        NullGfxDevice::SetSRGBWrite(enable);
    }
    void SetInvertProjectionMatrix(bool enable) override
    {
        ++flips;
        NullGfxDevice::SetInvertProjectionMatrix(enable);
    }
    void ResetFrameStats() override
    {
        ++resets;
        NullGfxDevice::ResetFrameStats();
    }
    int writes = 0;
    int flips = 0;
    int resets = 0;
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
        SetPlayerRenderingEnabled(true);
    }
    void TearDown() override
    {
        UnregisterPlayerLoopCallbacks();
        SetGfxDevice(nullptr);
        SetBatchmode(false);
        ResetPlayerFrameState();
        ResetPlayerLoopFrameValues();
    }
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
    PlayerRenderFrame(true);
    EXPECT_FALSE(IsPlayerFrameWaiting());
    EXPECT_EQ(m_Device.CountCalls("BeginFrame"), 1);
    EXPECT_EQ(m_Device.CountCalls("EndFrame"), 1);
    EXPECT_EQ(m_Device.CountCalls("PresentFrame"), 1);
}

TEST_F(PlayerRenderingTest, ALostDeviceSkipsTheFrame)
{
    m_Device.valid = false;
    SetFrameRendered(true);
    LogCapture log;
    PlayerRenderFrame(true);
    EXPECT_TRUE(log.Contains("Skipped rendering frame because GfxDevice is in invalid state (device lost)"));
    EXPECT_TRUE(IsPlayerFrameWaiting()) << "the waiting flag stays as it was";
    EXPECT_EQ(m_Device.CountCalls("BeginFrame"), 0);

    // A device that recovers renders after all.
    m_Device.recovers = true;
    log.Clear();
    PlayerRenderFrame(true);
    EXPECT_FALSE(log.Contains("Skipped rendering frame"));
    EXPECT_EQ(m_Device.CountCalls("PresentFrame"), 1);
}

int s_IntermediateClears = 0;
void CountIntermediateClear() { ++s_IntermediateClears; }

TEST_F(PlayerRenderingTest, FrameSystemsFollowTheRenderingAndBatchFlags)
{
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
        SetPresentPending(true);
        // Three geometry-job fences made during the frame.
        ExchangeGeometryJobFenceCount(3);
        for (PlayerLoopSystem system : {kPlayerLoopPostLateUpdateFinishFrameRendering, kPlayerLoopPostLateUpdateBatchModeUpdate,
                                        kPlayerLoopPostLateUpdatePresentAfterDraw})
            Run(system);
        EXPECT_EQ(m_Device.CountCalls("BeginFrame"), c.begins) << c.rendering << c.batch;
        EXPECT_EQ(m_Device.CountCalls("PresentFrame"), c.presents) << c.rendering << c.batch;
        EXPECT_FALSE(IsPresentPending()) << "the present request is consumed in every case";
        EXPECT_EQ(s_IntermediateClears, c.clears) << c.rendering << c.batch;
        // The device ends its graphics jobs at the end of the frame: the frame's fences end
        // in every case, rendered or not, and the next frame counts its own from zero.
        EXPECT_EQ(m_Device.CountCalls("WaitOnAllGeometryJobFences"), 1) << c.rendering << c.batch;
        EXPECT_EQ(ExchangeGeometryJobFenceCount(0), 0u) << c.rendering << c.batch;
    }
}

TEST_F(PlayerRenderingTest, ADeviceThatPresentsLaterPresentsBeforeTheNextUpdate)
{
    m_Device.SetPresentAfterDraw(false);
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
        m_Device.GetFrameStats().SetDrawCounter(kGfxStatDrawCalls, 7);
        for (PlayerLoopSystem system : c.systems)
            Run(system);
        EXPECT_EQ(m_Device.CountCalls("PresentFrame"), 1) << c.presentsAfterDraw;
        EXPECT_EQ(m_Device.GetFrameStats().GetDrawCounter(kGfxStatDrawCalls), 0u) << c.presentsAfterDraw;
        m_Device.ClearCalls();
    }
}

// At each present the projection flip is undone and the frame's counts start again, on
// both kinds of device, presenting after drawing or before the next update. The recording
// device is told of both every time; the null device, whose flip and reset change nothing
// when they repeat, only where the projection was flipped or something was counted.
TEST_F(PlayerRenderingTest, EachPresentUndoesTheProjectionFlipAndStartsTheCountsAgain)
{
    const std::vector<PlayerLoopSystem> afterDraw = {kPlayerLoopPostLateUpdateFinishFrameRendering, kPlayerLoopPostLateUpdatePresentAfterDraw};
    const std::vector<PlayerLoopSystem> beforeUpdate = {kPlayerLoopPostLateUpdateFinishFrameRendering, kPlayerLoopPostLateUpdatePresentAfterDraw,
                                                        kPlayerLoopEarlyUpdatePresentBeforeUpdate, kPlayerLoopEarlyUpdateResetFrameStatsAfterPresent};
    const struct
    {
        bool recording;
        bool presentsAfterDraw;
        bool flipped;
        bool counted;
        int flips;
        int resets;
    } cases[] = {
        {true, true, false, false, 1, 1},
        {true, false, true, true, 1, 1},
        {false, true, false, false, 0, 0},
        {false, true, true, false, 1, 0},
        {false, true, false, true, 0, 1},
        {false, false, false, false, 0, 0},
        {false, false, true, true, 1, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "recording " << c.recording << ", presents after drawing " << c.presentsAfterDraw << ", flipped " << c.flipped
                                        << ", counted " << c.counted);
        CountingNullDevice null;
        GfxDevice& device = c.recording ? static_cast<GfxDevice&>(m_Device) : null;
        if (c.recording)
            m_Device.SetPresentAfterDraw(c.presentsAfterDraw);
        else
            null.SetPresentAfterDraw(c.presentsAfterDraw);
        SetGfxDevice(&device);
        ResetPlayerFrameState();
        device.ResetFrameStats();
        if (c.counted)
            device.GetFrameStats().SetDrawCounter(kGfxStatDrawCalls, 7);
        device.SetInvertProjectionMatrix(c.flipped);
        m_Device.ClearCalls();
        null.flips = null.resets = 0;
        for (PlayerLoopSystem system : c.presentsAfterDraw ? afterDraw : beforeUpdate)
            Run(system);
        EXPECT_FALSE(device.GetInvertProjectionMatrix());
        EXPECT_EQ(device.GetFrameStats().GetDrawCounter(kGfxStatDrawCalls), 0u);
        EXPECT_FALSE(IsPlayerFrameWaiting()) << "the frame was presented";
        EXPECT_EQ(c.recording ? m_Device.CountCalls("SetInvertProjectionMatrix") : null.flips, c.flips);
        EXPECT_EQ(c.recording ? m_Device.CountCalls("ResetFrameStats") : null.resets, c.resets);
        SetGfxDevice(&m_Device);
    }
}

std::vector<int> s_SceneLoadSteps;
void RecordSceneLoadStep(int pending) { s_SceneLoadSteps.push_back(pending); }

// The frame's preloading slot is the preloading manager's step: with nothing queued, each
// run tells the scene-load listeners once that nothing is pending.
TEST_F(PlayerRenderingTest, ThePreloadingSlotStepsThePreloadingManagerOncePerRun)
{
    s_SceneLoadSteps.clear();
    GetGlobalCallbacks().sceneLoadStep.Register(&RecordSceneLoadStep);
    Run(kPlayerLoopEarlyUpdateUpdatePreloading);
    Run(kPlayerLoopEarlyUpdateUpdatePreloading);
    GetGlobalCallbacks().sceneLoadStep.Unregister(&RecordSceneLoadStep);
    EXPECT_EQ(s_SceneLoadSteps, (std::vector<int>{0, 0}));
    DestroyPreloadManager();
}

int s_Overlays = 0;
int s_Repaints = 0;
bool s_SRGBAtRepaint = true;
void CountOverlay(int display) { s_Overlays += display == 0 ? 1 : 100; }
void CountRepaint(int) { ++s_Repaints; s_SRGBAtRepaint = GetGfxDevice().GetSRGBWrite(); }

TEST_F(PlayerRenderingTest, ModuleHooksJoinTheMainDisplayWithTheGUIInGamma)
{
    s_Overlays = s_Repaints = 0;
    GetPlayerFrameHooks().canvasOverlay = &CountOverlay;
    GetPlayerFrameHooks().guiRepaint = &CountRepaint;
    m_Device.SetSRGBWrite(true);
    PlayerRenderFrame(false);
    EXPECT_EQ(s_Overlays, 1);
    EXPECT_EQ(s_Repaints, 1);
    EXPECT_FALSE(s_SRGBAtRepaint);
}

bool s_GUISwitchesSRGBOn = false;
void RepaintSwitchingSRGB(int)
{
    s_SRGBAtRepaint = GetGfxDevice().GetSRGBWrite();
    if (s_GUISwitchesSRGBOn)
        GetGfxDevice().SetSRGBWrite(true);
}

// sRGB writing over a frame (gamma colour space): off for the frame, off while the GUI
// draws, the frame's again after it, also where the GUI switched it on. The recording
// device is told each of the frame's three writes; a device whose sRGB write only keeps
// the value (the null device) is told those that change it.
TEST_F(PlayerRenderingTest, TheFrameWritesSRGBOffForTheGUIAndTheFramesAgainAfterIt)
{
    const struct
    {
        bool recording;
        bool onBefore;
        bool guiSwitchesOn;
        int writes;
    } cases[] = {
        {true, false, false, 3},
        {true, true, false, 3},
        {true, false, true, 4},
        {false, false, false, 0},
        {false, true, false, 1},
        {false, false, true, 2},
        {false, true, true, 3},
    };
    GetPlayerFrameHooks().guiRepaint = &RepaintSwitchingSRGB;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "recording " << c.recording << ", on before " << c.onBefore << ", GUI switches it on " << c.guiSwitchesOn);
        CountingNullDevice null;
        GfxDevice& device = c.recording ? static_cast<GfxDevice&>(m_Device) : null;
        SetGfxDevice(&device);
        device.SetSRGBWrite(c.onBefore);
        m_Device.ClearCalls();
        null.writes = 0;
        s_GUISwitchesSRGBOn = c.guiSwitchesOn;
        s_SRGBAtRepaint = true;
        PlayerRenderFrame(true);
        EXPECT_FALSE(s_SRGBAtRepaint);
        EXPECT_FALSE(device.GetSRGBWrite());
        EXPECT_EQ(c.recording ? m_Device.CountCalls("SetSRGBWrite") : null.writes, c.writes);
        SetGfxDevice(&m_Device);
    }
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
    SetPlayerRenderingEnabled(false);
    Run(kPlayerLoopPostLateUpdatePlayerSendFramePostPresent);
    EXPECT_EQ(s_PostPresentHookRuns, 0);
    SetPlayerRenderingEnabled(true);
    Run(kPlayerLoopPostLateUpdatePlayerSendFramePostPresent);
    EXPECT_EQ(s_PostPresentHookRuns, 1);
    GetFramePostPresentHooks().Unregister(&CountPostPresentHook);
}
