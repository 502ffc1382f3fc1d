#pragma once
// The motion sensors of the classic input: the accelerometer at the frequency of the
// player settings, its latest sample turned to match the orientation the game's content
// is shown in and handed to the engine once per frame, and the gyroscope and device
// motion, which start only when enabled. Main thread only.

#include "Runtime/Math/Vector3.h"

// Graphics start-up (classic input manager on); a second start only (re)starts the
// gyroscope part.
void StartClassicSensors();
// When the application terminates, after the engine has shut down.
void StopClassicSensors();
// Once per frame, in this order, before the touches are published. The content
// orientation is the main view's, in ScreenOrientation numbers.
void ReadGyroAndMotion(int contentOrientation);
void ReadAccelerometer(int contentOrientation);

void SetGyroEnabled(bool enabled);
bool IsGyroAvailable();
// Always false: the system has no further sensor capability to report.
bool IsCompassAvailable();
bool AreClassicSensorsRunning();

// (x, y, z) as the user holds the device in the given content orientation: 2 gives
// (-x, -y, z), 3 (-y, x, z), 4 (y, -x, z), anything else unchanged.
Vector3f CorrectForContentOrientation(const Vector3f& value, int contentOrientation);

// The values of the last ReadGyroAndMotion; nothing in the engine reads them yet.
struct GyroAndMotionValues
{
    Vector3f gyroRotationRate{0.0f, 0.0f, 0.0f};
    Vector3f rotationRate{0.0f, 0.0f, 0.0f};
    Vector3f userAcceleration{0.0f, 0.0f, 0.0f};
    Vector3f gravity{0.0f, 0.0f, 0.0f};
    float attitude[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};
const GyroAndMotionValues& GetLastGyroAndMotion();
// The accelerometer update interval the manager was given, 0 when it was not started.
double GetAccelerometerUpdateIntervalForTests();
