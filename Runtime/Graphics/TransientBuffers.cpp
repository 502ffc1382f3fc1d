/*
 * Hands out device memory for geometry in two ways. Whole buffers come from free lists of scratch
 * buffers or from the render buffer manager's pool, wait in an in-use list and go back when the
 * frame is recycled, after which their descriptors must not be used. Slices are cut from chunks
 * held in a per-thread record, so cutting needs no lock. The records also form one global list,
 * through which the chunks of all threads are deleted at once. The in-use and free lists are plain
 * statics without a lock, which is why acquiring and recycling must stay on one thread.
 */
#include "Runtime/Graphics/TransientBuffers.h"

#include <algorithm>
#include <atomic>

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
constexpr uint64_t kVertexSizeGranule = 65536;
constexpr uint64_t kOtherSizeGranule = 2048;

// Both minimums are whole multiples of their granules (16 x 65536 and 64 x 2048), so rounding
// leaves them unchanged.
constexpr uint64_t kMinVertexChunkBytes = 1048576;
constexpr uint64_t kMinOtherChunkBytes = 131072;

// Shared by all threads and atomic, since the first chunk may be made on any of them.
std::atomic<int32_t> s_SlicingMode{kTransientSlicesUndecided};
// Every thread's record, pushed once when the thread first asks; records live until the
// process ends.
std::atomic<ThreadTransientBuffers*> s_ThreadRecords{nullptr};
// Caches the thread's own entry of that list, so later lookups need no atomic access.
thread_local ThreadTransientBuffers* t_ThreadRecord = nullptr;

// Overwrites the descriptor without freeing what it held, so the caller deletes an old buffer
// first. If the device gives no buffer, the chunk stays null.
void CreateThreadChunk(GfxDevice& device, TransientBufferDesc& chunk, int32_t kind, uint64_t size)
{
    const uint64_t minimum = kind == kTransientVertexKind ? kMinVertexChunkBytes : kMinOtherChunkBytes;
    GfxBufferDesc desc;
    // A vertex request of 1,100,000 bytes exceeds the minimum and is rounded up to 17 granules,
    // 1,114,112 bytes.
    desc.size = size_t(RoundTransientBufferSize(kind, std::max(size, minimum)));
    desc.target = static_cast<uint32_t>(kind);
    desc.usage = kGfxBufferUsageDynamic;
    // Resetting clears the old scratch pointer before CreateScratchBuffer fills it in; the test
    // below relies on it to tell the two kinds of storage apart.
    chunk = TransientBufferDesc();
    chunk.kind = kind;
    chunk.buffer = device.CreateScratchBuffer(chunk.scratch, desc.size, kind, desc.usage);
    // Scratch memory is the storage; an ordinary buffer gets its own, without data.
    if (chunk.buffer != nullptr && chunk.scratch == nullptr)
        device.InitializeBuffer(chunk.buffer, nullptr, 0);
}

// Pooled buffers of scratch devices, per kind, between their frames of use.
dynamic_array<TransientBufferDesc>& FreeScratchBuffers(int32_t kind)
{
    static dynamic_array<TransientBufferDesc> s_Vertex(kMemGfxDevice);
    static dynamic_array<TransientBufferDesc> s_Other(kMemGfxDevice);
    // Every kind other than the vertex kind shares the second list.
    return kind == kTransientVertexKind ? s_Vertex : s_Other;
}

// Gives ReserveTransientSlice a plain function address that can be installed as the device's
// reserver.
void ReserveTransientSliceOnDevice(GfxDevice& device, int32_t kind, uint32_t count, uint32_t stride)
{
    ReserveTransientSlice(device, kind, count, stride);
}

dynamic_array<TransientBufferDesc>& InUseTransientBuffers()
{
    static dynamic_array<TransientBufferDesc> s_InUse(kMemGfxDevice);
    return s_InUse;
}
} // namespace

uint64_t RoundTransientBufferSize(int32_t kind, uint64_t size)
{
    const uint64_t granule = kind == kTransientVertexKind ? kVertexSizeGranule : kOtherSizeGranule;
    // Rounds up in integer arithmetic: 70,000 vertex bytes give 135,535 / 65,536 = 2 granules, or
    // 131,072 bytes. An exact multiple stays as it is and 0 stays 0.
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

TransientBufferDesc AcquireTransientBuffer(GfxDevice& device, int32_t kind, uint64_t size)
{
    TransientBufferDesc result;
    // Marks the descriptor as naming its own buffer, so ResolveTransientBuffer returns it
    // unchanged and its slice offset is 0.
    result.standalone = 1;
    result.kind = kind;
    const uint64_t rounded = RoundTransientBufferSize(kind, size);
    if (DeviceUsesScratchBuffers(device))
    {
        dynamic_array<TransientBufferDesc>& pooled = FreeScratchBuffers(kind);
        // A new buffer is made only when none is free. It passes through the free list and is
        // taken out again below, so new and reused buffers share one path.
        if (pooled.empty())
        {
            TransientBufferDesc made = result;
            made.buffer = device.CreateScratchBuffer(made.scratch, size_t(rounded), kind, kGfxBufferUsageDynamic);
            // A scratch device that gives no scratch memory borrows from the pool instead,
            // so that only buffers with scratch memory cycle through the free lists.
            if (made.buffer != nullptr && made.scratch == nullptr)
                device.DeleteBuffer(made.buffer);
            else if (made.buffer != nullptr)
                pooled.push_back(made);
        }
        if (!pooled.empty())
        {
            // The free list is not sorted by size. Whatever was returned last is taken, and its
            // scratch memory is renewed for the size wanted now.
            result = pooled.back();
            pooled.pop_back();
            device.RenewScratchMemory(result.scratch, result.buffer, size_t(rounded));
            // Mapped after the renewal, so that the address belongs to the memory of this frame.
            result.mappedData = device.MapScratchBuffer(result.buffer);
            InUseTransientBuffers().push_back(result);
            return result;
        }
    }
    // The kind is the pooled buffer's target.
    if (RenderBufferManager* pool = GetRenderBufferManager())
        result.buffer = pool->GetTempGfxBuffer(rounded, static_cast<uint32_t>(kind), 0);
    // A null buffer is never listed, so recycling has only real buffers to return. Buffers from
    // the pool leave mappedData null, and the caller has to map them.
    if (result.buffer != nullptr)
        InUseTransientBuffers().push_back(result);
    return result;
}

void RecycleTransientBuffers()
{
    dynamic_array<TransientBufferDesc>& inUse = InUseTransientBuffers();
    RenderBufferManager* pool = GetRenderBufferManager();
    // The scratch pointer tells where a buffer came from and therefore where it goes back to.
    for (const TransientBufferDesc& desc : inUse)
    {
        if (desc.scratch != nullptr)
            FreeScratchBuffers(desc.kind).push_back(desc);
        else if (pool != nullptr)
            pool->ReleaseTempGfxBuffer(desc.buffer);
    }
    inUse.clear();
}

void ReleaseAllTransientBuffers()
{
    // Runs first, so that scratch buffers still in use reach the free lists and are destroyed with
    // the others below.
    RecycleTransientBuffers();
    InUseTransientBuffers().shrink_to_fit();
    // These two kinds are enough to reach both free lists.
    for (int32_t kind : {kTransientVertexKind, kTransientIndexKind})
    {
        dynamic_array<TransientBufferDesc>& pooled = FreeScratchBuffers(kind);
        // Without a device nothing can be deleted, and the entries are only forgotten.
        if (HasGfxDevice())
            for (TransientBufferDesc& desc : pooled)
                DestroyTransientBuffer(GetGfxDevice(), desc);
        pooled.clear();
        pooled.shrink_to_fit();
    }
}

uint32_t GetTransientBuffersInUse()
{
    return static_cast<uint32_t>(InUseTransientBuffers().size());
}

ThreadTransientBuffers& GetThreadTransientBuffers()
{
    if (t_ThreadRecord == nullptr)
    {
        ThreadTransientBuffers* record = new ThreadTransientBuffers();
        record->next = s_ThreadRecords.load(std::memory_order_relaxed);
        // Lock-free push onto the list head. A failed exchange stores the current head in
        // record->next, so the loop body has nothing to do. The release order makes the finished
        // record visible to the acquiring load in ReleaseThreadTransientChunks.
        while (!s_ThreadRecords.compare_exchange_weak(record->next, record, std::memory_order_release, std::memory_order_relaxed))
        {
        }
        t_ThreadRecord = record;
    }
    return *t_ThreadRecord;
}

TransientSlicingMode GetTransientSlicingMode()
{
    return static_cast<TransientSlicingMode>(s_SlicingMode.load(std::memory_order_acquire));
}

// Scratch memory is tested first and wins over everything else. After that, only an OpenGL ES
// device without append support restarts.
TransientSlicingMode ChooseTransientSlicingMode(const GfxDevice& device, bool chunkAppendSupported)
{
    if (DeviceUsesScratchBuffers(device))
        return kTransientSlicesRestart;
    if (IsGLESRenderer(device.GetRenderer()) && !chunkAppendSupported)
        return kTransientSlicesRestart;
    return kTransientSlicesAppend;
}

void ResetTransientSlicingMode()
{
    s_SlicingMode.store(kTransientSlicesUndecided, std::memory_order_release);
}

// Works on the calling thread's record only. The result is left in the record's offset and end,
// and the next request of the same kind replaces it.
void ReserveTransientSlice(GfxDevice& device, int32_t kind, uint32_t count, uint32_t stride)
{
    ThreadTransientBuffers& record = GetThreadTransientBuffers();
    const bool vertices = kind == kTransientVertexKind;
    TransientBufferDesc& chunk = vertices ? record.vertexChunk : record.indexChunk;
    uint64_t& sliceOffset = vertices ? record.vertexSliceOffset : record.indexSliceOffset;
    uint64_t& sliceEnd = vertices ? record.vertexSliceEnd : record.indexSliceEnd;
    // Widened before multiplying: 70,000 x 70,000 would not fit in 32 bits.
    const uint64_t size = uint64_t(count) * stride;
    uint64_t usedEnd = sliceEnd;
    if (chunk.buffer == nullptr)
    {
        int32_t undecided = kTransientSlicesUndecided;
        if (s_SlicingMode.compare_exchange_strong(undecided, kTransientSlicesAppend, std::memory_order_acq_rel))
            s_SlicingMode.store(ChooseTransientSlicingMode(device, true), std::memory_order_release);
        CreateThreadChunk(device, chunk, kind, size);
        // A new chunk holds no earlier slice, whatever end the record still carries.
        usedEnd = 0;
    }
    // A stride of 0 counts as 1, which keeps the division below defined.
    const uint64_t step = stride != 0 ? stride : 1;
    // Starts the slice on a whole number of elements. With a previous end of 50 and a stride of 20
    // the candidate is 60, and four elements then occupy 60 to 140.
    const uint64_t candidate = (usedEnd + step - 1) / step * step;
    // A chunk that could not be made counts as 0 bytes, so a request that is not empty goes on to
    // the branch that tries to make it again.
    const uint64_t chunkSize = chunk.buffer != nullptr ? chunk.buffer->GetBufferSize() : 0;
    // Stays 0 unless the slice can be appended. In a chunk of 1,048,576 bytes with 1,000,000 used,
    // a slice of 60,000 does not fit behind the last one and starts at the front.
    uint64_t offset = 0;
    // Scratch memory is renewed for each slice, so the slice begins at 0 in either mode.
    if (chunk.scratch != nullptr)
        device.RenewScratchMemory(chunk.scratch, chunk.buffer, size_t(size));
    else if (GetTransientSlicingMode() == kTransientSlicesAppend && candidate + size <= chunkSize)
        offset = candidate;
    else if (size > chunkSize)
    {
        if (chunk.buffer != nullptr)
            device.DeleteBuffer(chunk.buffer);
        CreateThreadChunk(device, chunk, kind, size);
    }
    sliceOffset = offset;
    sliceEnd = offset + size;
}

TransientBufferDesc AllocateTransientSlice(GfxDevice& device, int32_t kind, uint32_t count, uint32_t stride)
{
    // Through the device, so that a threaded client moves the render thread's slice.
    InstallTransientSliceReserver();
    device.ReserveTransientSlice(kind, count, stride);
    TransientBufferDesc desc;
    desc.kind = kind;
    return ResolveTransientBuffer(desc);
}

TransientBufferDesc ResolveTransientBuffer(const TransientBufferDesc& desc)
{
    if (desc.standalone != 0 || desc.kind == 0)
        return desc;
    ThreadTransientBuffers& record = GetThreadTransientBuffers();
    // Only kind and buffer are filled in. The chunk's scratch pointer stays with the record that
    // owns it.
    TransientBufferDesc resolved;
    resolved.kind = desc.kind;
    resolved.buffer = desc.kind == kTransientVertexKind ? record.vertexChunk.buffer : record.indexChunk.buffer;
    return resolved;
}

uint64_t GetTransientSliceOffset(const TransientBufferDesc& desc)
{
    if (desc.standalone != 0 || desc.kind == 0)
        return 0;
    // Read at the time of the call, so it must be asked before this thread reserves another slice
    // of that kind.
    ThreadTransientBuffers& record = GetThreadTransientBuffers();
    return desc.kind == kTransientVertexKind ? record.vertexSliceOffset : record.indexSliceOffset;
}

void InstallTransientSliceReserver()
{
    // A reserver that is already set is kept.
    if (GetTransientSliceReserver() == nullptr)
        SetTransientSliceReserver(&ReserveTransientSliceOnDevice);
}

void DestroyTransientBuffer(GfxDevice& device, TransientBufferDesc& desc)
{
    // The scratch memory goes before the buffer it backs. Both pointers are cleared, so a second
    // call on the same descriptor does nothing.
    if (desc.scratch != nullptr)
        device.DestroyScratchMemory(desc.scratch);
    desc.scratch = nullptr;
    if (desc.buffer != nullptr)
        device.DeleteBuffer(desc.buffer);
    desc.buffer = nullptr;
}

void ReleaseThreadTransientChunks(GfxDevice& device)
{
    // Runs while no thread draws: the records are walked in place.
    for (ThreadTransientBuffers* record = s_ThreadRecords.load(std::memory_order_acquire); record != nullptr; record = record->next)
    {
        DestroyTransientBuffer(device, record->vertexChunk);
        DestroyTransientBuffer(device, record->indexChunk);
        // The records themselves stay, because each thread still holds a pointer to its own. A
        // null buffer sends the thread's next request down the path that makes a new chunk, while
        // the slicing mode already decided stays in force.
        record->vertexChunk = TransientBufferDesc();
        record->indexChunk = TransientBufferDesc();
        record->vertexSliceOffset = record->indexSliceOffset = 0;
        record->vertexSliceEnd = record->indexSliceEnd = 0;
    }
}
