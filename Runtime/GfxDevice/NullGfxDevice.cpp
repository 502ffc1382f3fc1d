#include "Runtime/GfxDevice/NullGfxDevice.h"

#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDeviceBaseImpl.h"

template class NullDeviceBase<GfxDevice>;

namespace
{
GfxDevice* CreateNullGfxDevice()
{
    // The null device makes a surface of any format and draws nothing into it, so it
    // reports every format usable for every use: render textures (the shadow maps among
    // them) are then created as null surfaces instead of failing on every frame.
    GraphicsCaps& caps = GetGraphicsCaps();
    for (GraphicsFormat format = 1; format < kGraphicsFormatCount; ++format)
        caps.formatUsage[format] = ~0u;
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
