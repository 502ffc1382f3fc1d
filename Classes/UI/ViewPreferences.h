#pragma once
// What the shell's view controllers answer the system about the status bar, the home
// indicator and the screen edges. The Info file's answers are read once per process.

#include <cstdint>

// "UIStatusBarHidden" as a boolean; true when the key is absent.
bool PrefersStatusBarHidden();
// 1 (light content) when "UIStatusBarStyle" is "UIStatusBarStyleLightContent", else 0.
int PreferredStatusBarStyle();
// The player setting deferSystemGesturesMode masked to the four edges (1 top, 2 left,
// 4 bottom, 8 right).
uint32_t PreferredScreenEdgesDeferringSystemGestures();
// The player setting hideHomeButton.
bool PrefersHomeIndicatorAutoHidden();
// Forgets the Info file's answers (tests).
void ResetViewPreferencesForTests();
