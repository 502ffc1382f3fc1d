/*
 * Manages the storage of a Metal buffer and keeps CPU writes apart from GPU use. Writes go through
 * BeginWrite and EndWrite: the first may move a dynamic buffer to a fresh chunk, the second stamps
 * the chunk with the current frame, and that stamp decides whether the next write may stay in
 * place. GPU writes are noted by RecordGpuWrite, and the compute accessors wait for them before
 * touching the contents. Compute buffers carry a 4-byte counter in front of their data, so data
 * offsets are shifted by m_CounterHeader.
 */
#include "Runtime/GfxDevice/metal/BufferMetal.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/metal/MetalCommandState.h"
#include "Runtime/GfxDevice/metal/MetalFrame.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

BufferMetal::BufferMetal(const GfxBufferDesc& desc, MetalBufferContext& context) : GfxBuffer(desc), m_Context(context)
{
}

BufferMetal::~BufferMetal()
{
    ReleaseStorage();
}

uint32_t BufferMetal::ChunkSize() const
{
    return uint32_t(m_Desc.size) + m_CounterHeader;
}

void BufferMetal::Relabel()
{
    if (!m_Name.empty() && m_Storage.buffer != nullptr)
        m_Storage.buffer->setLabel(m_Name);
}

void BufferMetal::ReleaseStorage()
{
    m_Storage = MetalAllocation();
    m_MappedOffset = m_MappedLength = -1;
    m_Reallocated = false;
    m_LastGpuWrite.reset();
    m_LastCounterWrite.reset();
    m_CounterHeader = 0;
    m_Scratch.reset();
    if (IsCompute())
    {
        auto found = m_Context.computeBuffers.find(m_Desc.id);
        // The entry is removed only if it still points here; another buffer may have registered
        // under the same id since.
        if (found != m_Context.computeBuffers.end() && found->second == this)
            m_Context.computeBuffers.erase(found);
    }
}

// Can be called again on a live buffer, because it first drops the old storage. With external
// storage nothing is allocated here, and the caller supplies the memory.
void BufferMetal::Initialize(const void* data, bool externalStorage)
{
    ReleaseStorage();
    m_OwnsStorage = !externalStorage;
    if (m_Desc.size == 0 && m_OwnsStorage)
    {
        PrintConsole("Metal: buffer with 0 size was requested\n");
        m_Desc.size = 1;
    }
    m_HasCounter = (m_Desc.target & kMetalCounterTargets) != 0;
    m_Dynamic = m_OwnsStorage && (IsCompute() || (m_Desc.usage != kGfxBufferUsageStatic && m_Desc.usage != kMetalBufferUsageGpuOnly));
    // Must come after ReleaseStorage, which zeroes the header, and before the first ChunkSize
    // call, so that the chunk has room for the counter.
    if (IsCompute())
        m_CounterHeader = 4;

    if (m_OwnsStorage && m_Context.device != nullptr)
    {
        const int32_t kind = IsCompute() ? 4 : (m_Desc.usage == kMetalBufferUsageGpuOnly ? 6 : 1);
        m_Scratch = std::make_unique<MetalScratchBuffer>(*m_Context.device, kind, ChunkSize(), m_Dynamic ? 16 : 1, m_Dynamic ? 4 : 1);
        // In this case BeginWrite finds no buffer yet and allocates one itself, so allocating here
        // as well would waste a chunk.
        const bool beginWriteAllocates = data != nullptr && m_Dynamic && m_Desc.usage != kMetalBufferUsageGpuOnly;
        if (!beginWriteAllocates)
            m_Scratch->Allocate(ChunkSize(), &m_Storage, 1);
        if (data != nullptr)
        {
            if (uint8_t* bytes = static_cast<uint8_t*>(BeginWrite(0, ChunkSize())))
            {
                // A new compute buffer starts with its counter at 0; the data follows at byte 4.
                if (IsCompute())
                    std::memset(bytes, 0, 4);
                std::memcpy(bytes + m_CounterHeader, data, m_Desc.size);
            }
            EndWrite();
        }
    }
    if (IsCompute())
    {
        SetName(FormatString("Compute_%d", int(m_Desc.id)).c_str());
        m_Context.computeBuffers[m_Desc.id] = this;
    }
    Relabel();
}

// Returns the CPU address of the range, or null if it lies outside the buffer or the memory is
// private. A length of 0 means everything from offset to the end.
void* BufferMetal::BeginWrite(size_t offset, size_t length)
{
    const size_t total = m_OwnsStorage ? ChunkSize() : m_Storage.size;
    if (length == 0)
        length = offset <= total ? total - offset : 0;
    // Subtracting instead of adding offset and length avoids wraparound: with 104 bytes, 8 bytes
    // at 100 fail because only 4 remain.
    if (offset > total || length > total - offset)
    {
        ErrorString(FormatString("Metal: buffer write of %zu bytes at %zu lies outside the buffer's %zu bytes", length, offset, total).c_str());
        return nullptr;
    }
    // With frame 7 last completed, a chunk stamped 7 or later is replaced, while one stamped 6 is
    // written in place.
    if (m_Dynamic && m_OwnsStorage && m_Scratch != nullptr && (m_Storage.buffer == nullptr || m_Storage.frameStamp >= GetMetalLastCompletedFrame()))
    {
        // The GPU may still read the chunk: continue in a fresh one.
        m_Scratch->BeginFrame();
        MetalAllocation next;
        m_Scratch->Allocate(ChunkSize(), &next, 1);
        const bool cpuVisible = next.buffer == nullptr || next.storageMode != MTLStorageModePrivate;
        // The old contents move along because a write may cover only part of the chunk; a new
        // counter value, for instance, must not lose the data behind it.
        if (cpuVisible && next.contents != nullptr && m_Storage.contents != nullptr)
            std::memcpy(next.contents + next.offset, m_Storage.contents + m_Storage.offset, std::min(next.size, m_Storage.size));
        m_Storage = next;
        m_Reallocated = true;
        Relabel();
    }
    m_MappedOffset = int64_t(offset);
    m_MappedLength = int64_t(length);
    if (m_Storage.contents == nullptr)
        return nullptr;  // private memory: the CPU has no address for it
    return m_Storage.contents + m_Storage.offset + offset;
}

void BufferMetal::EndWrite()
{
    m_Storage.frameStamp = GetMetalCurrentFrame();
    m_MappedOffset = m_MappedLength = -1;
    m_Reallocated = false;
}

void BufferMetal::Update(const void* data)
{
    if (data == nullptr || m_Scratch == nullptr)
        return;
    // Copies the full described size, so data must hold at least that many bytes. The counter in
    // front is left alone.
    if (uint8_t* bytes = static_cast<uint8_t*>(BeginWrite(m_CounterHeader, m_Desc.size)))
        std::memcpy(bytes, data, m_Desc.size);
    EndWrite();
}

// Metal does not allow a command buffer to be committed while an encoder is still open on it, so
// this precedes each commit here.
void BufferMetal::EndRenderPassIfOpen()
{
    if (m_Context.commandState == nullptr || !m_Context.commandState->IsRenderEncoderOpen())
        return;
    if (m_Context.endRenderPass)
        m_Context.endRenderPass();
    else
        m_Context.commandState->EndRenderEncoder();
}

// Takes the reference itself and clears it at the end, so a later call for the same write returns
// at once.
void BufferMetal::WaitForCommandBuffer(MTLCommandBufferRef& commandBuffer)
{
    if (commandBuffer == nullptr)
        return;
    MetalCommandState* state = m_Context.commandState;
    if (commandBuffer->status() < MTLCommandBufferStatusCommitted && state != nullptr)
    {
        // Still being encoded: send it off first.
        EndRenderPassIfOpen();
        // Cleared before the commit so that the block further down does not commit a second time
        // for the same write.
        m_GpuWritePending = false;
        state->Commit(kMetalWaitNone);
        // A committed command buffer accepts no more encoding, so later work needs a new one.
        state->EnsureCommandBuffer();
    }
    if (commandBuffer->isCommitted() && commandBuffer->status() <= MTLCommandBufferStatusScheduled)
        commandBuffer->waitUntilCompleted();
    if (m_GpuWritePending && state != nullptr)
    {
        EndRenderPassIfOpen();
        state->Commit(kMetalWaitCompleted);
        state->EnsureCommandBuffer();
        m_GpuWritePending = false;
    }
    commandBuffer.reset();
}

void BufferMetal::SetComputeData(const void* data, size_t offset, size_t length)
{
    if (data == nullptr)
        return;
    WaitForCommandBuffer(m_LastGpuWrite);
    // Often the same command buffer as the line before; it is then already complete and only the
    // reference is dropped.
    WaitForCommandBuffer(m_LastCounterWrite);
    if (uint8_t* bytes = static_cast<uint8_t*>(BeginWrite(offset + m_CounterHeader, length)))
        std::memcpy(bytes, data, length);
    EndWrite();
}

size_t BufferMetal::GetComputeData(void* destination, size_t length, size_t position)
{
    WaitForCommandBuffer(m_LastGpuWrite);
    if (destination == nullptr || m_Storage.contents == nullptr)
        return 0;
    const size_t stored = m_Storage.size > m_CounterHeader ? m_Storage.size - m_CounterHeader : 0;
    if (position >= stored)
        return 0;
    // Clamps to what is stored: with 104 bytes of storage and a 4-byte header, asking for 20 bytes
    // at 90 returns 10.
    const size_t count = std::min(length, stored - position);
    std::memcpy(destination, m_Storage.contents + m_Storage.offset + m_CounterHeader + position, count);
    return count;
}

void BufferMetal::SetCounterValue(uint32_t value)
{
    if (!m_HasCounter)
        return;
    WaitForCommandBuffer(m_LastCounterWrite);
    if (uint8_t* bytes = static_cast<uint8_t*>(BeginWrite(0, 4)))
        std::memcpy(bytes, &value, 4);
    EndWrite();
}

void BufferMetal::SetName(const char* name)
{
    m_Name = name != nullptr ? name : "";
    Relabel();
}

// Call this after encoding a GPU write to the buffer: the references let the CPU accessors wait
// for it, and the new stamp keeps a dynamic buffer from being overwritten in place too early.
void BufferMetal::RecordGpuWrite(const MTLCommandBufferRef& commandBuffer)
{
    m_Storage.frameStamp = GetMetalCurrentFrame();
    m_LastGpuWrite = commandBuffer;
    if (m_HasCounter)
        m_LastCounterWrite = commandBuffer;
    m_GpuWritePending = true;
}

// Points the given buffer at a new piece of the shared scratch memory, replacing its previous
// storage. The buffer's size becomes that of the allocation, while the size asked for is kept in
// m_RequestedSize.
void* MetalDynamicVBOScratchMemory::Acquire(BufferMetal& buffer, uint32_t size)
{
    m_RequestedSize = size;
    m_Last = MetalAllocation();
    void* memory = m_General.Allocate(size, &m_Last, 64);
    buffer.GetStorage() = m_Last;
    buffer.SetSize(m_Last.size);
    return memory;
}
