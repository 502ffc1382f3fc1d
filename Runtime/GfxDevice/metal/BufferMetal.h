#pragma once
// Vertex, index, constant and compute buffers on Metal. A buffer's memory is a chunk of a
// scratch buffer it owns. CPU writes never wait for the GPU: a dynamic buffer whose chunk
// a frame in flight may still read moves to a fresh chunk (starting as a copy of the old
// one) before it is written. CPU reads of compute buffers, which the GPU may write, wait
// for the command buffer that last wrote them. Render thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"

class MetalCommandState;
class BufferMetal;

// Buffer usage 4 keeps the data in GPU-only memory.
inline constexpr uint32_t kMetalBufferUsageGpuOnly = 4;
inline constexpr uint32_t kMetalComputeTargets = 0x1F0;
inline constexpr uint32_t kMetalCounterTargets = 0xC0;

// What buffers need of their device.
struct MetalBufferContext
{
    MTLDevice* device = nullptr;
    MetalCommandState* commandState = nullptr;
    // Ends the open render pass (keeping the targets) before a wait commits the frame.
    std::function<void()> endRenderPass;
    // Compute buffers by id.
    std::map<uint32_t, BufferMetal*> computeBuffers;
};

class BufferMetal : public GfxBuffer
{
public:
    BufferMetal(const GfxBufferDesc& desc, MetalBufferContext& context);
    ~BufferMetal() override;

    // Drops the old storage, makes the scratch buffer and the first chunk and, with data,
    // fills it. With external storage the buffer only views memory handed to it
    // (the dynamic vertex buffer's scratch memory).
    void Initialize(const void* data, bool externalStorage);
    // The CPU address of [offset, offset + length) of the chunk; length 0 means up to the
    // end. Null (and an error) for a range outside the buffer.
    void* BeginWrite(size_t offset, size_t length);
    // Bookkeeping after a write: the chunk is stamped with the current frame.
    void EndWrite();
    void Update(const void* data);
    void SetComputeData(const void* data, size_t offset, size_t length);
    // Copies at most up to the end of the stored data; returns the bytes copied.
    size_t GetComputeData(void* destination, size_t length, size_t position);
    void SetCounterValue(uint32_t value);
    void SetName(const char* name);
    void ReleaseStorage();
    // A pass or copy of this command buffer writes the buffer on the GPU.
    void RecordGpuWrite(const MTLCommandBufferRef& commandBuffer);

    const MetalAllocation& GetStorage() const { return m_Storage; }
    MetalAllocation& GetStorage() { return m_Storage; }
    void SetSize(size_t size) { m_Desc.size = size; }
    bool IsDynamic() const { return m_Dynamic; }
    bool OwnsStorage() const { return m_OwnsStorage; }
    bool HasCounter() const { return m_HasCounter; }
    uint32_t GetCounterHeader() const { return m_CounterHeader; }
    bool WasReallocated() const { return m_Reallocated; }
    int64_t GetMappedOffset() const { return m_MappedOffset; }
    const MetalScratchBuffer* GetScratch() const { return m_Scratch.get(); }
    const std::string& GetName() const { return m_Name; }
    bool IsGpuWritePending() const { return m_GpuWritePending; }

private:
    bool IsCompute() const { return (m_Desc.target & kMetalComputeTargets) != 0; }
    uint32_t ChunkSize() const;
    void WaitForCommandBuffer(MTLCommandBufferRef& commandBuffer);
    void EndRenderPassIfOpen();
    void Relabel();

    MetalBufferContext& m_Context;
    MetalAllocation m_Storage;
    std::unique_ptr<MetalScratchBuffer> m_Scratch;
    int64_t m_MappedOffset = -1, m_MappedLength = -1;
    bool m_Reallocated = false;
    std::string m_Name;
    bool m_Dynamic = false;
    bool m_OwnsStorage = true;
    uint32_t m_CounterHeader = 0;
    MTLCommandBufferRef m_LastGpuWrite;
    MTLCommandBufferRef m_LastCounterWrite;
    bool m_GpuWritePending = false;
    bool m_HasCounter = false;
};

// Backs the dynamic vertex buffer's BufferMetal with memory of the general scratch buffer.
class MetalDynamicVBOScratchMemory
{
public:
    explicit MetalDynamicVBOScratchMemory(MetalScratchBuffer& general) : m_General(general) {}
    virtual ~MetalDynamicVBOScratchMemory() = default;
    // Null when the memory cannot be had.
    virtual void* Acquire(BufferMetal& buffer, uint32_t size);
    const MetalAllocation& GetLastAllocation() const { return m_Last; }

private:
    MetalScratchBuffer& m_General;
    MetalAllocation m_Last;
    uint32_t m_RequestedSize = 0;
};
