#pragma once
// The nine per-frame callback lists of the XR module. XR subsystems, the VR device and the
// VR device shim do their per-frame work by registering (function, user data) pairs here;
// the player loop and the frame hooks run the lists. A client removes its entries before
// its user data dies.
//
//   earlyUpdate, beforeFrameUpdate  "Initialization/XREarlyUpdate", in this order
//   update                          "EarlyUpdate/XRUpdate"
//   fixedUpdate                     "FixedUpdate/XRFixedUpdate"
//   renderSync, frameStarted        the frame-started hook (renderSync only when filled,
//                                   after the render thread has drained)
//   frameCompleted, postPresent     the frame-completed and post-present hooks
//   pauseChanged                    the application's pause event, forwarded

#include "Runtime/Misc/CallbackList.h"

struct XRFrameCallbacks
{
    CallbackList<> earlyUpdate;
    CallbackList<> beforeFrameUpdate;
    CallbackList<> update;
    CallbackList<> fixedUpdate;
    CallbackList<> frameStarted;
    CallbackList<> frameCompleted;
    CallbackList<> postPresent;
    CallbackList<bool> pauseChanged;
    CallbackList<> renderSync;
};

// Made on first use; lives until exit.
XRFrameCallbacks& GetXRFrameCallbacks();

// The natives of the three XR player-loop systems.
void XREarlyUpdate();
void XRUpdate();
void XRFixedUpdate();

// The frame hooks. Frame started: when renderSync has entries, the graphics jobs are ended
// at their sync point 3 and a CPU fence is inserted and waited for, so renderSync clients
// may swap data the render thread reads; then renderSync, then frameStarted.
void XRFrameStartedHook();
void XRFrameCompletedHook();
void XRPostPresentHook();

// Writes the three natives into their player-loop slots, the frame-started hook into the
// frame-started hooks and the pause forward into the engine's pause event; Uninstall takes
// them out again.
void InstallXRFrameCallbacks();
void UninstallXRFrameCallbacks();
