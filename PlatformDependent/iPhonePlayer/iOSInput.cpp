#include "PlatformDependent/iPhonePlayer/iOSInput.h"

#include <atomic>

#include "Platform/UIKit/UIDevice.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/PlatformServices.h"
#include "Runtime/Concurrency/Mutex.h"

namespace
{
Vector3f s_LastAcceleration(0.0f, 0.0f, 0.0f);

// -1 not computed, else 0 or 1. The inputs never change while the process runs, so two
// threads that compute at once store the same answer.
std::atomic<int> s_ForceTouch{-1};
std::atomic<int> s_DevicePressure{-1};
std::atomic<int> s_TouchPressure{-1};

template <typename Compute>
bool Once(std::atomic<int>& cache, Compute compute)
{
    int value = cache.load(std::memory_order_relaxed);
    if (value < 0)
    {
        value = compute() ? 1 : 0;
        cache.store(value, std::memory_order_relaxed);
    }
    return value == 1;
}
}

Mutex& GetInputLock()
{
    static Mutex s_Lock;
    return s_Lock;
}

void AddAccelerationEvent(const Vector3f& acceleration, double)
{
    Mutex::AutoLock lock(GetInputLock());
    s_LastAcceleration = acceleration;
}

void ClearAccelerationEvents()
{
    Mutex::AutoLock lock(GetInputLock());
    s_LastAcceleration = Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f GetLastAcceleration()
{
    Mutex::AutoLock lock(GetInputLock());
    return s_LastAcceleration;
}

int GetDeviceOrientation()
{
    UIDevice& device = UIDevice::currentDevice();
    if (!device.isGeneratingDeviceOrientationNotifications())
        device.beginGeneratingDeviceOrientationNotifications();
    return device.orientation();
}

void StopDeviceOrientationNotifications()
{
    UIDevice& device = UIDevice::currentDevice();
    if (device.isGeneratingDeviceOrientationNotifications())
        device.endGeneratingDeviceOrientationNotifications();
}

bool IsOSVersionAtLeast9_1()
{
    return GetOSVersionNumber() >= 90100;
}

bool DeviceModelSupportsPressure()
{
    return NuvroDeviceSupportsStylus();
}

bool IsForceTouchAvailable()
{
    return Once(s_ForceTouch, [] { return UIScreen::mainScreen().forceTouchCapability() == 2; });
}

bool DeviceSupportsPressure()
{
    return Once(s_DevicePressure, [] { return IsOSVersionAtLeast9_1() && DeviceModelSupportsPressure(); });
}

bool SupportsTouchPressure()
{
    return Once(s_TouchPressure, [] { return IsForceTouchAvailable() || DeviceSupportsPressure(); });
}

void ResetTouchPressureCapabilitiesForTests()
{
    s_ForceTouch = -1;
    s_DevicePressure = -1;
    s_TouchPressure = -1;
}
