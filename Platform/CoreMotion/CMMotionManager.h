#pragma once
// The motion manager: accelerometer, gyroscope and device motion, each available or not,
// started and stopped with an update interval, and the latest sample of each while it
// runs. This machine has no sensors: the hardware and its samples come from a scripted
// feed (MotionFeed), absent by default, which tests and the player's input timeline fill.

#include <cstdint>
#include <functional>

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
    void stopAccelerometerUpdates() { m_Accelerometer = false, m_AccelerometerHandler = nullptr; }
    void startGyroUpdates();
    void stopGyroUpdates() { m_Gyro = false, m_GyroHandler = nullptr; }
    void startDeviceMotionUpdates();
    void stopDeviceMotionUpdates() { m_DeviceMotion = false, m_DeviceMotionHandler = nullptr; }
    // Updates to the main queue: the handler gets each sample the feed gives while the
    // sensor runs (the feed is played on the main thread, which stands for the queue).
    void startAccelerometerUpdatesToQueue(std::function<void(const CMAccelerometerData&)> handler);
    void startGyroUpdatesToQueue(std::function<void(const CMGyroData&)> handler);
    void startDeviceMotionUpdatesToQueue(std::function<void(const CMDeviceMotion&)> handler);
    bool isAccelerometerActive() const { return m_Accelerometer; }
    bool isGyroActive() const { return m_Gyro; }
    bool isDeviceMotionActive() const { return m_DeviceMotion; }

    // The latest sample while the sensor runs and the feed has given one; null otherwise.
    const CMAccelerometerData* accelerometerData() const;
    const CMGyroData* gyroData() const;
    const CMDeviceMotion* deviceMotion() const;

    // The feed's delivery of a sample to the running handlers.
    void DeliverAccelerometerSample(const CMAccelerometerData& sample) const;
    void DeliverGyroSample(const CMGyroData& sample) const;
    void DeliverDeviceMotionSample(const CMDeviceMotion& sample) const;

private:
    bool m_Accelerometer = false;
    bool m_Gyro = false;
    bool m_DeviceMotion = false;
    std::function<void(const CMAccelerometerData&)> m_AccelerometerHandler;
    std::function<void(const CMGyroData&)> m_GyroHandler;
    std::function<void(const CMDeviceMotion&)> m_DeviceMotionHandler;
};

// The scripted hardware of the process. Main thread only.
namespace MotionFeed
{
void SetHardware(bool accelerometer, bool gyro, bool deviceMotion);
// Each new sample also goes to the handlers of the managers whose sensor runs with one.
void SetAccelerometerSample(const CMAccelerometerData& sample);
void SetGyroSample(const CMGyroData& sample);
void SetDeviceMotionSample(const CMDeviceMotion& sample);
// No hardware, no samples.
void Reset();
// How many motion managers exist (tests check that stopping frees it).
int LiveManagerCount();
} // namespace MotionFeed
