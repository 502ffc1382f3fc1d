#include "Runtime/Graphics/TransientBuffers.h"

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
constexpr uint64_t kVertexSizeGranule = 65536;
constexpr uint64_t kOtherSizeGranule = 2048;

dynamic_array<TransientBufferDesc>& InUseTransientBuffers()
{
    static dynamic_array<TransientBufferDesc> s_InUse(kMemGfxDevice);
    return s_InUse;
}
} // namespace

uint64_t RoundTransientBufferSize(int32_t kind, uint64_t size)
{
    const uint64_t granule = kind == kTransientVertexKind ? kVertexSizeGranule : kOtherSizeGranule;
    return (size + granule - 1) / granule * granule;
}

bool DeviceUsesScratchBuffers(const GfxDevice& device)
{
    switch (static_cast<int32_t>(device.GetRenderer()))
    {
    case 13:
    case 16:
    case 18:
    case 21:
    case 22:
    case 23:
        return true;
    default:
        return false;
    }
}

TransientBufferDesc AcquireTransientBuffer(GfxDevice&, int32_t kind, uint64_t size)
{
    TransientBufferDesc result;
    result.standalone = 1;
    result.kind = kind;
    // The devices of this build have no scratch memory of their own, so every device
    // borrows from the pool; the kind is the buffer's target.
    const uint64_t rounded = RoundTransientBufferSize(kind, size);
    if (RenderBufferManager* pool = GetRenderBufferManager())
        result.buffer = pool->GetTempGfxBuffer(rounded, static_cast<uint32_t>(kind), 0);
    if (result.buffer != nullptr)
        InUseTransientBuffers().push_back(result);
    return result;
}

void RecycleTransientBuffers()
{
    dynamic_array<TransientBufferDesc>& inUse = InUseTransientBuffers();
    RenderBufferManager* pool = GetRenderBufferManager();
    for (const TransientBufferDesc& desc : inUse)
        if (pool != nullptr)
            pool->ReleaseTempGfxBuffer(desc.buffer);
    inUse.clear();
}

void ReleaseAllTransientBuffers()
{
    RecycleTransientBuffers();
    InUseTransientBuffers().shrink_to_fit();
}

uint32_t GetTransientBuffersInUse()
{
    return static_cast<uint32_t>(InUseTransientBuffers().size());
}
