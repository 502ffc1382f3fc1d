#pragma once
// The threadable sibling of RecordingGfxDevice, for tests of what a device behind the
// render thread does: the threadable null device (viewport, scissor, bound targets,
// buffer contents, sRGB write and wireframe kept) through the shared recording base
// (ordered call names), leaving every other operation to the shared default bodies.
// SetShadersMainThread is not overridden, so the threadable device's own refusal runs.

#include <vector>

#include "Runtime/GfxDevice/GfxShaderProgramSet.h"
#include "Runtime/GfxDevice/RecordingGfxDeviceBase.h"

class RecordingGfxThreadableDevice : public RecordingDeviceBase<NullGfxThreadableDevice>
{
public:
    RecordingGfxThreadableDevice() = default;
    ~RecordingGfxThreadableDevice() override = default;

    int GetOnDeviceCreatedCount(bool onRenderThread) const { return m_OnDeviceCreatedCount[onRenderThread ? 1 : 0]; }

    void SetShadersThreadable(const GfxShaderProgramSet& programs, const ShaderPropertySheet* localProperties, const ShaderPropertySheet* globalProperties) override;
    // Logged under the same name; the packed bytes of each stage are kept for the test.
    void SetShadersThreadablePacked(const GfxShaderProgramSet& programs, const uint8_t* const* packedValues, const uint32_t* packedSizes) override;
    const std::vector<uint8_t>& GetLastPackedValues(int stage) const { return m_LastPackedValues[stage]; }
    void OnDeviceCreated(bool onRenderThread) override;

private:
    int m_OnDeviceCreatedCount[2] = {};
    std::vector<uint8_t> m_LastPackedValues[GfxShaderProgramSet::kStageCount];
};
