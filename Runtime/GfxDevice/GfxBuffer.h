#pragma once
// The buffer base of every device. Live buffers form an intrusive list through the
// device that created them (GfxDevice::LinkBuffer / UnlinkBuffer).

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

enum GfxBufferTarget : uint32_t
{
    kGfxBufferTargetVertex = 1 << 0,
    kGfxBufferTargetIndex = 1 << 1,
    kGfxBufferTargetCopySource = 1 << 2,
    kGfxBufferTargetCopyDestination = 1 << 3,
    kGfxBufferTargetStructured = 1 << 4,
    kGfxBufferTargetRaw = 1 << 5,
    kGfxBufferTargetAppend = 1 << 6,
    kGfxBufferTargetCounter = 1 << 7,
    kGfxBufferTargetIndirectArgs = 1 << 8,
    kGfxBufferTargetConstant = 1 << 9,
};

enum GfxBufferUsage : uint32_t
{
    kGfxBufferUsageStatic = 0,
    kGfxBufferUsageDynamic = 1,
    kGfxBufferUsageStream = 2,
};

struct GfxBufferDesc
{
    size_t size = 0;
    uint32_t target = 0;
    uint32_t usage = kGfxBufferUsageStatic;
    uint32_t reserved = 0;
    uint32_t stride = 0;
    ComputeBufferID id = 0;
    // A CPU fence (GfxDevice::InsertCPUFence) the buffer's deletion waits on; 0 for none.
    uint32_t cpuFence = 0;
};

class GfxBuffer
{
public:
    explicit GfxBuffer(const GfxBufferDesc& desc) : m_Desc(desc) {}
    virtual ~GfxBuffer() = default;

    const GfxBufferDesc& GetDesc() const { return m_Desc; }
    size_t GetBufferSize() const { return m_Desc.size; }
    uint32_t GetStride() const { return m_Desc.stride; }
    uint32_t GetTarget() const { return m_Desc.target; }

    GfxBuffer* m_PreviousBuffer = nullptr;
    GfxBuffer* m_NextBuffer = nullptr;
    // The threaded client's record of the buffer (its open mapped write); null elsewhere.
    void* m_ClientData = nullptr;

protected:
    GfxBufferDesc m_Desc;
};
