#pragma once
// The player: the engine as it runs inside the shipped application. Its process-wide
// runtime start and stop, and the application messages the shell forwards to it: pause,
// focus, low memory and quit. Main thread only.
//
// Pause states: 0 running, 1 suspended (the XR device's only: media and time stop,
// scripts are not told), 2 paused. 0 and 2 switch freely; 1 is reached from 0 only and
// a change from 2 to 1 is refused.

inline constexpr int kPlayerRunning = 0;
inline constexpr int kPlayerSuspended = 1;
inline constexpr int kPlayerPaused = 2;

// Once per process: records the main thread, sets up its temporary allocator and the
// engine file system, and runs the static initialisers. A second call does nothing.
void PlayerInitRuntime();
// Runs the static clean-ups, destroys the engine file system and clears the player loop;
// nothing without a start.
void PlayerCleanupRuntime();
bool IsPlayerRuntimeStarted();

void PlayerSetPause(int state, bool sendNotifications);
int GetPlayerPause();
// Tells scripts of a focus change (InvokeFocusChanged, then "OnApplicationFocus" to every
// active game object); the same focus again is silent unless forced.
void PlayerSetFocus(bool focused, bool force);
bool IsPlayerFocused();
void PlayerLowMemory();
// True when the quit goes ahead: scripts may cancel a quit that is not forced.
bool PlayerHandleQuitRequest(bool forced);
// Pauses, asks the quit question, then takes the engine down (player-quit callbacks,
// preload manager, preferences written, touches stopped, engine clean-up). False, with
// the player running again, when the scripts kept it.
bool PlayerCleanup(bool forced);
// The player settings are loaded and ask to run in the background.
bool PlayerRunsInBackground();
// Nothing on this platform.
void SetRunInBackground(bool run);

// What the player calls outside the engine core, replaceable so that tests can watch the
// messages without a script domain. Null entries restore the defaults.
struct PlayerApplicationHooks
{
    // Script side: the static methods of NuvroEngine.Application.
    void (*invokeFocusChanged)(bool focused);
    void (*callLowMemory)();
    bool (*wantsToQuit)();
    void (*applicationQuit)();
    // Engine messages to every active game object: "OnApplicationFocus" (bool),
    // "OnApplicationQuit" (no argument).
    void (*sendFocusMessage)(bool focused);
    void (*sendQuitMessage)();
    // The engine's take-down once the quit goes ahead (PlayerCleanup's last step).
    void (*cleanupEngine)();
};
void SetPlayerApplicationHooks(const PlayerApplicationHooks* hooks);
// Restores the hooks, the focus and the pause state (tests).
void ResetPlayerApplicationState();
