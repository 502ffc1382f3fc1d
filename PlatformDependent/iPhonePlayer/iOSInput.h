#pragma once
// Small engine-side pieces of the device input: the latest acceleration the scripts
// read, the device-orientation query and the touch-pressure capabilities, computed once.

#include "Runtime/Math/Vector3.h"

class Mutex;

// The input lock, recursive: the touch store and the acceleration share it.
Mutex& GetInputLock();

// The accelerometer's latest reading (any thread; the three components change together).
void AddAccelerationEvent(const Vector3f& acceleration, double timestamp);
void ClearAccelerationEvents();
Vector3f GetLastAcceleration();

// UIDeviceOrientation of the current device; starts its orientation notifications when
// they do not run yet.
int GetDeviceOrientation();
void StopDeviceOrientationNotifications();

// Each computed on first use and fixed for the process.
bool IsForceTouchAvailable();
bool DeviceSupportsPressure();
bool SupportsTouchPressure();
// The device table's pressure test: a device with a stylus.
bool DeviceModelSupportsPressure();
// iOS 9.1 or later.
bool IsOSVersionAtLeast9_1();

// Forgets the once-computed capabilities (tests stage several devices in one process).
void ResetTouchPressureCapabilitiesForTests();
