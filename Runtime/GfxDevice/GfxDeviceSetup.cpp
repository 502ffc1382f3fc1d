// Choosing the threading mode, creating and destroying the device, and the globals.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include <atomic>
#include <cstring>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/GfxDevice/GpuFencePool.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/InstancingLayout.h"
#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Misc/CommandLine.h"
#include "Runtime/Misc/GlobalCallbacks.h"

namespace
{
// The mode in force. InitializeGfxDevice first stores the mode from the options here and then the
// one adjusted for the renderer.
GfxThreadingMode s_ThreadingMode = kGfxThreadingModeDirect;
using gfx_device_detail::s_MainDevice;
// The device that talks to the graphics API. In direct mode it is the same object as s_MainDevice,
// so it must not be deleted twice.
GfxDevice* s_RealDevice = nullptr;
// Starts as the thread that runs static initialisation, until SetGfxDeviceRenderThread names
// another.
ThreadId s_RenderThread = Thread::GetCurrentThreadID();

BootConfig::Parameter<bool> s_ForceDirect("force-gfx-direct", false);
BootConfig::Parameter<bool> s_ForceSingleThread("force-gfx-st", false);
BootConfig::Parameter<bool> s_ForceMultiThread("force-gfx-mt", false);
BootConfig::Parameter<bool> s_DisableMultiThreaded("gfx-disable-mt-rendering", false);
BootConfig::Parameter<const char*> s_JobsSync("gfx-jobs-sync", nullptr);

// The player loop takes callbacks without arguments, so each sync point gets a small wrapper that
// passes its constant.
void EndGraphicsJobsAfterScriptUpdate() { EndGraphicsJobsAtSyncPoint(kGfxJobsSyncAfterScriptUpdate); }
void EndGraphicsJobsAfterScriptLateUpdate() { EndGraphicsJobsAtSyncPoint(kGfxJobsSyncAfterScriptLateUpdate); }
}

GfxThreadingMode GetGfxThreadingMode() { return s_ThreadingMode; }
void SetGfxThreadingMode(GfxThreadingMode mode) { s_ThreadingMode = mode; }

// The first matching test wins, so the order is the priority: direct beats single-threaded, which
// beats multi-threaded, and these three beat batch mode and the processor count. Forcing
// multi-threading therefore holds even on one processor.
GfxThreadingMode GetGfxThreadingModeFromOptions()
{
    if (s_ForceDirect)
        return kGfxThreadingModeDirect;
    if (s_ForceSingleThread)
        return kGfxThreadingModeNonThreadedClient;
    if (s_ForceMultiThread)
        return kGfxThreadingModeThreaded;
    if (IsBatchmode() || IsRunningTests() || IsAutomated())
        return kGfxThreadingModeNonThreadedClient;
    if (s_DisableMultiThreaded || GetGfxDeviceServices().getProcessorCount() < 2)
        return kGfxThreadingModeDirect;
    return kGfxThreadingModeThreaded;
}

// Reduces the wanted mode to one the renderer supports, in steps that build on each other. Native
// jobs on renderer 16 (Metal) first become legacy jobs, and the switch then lets that through.
// Renderers absent from the switch, such as 8 and 11, end in direct mode whatever was asked, as do
// ids outside 2 to 23.
GfxThreadingMode AdjustThreadingModeForRenderer(GfxThreadingMode mode, int renderer)
{
    if (renderer < 2 || renderer > 23)
        return kGfxThreadingModeDirect;
    if ((renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x) && mode >= kGfxThreadingModeLegacyJobs && mode <= kGfxThreadingModeSplitJobs)
        mode = kGfxThreadingModeThreaded;
    if (mode == kGfxThreadingModeNativeJobs && !(renderer == 13 || renderer == 18 || renderer == 21 || renderer == 22 || renderer == 23))
        mode = kGfxThreadingModeLegacyJobs;
    switch (renderer)
    {
        case 2: case 4: case 13: case 14: case 16: case 18: case 21: case 22: case 23:
            return mode;
        default:
            return kGfxThreadingModeDirect;
    }
}

GfxDeviceRenderer RendererFromRenderingAPI(int api)
{
    switch (api)
    {
        case 2: return kGfxRendererOpenGLES20;
        case 3: return kGfxRendererOpenGLES3x;
        case 4: return kGfxRendererMetal;
        default: return kGfxRendererNull;
    }
}

// Returns null when no factory is installed for the renderer, or when the factory itself gives
// null. The caller owns the device.
GfxDevice* CreateRealGfxDevice(GfxDeviceRenderer renderer)
{
    // The calling thread becomes the render thread before the backend's factory runs, so
    // IsRenderThread is already true for code inside it.
    SetGfxDeviceRenderThread(Thread::GetCurrentThreadID());
    GfxDeviceServices& services = GetGfxDeviceServices();
    switch (renderer)
    {
        case kGfxRendererOpenGLES20:
        case kGfxRendererOpenGLES3x:
        case kGfxRendererOpenGLCore:
            return services.createGLESDevice != nullptr ? services.createGLESDevice(renderer) : nullptr;
        case kGfxRendererMetal:
            return services.createMetalDevice != nullptr ? services.createMetalDevice() : nullptr;
        case kGfxRendererNull:
            return services.createNullDevice != nullptr ? services.createNullDevice() : nullptr;
        default:
            return nullptr;
    }
}

GfxDevice* CreateGfxDeviceForThreadingMode(GfxDeviceRenderer renderer, GfxThreadingMode mode)
{
    // These two modes create the backend's device on the calling thread; the other modes go
    // through the client factory, which receives the mode.
    if (mode == kGfxThreadingModeDirect || mode == kGfxThreadingModeSplitJobs)
        return CreateRealGfxDevice(renderer);
    GfxDeviceServices& services = GetGfxDeviceServices();
    return services.createClientDevice != nullptr ? services.createClientDevice(mode, renderer) : nullptr;
}

// The option overrides the device's own sync point. An absent or unrecognised text leaves the
// device's choice in place, without an error.
int ReadGraphicsJobsSyncPoint(const GfxDevice& device)
{
    int point = device.GetGraphicsJobsSyncPoint();
    const char* text = s_JobsSync;
    if (text == nullptr)
        return point;
    if (std::strcmp(text, "end-of-frame") == 0)
        point = kGfxJobsSyncEndOfFrame;
    else if (std::strcmp(text, "after-script-update") == 0)
        point = kGfxJobsSyncAfterScriptUpdate;
    else if (std::strcmp(text, "after-script-late-update") == 0)
        point = kGfxJobsSyncAfterScriptLateUpdate;
    else if (std::strcmp(text, "wait-for-present") == 0)
        point = kGfxJobsSyncWaitForPresent;
    return point;
}

// Creates the main device and the services around it. Failure returns null before any of the later
// steps, so no global points to a device and no start-up callback runs.
GfxDevice* InitializeGfxDevice()
{
    GfxDeviceServices& services = GetGfxDeviceServices();
    s_ThreadingMode = GetGfxThreadingModeFromOptions();
    GetGlobalCallbacks().beforeCreateGraphicsDevice.Invoke();
    const GfxDeviceRenderer renderer = RendererFromRenderingAPI(services.getSelectedRenderingAPI());
    // Kept so that a failed creation can put it back. It is read after the callbacks above, so a
    // mode that one of them sets is respected.
    const GfxThreadingMode remembered = s_ThreadingMode;
    // The null device draws nothing: a render thread in front of it would only add work.
    s_ThreadingMode = renderer == kGfxRendererNull ? kGfxThreadingModeDirect : AdjustThreadingModeForRenderer(remembered, renderer);
    GfxDevice* device = CreateGfxDeviceForThreadingMode(renderer, s_ThreadingMode);
    if (device == nullptr)
    {
        // Without this the mode would stay adjusted for a renderer that never came up.
        s_ThreadingMode = remembered;
        return nullptr;
    }
    device->SetJobsSyncPoint(ReadGraphicsJobsSyncPoint(*device));
    // Published before the steps below, since they and the start-up callbacks may ask for the main
    // device.
    SetGfxDevice(device);
    GpuFencePool::Create();
    if (s_ThreadingMode == kGfxThreadingModeDirect)
    {
        // One object plays both roles in direct mode. It is stored before the render thread is
        // set, so that the call below notifies this device through OnRenderThreadChanged.
        SetRealGfxDevice(device);
        SetGfxDeviceRenderThread(Thread::GetCurrentThreadID());
    }
    services.getActiveColorSpace();
    // Instancing support follows the capabilities each time they are finalised.
    GetGlobalCallbacks().didInitialiseGraphicsCaps.Unregister(&UpdateInstancingCaps);
    // Removing the entry first keeps a single registration when a device is created again without
    // a DestroyGfxDevice between. It is registered before FinishGraphicsCaps so that it also sees
    // this first finalisation.
    GetGlobalCallbacks().didInitialiseGraphicsCaps.Register(&UpdateInstancingCaps);
    FinishGraphicsCaps(GetGraphicsCaps(), renderer);
    if (services.createRenderSurfaceMap != nullptr)
        services.createRenderSurfaceMap();
    // Read after FinishGraphicsCaps, when the capability has its final value.
    if (GetGraphicsCaps().hasGpuSamples)
        CreateGpuSampleQueue();
    if (services.activateBackBuffer != nullptr)
        services.activateBackBuffer();
    if (services.installPlayerLoopCallback != nullptr)
    {
        services.installPlayerLoopCallback("PreLateUpdate/EndGraphicsJobsAfterScriptUpdate", &EndGraphicsJobsAfterScriptUpdate);
        services.installPlayerLoopCallback("PostLateUpdate/EndGraphicsJobsAfterScriptLateUpdate", &EndGraphicsJobsAfterScriptLateUpdate);
    }
    // Runs late so that listeners find the device, the capabilities and the render surface map in
    // place.
    GfxDeviceStartupCallbacks().Invoke();
    services.sendGfxInitedCallback();
    return device;
}

// Can be called with no main device: the cleanup callbacks and the deletion are then skipped,
// while the shared tables are still released.
void DestroyGfxDevice()
{
    // Listeners run while the device still exists, so they can release what they hold on it.
    if (s_MainDevice != nullptr)
        GfxDeviceCleanupCallbacks().Invoke();
    // The pool's pending fences are released on the device, so it goes first.
    GpuFencePool::Destroy();
    if (s_MainDevice != nullptr)
    {
        GfxDevice* device = s_MainDevice;
        if (device->HasDynamicVBO())
        {
            device->GetDynamicVBO().RecycleFrameChunks();
            device->GetDynamicVBO().FreePooledMemory();
        }
        // Compared before the delete, because the pointer's value must not be used afterwards.
        const bool sameAsReal = device == s_RealDevice;
        delete device;
        if (sameAsReal)
            s_RealDevice = nullptr;
        // Cleared after the delete, so code run by the destructor can still reach the device
        // through GetGfxDevice.
        s_MainDevice = nullptr;
    }
    GfxDeviceServices& services = GetGfxDeviceServices();
    GetGlobalCallbacks().didInitialiseGraphicsCaps.Unregister(&UpdateInstancingCaps);
    ReleaseGraphicsCapsStrings(GetGraphicsCaps());
    ReleaseNativeResourceTable();
    if (services.destroyRenderSurfaceMap != nullptr)
        services.destroyRenderSurfaceMap();
    DestroyGpuSampleQueue();
}

// After DestroyGfxDevice in direct mode the pointer is already null and this does nothing. It is
// meant for a real device that is separate from the main one.
void DestroyRealGfxDevice()
{
    delete s_RealDevice;
    s_RealDevice = nullptr;
}

// Requires a real device. Use GetUncheckedRealGfxDevice where there may be none.
GfxDevice& GetRealGfxDevice() { return *s_RealDevice; }
GfxDevice* GetUncheckedRealGfxDevice() { return s_RealDevice; }
void SetRealGfxDevice(GfxDevice* device) { s_RealDevice = device; }

void SetGfxDeviceRenderThread(ThreadId thread)
{
    s_RenderThread = thread;
    if (s_RealDevice != nullptr)
        s_RealDevice->OnRenderThreadChanged();
}

bool IsRenderThread() { return Thread::EqualThreadID(Thread::GetCurrentThreadID(), s_RenderThread); }

uint32_t ExchangeGeometryJobFenceCount(uint32_t value) { return GfxGeometryJobs::Get().ExchangeFenceCount(value); }
uint32_t GetGeometryJobsEndFence() { return GfxGeometryJobs::Get().GetEndOfJobsCPUFence(); }

// The steps shared by the sync point and the explicit flush. Exchanging the fence count for 0
// takes the jobs issued so far and starts the next round empty. The CPU fence goes in last, so
// that waiting on it covers the callbacks' work too.
static void RunEndOfJobsSteps(GfxDevice& device)
{
    if (device.HasDynamicVBO())
        device.GetDynamicVBO().RecycleFrameChunks();
    device.WaitOnAllGeometryJobFences(ExchangeGeometryJobFenceCount(0));
    device.InvokeRegisteredCallbacks();
    GfxGeometryJobs::Get().SetEndOfJobsCPUFence(device.InsertCPUFence());
}

// Called at several places in the frame with different points; the one that equals the device's
// sync point does the work and the others return at once.
void EndGraphicsJobsAtSyncPoint(int point)
{
    GfxDevice* device = s_MainDevice;
    if (device == nullptr || point != device->GetJobsSyncPoint())
        return;
    // Pending job fences are waited for before the shared steps. FlushGraphicsJobs leaves out this
    // wait and the sample drain.
    device->WaitOnPendingJobFences();
    RunEndOfJobsSteps(*device);
    if (HasGpuSampleQueue() && s_RealDevice != nullptr)
        DrainGpuSamples(*s_RealDevice);
}

void FlushGraphicsJobs(GfxDevice& device) { RunEndOfJobsSteps(device); }

// Forgets the devices without deleting them, so whoever created them must still destroy them.
void ResetGfxDeviceGlobals()
{
    s_ThreadingMode = kGfxThreadingModeDirect;
    s_MainDevice = nullptr;
    s_RealDevice = nullptr;
    s_RenderThread = Thread::GetCurrentThreadID();
    GfxGeometryJobs::Get().Reset();
}
