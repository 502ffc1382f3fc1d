/*
 * Reads single facts from a VR device, with a guard before each read so that a missing device
 * yields a fixed value. The first five probes go through IsActive; the others need just a device,
 * plus one more check for the field of view. Nothing is cached, so two probes called in a row can
 * see the device in different states.
 */
#include "Modules/NuvroAnalytics/AnalyticsVRProbes.h"

#include "Runtime/Interfaces/ModuleInterfaces.h"

namespace NuvroEngine::Analytics
{
namespace
{
bool IsActive(IVRDevice* device)
{
    return device != nullptr && device->IsActive();
}
} // namespace

core::string GetVRDeviceName(IVRDevice* device)
{
    return IsActive(device) ? device->GetDeviceName() : core::string();
}

core::string GetVRDeviceModel(IVRDevice* device)
{
    return IsActive(device) ? device->GetDeviceModel() : core::string();
}

float GetVRRefreshRate(IVRDevice* device)
{
    return IsActive(device) ? device->GetRefreshRate() : 0.0f;
}

float GetVRUserIpd(IVRDevice* device)
{
    return IsActive(device) ? device->GetInterpupillaryDistance() : 0.0f;
}

int32_t GetVRStereoRenderingMode(IVRDevice* device)
{
    return IsActive(device) ? device->GetStereoRenderingMode() : -1;
}

int32_t GetVRMirrorMode(IVRDevice* device)
{
    if (device == nullptr)
        return -1;
    return device->GetMirrorMode() ? 1 : 0;
}

float GetVRFieldOfView(IVRDevice* device)
{
    // && binds tighter than ?:, so both checks must pass before the field of view is read.
    return device != nullptr && device->HasDeviceFieldOfView() ? device->GetFieldOfView() : 0.0f;
}

float GetVRAspectRatio(IVRDevice* device)
{
    return device != nullptr ? device->GetAspectRatio() : -1.0f;
}

float GetVRRenderScale(IVRDevice* device)
{
    return device != nullptr ? device->GetRenderScale() : 0.0f;
}

Vector3f GetVRPlayAreaDimensions(IVRDevice* device)
{
    return device != nullptr ? device->GetPlayAreaDimensions() : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f GetVRTrackedAreaDimensions(IVRDevice* device)
{
    return device != nullptr ? device->GetTrackedAreaDimensions() : Vector3f(0.0f, 0.0f, 0.0f);
}

void GetVRPlayAreaGeometry(IVRDevice* device, std::vector<Vector3f>& points)
{
    // When the device answers false, whatever the points held before or after the call is dropped,
    // so an old boundary cannot pass for the current one.
    if (device != nullptr && !device->GetPlayAreaGeometry(&points))
        points.clear();
}

void GetVRTrackedAreaGeometry(IVRDevice* device, std::vector<Vector3f>& points)
{
    if (device != nullptr && !device->GetTrackedAreaGeometry(&points))
        points.clear();
}
} // namespace NuvroEngine::Analytics
