/*
 * Turns a buffer description into a usage code, then draws storage from the shared pool under that
 * code. Initialize and the two storage calls go through one private helper that keeps or swaps the
 * storage, while m_WrittenEnd records how far the current storage is written so that appends can
 * skip the swap. Compute kinds add zeroed storage, an entry with the owner and a compute record,
 * which the destructor undoes.
 */
#include "Runtime/GfxDevice/opengles/BufferGLES.h"

#include <algorithm>

#include "Runtime/GfxDevice/opengles/ApiGLESTypes.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
constexpr uint32_t kComputeKinds = 0x1F0;
constexpr uint32_t kCounterKinds = kGfxBufferTargetAppend | kGfxBufferTargetCounter;
constexpr int kCounterUsage = 9;
}

// Compute bits are tested first and index before vertex, so a structured vertex buffer on a device
// without compute gets 0, not a vertex code. Modes of 5 and up fall back to 5 for index and 1 for
// vertex.
int GetBufferUsageCodeGLES(uint32_t target, uint32_t usageMode)
{
    static const int kIndexCodes[5] = {4, 5, 6, 5, 5};
    static const int kVertexCodes[5] = {0, 1, 2, 3, 1};
    if (target & kComputeKinds)
        return (GetGraphicsCapsGLES().shaderFeatures & kGLESFeatureCompute) != 0 ? 9 : 0;
    if (target & kGfxBufferTargetIndex)
        return usageMode < 5 ? kIndexCodes[usageMode] : 5;
    if (target & kGfxBufferTargetVertex)
        return usageMode < 5 ? kVertexCodes[usageMode] : 1;
    return 0;
}

BufferGLES::BufferGLES(const GfxBufferDesc& desc, BufferOwnerGLES* owner)
    : GfxBuffer(desc), m_Owner(owner), m_UsageCode(GetBufferUsageCodeGLES(desc.target, desc.usage))
{
}

BufferGLES::~BufferGLES()
{
    if (m_Data != nullptr)
        m_Data->Release();
    if (m_Counter != nullptr)
        m_Counter->Release();
    if (m_Owner != nullptr && (m_Desc.target & kComputeKinds) != 0)
        m_Owner->UnregisterComputeBuffer(m_Desc.id);
    if (m_Compute != nullptr)
    {
        if (m_Owner != nullptr)
        {
            if (m_Compute->bindingSlot >= 0)
                m_Owner->ReleaseComputeBinding(m_Compute->bindingSlot, this);
            if (m_Compute->textureView.m_ID != 0)
                m_Owner->DeleteTexture(m_Compute->textureView);
        }
        NuvroDelete(m_Compute, kMemGfxDevice);
    }
}

void BufferGLES::AcquireOrKeep(DataBufferGLES*& buffer, uint64_t size, int usage, bool clear)
{
    if (buffer != nullptr && buffer->GetSize() >= size && !buffer->IsInFlight())
        return;
    if (buffer != nullptr)
        buffer->Release();
    buffer = DataBufferPoolGLES::Get().Acquire(size, usage, clear);
    if (usage == 3)
        buffer->EnsureStorage(buffer->GetSize());
}

void BufferGLES::AcquireOrKeepStorage(uint64_t size)
{
    AcquireOrKeep(m_Data, size, m_UsageCode, (m_Desc.target & kComputeKinds) != 0);
    m_WrittenEnd = kWholeStorage;
}

void BufferGLES::AcquireOrKeepStorageToWrite(uint64_t offset, uint64_t size)
{
    const uint64_t end = offset + size;
    const bool drawnOnly = (m_Desc.target & kComputeKinds) == 0;
    // With 64 bytes written, a write of 32 at offset 128 keeps the storage and moves the end to
    // 160, so the gap from 64 to 128 counts as written too. At kWholeStorage no real offset passes
    // this test.
    if (drawnOnly && m_Data != nullptr && offset >= m_WrittenEnd && m_Data->GetSize() >= end)
    {
        m_WrittenEnd = end;
        return;
    }
    // New storage holds the whole buffer, so that the writes after this one fit it too.
    const DataBufferGLES* before = m_Data;
    AcquireOrKeep(m_Data, std::max<uint64_t>(end, m_Desc.size), m_UsageCode, !drawnOnly);
    if (m_Data != before)
        m_WrittenEnd = 0;
    // Idle storage can be kept with later bytes in it, so the end must not move back: with 128
    // written, a write of 16 at offset 0 leaves it at 128.
    m_WrittenEnd = drawnOnly ? std::max(m_WrittenEnd, end) : kWholeStorage;
}

void BufferGLES::Initialize(const void* data)
{
    const DataBufferGLES* before = m_Data;
    AcquireOrKeep(m_Data, m_Desc.size, m_UsageCode, (m_Desc.target & kComputeKinds) != 0);
    // Fresh storage holds nothing this buffer wrote; compute kinds are read whole (zeroed).
    if (m_Data != before || m_WrittenEnd == 0)
        m_WrittenEnd = (m_Desc.target & kComputeKinds) != 0 ? kWholeStorage : 0;
    else
        m_WrittenEnd = kWholeStorage;
    if (m_Desc.target & kCounterKinds)
        AcquireOrKeep(m_Counter, 4, kCounterUsage, true);
    if (data != nullptr)
    {
        // The storage taken above holds the whole buffer: the upload writes every byte.
        m_WrittenEnd = kWholeStorage;
        m_Data->Upload(0, m_Desc.size, data);
    }
    // The record doubles as the mark of registration, so a repeated Initialize does not register
    // the id again.
    if ((m_Desc.target & kComputeKinds) != 0 && m_Compute == nullptr)
    {
        m_Compute = NuvroNew<ComputeRecord>(kMemGfxDevice);
        if (m_Owner != nullptr)
            m_Owner->RegisterComputeBuffer(m_Desc.id, this);
    }
}
