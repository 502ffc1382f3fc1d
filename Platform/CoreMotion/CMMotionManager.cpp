#include "Platform/CoreMotion/CMMotionManager.h"

namespace
{
struct MotionHardware
{
    bool accelerometer = false;
    bool gyro = false;
    bool deviceMotion = false;
    bool hasAccelerometerSample = false;
    bool hasGyroSample = false;
    bool hasDeviceMotionSample = false;
    CMAccelerometerData accelerometerSample;
    CMGyroData gyroSample;
    CMDeviceMotion deviceMotionSample;
    int managers = 0;
};

MotionHardware& Hardware()
{
    static MotionHardware s_Hardware;
    return s_Hardware;
}
} // namespace

CMMotionManager::CMMotionManager()
{
    ++Hardware().managers;
}

CMMotionManager::~CMMotionManager()
{
    --Hardware().managers;
}

bool CMMotionManager::isAccelerometerAvailable() const { return Hardware().accelerometer; }
bool CMMotionManager::isGyroAvailable() const { return Hardware().gyro; }
bool CMMotionManager::isDeviceMotionAvailable() const { return Hardware().deviceMotion; }

void CMMotionManager::startAccelerometerUpdates() { m_Accelerometer = Hardware().accelerometer; }
void CMMotionManager::startGyroUpdates() { m_Gyro = Hardware().gyro; }
void CMMotionManager::startDeviceMotionUpdates() { m_DeviceMotion = Hardware().deviceMotion; }

const CMAccelerometerData* CMMotionManager::accelerometerData() const
{
    const MotionHardware& hardware = Hardware();
    return m_Accelerometer && hardware.hasAccelerometerSample ? &hardware.accelerometerSample : nullptr;
}

const CMGyroData* CMMotionManager::gyroData() const
{
    const MotionHardware& hardware = Hardware();
    return m_Gyro && hardware.hasGyroSample ? &hardware.gyroSample : nullptr;
}

const CMDeviceMotion* CMMotionManager::deviceMotion() const
{
    const MotionHardware& hardware = Hardware();
    return m_DeviceMotion && hardware.hasDeviceMotionSample ? &hardware.deviceMotionSample : nullptr;
}

namespace MotionFeed
{
void SetHardware(bool accelerometer, bool gyro, bool deviceMotion)
{
    MotionHardware& hardware = Hardware();
    hardware.accelerometer = accelerometer;
    hardware.gyro = gyro;
    hardware.deviceMotion = deviceMotion;
}

void SetAccelerometerSample(const CMAccelerometerData& sample)
{
    Hardware().accelerometerSample = sample;
    Hardware().hasAccelerometerSample = true;
}

void SetGyroSample(const CMGyroData& sample)
{
    Hardware().gyroSample = sample;
    Hardware().hasGyroSample = true;
}

void SetDeviceMotionSample(const CMDeviceMotion& sample)
{
    Hardware().deviceMotionSample = sample;
    Hardware().hasDeviceMotionSample = true;
}

void Reset()
{
    const int managers = Hardware().managers;
    Hardware() = MotionHardware{};
    Hardware().managers = managers;
}

int LiveManagerCount()
{
    return Hardware().managers;
}
} // namespace MotionFeed
