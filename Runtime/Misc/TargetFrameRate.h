#pragma once
// Small services of the player that the shell and scripts rely on: the target frame
// rate setter that reaches the shell's display link, the player's data folder, and the
// three application messages sent when the application pauses, changes focus or quits.

#include <cstdint>

#include "Runtime/Utilities/CoreString.h"

class EngineMessage;

// The shell's reaction to a new target frame rate (its display link); the frame driver
// installs it, null restores the default that does nothing.
typedef void (*FramerateChangeCallback)(int32_t framesPerSecond);
void SetFramerateChangeCallback(FramerateChangeCallback callback);

// Keeps the value (0 or less means the shell's default rate) and tells the shell.
void SetTargetFrameRate(int32_t framesPerSecond);
int32_t GetTargetFrameRate();

// The application folder joined with "Data", computed on first use and kept until
// static clean-up (ResetDataFolder), after which the next use computes it again.
core::string GetDataFolder();
void ResetDataFolder();

// Sent with true when pausing and false when resuming.
const EngineMessage& GetOnApplicationPauseMessage();
// Sent with the new focus.
const EngineMessage& GetOnApplicationFocusMessage();
const EngineMessage& GetOnApplicationQuitMessage();
