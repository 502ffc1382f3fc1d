/*
 * Joins the XR callback lists to the engine. Installing puts small free functions into the
 * player-loop slots, the frame hooks and the pause event; when the engine calls one, it fetches
 * the shared lists and runs those that belong to that moment. Clients register in the lists on
 * their own, so they may come and go whether or not the functions are installed.
 */
#include "Modules/XR/XRFrameCallbacks.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"

namespace
{
void ForwardPauseChanged(bool paused)
{
    GetXRFrameCallbacks().pauseChanged.Invoke(paused);
}
} // namespace

XRFrameCallbacks& GetXRFrameCallbacks()
{
    // Never destroyed: clients may still remove their entries during the engine's exit.
    static XRFrameCallbacks* callbacks = new XRFrameCallbacks();
    return *callbacks;
}

void XREarlyUpdate()
{
    XRFrameCallbacks& callbacks = GetXRFrameCallbacks();
    // Runs first, so its clients are done before beforeFrameUpdate, where XRFrameJobSteps starts
    // its jobs.
    callbacks.earlyUpdate.Invoke();
    callbacks.beforeFrameUpdate.Invoke();
}

void XRUpdate()
{
    GetXRFrameCallbacks().update.Invoke();
}

void XRFixedUpdate()
{
    GetXRFrameCallbacks().fixedUpdate.Invoke();
}

void XRFrameStartedHook()
{
    XRFrameCallbacks& callbacks = GetXRFrameCallbacks();
    // Waiting for the render thread costs frame time, so a frame without renderSync clients skips
    // it.
    if (callbacks.renderSync.Count() != 0)
    {
        EndGraphicsJobsAtSyncPoint(3);
        // Without a device there is nothing to wait for, and the renderSync clients still run.
        if (GfxDevice* device = GetUncheckedGfxDevice())
            device->WaitOnCPUFence(device->InsertCPUFence());
        callbacks.renderSync.Invoke();
    }
    callbacks.frameStarted.Invoke();
}

void XRFrameCompletedHook()
{
    GetXRFrameCallbacks().frameCompleted.Invoke();
}

void XRPostPresentHook()
{
    GetXRFrameCallbacks().postPresent.Invoke();
}

void InstallXRFrameCallbacks()
{
    // A slot holds one pointer, so writing it again on a second install changes nothing.
    SetPlayerLoopCallback(kPlayerLoopInitializationXREarlyUpdate, &XREarlyUpdate);
    SetPlayerLoopCallback(kPlayerLoopEarlyUpdateXRUpdate, &XRUpdate);
    SetPlayerLoopCallback(kPlayerLoopFixedUpdateXRFixedUpdate, &XRFixedUpdate);
    // The hook lists are checked first, so a repeated install does not add the hook again and run
    // its clients twice a frame.
    if (!GetFrameStartedHooks().Contains(&XRFrameStartedHook))
        GetFrameStartedHooks().Register(&XRFrameStartedHook);
    if (!GetFrameCompletedHooks().Contains(&XRFrameCompletedHook))
        GetFrameCompletedHooks().Register(&XRFrameCompletedHook);
    if (!GetFramePostPresentHooks().Contains(&XRPostPresentHook))
        GetFramePostPresentHooks().Register(&XRPostPresentHook);
    if (!GetGlobalCallbacks().playerPauseChanged.Contains(&ForwardPauseChanged))
        GetGlobalCallbacks().playerPauseChanged.Register(&ForwardPauseChanged);
}

void UninstallXRFrameCallbacks()
{
    // Only the links to the engine are cut. The clients' entries stay in the XR lists and run
    // again after the next install.
    SetPlayerLoopCallback(kPlayerLoopInitializationXREarlyUpdate, nullptr);
    SetPlayerLoopCallback(kPlayerLoopEarlyUpdateXRUpdate, nullptr);
    SetPlayerLoopCallback(kPlayerLoopFixedUpdateXRFixedUpdate, nullptr);
    GetFrameStartedHooks().Unregister(&XRFrameStartedHook);
    GetFrameCompletedHooks().Unregister(&XRFrameCompletedHook);
    GetFramePostPresentHooks().Unregister(&XRPostPresentHook);
    GetGlobalCallbacks().playerPauseChanged.Unregister(&ForwardPauseChanged);
}
