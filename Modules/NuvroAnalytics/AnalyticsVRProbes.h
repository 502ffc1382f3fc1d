#pragma once
// What the analytics events say of a VR device, one probe per fact. A device is present
// when one is given, active when it says so; without one, or while it is inactive, each
// probe answers its plain value: empty texts, 0, -1 for the stereo rendering mode, the
// mirror mode and the aspect ratio, and the zero vector. Callers pass the registered device
// (GetIVRDevice).

#include <cstdint>
#include <vector>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/CoreString.h"

class IVRDevice;

namespace NuvroEngine::Analytics
{
// Only while the device is active.
core::string GetVRDeviceName(IVRDevice* device);
core::string GetVRDeviceModel(IVRDevice* device);
float GetVRRefreshRate(IVRDevice* device);
float GetVRUserIpd(IVRDevice* device);
int32_t GetVRStereoRenderingMode(IVRDevice* device);

// Whenever a device is present. The mirror mode is 1 or 0; the field of view only when the
// device has one.
int32_t GetVRMirrorMode(IVRDevice* device);
float GetVRFieldOfView(IVRDevice* device);
float GetVRAspectRatio(IVRDevice* device);
float GetVRRenderScale(IVRDevice* device);
Vector3f GetVRPlayAreaDimensions(IVRDevice* device);
Vector3f GetVRTrackedAreaDimensions(IVRDevice* device);
// Fill the points with the boundary (emptied when the device has none); without a device
// the points are left as they are.
void GetVRPlayAreaGeometry(IVRDevice* device, std::vector<Vector3f>& points);
void GetVRTrackedAreaGeometry(IVRDevice* device, std::vector<Vector3f>& points);
} // namespace NuvroEngine::Analytics
