#pragma once
// The device layer around the player's engine, brought up as the shell does on a device:
// the device the player stands for, the system-information answers, crash reporting, the
// screen manager and the deferred platform events. Main thread.

#include <cstdint>

#include "Runtime/Utilities/CoreString.h"

// Stands the player for the device a profile file describes ("key = value" lines, see
// Platform/UIKit/DeviceProfile.h). False with a one-line reason when the file cannot be
// read or holds a line that is not a known key with a valid value.
bool PlayerLoadDeviceProfile(const core::string& path, core::string& error);

// Stands the player for a device whose screen shows width x height pixels (scale 1, no
// insets) held the way its longer side lies: a wide size is the portrait screen
// height x width held in landscape, where the interface starts when it allows it. After a
// profile is loaded, before the devices services start.
void PlayerSetScreenSize(int width, int height);
// Before the engine reads a clock or a folder: the input options at their defaults, a
// closed socket's signal ignored, the engine's system information answering for the
// device, crash reporting started (a report an earlier run left is saved into the reports
// folder first) and the device's screen manager installed. Prints one line naming the
// device.
void PlayerStartDeviceServices();
// Once the player settings are loaded: their auto-rotation flags and default orientation,
// then the surface the view reports: the main screen in pixels, turned to the requested
// orientation (under auto-rotation the way the device is held, portrait when flat). The request stays pending: the view
// controller builds its root controller from it and takes it at the first frame. Prints
// the screen the scripts see.
void PlayerApplyScreenSettings();
// The view's surface report for an interface orientation (1 to 4): the main screen in
// pixels, turned to it. Prints the screen the scripts see.
void PlayerReportViewSurface(int32_t orientation);
// After the engine started: the player loop delivers the platform events, a change of
// the displays to the scripts.
void PlayerInstallPlatformEvents();
// What the view does at each display-link tick, before the frame: a script's orientation
// request turns the surface (printing the new screen), and what the engine asked of the
// shell since the last tick is carried out (the on-screen keyboard is shown).
void PlayerRepaint();
// Takes down what the steps above brought up, also after a failed start.
void PlayerStopDeviceServices();
