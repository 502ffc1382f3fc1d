/*
 * Logs the shader and creation calls of the threadable test device and keeps their arguments. Both
 * shader entries log one name, so a test counts program sets whichever way the values arrive, but
 * only the unpacked entry replaces the kept sheet pointers.
 */
#include "Runtime/GfxDevice/RecordingGfxThreadableDevice.h"

void RecordingGfxThreadableDevice::SetShadersThreadable(const GfxShaderProgramSet&, const ShaderPropertySheet* localProperties, const ShaderPropertySheet* globalProperties)
{
    Record("SetShadersThreadable");
    m_LastShaderSheets[0] = localProperties;
    m_LastShaderSheets[1] = globalProperties;
}

void RecordingGfxThreadableDevice::SetShadersThreadablePacked(const GfxShaderProgramSet& programs, const uint8_t* const* packedValues, const uint32_t* packedSizes)
{
    Record("SetShadersThreadable");
    for (int stage = 0; stage < GfxShaderProgramSet::kStageCount; ++stage)
    {
        // A stage without a program gives an empty range, which clears the bytes kept from an
        // earlier call.
        const uint8_t* values = programs.programs[stage] != nullptr ? packedValues[stage] : nullptr;
        m_LastPackedValues[stage].assign(values, values != nullptr ? values + packedSizes[stage] : values);
    }
}

void RecordingGfxThreadableDevice::OnDeviceCreated(bool onRenderThread)
{
    Record("OnDeviceCreated"); ++m_OnDeviceCreatedCount[onRenderThread ? 1 : 0]; GfxThreadableDevice::OnDeviceCreated(onRenderThread);
}
