#include "Modules/XR/VR/VRDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Modules/XR/Subsystems/Input/XRInputSubsystemRegistry.h"
#include "Modules/XR/XRFrameCallbacks.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Interfaces/TestAnalytics.h"
#include "Runtime/Interfaces/TestScreenManager.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// The plug-in side: what the device reported and what the plug-in answers.
struct DevicePlugin
{
    std::vector<std::pair<int32_t, intptr_t>> events;
    // Separate from `presence`: this answers the definition's isUserPresent, while `presence`
    // answers the configuration's getUserPresence. A test that takes the user away changes both.
    uint8_t userPresent = 1;
    int32_t presence = 1;
    // FillConfiguration copies this, compositorLayers and syncMode by value, so a test must set
    // them before MakeActive; a later change here would not reach the device's configuration.
    int32_t bufferCount = 0;
    int32_t compositorLayers = 0;
    // Starts at -1 so that no submission at all can be told from a submission of zero layers.
    int32_t submittedLayers = -1;
    int32_t syncMode = 0;
    // Read through ReportPauseWanted at each call, so a test may switch it while the device is
    // running.
    bool pauseWanted = false;
};
// The callbacks dereference this without a check, so it has to point at a live DevicePlugin for as
// long as a device may call them.
DevicePlugin* s_DevicePlugin = nullptr;

void NoteEvent(int32_t event, intptr_t payload) { s_DevicePlugin->events.emplace_back(event, payload); }
uint8_t ReportUserPresent(void*) { return s_DevicePlugin->userPresent; }
int32_t ReportPresence(void*) { return s_DevicePlugin->presence; }
bool ReportPauseWanted() { return s_DevicePlugin->pauseWanted; }
void NoteSubmittedLayers(const void*, int32_t count) { s_DevicePlugin->submittedLayers = count; }
// Answers the device's initialisation request. Callbacks go in as pointers and keep reading the
// live DevicePlugin; the counts and the sync mode are snapshots. Returning true lets Initialize
// succeed.
bool FillConfiguration(VRDeviceConfiguration* configuration)
{
    configuration->deviceEvent = &NoteEvent;
    configuration->getUserPresence = &ReportPresence;
    configuration->isPauseRequested = &ReportPauseWanted;
    configuration->eyeTextureBufferCount = s_DevicePlugin->bufferCount;
    configuration->maxCompositorLayers = s_DevicePlugin->compositorLayers;
    configuration->submitCompositorLayers = &NoteSubmittedLayers;
    configuration->renderThreadSyncMode = s_DevicePlugin->syncMode;
    return true;
}
bool RefuseInitialize(VRDeviceConfiguration*) { return false; }

// Eye textures that are nothing but a descriptor: square, with the width doubling as the height,
// and claiming to hold a first texture so the device treats them as present without any graphics
// memory.
class TestEyeTextures final : public VREyeTextures
{
public:
    explicit TestEyeTextures(int32_t width, int32_t antiAliasing = 1) { m_Desc = {width, width, antiAliasing, 1, {}}; }
    const VREyeTextureDesc& GetDescriptor() const override { return m_Desc; }
    bool HasFirstTexture() const override { return true; }
    int32_t ReleaseTextures() override { return 1; }

private:
    VREyeTextureDesc m_Desc;
};
// The factory receives just the configuration, so size and anti-aliasing come from these globals.
// The fixture does not reset them; a test that changes one has to put it back, or later tests get
// the changed textures.
int32_t s_EyeTextureWidth = 1000;
int32_t s_EyeTextureAntiAliasing = 1;
// Grows across the whole run and is not cleared by the fixture, so a test compares it with a value
// taken beforehand.
int s_EyeTexturesMade = 0;
VREyeTextures* MakeEyeTextures(const VRDeviceConfiguration&)
{
    ++s_EyeTexturesMade;
    return new TestEyeTextures(s_EyeTextureWidth, s_EyeTextureAntiAliasing);
}

std::vector<double> s_PauseWaits;
void NotePauseWait(double seconds) { s_PauseWaits.push_back(seconds); }

class VRDeviceTest : public ::testing::Test
{
protected:
    VRDeviceTest()
    {
        // A paused device never really sleeps in a test.
        s_PauseWaits.clear();
        SetVRPauseWaitFunction(&NotePauseWait);
        // Zeroing leaves the callback pointers null and the flags off. A test then fills in just
        // what it needs, and a definition left as it is here stands for a plug-in without
        // callbacks.
        std::memset(&definition, 0, sizeof(definition));
        std::strcpy(definition.name, "TestDevice");
        s_DevicePlugin = &plugin;
        SetVREyeTextureFactory(&MakeEyeTextures);
    }
    ~VRDeviceTest() override
    {
        // The device goes first, while the plug-in pointer and the installed hooks are still in
        // place, because anything it reports during teardown ends in NoteEvent, which needs
        // s_DevicePlugin.
        device.reset();
        SetVREyeTextureFactory(nullptr);
        SetVRPlayerPauseFunction(nullptr);
        SetVRRunInBackgroundSource(nullptr);
        SetVRPauseWaitFunction(nullptr);
        SetIAnalytics(nullptr);
        SetScreenManager(nullptr);
        SetGfxDevice(nullptr);
        DestroyXRSubsystemManager();
        s_DevicePlugin = nullptr;
    }
    // A device whose plug-in reports events and a present user.
    VRDevice& MakeActive()
    {
        definition.initialize = &FillConfiguration;
        definition.isUserPresent = &ReportUserPresent;
        // A second call in the same test builds the new device and then destroys the previous one,
        // so a reference from an earlier call is no longer valid.
        device = std::make_unique<VRDevice>(definition);
        // EXPECT and not ASSERT, since the fatal form returns without a value and does not compile
        // in a function that returns a reference.
        EXPECT_TRUE(device->Initialize(true));
        EXPECT_TRUE(device->IsActive());
        // Drops what initialisation sent, so Sent answers for what the test does afterwards.
        plugin.events.clear();
        return *device;
    }
    // Looks at the event number alone; neither the payload nor how often the event came plays a
    // part.
    bool Sent(int32_t event) const
    {
        for (const auto& [sent, payload] : plugin.events)
            if (sent == event)
                return true;
        return false;
    }

    DevicePlugin plugin;
    VRDeviceDefinition definition;
    std::unique_ptr<VRDevice> device;
    // The input registry the device's input state publishes to hangs its own update on
    // the list too.
    const uint32_t updateHooksBefore = (GetXRInputSubsystemRegistry(), GetXRFrameCallbacks().update.Count());
};
} // namespace

TEST_F(VRDeviceTest, ADefinitionWithoutCallbacksInitialisesWithoutAWindow)
{
    device = std::make_unique<VRDevice>(definition);
    ASSERT_TRUE(device->Initialize(true));
    // -1 means the presence is unknown, which is the answer when no getUserPresence callback was
    // supplied.
    EXPECT_EQ(device->GetUserPresence(), -1);
    EXPECT_FALSE(device->IsUserPresent());
    EXPECT_FALSE(device->IsActive());
    EXPECT_TRUE(device->IsEnabled());
    EXPECT_EQ(device->GetRenderScale(), 1.0f);
    EXPECT_EQ(std::string(device->GetDeviceName().c_str()), "TestDevice");
    EXPECT_TRUE(device->HasInputTracking());
    // An initialised device holds exactly one update hook, and Shutdown has to take it off again.
    // The count is compared with a baseline because the input registry keeps a hook of its own on
    // the same list.
    EXPECT_EQ(GetXRFrameCallbacks().update.Count(), updateHooksBefore + 1);
    device->Shutdown();
    EXPECT_EQ(GetXRFrameCallbacks().update.Count(), updateHooksBefore);
}

TEST_F(VRDeviceTest, ARefusedInitialisationReportsFalse)
{
    definition.initialize = &RefuseInitialize;
    device = std::make_unique<VRDevice>(definition);
    EXPECT_FALSE(device->Initialize(true));
    EXPECT_FALSE(device->HasInputTracking());
    // A refusal must leave no update hook behind, otherwise the frame loop would go on calling a
    // device that never started.
    EXPECT_EQ(GetXRFrameCallbacks().update.Count(), updateHooksBefore);
}

TEST_F(VRDeviceTest, ScalesAreClampedAndTinyRenderScaleChangesSendNothing)
{
    VRDevice& vr = MakeActive();
    // About half a millionth away from the current 1.0, which counts as no change: no event is
    // sent and the eye textures stay valid. The step to 1.5 below does both.
    vr.SetRenderScale(1.0000005f);
    EXPECT_FALSE(Sent(kVRDeviceEventRenderScale));
    EXPECT_FALSE(vr.IsEyeTexturesDirty());
    vr.SetRenderScale(1.5f);
    EXPECT_TRUE(Sent(kVRDeviceEventRenderScale));
    EXPECT_TRUE(vr.IsEyeTexturesDirty());

    struct Case
    {
        // The viewport scale is held between 0 and 1: 1.5 is stored as 1, -1 as 0, and 0.5 passes
        // unchanged.
        float requested, stored;
    } cases[] = {{1.5f, 1.0f}, {-1.0f, 0.0f}, {0.5f, 0.5f}};
    for (const Case& c : cases)
    {
        vr.SetRenderViewportScale(c.requested);
        EXPECT_EQ(vr.GetRenderViewportScale(), c.stored) << c.requested;
    }
    // The occlusion mask scale has 1 as its lower bound, unlike the viewport scale: 0.5 is raised
    // to 1, while 2 is kept.
    vr.SetOcclusionMaskScale(0.5f);
    EXPECT_EQ(vr.GetOcclusionMaskScale(), 1.0f);
    vr.SetOcclusionMaskScale(2.0f);
    EXPECT_EQ(vr.GetOcclusionMaskScale(), 2.0f);
}

TEST_F(VRDeviceTest, TheViewportScaleSnapsToWholePixelsOfTheEyeTextures)
{
    // With a buffer count the device has eye textures whose width it can snap to. The other
    // viewport tests leave it at 0 and get 0.5 back as given.
    plugin.bufferCount = 2;
    VRDevice& vr = MakeActive();
    // On the 1000 pixel wide test textures 0.3333 is 333.3 pixels, which snaps to 333, so the
    // stored scale is 333/1000.
    vr.SetRenderViewportScale(0.3333f);
    EXPECT_EQ(vr.GetRenderViewportScale(), 333.0f / 1000.0f);
}

TEST_F(VRDeviceTest, ViewportScaleChangesAtTheWrongTimeOrPathAreRefused)
{
    VRDevice& vr = MakeActive();
    LogCapture log;
    vr.SetViewportScaleMayChange(false);
    vr.SetRenderViewportScale(0.5f);
    EXPECT_EQ(log.Count("Cannot change renderViewportScale while cameras are rendering!"), 1);
    EXPECT_EQ(vr.GetRenderViewportScale(), 1.0f);
    // The end of rendering lifts the lock set above, so the same request that was just refused now
    // succeeds.
    vr.OnAfterRendering();
    vr.SetRenderViewportScale(0.5f);
    ASSERT_EQ(vr.GetRenderViewportScale(), 0.5f) << "the frame end lets it change again";

    // Switching the support off logs the message once by itself; the refused setter further down
    // brings the count to 2.
    vr.SetRenderViewportScaleSupported(false);
    EXPECT_EQ(log.Count("RenderViewportScale is not supported on this rendering path"), 1);
    EXPECT_EQ(vr.GetRenderViewportScale(), 1.0f) << "switching the support off resets the scale";
    vr.SetRenderViewportScale(0.5f);
    EXPECT_EQ(log.Count("RenderViewportScale is not supported on this rendering path"), 2);
    EXPECT_EQ(vr.GetRenderViewportScale(), 1.0f);
}

TEST_F(VRDeviceTest, ARenderScaleBeyondTheLargestRenderTextureIsRefused)
{
    plugin.bufferCount = 1;
    s_EyeTextureWidth = 1000;
    // The textures are 1000 pixels wide at scale 1. A scale of 2.0 would need 2000, beyond this
    // limit, and is refused with the old scale kept; 1.25 needs 1250 and fits.
    GetGraphicsCaps().maxRenderTextureSize = 1500;
    VRDevice& vr = MakeActive();
    LogCapture log;
    vr.SetRenderScale(2.0f);
    EXPECT_EQ(log.Count("The Requested Render Scale: 2.000000, is too large. Not enough memory to allocate Eye Textures. VRSettings.renderScale reverted to "
                        "1.000000."),
              1);
    EXPECT_EQ(vr.GetRenderScale(), 1.0f);
    vr.SetRenderScale(1.25f);
    EXPECT_EQ(vr.GetRenderScale(), 1.25f);
    // The capabilities are process-wide and the fixture does not restore them, so the limit must
    // not stay at this test's 1500.
    GetGraphicsCaps().maxRenderTextureSize = 128;
}

TEST_F(VRDeviceTest, UserPresenceIsReportedOnlyWhenAKnownValueChanges)
{
    TestAnalytics analytics;
    std::vector<std::string> statuses;
    analytics.inspect = [&](const char* name, const void* parameters) {
        // The parameters arrive untyped. The cast holds just for the deviceStatus event, so the
        // name has to be checked first.
        if (std::string(name) == "deviceStatus")
            statuses.push_back(static_cast<const VRDeviceStatusRecord*>(parameters)->json);
    };
    SetIAnalytics(&analytics);
    VRDevice& vr = MakeActive();
    EXPECT_TRUE(statuses.empty()) << "the first reading follows -1";
    // The presence is still 1, so a repeated reading reports nothing.
    vr.UpdateDevice();
    EXPECT_TRUE(statuses.empty());
    // Both answers change together so the device hears the same from either callback. Going from
    // the known value 1 to 0 is a real change and yields exactly one status record.
    plugin.presence = 0;
    plugin.userPresent = 0;
    vr.UpdateDevice();
    EXPECT_EQ(statuses, std::vector<std::string>{"{\"vr_user_presence\":0}"});
    EXPECT_FALSE(vr.IsActive()) << "losing the user destroys the window";
    EXPECT_EQ(vr.GetMirrorBlitMode(), 1);
}

TEST_F(VRDeviceTest, MirrorBlitModesOutsideOneToFiveAreRefused)
{
    VRDevice& vr = MakeActive();
    EXPECT_FALSE(vr.SetMirrorBlitMode(6));
    EXPECT_FALSE(vr.SetMirrorBlitMode(0));
    EXPECT_TRUE(vr.SetMirrorBlitMode(3));
    EXPECT_EQ(vr.GetMirrorBlitMode(), 3);
    // With the lock set, even a mode inside the range is refused.
    vr.GetConfiguration().mirrorBlitModeLocked = 1;
    EXPECT_FALSE(vr.SetMirrorBlitMode(2));
}

namespace
{
// The player pause function takes a bool and nothing else, so the device to ask is passed through
// this global.
VRDevice* s_PausingDevice = nullptr;
bool s_PauseAllowed = false;
void AskDeviceToPause(bool pause)
{
    // Runs inside HandleDevicePause and asks the device about the very change it is making: 0 to 2
    // for a pause, 2 to 0 for a resume.
    s_PauseAllowed = s_PausingDevice->CanChangePauseState(pause ? 0 : 2, pause ? 2 : 0);
}
} // namespace

namespace
{
int s_SplashesDeleted = 0;
class StillSplash final : public VRSplashScreen
{
public:
    // Counting in the destructor lets a test see when the device deletes a splash it owns.
    ~StillSplash() override { ++s_SplashesDeleted; }
    // True keeps the splash showing, so UpdateSplashScreen does not remove it.
    bool Update(VRSplashTransformCallback) override { return true; }
};
VRSplashScreen* MakeStillSplash() { return new StillSplash(); }
} // namespace

TEST_F(VRDeviceTest, WhileTheSplashShowsTheDeviceAsksNoPauseAndShutdownDeletesIt)
{
    s_SplashesDeleted = 0;
    VRDevice& vr = MakeActive();
    plugin.pauseWanted = true;
    EXPECT_EQ(vr.CreateSplashScreen(), nullptr) << "no factory: no splash";
    EXPECT_TRUE(vr.IsPauseRequestedByDevice());
    vr.SetSplashScreenFactory(&MakeStillSplash);
    ASSERT_NE(vr.CreateSplashScreen(), nullptr);
    ASSERT_NE(vr.CreateSplashScreen(), nullptr);
    EXPECT_EQ(s_SplashesDeleted, 1) << "a new splash replaces the one showing";
    EXPECT_FALSE(vr.IsPauseRequestedByDevice());
    vr.UpdateSplashScreen();
    EXPECT_NE(vr.GetSplashScreen(), nullptr) << "still showing";
    // Deletes the second splash. With the first one, deleted when it was replaced, that makes 2.
    vr.Shutdown();
    EXPECT_EQ(vr.GetSplashScreen(), nullptr);
    EXPECT_EQ(s_SplashesDeleted, 2);
}

namespace
{
std::vector<int32_t> s_BuiltinFollowModes;
VRSplashScreen* MakeBuiltinStillSplash(const VRSplashScreenParameters& parameters)
{
    s_BuiltinFollowModes.push_back(parameters.followMode);
    return new StillSplash();
}
} // namespace

TEST_F(VRDeviceTest, WithoutAFactoryTheBuiltInSplashFollowsTheHeadUnlessTheDefinitionSaysNot)
{
    s_BuiltinFollowModes.clear();
    SetBuiltinVRSplashScreenMaker(&MakeBuiltinStillSplash);
    for (const uint8_t withoutHeadFollow : {uint8_t(0), uint8_t(1)})
    {
        // The flag is inverted on its way to the splash: 0 gives follow mode 1, and 1 gives follow
        // mode 0. It is set before MakeActive because the device is built from the definition.
        definition.splashWithoutHeadFollow = withoutHeadFollow;
        VRDevice& vr = MakeActive();
        EXPECT_NE(vr.CreateSplashScreen(), nullptr);
        // The factory belongs to this one device, so the next round starts without one and reaches
        // the built-in maker again.
        vr.SetSplashScreenFactory(&MakeStillSplash);
        EXPECT_NE(vr.CreateSplashScreen(), nullptr) << "a factory wins over the built-in splash";
        vr.Shutdown();
    }
    SetBuiltinVRSplashScreenMaker(nullptr);
    // Two entries for four splashes: those from the factory never went through the built-in maker.
    EXPECT_EQ(s_BuiltinFollowModes, (std::vector<int32_t>{1, 0}));
}

TEST_F(VRDeviceTest, TheDevicesHigherPauseRequestRefusesTheApplications)
{
    VRDevice& vr = MakeActive();
    s_PausingDevice = &vr;
    SetVRPlayerPauseFunction(&AskDeviceToPause);
    plugin.pauseWanted = true;
    vr.HandleDevicePause();
    EXPECT_TRUE(s_PauseAllowed);
    // While the device holds its pause at 2, a change down to 1 is refused, whereas the higher 3
    // is let through.
    EXPECT_FALSE(vr.CanChangePauseState(2, 1)) << "the device still holds 2";
    EXPECT_TRUE(vr.CanChangePauseState(2, 3));
    EXPECT_TRUE(vr.CanChangePauseState(1, 2)) << "from 1 to 2 is always allowed";
}

TEST_F(VRDeviceTest, SynchronisationModeTwoFencesAtPresentAndWaitsAtTheNextStart)
{
    RecordingGfxDevice gfx;
    SetGfxDevice(&gfx);
    plugin.syncMode = 2;
    VRDevice& vr = MakeActive();
    // The frame hooks are free functions that find the device through this global, so it must be
    // set before they are called.
    SetIVRDevice(&vr);
    gfx.ClearCalls();
    // Mode 2 splits the synchronisation over two hooks: the fence goes in after the present, and
    // the wait comes with the next frame start. Waiting already here would stall the frame that
    // was just presented.
    XRPostPresentHook();
    EXPECT_EQ(vr.GetConfiguration().frameCounter, 1u);
    const auto count = [&](const char* name) {
        int n = 0;
        for (const char* call : gfx.Calls())
            n += std::string(call) == name;
        return n;
    };
    EXPECT_EQ(count("InsertCPUFence"), 1);
    EXPECT_EQ(count("WaitOnCPUFence"), 0);
    plugin.events.clear();
    XRFrameStartedHook();
    // Cleared before the checks, so the global no longer points at the device when the fixture
    // destroys it.
    SetIVRDevice(nullptr);
    EXPECT_EQ(count("WaitOnCPUFence"), 1);
    EXPECT_TRUE(Sent(kVRDeviceEventRenderThreadSynced));
    EXPECT_TRUE(Sent(kVRDeviceEventFrameStart));
    EXPECT_TRUE(Sent(kVRDeviceEventFrameStartDone));
}

TEST_F(VRDeviceTest, EnablingTurnsAPortraitScreenToLandscapeAndDisablingTurnsItBack)
{
    TestScreenManager screen(640, 480);
    SetScreenManager(&screen);
    // 1 is the portrait request. Enabling the device changes it to 3, landscape, and the device
    // has to remember the 1 in order to restore it when disabled.
    screen.RequestOrientation(1);
    VRDevice& vr = MakeActive();
    EXPECT_EQ(screen.GetRequestedOrientation(), 3);
    vr.SetEnabled(false);
    EXPECT_EQ(screen.GetRequestedOrientation(), 1);
    EXPECT_FALSE(vr.IsActive());
}

namespace
{
bool s_RunsInBackground = false;
bool RunsInBackground() { return s_RunsInBackground; }
std::vector<bool> s_PlayerPauses;
void NotePlayerPause(bool pause) { s_PlayerPauses.push_back(pause); }
int s_WhilePausedCalls = 0;
void NoteWhilePaused(int32_t) { ++s_WhilePausedCalls; }

// A graphics device that counts flushes and finishes and may fail to recover.
class PauseGfxDevice final : public RecordingGfxDevice
{
public:
    void Flush() override
    {
        ++flushes;
        RecordingGfxDevice::Flush();
    }
    void Finish() override
    {
        ++finishes;
        RecordingGfxDevice::Finish();
    }
    // False plays a lost graphics device that cannot be brought back.
    bool HandleInvalidState() override { return recovers; }
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) override
    {
        ++clears;
        RecordingGfxDevice::Clear(clearFlags, color, depth, stencil);
    }

    int clears = 0;
    int flushes = 0;
    int finishes = 0;
    bool recovers = true;
};

} // namespace

TEST_F(VRDeviceTest, WhileThePlayerRunsInTheBackgroundAPauseOnlyStopsTheEyeTextures)
{
    PauseGfxDevice gfx;
    SetGfxDevice(&gfx);
    plugin.bufferCount = 1;
    VRDevice& vr = MakeActive();
    s_PlayerPauses.clear();
    SetVRPlayerPauseFunction(&NotePlayerPause);
    s_RunsInBackground = true;
    SetVRRunInBackgroundSource(&RunsInBackground);

    // Discards clears made while the device was starting, so the counts below belong to the pause
    // alone.
    gfx.clears = 0;
    plugin.pauseWanted = true;
    vr.HandleDevicePause();
    EXPECT_FALSE(vr.GetEyeTexturesEnabled());
    EXPECT_EQ(gfx.clears, 1) << "the screen goes black";
    vr.HandleDevicePause();
    EXPECT_EQ(gfx.clears, 1) << "once, while the textures are off";
    // Taken just before the resume, since the counter also includes the textures made at start and
    // by other tests.
    const int madeBeforeResume = s_EyeTexturesMade;
    plugin.pauseWanted = false;
    vr.HandleDevicePause();
    EXPECT_TRUE(vr.GetEyeTexturesEnabled());
    EXPECT_EQ(s_EyeTexturesMade, madeBeforeResume + 1) << "the eye textures are made again";
    EXPECT_TRUE(s_PlayerPauses.empty()) << "the player is never paused";
    EXPECT_TRUE(s_PauseWaits.empty());

    // The plug-in may insist on pausing the player even so.
    vr.GetConfiguration().pauseWhileUnfocused = 1;
    plugin.pauseWanted = true;
    vr.HandleDevicePause();
    // With pauseWhileUnfocused set, the same request takes the other path: the player is paused
    // and the eye textures stay enabled.
    EXPECT_EQ(s_PlayerPauses, std::vector<bool>{true});
    EXPECT_TRUE(vr.GetEyeTexturesEnabled());
    // gfx is a local and is gone before the fixture's destructor runs, so the global pointer is
    // cleared here.
    SetGfxDevice(nullptr);
}

TEST_F(VRDeviceTest, APausedDeviceWaitsThroughThePluginOrForATenthOfASecond)
{
    VRDevice& vr = MakeActive();
    SetVRPlayerPauseFunction(&NotePlayerPause);
    struct Case
    {
        // The plug-in's own wait takes the place of the sleep, so a wanted pause gives one or the
        // other and never both. Without a wanted pause neither happens, whether or not the plug-in
        // could wait.
        bool wanted, pluginWaits;
        size_t sleeps;
        int pluginCalls;
    };
    const Case cases[] = {
        {true, false, 1, 0},
        {true, true, 0, 1},
        {false, false, 0, 0},
        {false, true, 0, 0},
    };
    for (const Case& c : cases)
    {
        s_PauseWaits.clear();
        s_WhilePausedCalls = 0;
        plugin.pauseWanted = c.wanted;
        // A null callback is what makes the device fall back to its own wait of 0.1 seconds.
        vr.GetConfiguration().whilePaused = c.pluginWaits ? &NoteWhilePaused : nullptr;
        vr.HandleDevicePause();
        EXPECT_EQ(s_PauseWaits.size(), c.sleeps) << "wanted " << c.wanted << ", plug-in waits " << c.pluginWaits;
        if (!s_PauseWaits.empty())
        {
            EXPECT_EQ(s_PauseWaits[0], 0.1);
        }
        EXPECT_EQ(s_WhilePausedCalls, c.pluginCalls);
    }
}

TEST_F(VRDeviceTest, ResumingOnALostGraphicsDeviceSaysSoAndStillTellsThePlugin)
{
    PauseGfxDevice gfx;
    gfx.recovers = false;
    SetGfxDevice(&gfx);
    VRDevice& vr = MakeActive();
    LogCapture log;
    vr.OnPauseStateChanged(true);
    EXPECT_EQ(log.Records().size(), 0u) << "pausing asks nothing of the graphics device";
    vr.OnPauseStateChanged(false);
    EXPECT_EQ(log.Count("Could not recreate VR window because GfxDevice is in an invalid state (device lost)"), 1);
    EXPECT_TRUE(Sent(kVRDeviceEventPauseChanged));
    gfx.recovers = true;
    log.Clear();
    vr.OnPauseStateChanged(false);
    EXPECT_EQ(log.Records().size(), 0u);
    SetGfxDevice(nullptr);
}

TEST_F(VRDeviceTest, OnMetalRenderThreadEventsFlushAndFinishByTheFlushMode)
{
    PauseGfxDevice gfx;
    SetGfxDevice(&gfx);
    // Not initialised on purpose: handling a render thread event needs just the configuration,
    // which the loop fills in directly.
    device = std::make_unique<VRDevice>(definition);
    struct Case
    {
        GfxDeviceRenderer renderer;
        int32_t mode, event;
        int flushes, finishes;
    };
    // On Metal, event 3 flushes in modes 1 and 2, while event 2 finishes in mode 1 alone. Mode 0
    // and event 0 do nothing, and on OpenGL ES the same modes and events have no effect.
    const Case cases[] = {
        {kGfxRendererMetal, 1, 3, 1, 0}, {kGfxRendererMetal, 2, 3, 1, 0}, {kGfxRendererMetal, 0, 3, 0, 0}, {kGfxRendererMetal, 1, 2, 0, 1},
        {kGfxRendererMetal, 2, 2, 0, 0}, {kGfxRendererMetal, 1, 0, 0, 0}, {kGfxRendererOpenGLES3x, 1, 3, 0, 0}, {kGfxRendererOpenGLES3x, 1, 2, 0, 0},
    };
    for (const Case& c : cases)
    {
        gfx.SetRenderer(c.renderer);
        gfx.flushes = gfx.finishes = 0;
        device->GetConfiguration().metalFlushMode = c.mode;
        device->OnRenderThreadEvent(c.event, 0);
        EXPECT_EQ(gfx.flushes, c.flushes) << "renderer " << int(c.renderer) << ", mode " << c.mode << ", event " << c.event;
        EXPECT_EQ(gfx.finishes, c.finishes) << "renderer " << int(c.renderer) << ", mode " << c.mode << ", event " << c.event;
    }
    SetGfxDevice(nullptr);
}

namespace
{
std::vector<std::pair<int32_t, intptr_t>> s_RenderThreadEvents;
// A plug-in that renders on the render thread between the hooks it is handed.
void RenderBetweenTheHooks(int32_t event, intptr_t data, void* hooks)
{
    s_RenderThreadEvents.emplace_back(event, data);
    const VRRenderThreadHooks* table = static_cast<const VRRenderThreadHooks*>(hooks);
    // The fatal check returns from this callback, so a missing table is not dereferenced below.
    ASSERT_NE(table, nullptr);
    table->beforePluginRendering();
    table->afterPluginRendering();
}
} // namespace

TEST_F(VRDeviceTest, RenderThreadEventsHandThePluginHooksAroundItsOwnRendering)
{
    RecordingGfxDevice gfx;
    SetGfxDevice(&gfx);
    // The real device is a second global next to the one set above, and the fixture does not
    // restore it. Its old value is saved here and put back at the end.
    GfxDevice* const realBefore = GetUncheckedRealGfxDevice();
    SetRealGfxDevice(&gfx);
    device = std::make_unique<VRDevice>(definition);
    device->GetConfiguration().renderThreadEvent = &RenderBetweenTheHooks;
    s_RenderThreadEvents.clear();
    gfx.ClearCalls();
    device->OnRenderThreadEvent(5, 7);
    EXPECT_EQ(s_RenderThreadEvents, (std::vector<std::pair<int32_t, intptr_t>>{{5, 7}}));
    std::vector<std::string> calls;
    // Keeps just the two hook calls, so anything else the device does around the event does not
    // disturb the order check.
    for (const char* call : gfx.Calls())
        if (std::string(call).find("PluginRendering") != std::string::npos)
            calls.push_back(call);
    EXPECT_EQ(calls, (std::vector<std::string>{"BeforePluginRendering", "AfterPluginRendering"}));
    SetRealGfxDevice(realBefore);
    SetGfxDevice(nullptr);
}

TEST_F(VRDeviceTest, EyeTexturesOfAnotherAntiAliasingThanTheQualityLevelsAreMadeAnew)
{
    plugin.bufferCount = 1;
    VRDevice& vr = MakeActive();
    // Without eye textures there is nothing to compare with the quality level, so even the 4 set
    // below must not mark them dirty.
    vr.DestroyEyeTextures();
    s_EyeTextureAntiAliasing = 4;
    vr.CheckAntiAliasingChange();
    EXPECT_FALSE(vr.IsEyeTexturesDirty()) << "no eye textures";
    struct Case
    {
        int32_t antiAliasing;
        bool dirty;
    };
    // Without quality settings the level asks for no anti-aliasing, which counts as 1.
    for (const Case& c : {Case{1, false}, Case{4, true}})
    {
        // The factory reads this while making the textures, so it must be set before
        // CreateEyeTextures. A 1 matches the level and stays clean; a 4 differs and is marked
        // dirty.
        s_EyeTextureAntiAliasing = c.antiAliasing;
        ASSERT_TRUE(vr.CreateEyeTextures());
        vr.CheckAntiAliasingChange();
        EXPECT_EQ(vr.IsEyeTexturesDirty(), c.dirty) << c.antiAliasing;
    }
    s_EyeTextureAntiAliasing = 1;
    EXPECT_FALSE(vr.IsSplashScreenRequired()) << "no player settings";
}

namespace
{
// Hands out the address of its own member as the texture, so a test can recognise the pointer.
// Nothing is allocated, which is why Free is empty and why the object must outlive the device's
// use of it.
class SlotLayerTextures final : public VRCompositorLayerTextures
{
public:
    void* Make(const VRCompositorLayerTextureDesc&, const char*, bool& created) override
    {
        created = true;
        return &slot;
    }
    void Free(void*) override {}
    void* GetNativePointer(void* texture) override { return texture; }
    int slot = 0;
};
} // namespace

TEST_F(VRDeviceTest, CompositorLayersRegisterDuringTheUpdateAndAreSubmittedAtFrameEnd)
{
    SlotLayerTextures textures;
    SetVRCompositorLayerTextures(&textures);
    plugin.compositorLayers = 2;
    VRDevice& vr = MakeActive();
    vr.CreateWindow();
    int32_t format = -1;
    EXPECT_EQ(vr.GetCompositorLayerCounts(&format), 2) << "configured with the window";
    const VRCompositorLayerEntry entry = {64, 64, 1, 0};
    const VRCompositorLayerRequest request = {&entry, 1};
    {
        LogCapture log;
        EXPECT_FALSE(vr.RegisterCompositorLayers(&request, 1)) << "not in the update phase";
    }
    // Opens the registration phase. The request refused just above succeeds once this has run, and
    // OnBeforeRendering closes the phase again.
    vr.OnUpdate();
    EXPECT_TRUE(vr.IsCompositorRegistrationOpen());
    ASSERT_TRUE(vr.RegisterCompositorLayers(&request, 1));
    EXPECT_EQ(vr.GetCompositorLayerTexture(0), &textures.slot);
    EXPECT_FALSE(vr.UpdateCompositorLayer(0, nullptr));
    vr.OnBeforeRendering();
    EXPECT_FALSE(vr.IsCompositorRegistrationOpen()) << "closed at frame start";
    // Submits what was registered: the count goes from its initial -1 to 1.
    vr.OnAfterRendering();
    EXPECT_EQ(plugin.submittedLayers, 1);
    vr.Shutdown();
    // The device is destroyed here and not left to the fixture, because `textures` is a local and
    // must still exist and be installed while the device gives its layers back.
    device.reset();
    SetVRCompositorLayerTextures(nullptr);
}

namespace
{
int32_t s_BoundaryKinds = 0;
void FillBoundary(float* out, int32_t kind)
{
    // Writes the order of the calls as decimal digits: kind 0 gives 1, then kind 1 gives 1 * 10 +
    // 2 = 12. Swapped kinds would give 21.
    s_BoundaryKinds = s_BoundaryKinds * 10 + kind + 1;
    out[0] = float(kind) + 1.0f;
    out[1] = 2.0f;
    out[2] = 3.0f;
}
bool HasBoundaryGeometry(int32_t kind, void*) { return kind == 1; }
// Each hook returns its own number, so a call routed to the wrong slot shows in the result.
// Hook480 also adds its argument, which proves that it is passed on: 5 gives 485.
intptr_t Hook472() { return 472; }
intptr_t Hook480(intptr_t argument) { return 480 + argument; }
intptr_t Hook496() { return 496; }
} // namespace

TEST_F(VRDeviceTest, BoundaryQueriesAskTheCurrentDeviceWhicheverDeviceTheyAreCalledOn)
{
    // Has no callbacks of its own, so any answer other than the empty one must come from the
    // current device.
    VRDevice other(definition);
    // Without a current device every query has its empty answer.
    EXPECT_EQ(other.GetPlayAreaDimensions().x, 0.0f);
    int list = 0;
    EXPECT_FALSE(other.GetTrackedAreaGeometry(&list));
    EXPECT_EQ(other.CallConfigurationHook480(1), 0);

    device = std::make_unique<VRDevice>(definition);
    VRDeviceConfiguration& configuration = device->GetConfiguration();
    configuration.boundaryDimensions = &FillBoundary;
    configuration.boundaryGeometry = &HasBoundaryGeometry;
    configuration.hook472 = &Hook472;
    configuration.hook480 = &Hook480;
    configuration.hook496 = &Hook496;
    SetIVRDevice(device.get());
    s_BoundaryKinds = 0;
    EXPECT_EQ(other.GetPlayAreaDimensions().x, 1.0f);
    EXPECT_EQ(other.GetTrackedAreaDimensions().x, 2.0f);
    EXPECT_EQ(s_BoundaryKinds, 12) << "the play area is kind 0, the tracked area kind 1";
    float out[3] = {};
    EXPECT_EQ(other.QueryBoundary(out, 1), 1);
    EXPECT_EQ(out[2], 3.0f);
    // Without an output array the query returns 0, although the current device does have the
    // callback.
    EXPECT_EQ(other.QueryBoundary(nullptr, 1), 0);
    EXPECT_FALSE(other.GetPlayAreaGeometry(&list));
    EXPECT_TRUE(other.GetTrackedAreaGeometry(&list));
    EXPECT_FALSE(other.GetTrackedAreaGeometry(nullptr)) << "no list to fill";
    EXPECT_EQ(other.QueryBoundaryGeometry(&list, 1), &list);
    // On success the list pointer itself comes back; kind 0 has no geometry here and gives null.
    EXPECT_EQ(other.QueryBoundaryGeometry(&list, 0), nullptr);
    EXPECT_EQ(other.CallConfigurationHook472(), 472);
    EXPECT_EQ(other.CallConfigurationHook480(5), 485);
    EXPECT_EQ(other.CallConfigurationHook496(), 496);
    SetIVRDevice(nullptr);
}
