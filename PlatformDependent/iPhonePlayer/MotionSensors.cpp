/*
 * Keeps one motion manager in a state shared by the whole file and turns its samples into engine
 * input. StartClassicSensors creates the manager, and its mere existence is what the other
 * functions take as "running", so they test the pointer before using it. Accelerometer samples
 * leave as acceleration events, while gyroscope and device-motion samples are stored and fetched
 * with GetLastGyroAndMotion. Vectors on both paths pass through CorrectForContentOrientation.
 * StopClassicSensors drops the manager, so the next start counts as a first one again.
 */
#include "PlatformDependent/iPhonePlayer/MotionSensors.h"

#include <memory>

#include "Platform/CoreMotion/CMMotionManager.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/ShellQueries.h"
#include "PlatformDependent/iPhonePlayer/iOSInput.h"

namespace
{
struct SensorState
{
    std::unique_ptr<CMMotionManager> manager;
    // Nothing in the engine changes it yet: the gyroscope runs at the system's pace.
    float gyroUpdateInterval = 0.0f;
    double accelerometerInterval = 0.0;
    GyroAndMotionValues values;
};

SensorState& Sensors()
{
    static SensorState s_State;
    return s_State;
}

Vector3f ToVector(double x, double y, double z)
{
    return Vector3f(float(x), float(y), float(z));
}
} // namespace

Vector3f CorrectForContentOrientation(const Vector3f& value, int contentOrientation)
{
    // Each turn is about the z axis, so z and the length are kept: (1, 0, 0.5) becomes (0, 1, 0.5)
    // for 3 and (0, -1, 0.5) for 4.
    switch (contentOrientation)
    {
        case 2: return Vector3f(-value.x, -value.y, value.z);
        case 3: return Vector3f(-value.y, value.x, value.z);
        case 4: return Vector3f(value.y, -value.x, value.z);
        default: return value;
    }
}

void StartClassicSensors()
{
    SensorState& state = Sensors();
    // Must be read before the manager is created; afterwards a first start could not be told from
    // a repeated one.
    const bool existed = state.manager != nullptr;
    if (!existed)
        state.manager = std::make_unique<CMMotionManager>();
    CMMotionManager& manager = *state.manager;
    // The device's start-up clears the flag; nothing in the engine sets it yet.
    const bool gyroEnabled = NuvroGyroscopeUpdatesEnabled();
    if (gyroEnabled && manager.isGyroAvailable())
    {
        manager.startGyroUpdates();
        manager.gyroUpdateInterval = state.gyroUpdateInterval;
    }
    if (gyroEnabled && manager.isDeviceMotionAvailable())
    {
        manager.startDeviceMotionUpdates();
        manager.deviceMotionUpdateInterval = state.gyroUpdateInterval;
    }
    // A repeated start leaves the accelerometer as it is, so a changed frequency takes effect only
    // after a stop and a new start.
    if (existed)
        return;
    const int32_t frequency = NuvroGetAccelerometerFrequency();
    // The lower bound keeps zero and negative frequencies out of the division and leaves the
    // recorded interval at 0.
    if (manager.isAccelerometerAvailable() && frequency >= 1)
    {
        // Divided as float and then widened, so 60 gives the value of 1.0f / 60.0f, which is not
        // equal to the double 1.0 / 60.0.
        const float interval = 1.0f / float(frequency);
        manager.accelerometerUpdateInterval = interval;
        state.accelerometerInterval = interval;
        manager.startAccelerometerUpdates();
    }
}

void StopClassicSensors()
{
    SensorState& state = Sensors();
    if (state.manager == nullptr)
        return;
    state.manager->stopGyroUpdates();
    state.manager->stopDeviceMotionUpdates();
    state.manager->stopAccelerometerUpdates();
    // The stored values outlive the manager; the next ReadGyroAndMotion finds none and resets
    // them.
    state.manager.reset();
    state.accelerometerInterval = 0.0;
}

void ReadAccelerometer(int contentOrientation)
{
    const SensorState& state = Sensors();
    if (state.manager == nullptr)
        return;
    const CMAccelerometerData* sample = state.manager->accelerometerData();
    if (sample == nullptr)
        return;
    const CMAcceleration& a = sample->acceleration;
    AddAccelerationEvent(CorrectForContentOrientation(ToVector(a.x, a.y, a.z), contentOrientation), sample->timestamp);
}

void ReadGyroAndMotion(int contentOrientation)
{
    SensorState& state = Sensors();
    // Starts from the defaults, not from the last values, so a source without a sample reads as
    // zero vectors and the attitude (0, 0, 0, 1) instead of keeping old data.
    GyroAndMotionValues values;
    if (state.manager != nullptr)
    {
        if (const CMGyroData* gyro = state.manager->gyroData())
            values.gyroRotationRate = ToVector(gyro->rotationRate.x, gyro->rotationRate.y, gyro->rotationRate.z);
        if (const CMDeviceMotion* motion = state.manager->deviceMotion())
        {
            values.rotationRate = ToVector(motion->rotationRate.x, motion->rotationRate.y, motion->rotationRate.z);
            values.userAcceleration = ToVector(motion->userAcceleration.x, motion->userAcceleration.y, motion->userAcceleration.z);
            values.gravity = ToVector(motion->gravity.x, motion->gravity.y, motion->gravity.z);
            values.attitude[0] = float(motion->attitude.x);
            values.attitude[1] = float(motion->attitude.y);
            values.attitude[2] = float(motion->attitude.z);
            values.attitude[3] = float(motion->attitude.w);
        }
    }
    values.gyroRotationRate = CorrectForContentOrientation(values.gyroRotationRate, contentOrientation);
    values.rotationRate = CorrectForContentOrientation(values.rotationRate, contentOrientation);
    values.userAcceleration = CorrectForContentOrientation(values.userAcceleration, contentOrientation);
    values.gravity = CorrectForContentOrientation(values.gravity, contentOrientation);
    state.values = values;
}

void SetGyroEnabled(bool enabled)
{
    // The manager is not touched here; StartClassicSensors reads the flag, so it has to be called
    // again when the sensors already run.
    NuvroSetGyroscopeUpdatesEnabled(enabled);
}

bool IsGyroAvailable()
{
    const SensorState& state = Sensors();
    // The manager answers this, so the result is false before a start and after a stop, whatever
    // the hardware.
    return state.manager != nullptr && state.manager->isGyroAvailable();
}

bool IsCompassAvailable()
{
    return false;
}

bool AreClassicSensorsRunning()
{
    return Sensors().manager != nullptr;
}

const GyroAndMotionValues& GetLastGyroAndMotion()
{
    // Refers to the shared state, which the next ReadGyroAndMotion overwrites; copy it to compare
    // two frames.
    return Sensors().values;
}

double GetAccelerometerUpdateIntervalForTests()
{
    return Sensors().accelerometerInterval;
}
