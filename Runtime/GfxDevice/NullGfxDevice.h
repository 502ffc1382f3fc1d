#pragma once
// The device of the null renderer, for a player on a machine without a graphics driver:
// every operation keeps the state callers read back (viewport, targets, buffers in
// memory) and draws nothing. It logs nothing and fails nothing; the tests' recording
// device is this device with a call log and failure hooks added.

#include "Runtime/GfxDevice/NullGfxDeviceBase.h"

class NullGfxDevice : public NullDeviceBase<GfxDevice>
{
public:
    NullGfxDevice() = default;
    ~NullGfxDevice() override = default;

    void SetShadersMainThread(const GfxShaderProgramSet& programs, const ShaderPropertySheet* localProperties, const ShaderPropertySheet* globalProperties) override;
};

// Lets InitializeGfxDevice create the null device when the selected rendering API is none.
void InstallNullGfxDevice();
