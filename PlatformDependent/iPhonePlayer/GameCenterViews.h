#pragma once
// The Game Center screens the engine shows over the application: the framework's
// sign-in view, and its achievements and leaderboards screens. Each is presented
// modally on the root view controller of the application's key window and takes the
// player's focus until it goes away. Views and focus belong to the main thread: a step
// asked for on another thread (the framework's sign-in handler) runs on the main thread
// through the Game Center completion queue.

#include <cstdint>
#include <functional>

class UIViewController;

namespace GameCenterBridge
{
// The player's focus change (focused, forced); the shell installs it at start-up.
// Without one, focus changes are dropped.
using FocusHook = void (*)(bool focused, bool force);
void SetFocusHook(FocusHook hook);
// Hands the focus change to the hook. Main thread.
void ChangePlayerFocus(bool focused);

// At once on the main thread, else queued for it.
void RunOnMainThread(std::function<void()> step);

// Presents the controller on the key window's root view controller (nothing when the
// window has none), then the player loses focus. Main thread.
void PresentGameCenterView(UIViewController* controller);
// Takes the controller away from the one presenting it, then the player regains focus.
void DismissGameCenterView(UIViewController* controller);

// The achievements screen.
void ShowAchievementsUI();
// The leaderboards screen, all-time, no leaderboard chosen.
void ShowLeaderboardUI();
// The leaderboards screen on one leaderboard; a null identifier chooses the empty one.
void ShowSpecificLeaderboardUI(const char* identifier, int64_t timeScope);
// Whether a screen's controller object exists (from its show until its view finished).
bool IsAchievementsViewKept();
bool IsLeaderboardViewKept();

// Closes the screens' records and forgets the hook, for tests.
void ResetViewsForTests();
} // namespace GameCenterBridge
