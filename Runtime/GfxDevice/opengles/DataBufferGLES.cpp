/*
 * Creates, fills, maps and copies GL buffers, and recycles them through a pool that holds back a
 * buffer until the last frame that used it has completed. Acquire may give a buffer without GL
 * storage; the first upload, map or copy makes it. Users mark a buffer used in each frame the GPU
 * reads it, and its release compares that frame with the last completed one to choose the pending
 * or the free list. AdvanceFrame must run once a frame to move the counters, make pending buffers
 * reusable and trim idle ones.
 */
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"

#include <algorithm>

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
DataBufferPoolGLES* s_Pool = nullptr;

const GLenum kGLUsages[kDataBufferUsageCount] = {
    GL_STATIC_DRAW, GL_DYNAMIC_DRAW, GL_STREAM_DRAW, GL_STATIC_COPY, GL_STATIC_DRAW, GL_DYNAMIC_DRAW,
    GL_STREAM_DRAW, GL_STATIC_DRAW, GL_DYNAMIC_DRAW, GL_DYNAMIC_DRAW, GL_DYNAMIC_DRAW,
};
enum UploadGroup { kVertexGroup, kIndexGroup, kOtherGroup };
const UploadGroup kGroups[kDataBufferUsageCount] = {
    kVertexGroup, kVertexGroup, kVertexGroup, kOtherGroup, kIndexGroup, kIndexGroup,
    kIndexGroup, kOtherGroup, kOtherGroup, kOtherGroup, kOtherGroup,
};

// These usages get a buffer of exactly the requested size; the other valid ones may get a larger
// one.
bool IsExactSizeUsage(int usage)
{
    return usage == 1 || usage == 5 || usage == 9;
}

ApiLayerGLES* Api()
{
    return GetCurrentApiLayerGLES();
}
}

GLenum GetGLUsageOfDataBufferUsage(int usage)
{
    if (usage < 0 || usage >= kDataBufferUsageCount)
    {
        PrintConsole("ERROR: Invalid DataBufferGLES usage: %d", usage);
        return GL_DYNAMIC_DRAW;
    }
    return kGLUsages[usage];
}

int GetUploadKindOfDataBufferUsage(int usage)
{
    if (usage < 0 || usage >= kDataBufferUsageCount)
        return int(0xDEADDEAD);
    const GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
    // Where buffer copies exist and buffers need not stay on their own target, uploads go through
    // the copy-write target, so that an index buffer upload leaves the bound vertex array's index
    // binding alone. Usage 4 gives the index kind when bindBuffersToOwnTarget is set, otherwise
    // copy-write if available.
    switch (kGroups[usage])
    {
        case kVertexGroup: return gles.bindBuffersToOwnTarget ? kGLESBufferVertex : (gles.hasBufferCopy ? kGLESBufferCopyWrite : kGLESBufferVertex);
        case kIndexGroup: return gles.bindBuffersToOwnTarget ? kGLESBufferIndex : (gles.hasBufferCopy ? kGLESBufferCopyWrite : kGLESBufferIndex);
        default: return gles.hasBufferCopy ? kGLESBufferCopyWrite : kGLESBufferVertex;
    }
}

DataBufferGLES::DataBufferGLES(DataBufferPoolGLES& pool, uint64_t size, int usage, bool clear)
    : m_Pool(pool), m_Size(size), m_Usage(usage), m_GLUsage(GetGLUsageOfDataBufferUsage(usage))
{
    if (clear)
    {
        AllocateStorage(size, nullptr);
        if (ApiLayerGLES* api = Api())
            api->ClearBuffer(m_Name, GetUploadKindOfDataBufferUsage(m_Usage), 0, GLsizeiptr(size));
    }
}

DataBufferGLES::~DataBufferGLES()
{
    if (m_Name != 0)
        if (ApiLayerGLES* api = Api())
            api->DeleteBuffer(m_Name);
}

// The pool may destroy the buffer or hand it to someone else, so the caller must drop its pointer.
void DataBufferGLES::Release()
{
    m_Pool.ReleaseBuffer(this);
}

// Keeps an existing GL name and respecifies its storage, which discards the old contents. Without
// a layer nothing changes, so a new buffer still counts as having no storage.
void DataBufferGLES::AllocateStorage(uint64_t size, const void* data)
{
    ApiLayerGLES* api = Api();
    if (api == nullptr)
        return;
    const int kind = GetUploadKindOfDataBufferUsage(m_Usage);
    if (m_Name != 0)
        api->BufferData(m_Name, kind, GLsizeiptr(size), data, m_GLUsage);
    else
        m_Name = api->CreateBuffer(kind, GLsizeiptr(size), data, m_GLUsage);
    m_Size = size;
    m_AllocationFrame = m_Pool.GetCurrentFrame();
    m_StorageAllocated = true;
}

void DataBufferGLES::EnsureStorage(uint64_t size)
{
    if (m_StorageAllocated && m_Size >= size)
        return;
    AllocateStorage(size, nullptr);
}

void DataBufferGLES::Upload(uint64_t offset, uint64_t size, const void* data)
{
    if (!m_StorageAllocated)
    {
        // A first upload that covers the whole buffer creates and fills it in one call. For a
        // 1000-byte buffer, a first upload of 50 bytes at offset 100 allocates all 1000 bytes and
        // then writes the 50.
        if (offset == 0 && size == m_Size)
        {
            AllocateStorage(size, data);
            MarkWritten();
            return;
        }
        AllocateStorage(m_Size, nullptr);
    }
    if (data != nullptr)
        if (ApiLayerGLES* api = Api())
            api->BufferSubData(m_Name, GetUploadKindOfDataBufferUsage(m_Usage), GLintptr(offset), GLsizeiptr(size), data);
    MarkWritten();
}

namespace
{
bool RangeFits(uint64_t offset, uint64_t size, uint64_t total)
{
    // Subtracting avoids the overflow that offset + size could have. With a total of 100, offset
    // 90 and size 20 fail because 20 exceeds 10; offset 100 with size 0 fits.
    return offset <= total && size <= total - offset;
}
}

void* DataBufferGLES::Map(uint64_t offset, uint64_t size, GLbitfield access)
{
    if (!RangeFits(offset, size, m_Size))
    {
        ErrorString("DataBufferGLES: mapped range lies outside the buffer");
        return nullptr;
    }
    EnsureStorage(m_Size);
    ApiLayerGLES* api = Api();
    if (api == nullptr)
        return nullptr;
    // Remembered so that Unmap does not record a CPU write for a mapping that could only read.
    m_ReadOnlyMapping = (access & GL_MAP_READ_BIT) != 0 && (access & GL_MAP_WRITE_BIT) == 0;
    return api->MapBufferRange(m_Name, GetUploadKindOfDataBufferUsage(m_Usage), GLintptr(offset), GLsizeiptr(size), access);
}

void DataBufferGLES::FlushMapped(uint64_t offset, uint64_t size)
{
    if (!GetGraphicsCapsGLES().flushMappedRangesExplicitly)
        return;
    if (ApiLayerGLES* api = Api())
        api->FlushMappedBufferRange(m_Name, GetUploadKindOfDataBufferUsage(m_Usage), GLintptr(offset), GLsizeiptr(size));
}

void DataBufferGLES::Unmap()
{
    if (ApiLayerGLES* api = Api())
        api->UnmapBuffer(m_Name, GetUploadKindOfDataBufferUsage(m_Usage));
    if (!m_ReadOnlyMapping)
        MarkWritten();
    m_ReadOnlyMapping = false;
}

void DataBufferGLES::CopyFrom(DataBufferGLES& source, uint64_t sourceOffset, uint64_t destinationOffset, uint64_t size)
{
    if (!RangeFits(sourceOffset, size, source.m_Size) || !RangeFits(destinationOffset, size, m_Size))
    {
        ErrorString("DataBufferGLES: copied range lies outside a buffer");
        return;
    }
    EnsureStorage(m_Size);
    source.EnsureStorage(source.m_Size);
    if (ApiLayerGLES* api = Api())
        api->CopyBufferSubData(source.m_Name, m_Name, GLintptr(sourceOffset), GLintptr(destinationOffset), GLsizeiptr(size));
    MarkWritten();
}

void DataBufferGLES::MarkWritten()
{
    m_LastCpuWrite = m_Pool.GetCurrentFrame();
}

void DataBufferGLES::MarkUsed()
{
    m_LastGpuUse = m_Pool.GetCurrentFrame();
}

bool DataBufferGLES::IsInFlight() const
{
    // A buffer last used in frame 4 is in flight until frame 4 completes. One never marked used
    // has 0 here, which is not above the completed frame, so it can be reused at once.
    return m_LastGpuUse <= m_Pool.GetCurrentFrame() && m_LastGpuUse > m_Pool.GetLastCompletedFrame();
}

DataBufferPoolGLES::DataBufferPoolGLES() = default;

DataBufferPoolGLES::~DataBufferPoolGLES()
{
    for (DataBufferGLES* buffer : m_Pending)
        DestroyBuffer(buffer);
    for (auto& set : m_Free)
        for (auto& entry : set)
            DestroyBuffer(entry.second);
    if (ApiLayerGLES* api = Api())
        for (Fence& fence : m_Fences)
            if (api->glDeleteSync != nullptr)
                api->glDeleteSync(fence.sync);
}

DataBufferPoolGLES& DataBufferPoolGLES::Get()
{
    if (s_Pool == nullptr)
        s_Pool = NuvroNew<DataBufferPoolGLES>(kMemGfxDevice);
    return *s_Pool;
}

void DataBufferPoolGLES::Destroy()
{
    NuvroDelete(s_Pool, kMemGfxDevice);
    s_Pool = nullptr;
}

void DataBufferPoolGLES::DestroyBuffer(DataBufferGLES* buffer)
{
    NuvroDelete(buffer, kMemGfxDevice);
}

DataBufferGLES* DataBufferPoolGLES::Acquire(uint64_t size, int usage, bool clear)
{
    if (usage < 0 || usage >= kDataBufferUsageCount)
        return NuvroNew<DataBufferGLES>(kMemGfxDevice, *this, size, usage, clear);
    const uint64_t minimum = GetGraphicsCapsGLES().minBufferSize;
    const bool exact = IsExactSizeUsage(usage);
    // For usage 8, a request of 1000 and a minimum of 256, free buffers of 1000 to 1500 bytes
    // qualify and the smallest is taken; a request of 10 accepts only 256.
    const uint64_t wanted = exact ? size : std::max(size, minimum);
    const uint64_t limit = exact ? size : std::max(size * 3 / 2, minimum);
    auto& set = m_Free[usage];
    auto found = set.lower_bound(wanted);
    if (found != set.end() && found->first <= limit)
    {
        DataBufferGLES* buffer = found->second;
        set.erase(found);
        if (clear)
        {
            // A recycled buffer may never have had storage, and clearing needs a GL buffer.
            buffer->EnsureStorage(buffer->m_Size);
            if (ApiLayerGLES* api = Api())
                api->ClearBuffer(buffer->m_Name, GetUploadKindOfDataBufferUsage(usage), 0, GLsizeiptr(buffer->m_Size));
        }
        return buffer;
    }
    return NuvroNew<DataBufferGLES>(kMemGfxDevice, *this, wanted, usage, clear);
}

void DataBufferPoolGLES::ReleaseBuffer(DataBufferGLES* buffer)
{
    if (buffer == nullptr)
        return;
    // An invalid usage has no free list to index, so the buffer is destroyed instead of pooled.
    if (buffer->m_Usage < 0 || buffer->m_Usage >= kDataBufferUsageCount)
    {
        DestroyBuffer(buffer);
        return;
    }
    if (buffer->IsInFlight())
        m_Pending.push_back(buffer);
    else
        m_Free[buffer->m_Usage].emplace(buffer->m_Size, buffer);
}

void DataBufferPoolGLES::AdvanceFrame()
{
    ApiLayerGLES* api = Api();
    if (GetGraphicsCapsGLES().hasFence && api != nullptr && api->glFenceSync != nullptr)
    {
        // Fences complete in the order they were issued, so polling stops at the first unsignaled
        // one; the zero timeout keeps the CPU from waiting.
        while (!m_Fences.empty())
        {
            GLenum result = api->glClientWaitSync(m_Fences.front().sync, 0, 0);
            if (result != GL_ALREADY_SIGNALED)
                break;
            m_LastCompletedFrame = m_Fences.front().frame;
            api->glDeleteSync(m_Fences.front().sync);
            m_Fences.erase(m_Fences.begin());
        }
        // The fence carries the frame that is ending, so it is made before the frame counter
        // moves.
        m_Fences.push_back(Fence{api->glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0), m_CurrentFrame});
    }
    else
        ++m_LastCompletedFrame;
    ++m_CurrentFrame;

    for (size_t i = 0; i < m_Pending.size();)
    {
        DataBufferGLES* buffer = m_Pending[i];
        if (buffer->IsInFlight())
        {
            ++i;
            continue;
        }
        m_Free[buffer->m_Usage].emplace(buffer->m_Size, buffer);
        m_Pending.erase(m_Pending.begin() + long(i));
    }

    if (m_CurrentFrame % 10 != 0)
        return;
    for (auto& set : m_Free)
    {
        for (auto it = set.begin(); it != set.end();)
        {
            DataBufferGLES* buffer = it->second;
            const uint32_t idle = m_CurrentFrame - buffer->m_LastGpuUse;
            // Large buffers are freed sooner: 1000 bytes add about 0.17 and need 59 idle frames,
            // while 600,000 bytes reach the cap of 50 and need 9.
            const double bias = std::min(double(buffer->m_Size) * 0.00016666666, 50.0);
            if (double(idle) + bias >= 59.0 && !buffer->IsInFlight())
            {
                DestroyBuffer(buffer);
                it = set.erase(it);
            }
            else
                ++it;
        }
    }
}

void DataBufferPoolGLES::DropAll()
{
    auto forget = [](DataBufferGLES* buffer) {
        // With the name zeroed the destructor makes no GL call; the old number could belong to
        // another buffer in a new context.
        buffer->m_Name = 0;
        NuvroDelete(buffer, kMemGfxDevice);
    };
    for (DataBufferGLES* buffer : m_Pending)
        forget(buffer);
    m_Pending.clear();
    for (auto& set : m_Free)
    {
        for (auto& entry : set)
            forget(entry.second);
        set.clear();
    }
    m_Fences.clear();
}

size_t DataBufferPoolGLES::GetFreeCount(int usage) const
{
    return usage >= 0 && usage < kDataBufferUsageCount ? m_Free[usage].size() : 0;
}
