#pragma once
// Base of the device programs. The programs are created by the program factory and
// deleted through GfxDevice::DestroyGpuProgram.

#include <cstdint>

class GpuProgram
{
public:
    GpuProgram() = default;
    virtual ~GpuProgram() = default;
    virtual bool IsSupported() const { return !m_NotSupported; }

    int32_t m_ProgramKind = -1;
    bool m_NotSupported = true;
    int32_t m_SecondKind = 1;
    uint32_t m_VertexInputMask = 0;
    int32_t m_AttributeIndices[14] = {};
};
