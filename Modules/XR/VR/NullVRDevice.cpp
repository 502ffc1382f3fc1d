/*
 * Fills the device slot when empty, and clears only its own device.
 */
#include "Modules/XR/VR/NullVRDevice.h"

namespace
{
NullVRDevice s_Device;
} // namespace

void InstallNullVRDevice()
{
    if (GetIVRDevice() == nullptr)
        SetIVRDevice(&s_Device);
}

void UninstallNullVRDevice()
{
    if (GetIVRDevice() == &s_Device)
        SetIVRDevice(nullptr);
}
