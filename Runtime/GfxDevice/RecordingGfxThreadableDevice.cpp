#include "Runtime/GfxDevice/RecordingGfxThreadableDevice.h"

void RecordingGfxThreadableDevice::SetShadersThreadable(const GfxShaderProgramSet&, const ShaderPropertySheet* localProperties, const ShaderPropertySheet* globalProperties)
{
    Record("SetShadersThreadable");
    m_LastShaderSheets[0] = localProperties;
    m_LastShaderSheets[1] = globalProperties;
}

void RecordingGfxThreadableDevice::OnDeviceCreated(bool onRenderThread)
{
    Record("OnDeviceCreated"); ++m_OnDeviceCreatedCount[onRenderThread ? 1 : 0]; GfxThreadableDevice::OnDeviceCreated(onRenderThread);
}
