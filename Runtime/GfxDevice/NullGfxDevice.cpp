#include "Runtime/GfxDevice/NullGfxDevice.h"

#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/NullGfxDeviceBaseImpl.h"

template class NullDeviceBase<GfxDevice>;

namespace
{
GfxDevice* CreateNullGfxDevice()
{
    return new NullGfxDevice();
}
} // namespace

void NullGfxDevice::SetShadersMainThread(const GfxShaderProgramSet&, const ShaderPropertySheet*, const ShaderPropertySheet*)
{
}

void InstallNullGfxDevice()
{
    GetGfxDeviceServices().createNullDevice = &CreateNullGfxDevice;
}
