/*
 * Imitates the motion sensors for CMMotionManager objects. One process-wide record holds which
 * sensors exist, the latest sample of each and the live managers; MotionFeed writes to it, and the
 * managers read from it. A manager has to be started while its sensor is present, after which
 * samples reach it in two ways: it can ask for the latest one, or a handler is called directly
 * from within the MotionFeed call that sets the sample.
 */
#include "Platform/CoreMotion/CMMotionManager.h"

#include <algorithm>
#include <vector>

namespace
{
// The has...Sample flags tell a sample that was fed from the default values that the sample
// members start with.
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
    std::vector<const CMMotionManager*> liveManagers;
};

// Never destroyed: managers held by other statics are destroyed at exit in an order no
// translation unit controls, and each leaves this list as it goes.
MotionHardware& Hardware()
{
    static MotionHardware* s_Hardware = new MotionHardware();
    return *s_Hardware;
}
} // namespace

CMMotionManager::CMMotionManager()
{
    ++Hardware().managers;
    // Registers the manager for handler calls; the destructor takes this pointer out again, so
    // that no later sample is delivered to a destroyed object.
    Hardware().liveManagers.push_back(this);
}

CMMotionManager::~CMMotionManager()
{
    --Hardware().managers;
    std::vector<const CMMotionManager*>& live = Hardware().liveManagers;
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

bool CMMotionManager::isAccelerometerAvailable() const { return Hardware().accelerometer; }
bool CMMotionManager::isGyroAvailable() const { return Hardware().gyro; }
bool CMMotionManager::isDeviceMotionAvailable() const { return Hardware().deviceMotion; }

// The sensor's presence is looked up at this moment. If it is absent the manager stays stopped,
// and making it available later does not start it; start has to be called again.
void CMMotionManager::startAccelerometerUpdates() { m_Accelerometer = Hardware().accelerometer; }
void CMMotionManager::startGyroUpdates() { m_Gyro = Hardware().gyro; }
void CMMotionManager::startDeviceMotionUpdates() { m_DeviceMotion = Hardware().deviceMotion; }

void CMMotionManager::startAccelerometerUpdatesToQueue(std::function<void(const CMAccelerometerData&)> handler)
{
    startAccelerometerUpdates();
    // Without the sensor the handler is dropped, and one from an earlier start is cleared with it.
    m_AccelerometerHandler = m_Accelerometer ? std::move(handler) : nullptr;
}

void CMMotionManager::startGyroUpdatesToQueue(std::function<void(const CMGyroData&)> handler)
{
    startGyroUpdates();
    m_GyroHandler = m_Gyro ? std::move(handler) : nullptr;
}

void CMMotionManager::startDeviceMotionUpdatesToQueue(std::function<void(const CMDeviceMotion&)> handler)
{
    startDeviceMotionUpdates();
    m_DeviceMotionHandler = m_DeviceMotion ? std::move(handler) : nullptr;
}

void CMMotionManager::DeliverAccelerometerSample(const CMAccelerometerData& sample) const
{
    // A manager started without a handler is skipped here and gets its samples through
    // accelerometerData.
    if (m_Accelerometer && m_AccelerometerHandler)
        m_AccelerometerHandler(sample);
}

void CMMotionManager::DeliverGyroSample(const CMGyroData& sample) const
{
    if (m_Gyro && m_GyroHandler)
        m_GyroHandler(sample);
}

void CMMotionManager::DeliverDeviceMotionSample(const CMDeviceMotion& sample) const
{
    if (m_DeviceMotion && m_DeviceMotionHandler)
        m_DeviceMotionHandler(sample);
}

// Null until the manager is started and a sample has been fed; a sample fed before the start
// counts too. The pointer leads into the shared record, so the next sample overwrites what it
// shows, and a caller that needs the old values must copy them.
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
// Affects later starts and the availability queries; managers already started keep running.
void SetHardware(bool accelerometer, bool gyro, bool deviceMotion)
{
    MotionHardware& hardware = Hardware();
    hardware.accelerometer = accelerometer;
    hardware.gyro = gyro;
    hardware.deviceMotion = deviceMotion;
}

void SetAccelerometerSample(const CMAccelerometerData& sample)
{
    // Stored before the handlers run, so a handler that asks for accelerometerData sees this
    // sample.
    Hardware().accelerometerSample = sample;
    Hardware().hasAccelerometerSample = true;
    // A handler may create a manager, which adds to the live list; looping over a copy keeps the
    // iteration valid, and the new manager does not get this sample.
    const std::vector<const CMMotionManager*> live = Hardware().liveManagers;
    for (const CMMotionManager* manager : live)
        manager->DeliverAccelerometerSample(sample);
}

void SetGyroSample(const CMGyroData& sample)
{
    Hardware().gyroSample = sample;
    Hardware().hasGyroSample = true;
    const std::vector<const CMMotionManager*> live = Hardware().liveManagers;
    for (const CMMotionManager* manager : live)
        manager->DeliverGyroSample(sample);
}

// Same order as for the other sensors: store the sample, then call the handlers over a copy of the
// list.
void SetDeviceMotionSample(const CMDeviceMotion& sample)
{
    Hardware().deviceMotionSample = sample;
    Hardware().hasDeviceMotionSample = true;
    const std::vector<const CMMotionManager*> live = Hardware().liveManagers;
    for (const CMMotionManager* manager : live)
        manager->DeliverDeviceMotionSample(sample);
}

void Reset()
{
    // The count and the list describe objects that still exist, so they are carried over the
    // reset; with the count back at 0, the next destructor would take it to -1. The managers' own
    // started flags and handlers are not touched, so a started manager returns null until the next
    // sample arrives and then goes on as before.
    const int managers = Hardware().managers;
    std::vector<const CMMotionManager*> live = Hardware().liveManagers;
    Hardware() = MotionHardware{};
    Hardware().managers = managers;
    Hardware().liveManagers = live;
}

int LiveManagerCount()
{
    return Hardware().managers;
}
} // namespace MotionFeed
