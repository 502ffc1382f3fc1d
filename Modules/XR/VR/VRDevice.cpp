/*
 * Drives one VR plug-in through its start, its frames and its end. Initialize lets the plug-in
 * fill m_Configuration and registers the frame hooks; CreateWindow then makes the eye textures and
 * sets m_Active, which gates most of the frame work until DestroyWindow clears it. The plug-in
 * hears of things in two ways: SendEvent calls it directly, while IssueRenderThreadEvent queues an
 * event on the graphics device that comes back through OnRenderThreadEvent.
 * SynchronizeWithRenderThread is the point where the two meet, so steps that free or hand over
 * something wait there. Changes to scale or anti-aliasing just mark the textures dirty, and
 * OnBeforeRendering rebuilds them.
 */
#include "Modules/XR/VR/VRDevice.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <thread>

#include "Modules/XR/XRFrameCallbacks.h"
#include "Modules/XR/XRInputTrackingQueries.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Interfaces/ScreenManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/SerializedValues/ActiveColorSpace.h"
#include "Modules/XR/VR/VRDeviceShim.h"
#include "Modules/XR/VR/VREyeTextureSet.h"
#include "Modules/XR/VR/VRInputState.h"

namespace
{
VREyeTextureFactory s_EyeTextureFactory = nullptr;
VRPlayerPauseFunction s_PlayerPause = nullptr;
VRRunInBackgroundSource s_RunInBackground = nullptr;
VRPauseWaitFunction s_PauseWait = nullptr;

// An installed source replaces the player settings altogether. With neither a source nor settings
// the answer is false, which sends HandleDevicePause down the path that pauses the player.
bool PlayerRunsInBackground()
{
    if (s_RunInBackground != nullptr)
        return s_RunInBackground();
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr && settings->m_RunInBackground;
}

// An installed wait function takes the place of the real sleep, so that a caller can pass the time
// without blocking the thread.
void WaitWhilePaused(double seconds)
{
    if (s_PauseWait != nullptr)
        s_PauseWait(seconds);
    else
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Scale changes up to this size count as no change, which spares a plug-in event or a texture
// rebuild for mere rounding noise.
constexpr float kScaleEpsilon = 0.000001f;

// The frame hooks call the current device (the shim, when one is installed).
void UpdateHook() { if (IVRDevice* device = GetIVRDevice()) device->OnUpdate(); }
void FixedUpdateHook()
{
    // Only this hook asks for play mode; the other four reach the device outside it too.
    if (!IsPlayModeActiveThisFrame())
        return;
    if (IVRDevice* device = GetIVRDevice())
        device->OnFixedUpdate();
}
void FrameStartHook() { if (IVRDevice* device = GetIVRDevice()) device->OnBeforeRendering(); }
void FrameEndHook() { if (IVRDevice* device = GetIVRDevice()) device->OnAfterRendering(); }
void PostPresentHook() { if (IVRDevice* device = GetIVRDevice()) device->OnPostPresent(); }

// The hooks around a plug-in's own rendering reach the real graphics device.
void BeforePluginRenderingHook()
{
    if (GfxDevice* device = GetUncheckedRealGfxDevice())
        device->BeforePluginRendering();
}
void AfterPluginRenderingHook()
{
    if (GfxDevice* device = GetUncheckedRealGfxDevice())
        device->AfterPluginRendering();
}
const VRRenderThreadHooks kRenderThreadHooks = {&BeforePluginRenderingHook, &AfterPluginRenderingHook};

// The device is looked up when the event runs, not when it was issued. Events still queued when a
// device goes away would reach its successor or nobody, which is one reason Shutdown waits for the
// render thread.
void RunRenderThreadEvent(int event, void* data)
{
    if (IVRDevice* device = GetIVRDevice())
        device->OnRenderThreadEvent(event, reinterpret_cast<intptr_t>(data));
}

// Event payloads are integers, so a float travels as its bit pattern and not as a rounded number:
// 1.0f becomes 0x3F800000. memcpy does this without breaking the aliasing rules.
intptr_t FloatBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return intptr_t(bits);
}

// x + 0.5 towards minus infinity, kept inside the int range.
int32_t NearestInt(float value)
{
    // Halves go up: 2.5 gives 3 and -2.5 gives -2.
    const float rounded = std::floor(value + 0.5f);
    // Written as a negated comparison so that NaN lands here as well and becomes 0. Casting NaN or
    // an out-of-range float to int would be undefined.
    if (!(rounded > -2147483648.0f))
        return rounded != rounded ? 0 : INT32_MIN;
    // As a float, 2147483647 rounds up to 2147483648, so this test catches the first value that no
    // longer fits an int32_t.
    return rounded >= 2147483647.0f ? INT32_MAX : int32_t(rounded);
}

// A plug-in can report no audio device as a null pointer or as 16 zero bytes. OnUpdate ignores
// both instead of treating them as a change.
bool IsZeroId(const uint8_t* id)
{
    static const uint8_t zeros[16] = {};
    return id == nullptr || std::memcmp(id, zeros, 16) == 0;
}

void RequestOrientation(ScreenManager& screen, int32_t orientation)
{
    // Both values must match before the request is skipped. A screen that has been asked to turn
    // but has not turned yet is asked again.
    if (screen.GetRequestedOrientation() == orientation && screen.GetScreenOrientation() == orientation)
        return;
    screen.RequestOrientation(orientation);
}

void ClearScreen()
{
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
}
VRBuiltinSplashScreenMaker s_BuiltinSplashScreenMaker = nullptr;
VRCompositorLayerTextures* s_CompositorLayerTextures = nullptr;
} // namespace

// The constructor reads this pointer, so a new value affects devices made afterwards, not one that
// exists already. Null goes back to the engine's own textures.
void SetVRCompositorLayerTextures(VRCompositorLayerTextures* textures)
{
    s_CompositorLayerTextures = textures;
}

void SetBuiltinVRSplashScreenMaker(VRBuiltinSplashScreenMaker maker)
{
    s_BuiltinSplashScreenMaker = maker;
}

VRBuiltinSplashScreenMaker GetBuiltinVRSplashScreenMaker()
{
    return s_BuiltinSplashScreenMaker;
}

// Null until a maker is installed; CreateSplashScreen then simply ends up without a splash.
VRSplashScreen* MakeBuiltinVRSplashScreen(const VRSplashScreenParameters& parameters)
{
    return s_BuiltinSplashScreenMaker != nullptr ? s_BuiltinSplashScreenMaker(parameters) : nullptr;
}

// With a factory set, CreateEyeTextures skips the whole VREyeTextureSet path, including the choice
// of stereo mode and the retry at a smaller scale. Null returns to that path.
void SetVREyeTextureFactory(VREyeTextureFactory factory)
{
    s_EyeTextureFactory = factory;
}

void SetVRPlayerPauseFunction(VRPlayerPauseFunction function)
{
    s_PlayerPause = function;
}

void SetVRRunInBackgroundSource(VRRunInBackgroundSource source)
{
    s_RunInBackground = source;
}

void SetVRPauseWaitFunction(VRPauseWaitFunction function)
{
    s_PauseWait = function;
}

VRDevice::VRDevice(const VRDeviceDefinition& definition)
    : m_Definition(definition), m_CompositorLayers(s_CompositorLayerTextures != nullptr ? *s_CompositorLayerTextures : GetEngineCompositorLayerTextures())
{
    // Zeroing makes each callback pointer null, and the null checks throughout this class rely on
    // that, both before Initialize and for a definition that has no initialize function.
    std::memset(&m_Configuration, 0, sizeof(m_Configuration));
}

VRDevice::~VRDevice()
{
    // A device deleted without Shutdown must not leave its hooks behind.
    if (m_HooksRegistered)
    {
        XRFrameCallbacks& callbacks = GetXRFrameCallbacks();
        callbacks.update.Unregister(&UpdateHook);
        callbacks.fixedUpdate.Unregister(&FixedUpdateHook);
        callbacks.frameStarted.Unregister(&FrameStartHook);
        callbacks.frameCompleted.Unregister(&FrameEndHook);
        callbacks.postPresent.Unregister(&PostPresentHook);
    }
}

// Runs the plug-in at once on the calling thread, so it can overtake render-thread events that
// were issued earlier but have not run yet.
void VRDevice::SendEvent(int32_t event, intptr_t payload)
{
    if (m_Configuration.deviceEvent != nullptr)
        m_Configuration.deviceEvent(event, payload);
}

// The event is queued in order with the other graphics commands and is dropped when there is no
// graphics device. The data goes through as a plain number inside a pointer, so nothing has to
// stay alive for it.
void VRDevice::IssueRenderThreadEvent(int32_t event, intptr_t data)
{
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->IssuePluginEventWithCallback(&RunRenderThreadEvent, event, reinterpret_cast<void*>(data));
}

// After the fence has been reached, the render-thread events issued before this call have run. The
// plug-in is told even without a graphics device, when there is nothing to wait for.
void VRDevice::SynchronizeWithRenderThread()
{
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->WaitOnCPUFence(device->InsertCPUFence());
    SendEvent(kVRDeviceEventRenderThreadSynced, 0);
}

void VRDevice::SendDeviceStatus(const std::string& json)
{
    VRDeviceStatusRecord record{json};
    AnalyticsForward("deviceStatus", &record);
}

// The order matters: the plug-in fills the configuration first, the render scale comes from it,
// and SetEnabled may already create the window with that scale. A plug-in that refuses leaves no
// hooks registered, and the subsystems started above it are destroyed again.
bool VRDevice::Initialize(bool enable)
{
    m_SubsystemKinds = GetXRSubsystemManager().StartLegacyVRSubsystems(m_Definition.name, m_Definition.subsystemKindMask);
    if (m_Definition.initialize != nullptr && !m_Definition.initialize(&m_Configuration))
    {
        GetXRSubsystemManager().DestroyVRSubsystems();
        return false;
    }
    // The plug-in's texts are used as C texts: keep them terminated within their fields.
    m_Configuration.modelName[sizeof(m_Configuration.modelName) - 1] = 0;
    // The plug-in gives the scale as a distance from 1, so a field left at zero means 1.0 and 0.4
    // means 1.4.
    SetRenderScale(1.0f + m_Configuration.initialRenderScaleMinusOne);
    SetEnabled(enable);
    // Made after SetEnabled, so a window created there finds no input state yet.
    // ResetInputTracking and the frame methods check for null for this reason.
    m_InputState = std::make_unique<VRInputState>(m_Definition, m_Configuration, m_PositionalTracking);

    XRFrameCallbacks& callbacks = GetXRFrameCallbacks();
    callbacks.update.Register(&UpdateHook);
    callbacks.fixedUpdate.Register(&FixedUpdateHook);
    callbacks.frameStarted.Register(&FrameStartHook);
    callbacks.frameCompleted.Register(&FrameEndHook);
    callbacks.postPresent.Register(&PostPresentHook);
    m_HooksRegistered = true;

    ApplyAudioOutput();
    return true;
}

// Hooks go first so that no frame callback enters a device that is half torn down. Disabling
// destroys the window while the input state and configuration still exist, and the plug-in's
// shutdown event comes after the textures and subsystems are gone.
void VRDevice::Shutdown()
{
    XRFrameCallbacks& callbacks = GetXRFrameCallbacks();
    callbacks.update.Unregister(&UpdateHook);
    callbacks.fixedUpdate.Unregister(&FixedUpdateHook);
    callbacks.frameStarted.Unregister(&FrameStartHook);
    callbacks.frameCompleted.Unregister(&FrameEndHook);
    callbacks.postPresent.Unregister(&PostPresentHook);
    m_HooksRegistered = false;

    m_SplashScreen.reset();
    SetEnabled(false);
    if (GetUncheckedGfxDevice() != nullptr)
    {
        if (m_Configuration.renderThreadEvent != nullptr)
            IssueRenderThreadEvent(9, 0);
        // Waits until event 9 has run, because the input state and eye textures are released right
        // after this.
        SynchronizeWithRenderThread();
    }
    m_InputState.reset();
    m_EyeTextures.reset();
    GetXRSubsystemManager().DestroyVRSubsystems();
    SendEvent(kVRDeviceEventShutdown, 0);
    // Output goes back to the default driver only if this plug-in could have chosen one; the null
    // ID selects the default.
    if (m_Definition.getAudioOutputId != nullptr)
        if (IAudio* audio = GetIAudio())
            audio->SetActiveOutputDriver(nullptr);
}

// Two separate answers are kept: m_UserPresent decides whether a window may exist, while
// m_UserPresence is the plug-in's own number, or -1 when it offers none. A change is reported only
// from a known value: going from -1 to 1 is silent, and going from 1 to 0 sends a status with 0.
void VRDevice::UpdateUserPresence()
{
    m_UserPresent = m_Definition.isUserPresent != nullptr && m_Definition.isUserPresent(this) != 0;
    const int32_t previous = m_UserPresence;
    m_UserPresence = m_Configuration.getUserPresence != nullptr ? m_Configuration.getUserPresence(this) : -1;
    if (previous != -1 && previous != m_UserPresence)
        SendDeviceStatus("{\"vr_user_presence\":" + std::to_string(m_UserPresence) + "}");
}

// Path 2 wants mode 2 but falls back to 0 without instancing, path 1 takes whatever single-pass
// mode the graphics device offers, and other paths give 0. For example, path 2 without instancing
// ends as mode 0 with separate textures.
void VRDevice::ChooseStereoModeAndLayout()
{
    const PlayerSettings* settings = GetPlayerSettings();
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t path = settings != nullptr ? settings->m_StereoRenderingPath : 0;
    int32_t mode = 0;
    if (path == 2)
        mode = caps.hasInstancing ? 2 : 0;
    else if (path == 1)
        mode = caps.singlePassStereoMode;
    // Stays in place for a mode outside 0 to 3, which the capabilities could report for path 1.
    int32_t layout = kVREyeTextureLayoutFrameBuffer;
    switch (mode)
    {
        case 0: layout = kVREyeTextureLayoutSeparate; break;
        case 1: layout = kVREyeTextureLayoutDoubleWide; break;
        case 2: layout = kVREyeTextureLayoutTextureArray; break;
        case 3:
            // Mode 3 works with either layout, so the plug-in's flag decides whether it gets
            // texture arrays. The mode itself stays 3 in both cases.
            layout = (m_Configuration.eyeTextureFlags & kVREyeFlagAllowTextureArrays) != 0 ? kVREyeTextureLayoutTextureArray : kVREyeTextureLayoutSeparate;
            break;
        default: break;
    }
    // Compared before the members are overwritten below, so the message appears once for each real
    // change and not at each texture rebuild.
    if (layout != m_EyeTextureLayout || mode != m_StereoRenderingMode)
    {
        char text[256];
        std::snprintf(text, sizeof(text), "Created eye textures with a \"%s\" layout.  The \"%s\" stereo mode will be used.\n", GetVREyeTextureLayoutName(layout),
                      GetVRStereoRenderingModeName(mode));
        LogString(text);
    }
    m_EyeTextureLayout = layout;
    m_StereoRenderingMode = mode;
}

// Returns 1 for no multisampling. It reads the mode and layout members, so
// ChooseStereoModeAndLayout has to run first. With a quality setting of 4 the result is 4 if the
// matching capability is there and otherwise 1; no value in between is tried.
int32_t VRDevice::ChooseEyeTextureAntiAliasing() const
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    const int32_t wanted = quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
    if (wanted < 1)
        return 1;
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (const GraphicsSettings* graphics = GetGraphicsSettings())
    {
        const int32_t renderingPath = graphics->GetTierSettings(caps.activeTier).renderingPath;
        if (renderingPath == 2 || renderingPath == 3)
            return 1;
    }
    const bool arrays = m_StereoRenderingMode == 3 && m_EyeTextureLayout == kVREyeTextureLayoutTextureArray;
    return (arrays ? caps.hasMultiSample2DArray : caps.hasMultiSample) ? wanted : 1;
}

// Callers treat false as fatal and destroy the window. A plug-in that asks for no buffers is a
// success that leaves m_EyeTextures null, which is why users of the set check for null.
bool VRDevice::CreateEyeTextures()
{
    if (s_EyeTextureFactory != nullptr)
    {
        // The old set is destroyed before the factory runs, so two sets never exist side by side.
        m_EyeTextures.reset();
        if (m_Configuration.eyeTextureBufferCount <= 0)
            return true;
        m_EyeTextures.reset(s_EyeTextureFactory(m_Configuration));
        if (m_EyeTextures == nullptr)
            return false;
        SynchronizeWithRenderThread();
        return true;
    }
    return CreateEyeTextureSet();
}

bool VRDevice::CreateEyeTextureSet()
{
    // Chosen even when no buffers are wanted, since the stereo mode and layout members describe
    // the device beyond its textures.
    ChooseStereoModeAndLayout();
    const int32_t antiAliasing = ChooseEyeTextureAntiAliasing();
    if (m_Configuration.eyeTextureBufferCount <= 0)
        return true;
    // If either size is missing, both are replaced by half the screen width and its full height,
    // one half for each eye: a 1920 by 1080 screen gives 960 by 1080. The values are stored in the
    // configuration and so hold for later calls too.
    if (m_Configuration.eyeTextureWidth == 0 || m_Configuration.eyeTextureHeight == 0)
    {
        ScreenManager* screen = GetScreenManagerPtr();
        const int32_t width = screen != nullptr ? screen->GetWidth() : 0;
        const int32_t height = screen != nullptr ? screen->GetHeight() : 0;
        m_Configuration.eyeTextureWidth = uint32_t(width > 0 ? width / 2 : 0);
        m_Configuration.eyeTextureHeight = uint32_t(height > 0 ? height : 0);
    }
    // The layout and anti-aliasing chosen above reach only a newly made set. A change of either
    // therefore needs DestroyEyeTextures first, as OnBeforeRendering does.
    if (m_EyeTextures == nullptr)
    {
        VREyeTextureSetSettings settings;
        settings.requestedLayout = m_EyeTextureLayout;
        settings.linearColorSpace = GetActiveColorSpace() == 1;
        settings.antiAliasing = antiAliasing;
        settings.deviceAllocatesDepth = GetConfigurationFlagBit5();
        m_EyeTextures = std::make_unique<VREyeTextureSet>(m_Configuration, settings);
    }
    // The cast holds because sets from a factory are made on the other path. The factory must not
    // be taken away while a device still holds a set that it made.
    VREyeTextureSet& set = static_cast<VREyeTextureSet&>(*m_EyeTextures);
    bool created = set.CreateTextures(m_RenderScale);
    if (!created)
    {
        const int32_t maximum = GetGraphicsCaps().maxTextureSize;
        // Measures both eyes side by side, the largest size a layout can need: 1000 by 1200 per
        // eye at scale 1.5 gives 3000 by 1800.
        const auto doubleWide = [&](float scale, int32_t& width, int32_t& height) {
            width = int32_t(2.0f * float(m_Configuration.eyeTextureWidth) * scale);
            height = int32_t(float(m_Configuration.eyeTextureHeight) * scale);
        };
        int32_t width = 0, height = 0;
        doubleWide(set.GetRenderScale(), width, height);
        // Only a size above the limit is worth retrying at a smaller scale. Other failures go
        // straight to the error below.
        if (width > maximum || height > maximum)
        {
            // Halve the scale until the textures fit or the scale reaches 1.
            while (!created && set.GetRenderScale() > 1.0f)
            {
                const float scale = set.GetRenderScale();
                doubleWide(scale, width, height);
                char text[320];
                std::snprintf(text, sizeof(text),
                              "Requested VR texture of dimensions (%d,%d) at render scale %0.2f exceeds max texture size %d on one or both dimensions. Reducing "
                              "render scale to %0.2f and retrying...",
                              width, height, double(scale), maximum, double(scale * 0.5f));
                ErrorString(text);
                // Written directly and not through SetRenderScale, so no scale event is sent and
                // the textures are not marked dirty while they are being made. The last step may
                // end below 1: a scale of 1.5 becomes 0.75 and the loop stops there.
                m_RenderScale = scale * 0.5f;
                // Frees what the failed attempt may have created before the next one allocates.
                set.ReleaseTextures();
                created = set.CreateTextures(m_RenderScale);
            }
        }
        if (!created)
        {
            doubleWide(set.GetRenderScale(), width, height);
            char text[160];
            std::snprintf(text, sizeof(text), "Failure creating VR textures of size (%d, %d) for requested render scale %0.2f.", width, height,
                          double(set.GetRenderScale()));
            ErrorString(text);
        }
    }
    // Runs after failure as well, so the render thread has caught up before the caller starts to
    // tear down.
    SynchronizeWithRenderThread();
    return created;
}

void VRDevice::DestroyEyeTextures()
{
    if (m_EyeTextures == nullptr)
        return;
    // The wait comes before the set is deleted, so the render thread is done with the released
    // textures by then. It is skipped when nothing was released.
    if (m_EyeTextures->ReleaseTextures() > 0)
        SynchronizeWithRenderThread();
    m_EyeTextures.reset();
}

// Can end early with the subsystems running but m_Active false: that is the state of a device that
// is disabled or has no user. Callers that need the window must look at m_Active, as nothing is
// returned.
void VRDevice::CreateWindow()
{
    if (!GetXRSubsystemManager().StartVRSubsystems())
        return;
    ResetInputTracking();
    // Must precede the test of m_UserPresent below, which would otherwise see the answer from an
    // earlier moment.
    UpdateUserPresence();
    m_MirrorMode = true;
    m_Configuration.frameCounter = 0;
    if (!m_Enabled || !m_UserPresent)
        return;
    // The mismatch comes from an earlier CheckGraphicsAdapter call. That method also reports a
    // mismatch when the plug-in has no check, so the callback is tested here to avoid a pointless
    // warning.
    if (m_Definition.checkGraphicsAdapter != nullptr && m_AdapterMismatch)
        WarningString("If your machine has multiple graphics adapters, Nuvro may have created a WindowContext on the wrong adapter. If you experience a "
                      "black screen when playing, please restart the Editor.");
    SendEvent(kVRDeviceEventWindowCreating, 0);
    IssueRenderThreadEvent(4, 0);
    // Ensures that event 4 has run on the render thread before the plug-in hears that the window
    // is created.
    SynchronizeWithRenderThread();
    SendEvent(kVRDeviceEventWindowCreated, 0);
    m_CompositorLayers.Reset();
    m_CompositorLayers.Configure(m_Configuration);
    // Comes before the eye textures because the refreshed configuration can change their size,
    // format or count.
    if (m_Configuration.refreshConfiguration != nullptr)
    {
        const float aspect = m_Configuration.aspectRatio;
        m_Configuration.refreshConfiguration(&m_Configuration);
        // The refresh may have rewritten the name field, so the terminator set in Initialize has
        // to be set again.
        m_Configuration.modelName[sizeof(m_Configuration.modelName) - 1] = 0;
        if (m_Configuration.aspectRatio != aspect)
        {
            char text[64];
            std::snprintf(text, sizeof(text), "{\"vr_aspect_ratio\":%g}", double(m_Configuration.aspectRatio));
            SendDeviceStatus(text);
        }
    }
    const bool eyeTextures = CreateEyeTextures();
    // Set before the failure check on purpose: DestroyWindow sends event 5 and the destroyed event
    // only for an active device, and the plug-in has already been told that the window exists.
    m_Active = true;
    if (!eyeTextures)
        DestroyWindow();
}

// May be called on an inactive device. It then still releases textures and stops the subsystems
// but sends the plug-in no window events. The textures go before event 5, while the plug-in's
// window still exists.
void VRDevice::DestroyWindow()
{
    ResetInputTracking();
    DestroyCaptureTexture();
    DestroyEyeTextures();
    if (GetUncheckedGfxDevice() != nullptr && m_Active)
    {
        IssueRenderThreadEvent(5, 0);
        SynchronizeWithRenderThread();
        SendEvent(kVRDeviceEventWindowDestroyed, 0);
    }
    m_Active = false;
    // Clears a suspension left by HandleDevicePause, so that a new window starts with its textures
    // enabled.
    m_EyeTexturesEnabled = true;
    GetXRSubsystemManager().StopVRSubsystems();
}

void VRDevice::DestroyWindowIfActive()
{
    if (m_Active)
        DestroyWindow();
}

void VRDevice::ResetInputTracking()
{
    if (m_InputState != nullptr)
        m_InputState->ReleaseTrackedCameras();
}

void VRDevice::SetEnabled(bool on)
{
    // A repeated value does nothing, so Shutdown does not run DestroyWindow through here for a
    // device that is already disabled.
    if (on == m_Enabled)
        return;
    // Set before CreateWindow, which gives up while this is false.
    m_Enabled = on;
    ScreenManager* screen = GetScreenManagerPtr();
    if (on)
    {
        if (screen != nullptr)
        {
            const int32_t requested = screen->GetRequestedOrientation();
            // A requested orientation is remembered in preference to the actual one. If the screen
            // stands upright with no request, that orientation is saved, landscape left is
            // requested, and disabling the device turns the screen back.
            m_SavedOrientation = requested != 0 ? requested : screen->GetScreenOrientation();
            if (m_SavedOrientation != kLandscapeLeft && m_SavedOrientation != kLandscapeRight)
                RequestOrientation(*screen, kLandscapeLeft);
        }
        CreateWindow();
    }
    else
    {
        DestroyWindow();
        // Zero means no orientation was saved, for instance because there was no screen manager
        // when the device was enabled.
        if (screen != nullptr && m_SavedOrientation != 0)
            RequestOrientation(*screen, m_SavedOrientation);
    }
}

// The caller must have checked that audio exists. If the output driver is refused, the stored ID
// stays as it was, so the comparison in OnUpdate still sees a difference later.
bool VRDevice::StoreAudioId(const uint8_t* id, uint8_t (&stored)[16], bool output)
{
    IAudio* audio = GetIAudio();
    if (output)
    {
        if (!audio->SetActiveOutputDriver(id))
        {
            WarningString("XR: Error setting active audio output driver.  Falling back to default.");
            return false;
        }
    }
    else
        audio->SetSecondaryOutputDriver(id);
    // A null ID is stored as zeros, which keeps the 16-byte comparison in OnUpdate valid.
    if (id != nullptr)
        std::memcpy(stored, id, 16);
    else
        std::memset(stored, 0, 16);
    return true;
}

void VRDevice::ApplyAudioOutput()
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr || audio->IsAudioDisabled())
        return;
    if (m_Definition.getAudioOutputId != nullptr)
        StoreAudioId(m_Definition.getAudioOutputId(), m_AudioOutputId, true);
    if (m_Definition.getAudioInputId != nullptr)
        StoreAudioId(m_Definition.getAudioInputId(), m_AudioInputId, false);
}

void VRDevice::UpdateDevice()
{
    // Taken before anything else because CreateWindow below updates m_UserPresent itself; a change
    // that happened there would otherwise go unnoticed.
    const bool wasPresent = m_UserPresent;
    if (m_Configuration.isWindowRecreationRequested != nullptr && m_Configuration.isWindowRecreationRequested())
    {
        DestroyWindow();
        CreateWindow();
    }
    if (m_WindowRecreationRequested)
    {
        DestroyWindow();
        if (m_Configuration.afterWindowRecreation != nullptr)
            m_Configuration.afterWindowRecreation();
        m_WindowRecreationRequested = false;
    }
    UpdateUserPresence();
    if (wasPresent != m_UserPresent)
    {
        // Without a user the model name is blanked, and GetDeviceModel returns an empty string
        // until the plug-in fills the name in again on the user's return.
        if (!m_UserPresent)
            std::memset(m_Configuration.modelName, 0, sizeof(m_Configuration.modelName));
        else if (m_Configuration.refreshConfiguration != nullptr)
        {
            m_Configuration.refreshConfiguration(&m_Configuration);
            m_Configuration.modelName[sizeof(m_Configuration.modelName) - 1] = 0;
        }
    }
    if (m_UserPresent)
        m_LoadedNotificationPending = false;  // the registry's device list is told by the registry
    else
    {
        DestroyWindowIfActive();
        if (m_Enabled)
            m_LoadedNotificationPending = true;
    }
}

// Follows the plug-in's wish to pause in one of two ways. A player that runs in the background
// keeps running and loses just its eye textures, unless the plug-in sets pauseWhileUnfocused;
// otherwise the player itself is paused or resumed.
void VRDevice::HandleDevicePause()
{
    if (m_Configuration.isPauseRequested == nullptr)
        return;
    const bool wanted = IsPauseRequestedByDevice();
    if (PlayerRunsInBackground() && m_Configuration.pauseWhileUnfocused == 0)
    {
        // The player keeps running: only the eye textures stop while the device wants
        // a pause, and come back when it no longer does.
        if (wanted && m_EyeTexturesEnabled)
        {
            ClearScreen();
            // Acts as a latch, so the textures are destroyed once and not at each call while the
            // wish lasts. OnBeforeRendering also reads it and rebuilds nothing while it is false.
            m_EyeTexturesEnabled = false;
            DestroyEyeTextures();
        }
        else if (!wanted && !m_EyeTexturesEnabled)
        {
            CreateEyeTextures();
            m_EyeTexturesEnabled = true;
        }
        return;
    }
    // Marks requests made during the next call as the device's own, which CanChangePauseState
    // records separately from those of the rest of the player.
    m_PauseChangeInProgress = true;
    if (s_PlayerPause != nullptr)
        s_PlayerPause(wanted);
    m_PauseChangeInProgress = false;
    if (!wanted)
        return;
    // Gives the time away while paused, through the plug-in if it has a function for this, else by
    // waiting a tenth of a second, so that the loop does not spin.
    if (m_Configuration.whilePaused != nullptr)
        m_Configuration.whilePaused(0);
    else
        WaitWhilePaused(0.1);
}

void* VRDevice::CreateSplashScreen()
{
    // The old splash is destroyed before a new one is made, so the two never hold scene objects at
    // the same time.
    m_SplashScreen.reset();
    if (m_SplashScreenFactory != nullptr)
    {
        m_SplashScreen.reset(m_SplashScreenFactory());
    }
    else
    {
        VRSplashScreenParameters parameters;
        // The definition's flag is inverted here: 1, following the head, is the mode for a plug-in
        // that leaves the flag at zero.
        parameters.followMode = m_Definition.splashWithoutHeadFollow != 0 ? 0 : 1;
        m_SplashScreen.reset(MakeBuiltinVRSplashScreen(parameters));
    }
    // The device keeps ownership. The pointer goes stale when UpdateSplashScreen, Shutdown or
    // another call of this method drops the splash.
    return m_SplashScreen.get();
}

// The untyped pointer must lead to count elements of VRCompositorLayerRequest. OnUpdate opens
// registration for a frame and OnBeforeRendering closes it.
bool VRDevice::RegisterCompositorLayers(const void* request, int32_t count)
{
    return m_CompositorLayers.Register(static_cast<const VRCompositorLayerRequest*>(request), count, m_Configuration);
}

bool VRDevice::UpdateCompositorLayer(int32_t index, const void* layer)
{
    if (layer == nullptr)
        return false;
    m_CompositorLayers.Update(index, *static_cast<const VRCompositorLayerUpdate*>(layer));
    return true;
}

bool VRDevice::IsSplashScreenRequired()
{
    const PlayerSettings* settings = GetPlayerSettings();
    if (settings == nullptr)
        return false;
    const PlayerSettingsSplashScreen& splash = settings->GetSplashScreen();
    // An assigned VR splash image is enough, even when the general splash is switched off.
    return splash.GetShow() || static_cast<Object*>(splash.virtualRealitySplashScreen) != nullptr;
}

void VRDevice::CheckAntiAliasingChange()
{
    if (m_EyeTextures == nullptr)
        return;
    const QualitySettings* quality = GetQualitySettingsPtr();
    int32_t wanted = quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
    if (wanted < 1)
        wanted = 1;
    // Only marks the set. The rebuild waits for OnBeforeRendering, where no camera is in the
    // middle of using the textures.
    if (wanted != m_EyeTextures->GetAntiAliasing())
        m_EyeTexturesDirty = true;
}

void VRDevice::UpdateSplashScreen()
{
    // False from Update means the splash has ended. Once it is gone, IsPauseRequestedByDevice
    // listens to the plug-in again.
    if (m_SplashScreen != nullptr && !m_SplashScreen->Update(m_SplashTransformCallback))
        m_SplashScreen.reset();
}

bool VRDevice::ShouldQuit()
{
    return m_Active && m_Configuration.isQuitRequested != nullptr && m_Configuration.isQuitRequested();
}

int32_t VRDevice::CheckGraphicsAdapter(void* argument)
{
    m_AdapterMismatch = false;
    const int32_t result = m_Definition.checkGraphicsAdapter != nullptr ? m_Definition.checkGraphicsAdapter(argument) : 0;
    // Zero counts as a mismatch, and so does a missing check function, as its result is zero too.
    if (result == 0)
        m_AdapterMismatch = true;
    return result;
}

int32_t VRDevice::GetEyeTextureDepthFormat()
{
    return m_Active && m_EyeTextures != nullptr ? m_EyeTextures->GetDepthFormat() : 2;
}

VREyeTextureDesc VRDevice::GetEyeTextureDesc()
{
    if (m_EyeTextures != nullptr)
        return m_EyeTextures->GetDescriptor();
    // Without a set the size is predicted from the configuration or the screen at the current
    // render scale; the other fields keep their defaults.
    VREyeTextureDesc desc = kDefaultVREyeTextureDesc;
    desc.width = GetEyeTextureWidth();
    desc.height = GetEyeTextureHeight();
    return desc;
}

void* VRDevice::GetEyeTexture(int32_t index)
{
    return m_EyeTextures != nullptr ? m_EyeTextures->GetEyeTexture(index) : nullptr;
}

bool VRDevice::IsSinglePassLayout()
{
    if (m_EyeTextures == nullptr)
        return false;
    const int32_t layout = m_EyeTextures->GetCurrentLayout();
    return layout == kVREyeTextureLayoutDoubleWide || layout == kVREyeTextureLayoutTextureArray;
}

int32_t VRDevice::GetEyeTextureDimension()
{
    return m_EyeTextures != nullptr && m_EyeTextures->GetEffectiveLayout() == kVREyeTextureLayoutTextureArray ? kTexDim2DArray : kTexDim2D;
}

// Goes by the layout that was asked for, where GetEyeTextureDimension goes by the one in effect.
// The answers differ when the set uses another layout than requested.
int32_t VRDevice::GetEyeTextureDimensionForLayout()
{
    return m_EyeTextures != nullptr && m_EyeTextures->GetRequestedLayout() == kVREyeTextureLayoutTextureArray ? kTexDim2DArray : kTexDim2D;
}

bool VRDevice::OnRenderTextureCreated(void* surface, bool* outFlag, intptr_t argument)
{
    void* nativeTexture = nullptr;
    return TellPluginOfEyeSurface(surface, outFlag, argument, nativeTexture);
}

// Surfaces that are not eye textures return false with outFlag untouched. The caller must set
// nativeTexture to null beforehand, since a plug-in may leave it alone.
bool VRDevice::TellPluginOfEyeSurface(void* surface, bool* outFlag, intptr_t argument, void*& nativeTexture)
{
    RenderSurfaceBase* created = static_cast<RenderSurfaceBase*>(surface);
    VREyeTextureSlot slot;
    if (created == nullptr || m_EyeTextures == nullptr || !m_EyeTextures->FindEyeTexture(created->textureID, slot))
        return false;
    // Recorded before the plug-in is asked, so the set knows the surface even if there is no
    // callback or the plug-in declines.
    m_EyeTextures->RecordSurface(slot, created);
    if (outFlag != nullptr)
        *outFlag = (m_Configuration.eyeTextureFlags & kVREyeFlagRenderIndirectly) == 0;
    if (m_Configuration.eyeTextureCreated == nullptr)
        return false;
    const VREyeSurfaceDesc desc = {int32_t(created->width), int32_t(created->height), int32_t(created->samples),
                                   slot.depth ? m_EyeTextures->GetDepthFormat() : m_Configuration.eyeTextureColorFormat, slot.depth ? 1 : 0};
    return m_Configuration.eyeTextureCreated(slot.eye, slot.buffer, argument, m_EyeTextureLayout, &desc, &nativeTexture);
}

bool VRDevice::OnRenderTextureReleased(void* surface, intptr_t argument)
{
    (void)argument;
    const RenderSurfaceBase* released = static_cast<const RenderSurfaceBase*>(surface);
    VREyeTextureSlot slot;
    if (released == nullptr || m_EyeTextures == nullptr || !m_EyeTextures->FindEyeTexture(released->textureID, slot))
        return false;
    return m_Configuration.eyeTextureReleased != nullptr && m_Configuration.eyeTextureReleased(slot.eye, slot.buffer, slot.depth);
}

// The plug-in receives the address of glTextureName as its argument and can write the name through
// it; that address is good only during the call. A native texture handed back afterwards takes
// precedence.
bool VRDevice::CreateSurfaceTexture(unsigned int& glTextureName, RenderSurfaceBase& surface)
{
    bool flag = false;
    void* nativeTexture = nullptr;
    if (!TellPluginOfEyeSurface(&surface, &flag, reinterpret_cast<intptr_t>(&glTextureName), nativeTexture))
        return false;
    // A plug-in that renders into GL textures of its own names the one the surface uses.
    if (nativeTexture != nullptr)
        glTextureName = static_cast<unsigned int>(reinterpret_cast<uintptr_t>(nativeTexture));
    return true;
}

bool VRDevice::ReleaseSurfaceTexture(RenderSurfaceBase& surface)
{
    return OnRenderTextureReleased(&surface, 0);
}

// Order is essential: last frame's fence first, then the frame-start events, then any rebuild,
// then the buffer for this frame, and finally the poses and cameras, so that the cameras use what
// the plug-in knows after its frame start.
void VRDevice::OnBeforeRendering()
{
    if (!m_Active)
        return;
    m_CompositorLayers.SetRegistrationOpen(false);
    EndGraphicsJobsAtSyncPoint(3);
    if (m_RenderThreadEvent10Pending)
    {
        IssueRenderThreadEvent(10, 0);
        m_RenderThreadEvent10Pending = false;
    }
    if (m_ClearBackBufferPending)
    {
        ClearScreen();
        m_ClearBackBufferPending = false;
    }
    // In mode 2 the wait falls on the fence from the previous OnPostPresent, which keeps this
    // thread at most one frame ahead. The first frame has no fence, but the plug-in gets its event
    // all the same.
    if (m_Configuration.renderThreadSyncMode == 2)
    {
        if (m_FencePending)
            if (GfxDevice* device = GetUncheckedGfxDevice())
                device->WaitOnCPUFence(m_PendingFence);
        m_PendingFence = 0;
        m_FencePending = false;
        SendEvent(kVRDeviceEventRenderThreadSynced, 0);
    }
    IssueRenderThreadEvent(0, intptr_t(m_Configuration.frameCounter));
    SendEvent(kVRDeviceEventFrameStart, intptr_t(m_Configuration.frameCounter));
    if (m_EyeTexturesDirty)
    {
        // Suspended textures are not rebuilt; the flag can be cleared because HandleDevicePause
        // makes new ones on resuming. If a rebuild fails the window goes away and the steps below
        // still run, hence their null checks.
        if (m_EyeTexturesEnabled)
        {
            DestroyEyeTextures();
            if (!CreateEyeTextures())
                DestroyWindow();
        }
        m_EyeTexturesDirty = false;
    }
    if (m_EyeTextures != nullptr)
        m_EyeTextures->SelectBuffer(m_Configuration.frameCounter);
    if (m_InputState != nullptr)
        m_InputState->RefreshNodeStates();
    UpdateTrackedCameras();
    SendEvent(kVRDeviceEventFrameStartDone, 0);
}

// Reads poses early for the game's update; OnBeforeRendering reads them again, closer to display.
// A plug-in can ask for updates while it has no window, but cameras and audio wait for an active
// device.
void VRDevice::OnUpdate()
{
    if (m_Active)
        m_CompositorLayers.SetRegistrationOpen(true);
    if (m_Active || m_Configuration.updateWhileInactive != 0)
    {
        SendEvent(kVRDeviceEventUpdate, intptr_t(m_Configuration.frameCounter));
        if (m_InputState != nullptr)
        {
            m_InputState->RefreshNodeStates();
            m_InputState->UpdateControllers();
            m_InputState->UpdateHaptics();
        }
    }
    if (m_Active)
        UpdateTrackedCameras();
    if (m_Active && m_Definition.getAudioOutputId != nullptr && m_Definition.getAudioInputId != nullptr)
    {
        const uint8_t* output = m_Definition.getAudioOutputId();
        const uint8_t* input = m_Definition.getAudioInputId();
        // Zero IDs are left out, so a plug-in that briefly knows no device does not cause a
        // switch. A change on either side applies both IDs again.
        const bool outputChanged = !IsZeroId(output) && std::memcmp(output, m_AudioOutputId, 16) != 0;
        const bool inputChanged = !IsZeroId(input) && std::memcmp(input, m_AudioInputId, 16) != 0;
        if (outputChanged || inputChanged)
            ApplyAudioOutput();
    }
}

void VRDevice::OnFixedUpdate()
{
    if (m_Active)
        SendEvent(kVRDeviceEventFixedUpdate, 0);
}

void VRDevice::OnAfterRendering()
{
    if (!m_Active)
        return;
    // Resolving comes before the layers are submitted and before event 2, so the plug-in finds
    // finished eye textures when that event runs.
    if (m_EyeTextures != nullptr)
        m_EyeTextures->ResolveFrame(GetConfigurationFlagBit5());
    m_CompositorLayers.Submit(m_Configuration);
    IssueRenderThreadEvent(2, intptr_t(m_Configuration.frameCounter));
    // Mode 1 waits here at the end of each frame, while mode 2 puts the wait off until the next
    // frame starts.
    if (m_Configuration.renderThreadSyncMode == 1)
        SynchronizeWithRenderThread();
    SendEvent(kVRDeviceEventFrameEnd, intptr_t(m_Configuration.frameCounter));
    // Reopens SetRenderViewportScale, which refuses changes while this is false.
    m_ViewportScaleMayChange = true;
}

void VRDevice::OnPostPresent()
{
    if (!m_Active)
        return;
    IssueRenderThreadEvent(3, intptr_t(m_Configuration.frameCounter));
    SendEvent(kVRDeviceEventPostPresent, intptr_t(m_Configuration.frameCounter));
    if (m_Configuration.renderThreadSyncMode == 2)
        if (GfxDevice* device = GetUncheckedGfxDevice())
        {
            // Inserted after event 3, so waiting on it in the next OnBeforeRendering covers that
            // event as well.
            m_PendingFence = device->InsertCPUFence();
            m_FencePending = true;
        }
    // Advanced last, so that the start, end and present events of a frame carry one number: all of
    // them 7, then 8 for the next frame. The number also selects the eye buffer.
    ++m_Configuration.frameCounter;
}

void VRDevice::OnPauseStateChanged(bool paused)
{
    if (!m_Active)
        return;
    // A device that cannot be restored is only logged; the plug-in still hears of the resume in
    // both ways below.
    if (!paused)
        if (GfxDevice* device = GetUncheckedGfxDevice(); device != nullptr && !device->HandleInvalidState())
            LogString("Could not recreate VR window because GfxDevice is in an invalid state (device lost)");
    SendEvent(kVRDeviceEventPauseChanged, paused ? 1 : 0);
    IssueRenderThreadEvent(6, paused ? 1 : 0);
}

void VRDevice::BeginStereoRendering(Camera* camera, int32_t flag)
{
    (void)camera;
    if (m_Active)
        SendEvent(kVRDeviceEventBeginStereo, flag);
}

bool VRDevice::GetConfigurationFlag164()
{
    return m_Active && !IsPauseRequestedByDevice() && m_Configuration.flag164 != 0;
}

// Squeezes a viewport into one half of a double-wide texture. With x 0.25 and width 0.5, eye 1
// gets x 0.625 and width 0.25, while y and height stay. On false, out is not written.
bool VRDevice::AdjustViewportForEye(int32_t eye, int32_t doubleWide, const Rectf& in, Rectf& out)
{
    if (doubleWide != 1)
        return false;
    out = in;
    out.x = (float(eye) + in.x) / 2.0f;
    out.width = in.width / 2.0f;
    return true;
}

float VRDevice::GetStereoSeparation()
{
    if (m_InputState != nullptr && m_Configuration.eyePosesFromInputTracking != 0)
        return m_InputState->GetEyeSeparation();
    return 0.064f;
}

void VRDevice::SetRenderViewportScale(float scale)
{
    if (!m_ViewportScaleMayChange)
    {
        ErrorString("Cannot change renderViewportScale while cameras are rendering!");
        return;
    }
    if (!m_ViewportScaleSupported)
    {
        ErrorString("RenderViewportScale is not supported on this rendering path");
        return;
    }
    // NaN counts as 0, so that the stored scale is always within [0, 1].
    scale = scale >= 1.0f ? 1.0f : scale > 0.0f ? scale : 0.0f;
    if (std::fabs(scale - m_RenderViewportScale) <= kScaleEpsilon)
        return;
    if (m_Active && m_EyeTextures != nullptr)
    {
        // Snaps the scale to whole pixels of the current texture: at width 1000, 0.3337 becomes
        // 334 pixels and so 0.334.
        const float width = float(m_EyeTextures->GetDescriptor().width);
        if (width > 0.0f)
            scale = std::floor(scale * width + 0.5f) / width;
    }
    m_RenderViewportScale = scale;
    SendEvent(kVRDeviceEventViewportScale, FloatBits(scale));
}

float VRDevice::GetEyeViewportScale()
{
    // A rectangle supplied by the plug-in wins over the scale set through SetRenderViewportScale.
    if (m_Configuration.eyeViewportRect != nullptr)
        return m_Configuration.eyeViewportRect(this, true).width;
    return GetRenderViewportScale();
}

void VRDevice::SetOcclusionMaskScale(float scale)
{
    // The negated test sends NaN to 1 together with the values below 1.
    if (!(scale >= 1.0f))
        scale = 1.0f;
    if (std::fabs(scale - m_OcclusionMaskScale) <= kScaleEpsilon)
        return;
    m_OcclusionMaskScale = scale;
    // An inactive device stores the scale without telling the plug-in.
    if (m_Active && m_Configuration.occlusionMaskScaleChanged != nullptr)
        m_Configuration.occlusionMaskScaleChanged(scale);
}

void VRDevice::SetRenderViewportScaleSupported(bool supported)
{
    if (!supported && m_RenderViewportScale != 1.0f)
    {
        ErrorString("RenderViewportScale is not supported on this rendering path");
        // Has to happen before the support flag is cleared, because SetRenderViewportScale refuses
        // any change once it is false.
        SetRenderViewportScale(1.0f);
    }
    m_ViewportScaleSupported = supported;
}

int32_t VRDevice::GetEyeTextureWidth()
{
    // Gives the size after scaling: 1440 at scale 1.5 is 2160. Until a width is configured, the
    // whole screen width is scaled instead.
    if (m_Configuration.eyeTextureWidth != 0)
        return NearestInt(float(m_Configuration.eyeTextureWidth) * m_RenderScale);
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? NearestInt(float(screen->GetWidth()) * m_RenderScale) : 0;
}

int32_t VRDevice::GetEyeTextureHeight()
{
    if (m_Configuration.eyeTextureHeight != 0)
        return NearestInt(float(m_Configuration.eyeTextureHeight) * m_RenderScale);
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? NearestInt(float(screen->GetHeight()) * m_RenderScale) : 0;
}

Vector3f VRDevice::GetEyePosition(int32_t eye)
{
    return m_InputState != nullptr ? m_InputState->GetNodeLocalPosition(eye, 0) : Vector3f(0.0f, 0.0f, 0.0f);
}

Quaternionf VRDevice::GetEyeRotation(int32_t eye)
{
    return m_InputState != nullptr ? m_InputState->GetNodeLocalRotation(eye, 0) : Quaternionf::identity();
}

void VRDevice::OnRenderThreadEvent(int32_t event, intptr_t data)
{
    // On Metal the device flushes its work at frame start (modes 1 and 2) and, in mode 1,
    // lets the GPU finish when the render thread is synchronised.
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device != nullptr && device->GetRenderer() == kGfxRendererMetal)
    {
        const int32_t mode = m_Configuration.metalFlushMode;
        // Event 3 is issued by OnPostPresent and event 2 by OnAfterRendering. The flush or finish
        // runs before the plug-in handles the event, so earlier work has been handed to the GPU by
        // then.
        if (event == 3 && (mode == 1 || mode == 2))
            device->Flush();
        else if (event == 2 && mode == 1)
            device->Finish();
    }
    // The callback takes a non-const pointer, but the table is a constant shared by all devices,
    // so a plug-in may only read it.
    if (m_Configuration.renderThreadEvent != nullptr)
        m_Configuration.renderThreadEvent(event, data, const_cast<VRRenderThreadHooks*>(&kRenderThreadHooks));
}

// Slot 0 holds the device's last request and slot 1 that of the rest of the player; the higher one
// wins. If the game asked for 2 and the device now asks for 0, the highest is 2 and the request is
// refused, so a device that resumes cannot undo the game's pause.
bool VRDevice::CanChangePauseState(int32_t current, int32_t requested)
{
    if (m_PauseChangeInProgress)
    {
        m_LastRequestedPauseStates[0] = requested;
        const int32_t newHighest = requested > m_LastRequestedPauseStates[1] ? requested : m_LastRequestedPauseStates[1];
        return requested >= newHighest;
    }
    // Going from 1 to 2 is granted outright and leaves the recorded requests as they are.
    if (current == 1 && requested == 2)
        return true;
    // A refusal by the plug-in returns before the request is recorded, so it does not weigh on
    // later decisions.
    if (m_Active && m_Configuration.refusePauseChanges != 0)
        return false;
    m_LastRequestedPauseStates[1] = requested;
    const int32_t newHighest = requested > m_LastRequestedPauseStates[0] ? requested : m_LastRequestedPauseStates[0];
    return requested >= newHighest;
}

bool VRDevice::IsPauseRequestedByDevice()
{
    // While a splash is showing, the plug-in's wish to pause is ignored, so the splash can run to
    // its end.
    if (m_SplashScreen != nullptr)
        return false;
    return m_Configuration.isPauseRequested != nullptr && m_Configuration.isPauseRequested();
}

core::string VRDevice::GetDeviceName()
{
    // Bounded by the field's size, since a name that fills the field would have no terminator.
    return core::string(m_Definition.name, strnlen(m_Definition.name, sizeof(m_Definition.name)));
}

core::string VRDevice::GetDeviceModel()
{
    return core::string(m_Configuration.modelName, strnlen(m_Configuration.modelName, sizeof(m_Configuration.modelName)));
}

void VRDevice::SetRenderScale(float scale)
{
    if (std::fabs(scale - m_RenderScale) <= kScaleEpsilon)
        return;
    // Before a first texture exists there is no size to check, and CreateEyeTextureSet reduces a
    // scale that turns out too large. A refused scale leaves the old one in force.
    if (m_EyeTextures != nullptr && m_EyeTextures->HasFirstTexture())
    {
        const VREyeTextureDesc& desc = m_EyeTextures->GetDescriptor();
        const float maximum = float(GetGraphicsCaps().maxRenderTextureSize);
        if (float(desc.width) * scale > maximum || float(desc.height) * scale > maximum)
        {
            char text[256];
            std::snprintf(text, sizeof(text),
                          "The Requested Render Scale: %f, is too large. Not enough memory to allocate Eye Textures. VRSettings.renderScale reverted to %f.",
                          double(scale), double(m_RenderScale));
            WarningString(text);
            return;
        }
    }
    m_RenderScale = scale;
    // Without a window it is enough to store the scale, because the next CreateWindow uses it.
    if (m_Active)
    {
        SendEvent(kVRDeviceEventRenderScale, FloatBits(scale));
        m_EyeTexturesDirty = true;
    }
}

float VRDevice::GetInterpupillaryDistance()
{
    if (m_InputState == nullptr)
        return 0.0f;
    // Both eyes from XR input tracking when it tracks both, else from the input record.
    Vector3f left, right;
    const XRInputTrackingQueries* tracking = GetXRInputTrackingQueries();
    if (tracking == nullptr || !tracking->GetNodePosition(0, left) || !tracking->GetNodePosition(1, right))
    {
        // Both eyes are replaced even if only one was untracked, so that the distance never mixes
        // two sources. Eyes at x -0.032 and 0.032 give 0.064.
        left = m_InputState->GetNodeLocalPosition(0, 0);
        right = m_InputState->GetNodeLocalPosition(1, 0);
    }
    const Vector3f d(right.x - left.x, right.y - left.y, right.z - left.z);
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

void VRDevice::SetMirrorMode(bool on)
{
    if (on == m_MirrorMode)
        return;
    m_MirrorMode = on;
    // Asks for one clear at the next active frame, so that nothing of the old mirror picture stays
    // behind. The request also survives a change made while the device is inactive.
    m_ClearBackBufferPending = true;
    if (m_Active)
    {
        SendEvent(kVRDeviceEventMirrorMode, on ? 1 : 0);
        SendDeviceStatus(on ? "{\"vr_device_mirror_mode\":true}" : "{\"vr_device_mirror_mode\":false}");
    }
}

bool VRDevice::SetMirrorBlitMode(int32_t mode)
{
    if (!m_UserPresent || mode < 1 || mode > 5 || m_Configuration.mirrorBlitModeLocked != 0)
        return false;
    m_Configuration.mirrorBlitMode = mode;
    return true;
}

// The index is not checked here and must lie within optionalValues. On false the value is set to 0
// and not left as it was.
bool VRDevice::GetOptionalValue(int index, int32_t& value)
{
    const VRDeviceOptionalValue& optional = m_Configuration.optionalValues[index];
    if (m_Active && optional.present != 0)
    {
        value = optional.value;
        return true;
    }
    value = 0;
    return false;
}

namespace
{
// The configuration of the device beneath the shim, when it is a VR device.
VRDeviceConfiguration* CurrentConfiguration()
{
    // The cast yields null both when there is no current device and when it is of another class,
    // so the callers below need just one check.
    VRDevice* current = dynamic_cast<VRDevice*>(GetCurrentVRDevice());
    return current != nullptr ? &current->GetConfiguration() : nullptr;
}
} // namespace

Vector3f VRDevice::CurrentBoundaryDimensions(int32_t kind)
{
    Vector3f dimensions(0.0f, 0.0f, 0.0f);
    const VRDeviceConfiguration* configuration = CurrentConfiguration();
    // The plug-in writes through the address of x. Without a device or callback the result stays
    // at zero.
    if (configuration != nullptr && configuration->boundaryDimensions != nullptr)
        configuration->boundaryDimensions(&dimensions.x, kind);
    return dimensions;
}

bool VRDevice::CurrentBoundaryGeometry(int32_t kind, void* list)
{
    const VRDeviceConfiguration* configuration = CurrentConfiguration();
    return list != nullptr && configuration != nullptr && configuration->boundaryGeometry != nullptr && configuration->boundaryGeometry(kind, list);
}

// Returns 1 once the plug-in has been asked. On 0 the output is not written, unlike
// CurrentBoundaryDimensions, which gives zeros.
intptr_t VRDevice::QueryBoundary(float* out, int32_t kind)
{
    const VRDeviceConfiguration* configuration = CurrentConfiguration();
    if (out == nullptr || configuration == nullptr || configuration->boundaryDimensions == nullptr)
        return 0;
    configuration->boundaryDimensions(out, kind);
    return 1;
}

intptr_t VRDevice::CallConfigurationHook472()
{
    const VRDeviceConfiguration* configuration = CurrentConfiguration();
    // Zero can mean that there is no device, no hook, or that the hook itself returned zero; the
    // caller cannot tell these apart. The two functions below behave alike.
    return configuration != nullptr && configuration->hook472 != nullptr ? configuration->hook472() : 0;
}

intptr_t VRDevice::CallConfigurationHook480(intptr_t argument)
{
    const VRDeviceConfiguration* configuration = CurrentConfiguration();
    return configuration != nullptr && configuration->hook480 != nullptr ? configuration->hook480(argument) : 0;
}

intptr_t VRDevice::CallConfigurationHook496()
{
    const VRDeviceConfiguration* configuration = CurrentConfiguration();
    return configuration != nullptr && configuration->hook496 != nullptr ? configuration->hook496() : 0;
}
