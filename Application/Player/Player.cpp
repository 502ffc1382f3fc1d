/*
 * Turns the shell's pause, focus, low-memory and quit events into engine state changes and script
 * messages. The messages leave through the s_Hooks table, which starts as the defaults and can be
 * replaced entry by entry. PlayerCleanup builds on PlayerHandleQuitRequest: that one settles
 * whether the quit goes ahead and unloads the scenes, and only then is the rest of the engine
 * taken down. Most engine parts are fetched at the time of use and skipped when absent, so events
 * may arrive before start-up has finished.
 */
#include "Application/Player/Player.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/Director/Core/PlayableGraphManager.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/PlatformInputHooks.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Interfaces/ScreenManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Application/Player/PlayerCameras.h"
#include "Application/Player/PlayerFirstScene.h"
#include "Application/Player/PlayerPlatform.h"
#include "Application/Player/PlayerSplashScreen.h"
#include "Application/Player/PlayerStartup.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/TargetFrameRate.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Utilities/StaticInit.h"

namespace
{
bool s_RuntimeStarted = false;
// The focus last passed on to the hooks, not the last one received. It starts false, so a first
// loss of focus is silent unless forced.
bool s_Focused = false;

// The static methods of NuvroEngine.Application; null without a script domain or when
// the scripts' core module has no such method.
ScriptingMethodPtr ApplicationMethod(const char* name)
{
    if (GetNovaManagerPtr() == nullptr || Scripting::GetDomain() == nullptr)
        return nullptr;
    // Nothing is cached, so the answer follows the script domain present at the time of the call.
    return Scripting::FindMethod("NuvroEngine.CoreModule.dll", "NuvroEngine", "Application", name);
}

void ScriptFocusChanged(bool focused)
{
    if (ScriptingMethodPtr method = ApplicationMethod("InvokeFocusChanged"))
    {
        ScriptMethodCall call(method);
        call.AddBool(focused);
        call.Invoke();
    }
}

void ScriptLowMemory()
{
    if (ScriptingMethodPtr method = ApplicationMethod("CallLowMemory"))
    {
        ScriptMethodCall call(method);
        call.Invoke();
    }
}

// Without a script side nobody objects to the quit; an exception counts as no objection.
bool ScriptWantsToQuit()
{
    ScriptingMethodPtr method = ApplicationMethod("Internal_ApplicationWantsToQuit");
    if (method == nullptr)
        return true;
    ScriptMethodCall call(method);
    ScriptingExceptionPtr exception = nullptr;
    const bool wants = call.InvokeReturningBool(&exception);
    // Only a plain false refuses: false together with an exception still gives true.
    return wants || exception != nullptr;
}

void ScriptApplicationQuit()
{
    if (ScriptingMethodPtr method = ApplicationMethod("Internal_ApplicationQuit"))
    {
        ScriptMethodCall call(method);
        call.Invoke();
    }
}

void SendFocusToEveryone(bool focused)
{
    SendMessageToAllActiveGameObjects(GetOnApplicationFocusMessage(), &focused);
}

void SendQuitToEveryone()
{
    SendMessageToAllActiveGameObjects(GetOnApplicationQuitMessage(), nullptr);
}

const PlayerApplicationHooks kDefaultHooks = {
    &ScriptFocusChanged, &ScriptLowMemory, &ScriptWantsToQuit, &ScriptApplicationQuit, &SendFocusToEveryone, &SendQuitToEveryone, &PlayerCleanupEngineForQuit,
};
// A copy, so single entries can be replaced while kDefaultHooks stays whole for restoring.
PlayerApplicationHooks s_Hooks = kDefaultHooks;

bool BuildSettingsLoaded()
{
    return IsManagerPresent(kBuildSettings);
}
} // namespace

void PlayerInitRuntime()
{
    if (s_RuntimeStarted)
        return;
    Thread::SetCurrentThreadAsMainThread();
    // Set before the initialisers run, so a nested call from one of them returns at once instead
    // of starting everything again.
    s_RuntimeStarted = true;
    GetMemoryManager().InitializeMainThread();
    CreateGlobalFileSystem();
    RunStaticInitializers();
}

void PlayerCleanupRuntime()
{
    if (!s_RuntimeStarted)
        return;
    // Cleared first, so a repeated clean-up does nothing and a later PlayerInitRuntime can start
    // again.
    s_RuntimeStarted = false;
    // The static clean-ups run while the file system still exists, the reverse of the order at
    // start.
    RunStaticCleanups();
    DestroyGlobalFileSystem();
    FileSystem::SetCurrentDirectory("");
    CleanupPlayerLoop();
    GetMemoryManager().FrameMaintenance(true);
}

bool IsPlayerRuntimeStarted()
{
    return s_RuntimeStarted;
}

void PlayerSetPause(int state, bool sendNotifications)
{
    const int current = GetPlayerPauseState();
    // A refused change touches nothing. From 0, state 1 is accepted, and from there 2 is too;
    // asking for 1 while at 2 returns here. Before the build settings are loaded every request is
    // dropped, not remembered.
    if (state == current || (current == kPlayerPaused && state == kPlayerSuspended) || !BuildSettingsLoaded())
        return;
    // Suspended and paused both stop the sound and the playable graphs.
    const bool paused = state != kPlayerRunning;
    if (IAudio* audio = GetIAudio())
        audio->SetApplicationPause(paused);
    if (PlayableGraphManager* graphs = GetPlayableGraphManagerPtr())
        graphs->SetPaused(paused);
    // The next frame's delta time is the nominal step, not the time spent paused.
    if (TimeManager* time = GetTimeManagerPtr())
        time->OnPauseChanged();
    // A paused player never keeps the cursor locked.
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetCursorLockAllowed(state == kPlayerRunning, kCursorLockSuppressedPaused);
    // Stored after the engine parts are told but before the callbacks, so a callback that asks
    // GetPlayerPause gets the new state.
    SetPlayerPauseState(state);
    // Going 0 to 1 is silent, while 1 to 0 with notifications on invokes the callbacks with false.
    if (state != kPlayerSuspended && sendNotifications)
        GetGlobalCallbacks().playerPauseChanged.Invoke(state == kPlayerPaused);
}

int GetPlayerPause()
{
    return GetPlayerPauseState();
}

void PlayerSetFocus(bool focused, bool force)
{
    // Nor does one without focus, whether or not the focus change is told further.
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetCursorLockAllowed(focused, kCursorLockSuppressedUnfocused);
    // A focus that arrives before the build settings is not stored, so the same value sent again
    // later still counts as a change.
    if (!BuildSettingsLoaded() || (focused == s_Focused && !force))
        return;
    // Stored before the hooks run, so IsPlayerFocused already gives the new value inside them.
    s_Focused = focused;
    if (!focused)
        ResetPlatformTouches();
    s_Hooks.invokeFocusChanged(focused);
    s_Hooks.sendFocusMessage(focused);
}

bool IsPlayerFocused()
{
    return s_Focused;
}

void PlayerLowMemory()
{
    GetGlobalCallbacks().lowMemory.Invoke();
    s_Hooks.callLowMemory();
}

bool PlayerHandleQuitRequest(bool forced)
{
    // Without player settings the quit is granted at once: no messages are sent and no scenes are
    // unloaded.
    if (GetPlayerSettings() == nullptr)
        return true;
    InputManager* input = GetInputManagerPtr();
    if (input != nullptr)
        input->QuitApplication(0);
    s_Hooks.sendQuitMessage();
    // The hook comes first in the condition, so scripts are asked even when the quit is forced;
    // their answer then changes nothing.
    if (!s_Hooks.wantsToQuit() && !forced && input != nullptr)
        input->CancelQuit();
    // The decision is read back from the input manager, so a request cancelled while the quit
    // message was going round counts as well. For example, unforced with wantsToQuit false:
    // CancelQuit withdraws the request, and with no shutdown requested the answer is false.
    // Without an input manager nothing can hold the quit back.
    if (!forced && input != nullptr && !input->IsQuitRequested() && !input->IsShutdownRequested())
        return false;
    // Past the point of refusal, but before the scenes are unloaded.
    s_Hooks.applicationQuit();
    if (IAudio* audio = GetIAudio())
        audio->StopVideoTextures();
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        screen->SetCursorShown(true);
        screen->SetCursorLockMode(0);
        // Lifts the suppression an earlier PlayerSetPause may have left; the one for lost focus
        // stays as it is.
        screen->SetCursorLockAllowed(true, kCursorLockSuppressedPaused);
    }
    // Loading stops before the unload, so that no queued load brings in another scene afterwards.
    StopPreloadManager();
    PlayerUnloadScenes();
    return true;
}

bool PlayerCleanup(bool forced)
{
    // Set directly and not through PlayerSetPause, so sound, graphs and pause callbacks are not
    // involved. A refused quit leaves the state running, whatever it was before.
    SetPlayerPauseState(kPlayerPaused);
    if (!PlayerHandleQuitRequest(forced))
    {
        SetPlayerPauseState(kPlayerRunning);
        return false;
    }
    GetGlobalCallbacks().playerQuit.Invoke();
    DestroyPreloadManager();
    const PlayerPlatform& platform = GetPlayerPlatform();
    if (platform.syncPreferences != nullptr)
        platform.syncPreferences();
    if (platform.stopTouchInput != nullptr)
        platform.stopTouchInput();
    UninstallPlayerCameraRendering();
    if (platform.uninstallCanvasRendering != nullptr)
        platform.uninstallCanvasRendering();
    CleanupSplashScreen();
    // Last, once the camera and canvas hooks are out of the player's frame.
    s_Hooks.cleanupEngine();
    return true;
}

bool PlayerRunsInBackground()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr && settings->m_RunInBackground;
}

void SetRunInBackground(bool)
{
}

void SetPlayerApplicationHooks(const PlayerApplicationHooks* hooks)
{
    // Each call starts from the defaults, so a table that sets only wantsToQuit also drops
    // whatever an earlier call had replaced.
    s_Hooks = kDefaultHooks;
    if (hooks == nullptr)
        return;
    if (hooks->invokeFocusChanged != nullptr)
        s_Hooks.invokeFocusChanged = hooks->invokeFocusChanged;
    if (hooks->callLowMemory != nullptr)
        s_Hooks.callLowMemory = hooks->callLowMemory;
    if (hooks->wantsToQuit != nullptr)
        s_Hooks.wantsToQuit = hooks->wantsToQuit;
    if (hooks->applicationQuit != nullptr)
        s_Hooks.applicationQuit = hooks->applicationQuit;
    if (hooks->sendFocusMessage != nullptr)
        s_Hooks.sendFocusMessage = hooks->sendFocusMessage;
    if (hooks->sendQuitMessage != nullptr)
        s_Hooks.sendQuitMessage = hooks->sendQuitMessage;
    if (hooks->cleanupEngine != nullptr)
        s_Hooks.cleanupEngine = hooks->cleanupEngine;
}

void ResetPlayerApplicationState()
{
    s_Hooks = kDefaultHooks;
    s_Focused = false;
    // s_RuntimeStarted is left alone: a started runtime stays started.
    SetPlayerPauseState(kPlayerRunning);
}
