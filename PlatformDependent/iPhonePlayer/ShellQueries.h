#pragma once
// Plain functions through which the shell reads player settings and asks the engine for
// a frame rate, and the engine asks the shell to open a URL, list joysticks or hold the
// start-up with a modal alert. Main thread only.

#include <cstdint>

#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

// Player settings; each answers the setting's default when the settings are not loaded.
bool NuvroGetUseOSAutorotation();
int32_t NuvroGetActivityIndicatorStyle();
// Updates per second; 0 or less turns the accelerometer off.
int32_t NuvroGetAccelerometerFrequency();
bool NuvroIsAccelerometerEnabled();
bool NuvroUsesCustomAppBackgroundBehavior();
bool NuvroDeferSystemGesturesTop();
bool NuvroDeferSystemGesturesLeft();
bool NuvroDeferSystemGesturesBottom();
bool NuvroDeferSystemGesturesRight();
bool NuvroHideHomeButton();

// The rate the display link takes when the engine asks for 0 or less: the target frame
// rate when positive, else a VR device's refresh rate (truncated) when it does not pace
// frames itself, else 30.
int32_t NuvroFallbackFrameRate();

// Opens the URL through the shared application; a text that is no URL opens nothing.
void NuvroOpenURL(const core::string& url);

// Replaces the list with the connected game controllers' names, in connection order.
void NuvroGetJoystickNames(dynamic_array<core::string>& names);
// The controller names the game-controller layer provides; empty until it installs one.
typedef void (*ConnectedControllerNamesProvider)(dynamic_array<core::string>& names);
void SetConnectedControllerNamesProvider(ConnectedControllerNamesProvider provider);

// Shows the alert "Debug" with the message and one "Ok" action, then until it is
// answered calls the callback (when there is one) and runs the main run loop for at
// most 0.1 s, so the caller continues within 0.1 s of the answer.
void NuvroShowDebugAlert(const char* message, void (*callback)());
