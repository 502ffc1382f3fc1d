#pragma once
// Game controllers of the classic input: the controller at index i of the framework's
// list is joystick i + 1. Its buttons press the keys "joystick N button M" anew in every
// frame they are held, its sticks and button pressures become joystick axes, and its
// motion goes to joystick axes of its own after the buttons. Main thread only.
//
// Buttons (and the axis of the same number, carrying the pressure): 4-7 direction pad
// up, right, down, left; 8, 9 shoulders; 10, 11 triggers; 12 Y, 13 B, 14 A, 15 X;
// 16, 17 thumbstick buttons; 18 menu; 19 options and the pause button. Axes 0-3: the
// left stick (or the basic profile's direction pad) and the right stick, y negated.

#include <cstdint>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

class Clock;
class GCController;

// The joystick columns of a controller's motion, after its 20 buttons.
enum ControllerMotionAxis : int
{
    kControllerGravityAxis = 20,           // 20, 21, 22
    kControllerUserAccelerationAxis = 23,  // 23, 24, 25
    kControllerRotationRateAxis = 26,      // 26, 27, 28
    kControllerAttitudeAxis = 29,          // 29, 30, 31, 32: x, y, z, w
};

void PollGameControllers();
// One name per connected controller, in list order.
void GetGameControllerNames(dynamic_array<core::string>& names);
// "[extended|basic,wired|wireless|unknown] joystick N by vendor"; "unknown" for null.
core::string GameControllerName(const GCController* controller, int joystickNumber);
// Lets the joystick names of the engine come from the connected controllers.
void InstallGameControllerNames();

// The rotation from one direction onto another; the identity for a vector shorter than
// the float epsilon and for the same direction, (0, 0, 1, 0) for opposite ones.
Quaternionf ControllerFromToRotation(const Vector3f& from, const Vector3f& to);

// The clock of the rotation rate derived from gravity; the engine clock by default.
void SetGameControllerClock(Clock* clock);
// Forgets the framework, the pressed keys, the pause flags and the attitudes.
void ResetGameControllersForTests();
