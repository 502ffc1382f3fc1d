#pragma once
// The colour gamut the engine renders for: the first gamut of the player settings' list
// that the device can show. 0 (sRGB) is always shown; 3 (Display P3) needs wide-colour
// output and a P3 main screen; other values are never shown. Recomputed at most once a
// frame. Main thread only.

#include <cstdint>

enum ColorGamut : int32_t
{
    kColorGamutSRGB = 0,
    kColorGamutDisplayP3 = 3,
};

// Copies the player settings' list and makes its first entry (0 when empty) active.
void RebuildColorGamutList();
int32_t PickSupportedColorGamut();
int32_t GetActiveColorGamut();
bool IsDisplayP3GamutActive();

// Whether the main screen reports a P3 display gamut; the platform layer installs it
// (none: not P3).
typedef bool (*DisplayGamutQuery)();
void SetDisplayGamutQuery(DisplayGamutQuery query);
// Back to no list, no computed gamut (tests and shut-down).
void ResetColorGamutCache();
