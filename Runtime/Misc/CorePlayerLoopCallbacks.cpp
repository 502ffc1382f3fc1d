/*
 * Connects the engine core's per-frame work to the player loop by writing a table of functions
 * into the loop's callback slots. Each function reaches its manager through a global getter and
 * does nothing while that manager is missing, so the callbacks may be installed before the
 * managers exist. Installing and removing walk the same table, so a new row is covered by both.
 */
#include "Runtime/Misc/CorePlayerLoopCallbacks.h"

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ScreenManager.h"
#include "Runtime/Memory/MemoryFrameMaintenance.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Utilities/FrameCode.h"

namespace
{
void RunDelayedCalls(uint32_t mode)
{
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
        manager->Update(mode);
}

// One hook at a time: setting another replaces it, and removing the callbacks does not clear it.
PlayerUpdateTimeHook s_PlayerUpdateTimeHook = nullptr;

NUVRO_FRAME_CODE void UpdateTime()
{
    // The hook closes the previous frame (motion vectors keep its matrices), so it runs
    // before time advances.
    if (s_PlayerUpdateTimeHook != nullptr)
        s_PlayerUpdateTimeHook();
    if (TimeManager* time = GetTimeManagerPtr())
        time->Update();
}

NUVRO_FRAME_CODE void DelayedStartupFrame() { RunDelayedCalls(kRunStartupFrame); }
NUVRO_FRAME_CODE void DelayedDynamicFrameRate() { RunDelayedCalls(kRunDynamicFrameRate); }

NUVRO_FRAME_CODE void DelayedFixedFrameRate()
{
    // Outside play mode the fixed-rate calls stay pending; the startup and dynamic points have no
    // such test.
    if (IsPlayModeActiveThisFrame())
        RunDelayedCalls(kRunFixedFrameRate);
}

NUVRO_FRAME_CODE void FrameComplete()
{
    // With player rendering off, neither the end-of-frame delayed calls nor the completion hooks
    // run in this frame.
    if (!IsPlayerRenderingEnabled())
        return;
    RunDelayedCalls(kEndOfFrame);
    GetFrameCompletedHooks().Invoke();
}

NUVRO_FRAME_CODE void BehaviourUpdate()
{
    if (AreBehaviourManagersCreated())
        GetBehaviourManager().Update();
}

NUVRO_FRAME_CODE void BehaviourFixedUpdate()
{
    // The getter returns a reference, so the managers' existence is checked first. Unlike the
    // update and late passes, this one also needs play mode.
    if (AreBehaviourManagersCreated() && IsPlayModeActiveThisFrame())
        GetFixedBehaviourManager().Update();
}

NUVRO_FRAME_CODE void BehaviourLateUpdate()
{
    if (AreBehaviourManagersCreated())
        GetLateBehaviourManager().Update();
}

NUVRO_FRAME_CODE void ProcessMouseInWindow()
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->ProcessMouseInWindow();
}

struct CoreSystem
{
    PlayerLoopSystem system;
    PlayerLoopCallback callback;
};
// The dynamic-rate delayed calls have two slots, one after the behaviours' update and one after
// their late update. A call scheduled without delay during the late update can therefore still run
// in the same frame.
const CoreSystem kCoreSystems[] = {
    {kPlayerLoopInitializationPlayerUpdateTime, &UpdateTime},
    {kPlayerLoopEarlyUpdateProcessMouseInWindow, &ProcessMouseInWindow},
    {kPlayerLoopEarlyUpdateScriptRunDelayedStartupFrame, &DelayedStartupFrame},
    {kPlayerLoopFixedUpdateScriptRunBehaviourFixedUpdate, &BehaviourFixedUpdate},
    {kPlayerLoopFixedUpdateScriptRunDelayedFixedFrameRate, &DelayedFixedFrameRate},
    {kPlayerLoopUpdateScriptRunBehaviourUpdate, &BehaviourUpdate},
    {kPlayerLoopUpdateScriptRunDelayedDynamicFrameRate, &DelayedDynamicFrameRate},
    {kPlayerLoopPreLateUpdateScriptRunBehaviourLateUpdate, &BehaviourLateUpdate},
    {kPlayerLoopPostLateUpdateScriptRunDelayedDynamicFrameRate, &DelayedDynamicFrameRate},
    {kPlayerLoopPostLateUpdatePlayerSendFrameComplete, &FrameComplete},
    {kPlayerLoopPostLateUpdateTriggerEndOfFrameCallbacks, &EndOfFrameCallbacks::Trigger},
    {kPlayerLoopPostLateUpdateMemoryFrameMaintenance, &RunMemoryFrameMaintenance},
};
} // namespace

void SetPlayerUpdateTimeHook(PlayerUpdateTimeHook hook) { s_PlayerUpdateTimeHook = hook; }
PlayerUpdateTimeHook GetPlayerUpdateTimeHook() { return s_PlayerUpdateTimeHook; }

void InstallCorePlayerLoopCallbacks()
{
    for (const CoreSystem& entry : kCoreSystems)
        SetPlayerLoopCallback(entry.system, entry.callback);
}

void RemoveCorePlayerLoopCallbacks()
{
    // The slots become null; a callback that was there before installation is not brought back.
    for (const CoreSystem& entry : kCoreSystems)
        SetPlayerLoopCallback(entry.system, nullptr);
}
