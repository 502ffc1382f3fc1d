#include "Runtime/GfxDevice/NullGfxDevice.h"

#include "Runtime/GfxDevice/GfxDeviceServices.h"

namespace
{
GfxDevice* CreateNullGfxDevice()
{
    return new NullGfxDevice();
}
} // namespace

NullGfxDevice::NullGfxDevice()
{
    SetRenderer(kGfxRendererNull);
    SetRecording(false);
}

void InstallNullGfxDevice()
{
    GetGfxDeviceServices().createNullDevice = &CreateNullGfxDevice;
}
