#include "Application/Player/PlayerRendering.h"
#include "Application/Player/PlayerSplashScreen.h"

#include "Runtime/BaseClasses/NativeMessages.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuFencePool.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Interfaces/ScreenManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/CommandLine.h"
#include "Application/Player/PlayerPlatform.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Utilities/FrameCode.h"
#include "Runtime/Input/GUIEventManager.h"

namespace
{
PlayerFrameHooks s_FrameHooks = {};
// The device frame the player began and has not ended yet.
bool s_InsideDeviceFrame = false;
const int kDisplayCount = 1;

bool LinearColorSpace()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr && settings->GetActiveColorSpace() == 1;
}

void ClearCameraIntermediateRenderers()
{
    if (s_FrameHooks.clearCameraIntermediateRenderers != nullptr)
        s_FrameHooks.clearCameraIntermediateRenderers();
}

void EndDeviceFrame(GfxDevice& device)
{
    if (!s_InsideDeviceFrame)
        return;
    device.EndFrame();
    s_InsideDeviceFrame = false;
    // Once a frame the fences the GPU has passed are counted and their records recycled.
    if (GpuFencePool* fences = GpuFencePool::Get())
        fences->Poll();
}

// A system that renders needs a device (the null device stands in where none can be
// had): the device, or null when rendering is off or there is none.
GfxDevice* DeviceToRenderWith()
{
    return IsPlayerRenderingEnabled() ? GetUncheckedGfxDevice() : nullptr;
}

// Written out in the frame's two presenting callbacks and in PlayerPresentFrame, so that
// a present makes no call of the player's own.
[[gnu::always_inline]] inline void PresentDeviceFrame()
{
    if (s_FrameHooks.xrPresent != nullptr && s_FrameHooks.xrPresent())
        return;
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    device->SetInvertProjectionMatrixIfChanged(false);
    device->PresentFrame();
    SetFrameRendered(false);
}

// Written out in both callers, so that the frame's rendering callback makes no call of its own.
[[gnu::always_inline]] inline void RenderDeviceFrame(GfxDevice& device, bool present)
{
    while (!device.IsValidState())
    {
        if (!device.HandleInvalidState())
        {
            LogString("Skipped rendering frame because GfxDevice is in invalid state (device lost)");
            return;
        }
    }
    const bool linear = LinearColorSpace();
    device.SetSRGBWriteIfChanged(linear);
    if (s_FrameHooks.renderOffscreenCameras != nullptr)
        s_FrameHooks.renderOffscreenCameras();
    if (!s_InsideDeviceFrame)
    {
        device.BeginFrame();
        s_InsideDeviceFrame = true;
    }
    for (int display = 0; display < kDisplayCount; ++display)
    {
        const PlayerPlatform& platform = GetPlayerPlatform();
        if (platform.isDisplayActive != nullptr ? !platform.isDisplayActive(display) : display != 0)
            continue;
        if (s_FrameHooks.renderCameras != nullptr)
            s_FrameHooks.renderCameras(display);
        if (s_FrameHooks.canvasOverlay != nullptr)
            s_FrameHooks.canvasOverlay(display);
        // The GUI and the start-up splash draw in gamma space whatever the colour space.
        const bool srgbWrite = device.GetSRGBWrite();
        device.SetSRGBWriteIfChanged(false);
        if (s_FrameHooks.guiRepaint != nullptr)
            s_FrameHooks.guiRepaint(display);
        RenderSplashScreenFrame();
        device.SetSRGBWriteIfChanged(srgbWrite);
    }
    SetFrameRendered(true);
    if (present)
    {
        EndDeviceFrame(device);
        PlayerPresentFrame();
    }
}

NUVRO_FRAME_CODE void PresentBeforeUpdate()
{
    if (IsBatchmode())
        return;
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device != nullptr && !device->ShouldPresentAfterDraw() && IsFrameRendered())
        PresentDeviceFrame();
}

NUVRO_FRAME_CODE void ResetFrameStatsAfterPresent()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device != nullptr && !device->ShouldPresentAfterDraw())
        device->ResetFrameStatsIfWritten();
}

// Pooled render textures unused for this many frames are destroyed.
const int kTemporaryTextureMaximumAge = 15;

NUVRO_FRAME_CODE void CleanupCachedData()
{
    if (RenderBufferManager* pool = GetRenderBufferManager())
        pool->GarbageCollect(kTemporaryTextureMaximumAge);
    if (s_FrameHooks.textCleanupCachedData != nullptr)
        s_FrameHooks.textCleanupCachedData();
}

NUVRO_FRAME_CODE void UpdateCanvases()
{
    if (s_FrameHooks.updateCanvases != nullptr)
        s_FrameHooks.updateCanvases();
    if (s_FrameHooks.finishCanvasUpdate != nullptr)
        s_FrameHooks.finishCanvasUpdate();
}

NUVRO_FRAME_CODE void EmitCanvasGeometry()
{
    if (s_FrameHooks.emitCanvasGeometry != nullptr)
        s_FrameHooks.emitCanvasGeometry();
    if (s_FrameHooks.finishCanvasGeometry != nullptr)
        s_FrameHooks.finishCanvasGeometry();
}

NUVRO_FRAME_CODE void FinishFrameRendering()
{
    GfxDevice* device = DeviceToRenderWith();
    if (device != nullptr && !IsBatchmode())
        RenderDeviceFrame(*device, false);
    // The frame's graphics jobs end here for a device that ends them at the end of the frame,
    // whether or not it rendered: their fences, and the transient buffers the frame drew
    // from, go back for the next frame instead of piling up.
    EndGraphicsJobsAtSyncPoint(kGfxJobsSyncEndOfFrame);
}

// Batch mode renders nothing, but the renderers queued for this frame's cameras must go
// all the same, whether or not rendering is switched on, or they pile up frame after frame.
NUVRO_FRAME_CODE void BatchModeUpdate()
{
    if (IsBatchmode())
        ClearCameraIntermediateRenderers();
}

NUVRO_FRAME_CODE void PresentAfterDraw()
{
    GfxDevice* renderDevice = DeviceToRenderWith();
    if (renderDevice != nullptr && !IsBatchmode())
    {
        GfxDevice& device = *renderDevice;
        if (device.ShouldPresentAfterDraw())
        {
            EndDeviceFrame(device);
            PresentDeviceFrame();
            // The present handed on the frame's counts; the next frame counts from zero.
            device.ResetFrameStatsIfWritten();
        }
        else if (IsPresentPending())
            PresentDeviceFrame();
    }
    SetPresentPending(false);
}

NUVRO_FRAME_CODE void SendFramePostPresent()
{
    if (!IsPlayerRenderingEnabled())
        return;
    if (s_FrameHooks.xrPostPresent != nullptr)
        s_FrameHooks.xrPostPresent();
    GetFramePostPresentHooks().Invoke();
}

NUVRO_FRAME_CODE void UpdateResolution()
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->UpdateResolution();
}

struct PlayerSystem
{
    PlayerLoopSystem system;
    PlayerLoopCallback callback;
};
const PlayerSystem kPlayerSystems[] = {
    {kPlayerLoopEarlyUpdatePresentBeforeUpdate, &PresentBeforeUpdate},
    {kPlayerLoopEarlyUpdateResetFrameStatsAfterPresent, &ResetFrameStatsAfterPresent},
    {kPlayerLoopEarlyUpdateUpdatePreloading, &UpdateFramePreloading},
    {kPlayerLoopEarlyUpdatePlayerCleanupCachedData, &CleanupCachedData},
    {kPlayerLoopPostLateUpdatePlayerUpdateCanvases, &UpdateCanvases},
    {kPlayerLoopPostLateUpdatePlayerEmitCanvasGeometry, &EmitCanvasGeometry},
    {kPlayerLoopPostLateUpdateFinishFrameRendering, &FinishFrameRendering},
    {kPlayerLoopPostLateUpdateBatchModeUpdate, &BatchModeUpdate},
    {kPlayerLoopPostLateUpdatePresentAfterDraw, &PresentAfterDraw},
    {kPlayerLoopPostLateUpdatePlayerSendFramePostPresent, &SendFramePostPresent},
    {kPlayerLoopPostLateUpdateUpdateResolution, &UpdateResolution},
    {kPlayerLoopPostLateUpdateGUIClearEvents, &ClearGUIEventsOfFrame},
    {kPlayerLoopPostLateUpdateShaderHandleErrors, &Shader::HandleErrors},
};
} // namespace

void RegisterPlayerLoopCallbacks()
{
    for (const PlayerSystem& entry : kPlayerSystems)
        SetPlayerLoopCallback(entry.system, entry.callback);
    // The shell's messages to scripts (NuvroSendMessage) reach them once per frame.
    RegisterNativeMessageCallbacks();
}

void UnregisterPlayerLoopCallbacks()
{
    for (const PlayerSystem& entry : kPlayerSystems)
        SetPlayerLoopCallback(entry.system, nullptr);
    SetPlayerLoopCallback(kPlayerLoopPostLateUpdateProcessWebSendMessages, nullptr);
}

void PlayerRenderFrame(bool present)
{
    if (GfxDevice* device = GetUncheckedGfxDevice())
        RenderDeviceFrame(*device, present);
}

void PlayerPresentFrame()
{
    PresentDeviceFrame();
}

bool IsPlayerFrameWaiting()
{
    return IsFrameRendered();
}

PlayerFrameHooks& GetPlayerFrameHooks()
{
    return s_FrameHooks;
}

void ResetPlayerFrameState()
{
    s_FrameHooks = PlayerFrameHooks();
    s_InsideDeviceFrame = false;
    SetFrameRendered(false);
    SetPresentPending(false);
}
