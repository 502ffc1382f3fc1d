#pragma once
// What the engine asks of the platform's input when the game changes under it: the
// touches are dropped when a loaded scene is integrated or the application loses focus,
// and the on-screen keyboard closes before a scene load replaces the scene. The platform
// installs the functions; until it does, both calls do nothing. Main thread only.

typedef void (*PlatformInputFunction)();

void SetResetTouchesHook(PlatformInputFunction resetTouches);
void SetCloseKeyboardHook(PlatformInputFunction closeKeyboard);

void ResetPlatformTouches();
void ClosePlatformKeyboard();
