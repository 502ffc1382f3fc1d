/*
 * Runs a display plug-in's start, populate and stop calls on the render thread and exchanges data
 * with it through two double-buffered records. The main thread writes hints and reads frames; the
 * render thread reads hints and writes frames, through the pointers in m_RenderView. Swap
 * exchanges the copies at render sync and then handles pending texture requests. Start registers
 * the frame steps and device handlers that drive this cycle, and Stop takes them out. The static
 * functions in the interface table are how a plug-in registers its callbacks and manages textures.
 */
#include "Modules/XR/Subsystems/Display/XRDisplaySubsystem.h"

#include <cstring>

#include "Modules/XR/VR/VRDeviceShim.h"
#include "Modules/XR/XRFrameCallbacks.h"
#include "Modules/XR/XRPluginInterfaces.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace
{
int32_t NoDisplayState(XRSubsystem*, void*, void*) { return 0; }
int32_t NoDisplayStart(XRSubsystem*, void*, uint8_t*) { return 0; }
int32_t NoDisplayFrame(XRSubsystem*, void*, const XRFrameHints*, XRFrameDesc*) { return 0; }
int32_t NoDisplayStop(XRSubsystem*, void*) { return 0; }

// Plug-ins get the address of this table, so it is static. Its order must follow the members of
// XRDisplayInterface.
XRDisplayInterface s_DisplayInterface = {
    &XRRegisterLifecycleProvider,          &XRDisplaySubsystem::RegisterDisplayStateProvider, &XRDisplaySubsystem::RegisterDisplayProvider,
    &XRDisplaySubsystem::CreateTexture,    &XRDisplaySubsystem::QueryTextureDesc,             &XRDisplaySubsystem::DestroyTexture,
    &XRDisplaySubsystem::GetNativeDevicePointer, &XRDisplaySubsystem::NoOperation};

// The frame callbacks store a const void pointer. The steps were registered with an
// XRDisplaySubsystem pointer, so casting back to that type is exact.
XRDisplaySubsystem* Display(const void* subsystem)
{
    return static_cast<XRDisplaySubsystem*>(const_cast<void*>(subsystem));
}
void DisplayFrameStartedStep(const void* subsystem)
{
    Display(subsystem)->CheckFrameStatus();
}
void DisplayPostPresentStep(const void* subsystem)
{
    Display(subsystem)->IssuePopulate();
}
void DisplayRenderSyncStep(const void* subsystem)
{
    Display(subsystem)->Swap();
}

// Waits until the render thread has done everything issued so far.
void WaitForRenderThread()
{
    // The wait ends when the render thread reaches a fence inserted behind all earlier work.
    // Without a device there is nothing to wait for.
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->WaitOnCPUFence(device->InsertCPUFence());
}
} // namespace

XRSubsystem* XRDisplaySubsystemDescriptor::CreateSubsystem()
{
    return new XRDisplaySubsystem();
}

XRJsonObject* XRDisplaySubsystemDescriptor::CreateJsonObject(const char* text)
{
    return new XRJsonObjectOf<XRDisplaySubsystemDescriptor>(text, GetListKey());
}

void XRDisplaySubsystemDescriptor::RegisterProviderInterface()
{
    PublishXRInterface(kXRDisplayInterfaceGUID, &s_DisplayInterface);
}

XRDisplaySubsystem::XRDisplaySubsystem()
    : m_StateProvider{nullptr, &NoDisplayState}, m_Provider{nullptr, &NoDisplayStart, &NoDisplayFrame, &NoDisplayStop}
{
    // Zeroed as raw memory so that padding and unused slots also start as 0 in the records the
    // plug-in reads.
    std::memset(m_Hints, 0, sizeof(m_Hints));
    std::memset(m_Frames, 0, sizeof(m_Frames));
    m_HintsWrite = &m_Hints[0];
    m_FrameRead = &m_Frames[0];
    m_HintsWrite->provider = &m_Provider;
    m_HintsWrite->subsystem = this;
    // The render thread's view starts on the copies the main thread does not use: index 1 of each
    // buffer, against index 0 above.
    m_RenderView = {this, &m_Hints[1], &m_Frames[1], false, false};
    // Swapped once so that both copies of each buffer are equal.
    Swap();
}

XRDisplaySubsystem::~XRDisplaySubsystem()
{
    // The callback lists hold raw pointers to this object, so the steps must be gone before it is,
    // even if Stop was not called.
    UnregisterFrameSteps();
}

void XRDisplaySubsystem::RegisterFrameSteps()
{
    XRFrameCallbacks& callbacks = GetXRFrameCallbacks();
    callbacks.frameStarted.Register(&DisplayFrameStartedStep, this);
    callbacks.postPresent.Register(&DisplayPostPresentStep, this);
    callbacks.renderSync.Register(&DisplayRenderSyncStep, this);
}

// Each function and pointer pair must match the one in RegisterFrameSteps, or the step stays
// registered.
void XRDisplaySubsystem::UnregisterFrameSteps()
{
    XRFrameCallbacks& callbacks = GetXRFrameCallbacks();
    callbacks.frameStarted.Unregister(&DisplayFrameStartedStep, this);
    callbacks.postPresent.Unregister(&DisplayPostPresentStep, this);
    callbacks.renderSync.Unregister(&DisplayRenderSyncStep, this);
}

// Changes the pointers the render thread works with, so it must run only when no issued start,
// populate or stop call is still using them.
void XRDisplaySubsystem::Swap()
{
    // The copy just written becomes the read copy; the other takes its contents and is
    // written next.
    XRFrameHintsCopy* hintsRead = &m_Hints[m_HintsIndex];
    m_HintsIndex = 1 - m_HintsIndex;
    // Copying the hints forward keeps values that are not rewritten each frame, such as the
    // compositor layers.
    m_Hints[m_HintsIndex] = *hintsRead;
    m_HintsWrite = &m_Hints[m_HintsIndex];
    m_RenderView.hintsRead = hintsRead;

    // The frame the render thread just wrote becomes readable here together with its status, which
    // CheckFrameStatus tests later.
    XRFrameCopy* frameWritten = m_RenderView.frameWrite;
    m_FrameRead = frameWritten;
    // If copy 1 was written, copy 0 is written next, and the reverse. It starts as a duplicate, so
    // fields the plug-in leaves alone keep their last value.
    XRFrameCopy* nextWrite = frameWritten == &m_Frames[0] ? &m_Frames[1] : &m_Frames[0];
    *nextWrite = *frameWritten;
    m_RenderView.frameWrite = nextWrite;
    m_FrameIndex = int32_t(nextWrite - m_Frames);

    if (m_Textures.HasPendingRequests())
        m_Textures.ProcessRequests();
}

void XRDisplaySubsystem::WriteHints()
{
    // Only the write copy is touched, so a populate call reading the other copy is not disturbed.
    XRFrameHints& hints = m_HintsWrite->hints;
    const PlayerSettings* settings = GetPlayerSettings();
    // The same test as RendersSinglePass in the device handlers, so the plug-in and the handlers
    // agree on where eye 1 is found.
    hints.singlePass = settings != nullptr && settings->m_StereoRenderingPath != 0 ? 1 : 0;
    std::memset(hints.zero0, 0, sizeof(hints.zero0));
    hints.viewport[0] = 0.0f;
    hints.viewport[1] = 0.0f;
    hints.viewport[2] = 1.0f;
    hints.viewport[3] = 1.0f;
    // Both planes are 0 when there is no main camera.
    const Camera* camera = static_cast<const Camera*>(FindMainCamera());
    hints.nearPlane = camera != nullptr ? camera->GetNear() : 0.0f;
    hints.farPlane = camera != nullptr ? camera->GetFar() : 0.0f;
    hints.linearColorSpace = settings != nullptr && settings->m_ActiveColorSpace == 1 ? 1 : 0;
    hints.sixteenBitDisplayBuffer = settings != nullptr && !settings->m_Use32BitDisplayBuffer ? 1 : 0;
    hints.zero1[0] = 0;
}

void XRDisplaySubsystem::RenderThreadStart(int, void* data)
{
    RenderThreadView& view = *static_cast<RenderThreadView*>(data);
    XRDisplaySubsystem& self = *view.subsystem;
    XRFrameDesc& frame = view.frameWrite->frame;
    // The plug-in gets the address of startFlag and can write two bytes there, because
    // runsNativeGraphics follows it directly in the record.
    view.frameWrite->status = self.m_Provider.start(&self, self.m_Provider.userData, &frame.startFlag);
    view.startFlag = frame.startFlag != 0;
    // Kept in the view because RenderThreadPopulate needs it for every frame.
    view.runsNativeGraphics = frame.runsNativeGraphics != 0;
}

void XRDisplaySubsystem::RenderThreadPopulate(int, void* data)
{
    RenderThreadView& view = *static_cast<RenderThreadView*>(data);
    XRDisplaySubsystem& self = *view.subsystem;
    // The real device is told about the call before and after only when the plug-in said at start
    // that it issues native graphics commands.
    GfxDevice* real = view.runsNativeGraphics ? GetUncheckedRealGfxDevice() : nullptr;
    if (real != nullptr)
        real->BeforePluginRendering();
    // The status is stored beside the frame it belongs to, so a failure reaches the main thread at
    // the next Swap.
    view.frameWrite->status = self.m_Provider.populateNextFrame(&self, self.m_Provider.userData, &view.hintsRead->hints, &view.frameWrite->frame);
    if (real != nullptr)
        real->AfterPluginRendering();
}

void XRDisplaySubsystem::RenderThreadStop(int, void* data)
{
    RenderThreadView& view = *static_cast<RenderThreadView*>(data);
    XRDisplaySubsystem& self = *view.subsystem;
    view.frameWrite->status = self.m_Provider.stop(&self, self.m_Provider.userData);
}

int32_t XRDisplaySubsystem::Start()
{
    if (IsRunning())
        return 0;
    // Steps and handlers go in before the base start, so a failure there has to take both out
    // again.
    RegisterFrameSteps();
    InstallDeviceHandlers();
    const int32_t status = StartBase();
    if (status != 0)
    {
        RemoveDeviceHandlers();
        UnregisterFrameSteps();
        return status;
    }
    GfxDevice* device = GetUncheckedGfxDevice();
    // Without a graphics device there is no render thread to call the plug-in on, so the result is
    // that of the base start alone.
    if (device == nullptr)
        return status;
    device->IssuePluginEventWithCallback(&RenderThreadStart, 0, &m_RenderView);
    // The start call must have finished before the sync step below, because Swap makes the flags
    // it wrote readable and moves the write pointer.
    WaitForRenderThread();
    GetXRFrameCallbacks().renderSync.Invoke();
    // Comes after the swap so that the first frame is written into the new write copy, using the
    // hints just published.
    IssuePopulate();
    return status;
}

void XRDisplaySubsystem::IssuePopulate()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    // The event carries the address of m_RenderView, not a copy, so the call uses the pointers as
    // they stand when it runs.
    device->IssuePluginEventWithCallback(&RenderThreadPopulate, 0, &m_RenderView);
    m_LastFence = device->InsertCPUFence();
}

void XRDisplaySubsystem::CheckFrameStatus()
{
    // A plug-in call that failed on the render thread stops the display.
    if (m_FrameRead->status != 0)
    {
        // The status belongs to the last swapped frame, so the display stops some time after the
        // failing call, not during it.
        Stop();
        return;
    }
    // The layer change has been published by now, so the flag is lowered until RegisterLayers
    // raises it again.
    m_HintsWrite->hints.layersChanged = 0;
}

void XRDisplaySubsystem::Stop()
{
    if (!IsRunning())
        return;
    // The stop call is only queued here, not waited for. The object must stay alive until it has
    // run, which Shutdown makes sure of by waiting.
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->IssuePluginEventWithCallback(&RenderThreadStop, 0, &m_RenderView);
    StopBase();
    RemoveDeviceHandlers();
    UnregisterFrameSteps();
}

void XRDisplaySubsystem::Shutdown()
{
    ShutdownBase();
    // The first wait lets queued plug-in calls finish before the textures go; the second covers
    // work that releasing the textures may have queued.
    WaitForRenderThread();
    m_Textures.Shutdown();
    WaitForRenderThread();
}

int32_t XRDisplaySubsystem::RegisterDisplayStateProvider(XRSubsystem* subsystem, const XRDisplayStateProvider* provider)
{
    if (subsystem == nullptr || provider == nullptr)
        return kXRStatusInvalidArgument;
    XRDisplaySubsystem& self = static_cast<XRDisplaySubsystem&>(*subsystem);
    // The user data is replaced on each registration, while a null function keeps the one already
    // held.
    self.m_StateProvider.userData = provider->userData;
    if (provider->function != nullptr)
        self.m_StateProvider.function = provider->function;
    return kXRStatusSuccess;
}

int32_t XRDisplaySubsystem::RegisterDisplayProvider(XRSubsystem* subsystem, const XRDisplayProvider* provider)
{
    if (subsystem == nullptr || provider == nullptr)
        return kXRStatusInvalidArgument;
    XRDisplaySubsystem& self = static_cast<XRDisplaySubsystem&>(*subsystem);
    self.m_Provider.userData = provider->userData;
    // Each callback is replaced only when given, so a provider with just populateNextFrame keeps
    // the present start and stop.
    if (provider->start != nullptr)
        self.m_Provider.start = provider->start;
    if (provider->populateNextFrame != nullptr)
        self.m_Provider.populateNextFrame = provider->populateNextFrame;
    if (provider->stop != nullptr)
        self.m_Provider.stop = provider->stop;
    // The hints point at the display's own copy, so the plug-in may discard the record it passed
    // in.
    self.m_HintsWrite->provider = &self.m_Provider;
    return kXRStatusSuccess;
}

int32_t XRDisplaySubsystem::CreateTexture(XRSubsystem* subsystem, const XRTextureDesc* desc, int32_t* outId)
{
    if (subsystem == nullptr || desc == nullptr || outId == nullptr)
        return kXRStatusInvalidArgument;
    // This files a request and returns its id; Swap processes pending requests later. On failure
    // the caller's id is left untouched.
    const int32_t id = static_cast<XRDisplaySubsystem&>(*subsystem).m_Textures.RequestCreateTexture(*desc);
    if (id == kXRTextureIdNone)
        return kXRStatusFailure;
    *outId = id;
    return kXRStatusSuccess;
}

int32_t XRDisplaySubsystem::QueryTextureDesc(XRSubsystem* subsystem, int32_t id, XRTextureDesc* outDesc)
{
    if (subsystem == nullptr || outDesc == nullptr)
        return kXRStatusInvalidArgument;
    const XRTextureRecord* record = static_cast<XRDisplaySubsystem&>(*subsystem).m_Textures.FindRecord(id);
    if (record == nullptr)
        return kXRStatusFailure;
    *outDesc = record->desc;
    return kXRStatusSuccess;
}

int32_t XRDisplaySubsystem::DestroyTexture(XRSubsystem* subsystem, int32_t id)
{
    if (subsystem == nullptr)
        return kXRStatusInvalidArgument;
    // The id that stands for no texture is refused before the manager is asked.
    if (id == kXRTextureIdNone)
        return kXRStatusFailure;
    return static_cast<XRDisplaySubsystem&>(*subsystem).m_Textures.RequestDestroyTexture(id) ? kXRStatusSuccess : kXRStatusFailure;
}

int32_t XRDisplaySubsystem::GetNativeDevicePointer(XRSubsystem*, void** outPointer)
{
    if (outPointer == nullptr)
        return kXRStatusInvalidArgument;
    IVRDevice* device = GetCurrentVRDevice();
    if (device == nullptr)
        return kXRStatusFailure;
    // The context pointer is preferred, and the device pointer serves only when the context is
    // null.
    void* context = device->GetNativeContextPointer();
    *outPointer = context != nullptr ? context : device->GetNativeDevicePointer();
    return kXRStatusSuccess;
}

// Only checks its arguments: two non-null pointers give success, anything else an invalid
// argument.
int32_t XRDisplaySubsystem::NoOperation(XRSubsystem* subsystem, void* pointer)
{
    return subsystem != nullptr && pointer != nullptr ? kXRStatusSuccess : kXRStatusInvalidArgument;
}
