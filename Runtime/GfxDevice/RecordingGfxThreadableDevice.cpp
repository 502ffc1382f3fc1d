#include "Runtime/GfxDevice/RecordingGfxThreadableDevice.h"

void RecordingGfxThreadableDevice::SetShadersThreadable(const GfxShaderProgramSet&, const ShaderPropertySheet*, const ShaderPropertySheet*)
{
    Record("SetShadersThreadable");
}

void RecordingGfxThreadableDevice::OnDeviceCreated(bool onRenderThread)
{
    Record("OnDeviceCreated"); ++m_OnDeviceCreatedCount[onRenderThread ? 1 : 0]; GfxThreadableDevice::OnDeviceCreated(onRenderThread);
}
