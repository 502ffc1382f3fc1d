#pragma once
// The game controllers and motion sensors of the new input system. Controllers come from
// the game-controller framework, loaded at run time, and are registered and removed as
// they connect and disconnect; each keeps one state event. The accelerometer, gyroscope
// and device motion are devices with callbacks that send samples only between the
// commands ENBL and DSBL. Main thread.
//
// Controller state (STAT, format "IGC ", 108 bytes): buttons (uint32, bit i for button i)
// at 24, 16 button values (floats) at 28, four axes (left x, left y, right x, right y) at
// 92. Buttons: 0 up, 1 down, 2 left, 3 right, 6 and 7 the shoulders, 8 and 9 the
// triggers, 10 X, 11 Y, 12 A, 13 B, 14 pause.
// Sensor states (STAT, floats from 24): accelerometer "ACCL", gyroscope "GYRO", gravity
// "GRV ", linear acceleration "LACC" (x, y, z; 36 bytes) and attitude "ATTD" (x, y, z, w;
// 40 bytes).

#include <cstdint>

#include "PlatformDependent/iPhonePlayer/NewInputDevices.h"

inline constexpr uint32_t kGameControllerStateFormat = MakeInputFourCC('I', 'G', 'C', ' ');
inline constexpr int32_t kGameControllerStateEventSize = 108;
inline constexpr uint32_t kSensorCommandEnable = MakeInputFourCC('E', 'N', 'B', 'L');
inline constexpr uint32_t kSensorCommandDisable = MakeInputFourCC('D', 'S', 'B', 'L');
inline constexpr uint32_t kSensorCommandQueryEnabled = MakeInputFourCC('Q', 'E', 'N', 'B');
inline constexpr uint32_t kSensorCommandSamplingFrequency = MakeInputFourCC('S', 'M', 'P', 'L');

// Loads the framework, registers the connected controllers and observes connections.
void StartNewInputGameControllers(NewInputPlatformState& state);
// Removes the two observers; the controller devices stay registered.
void StopNewInputGameControllerObservers(NewInputPlatformState& state);
// Registers new controllers and removes the ones no longer connected.
void RefreshGameControllers(NewInputPlatformState& state);
// The seven-field description of a controller: product its vendor name ("Unknown" without
// one), capabilities {"controllerType":1} for the extended profile, else 0.
class GCController;
InputDeviceDescriptor DescribeGameController(const GCController& controller);

void StartNewInputSensors(NewInputPlatformState& state);
void StopNewInputSensors(NewInputPlatformState& state);
