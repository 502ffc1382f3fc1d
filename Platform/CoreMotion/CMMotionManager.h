#pragma once
// The motion manager: accelerometer, gyroscope and device motion, each available or not,
// started and stopped with an update interval, and the latest sample of each while it
// runs. This machine has no sensors: the hardware and its samples come from a scripted
// feed (MotionFeed), absent by default, which tests and the player's input timeline fill.

#include <cstdint>

struct CMAcceleration
{
    double x = 0.0, y = 0.0, z = 0.0;
};

struct CMRotationRate
{
    double x = 0.0, y = 0.0, z = 0.0;
};

struct CMQuaternion
{
    double x = 0.0, y = 0.0, z = 0.0, w = 1.0;
};

struct CMAccelerometerData
{
    CMAcceleration acceleration;
    double timestamp = 0.0;
};

struct CMGyroData
{
    CMRotationRate rotationRate;
    double timestamp = 0.0;
};

struct CMDeviceMotion
{
    CMQuaternion attitude;
    CMRotationRate rotationRate;
    CMAcceleration gravity;
    CMAcceleration userAcceleration;
    double timestamp = 0.0;
};

class CMMotionManager
{
public:
    CMMotionManager();
    ~CMMotionManager();
    CMMotionManager(const CMMotionManager&) = delete;
    CMMotionManager& operator=(const CMMotionManager&) = delete;

    bool isAccelerometerAvailable() const;
    bool isGyroAvailable() const;
    bool isDeviceMotionAvailable() const;

    double accelerometerUpdateInterval = 0.01;
    double gyroUpdateInterval = 0.01;
    double deviceMotionUpdateInterval = 0.01;

    void startAccelerometerUpdates();
    void stopAccelerometerUpdates() { m_Accelerometer = false; }
    void startGyroUpdates();
    void stopGyroUpdates() { m_Gyro = false; }
    void startDeviceMotionUpdates();
    void stopDeviceMotionUpdates() { m_DeviceMotion = false; }
    bool isAccelerometerActive() const { return m_Accelerometer; }
    bool isGyroActive() const { return m_Gyro; }
    bool isDeviceMotionActive() const { return m_DeviceMotion; }

    // The latest sample while the sensor runs and the feed has given one; null otherwise.
    const CMAccelerometerData* accelerometerData() const;
    const CMGyroData* gyroData() const;
    const CMDeviceMotion* deviceMotion() const;

private:
    bool m_Accelerometer = false;
    bool m_Gyro = false;
    bool m_DeviceMotion = false;
};

// The scripted hardware of the process. Main thread only.
namespace MotionFeed
{
void SetHardware(bool accelerometer, bool gyro, bool deviceMotion);
void SetAccelerometerSample(const CMAccelerometerData& sample);
void SetGyroSample(const CMGyroData& sample);
void SetDeviceMotionSample(const CMDeviceMotion& sample);
// No hardware, no samples.
void Reset();
// How many motion managers exist (tests check that stopping frees it).
int LiveManagerCount();
} // namespace MotionFeed
