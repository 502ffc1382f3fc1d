#pragma once
// The constant answers that describe the player's platform, and the language codes
// of the engine's system-language numbers.

#include "Runtime/Utilities/CoreString.h"

inline constexpr int kSystemLanguageChineseSimplified = 40;
inline constexpr int kSystemLanguageChineseTraditional = 41;
inline constexpr int kSystemLanguageUnknown = 42;

// The code for the number ("zh-hans" for 40); empty for numbers without one.
core::string GetSystemLanguageCode(int language);

int GetRuntimePlatform();
const char* GetPlatformName();
int GetOperatingSystemFamily();
// The two device capabilities reported in the analytics device bit mask.
bool SupportsDeviceCapabilityBit1();
bool SupportsDeviceCapabilityBit2();
