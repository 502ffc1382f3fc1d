// The device side of job-written geometry: mapping buffers for jobs, scheduling them in
// the geometry-job table, ending their fences, the shared dynamic chunks and the
// default-channel buffers.

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"

// Created by GetGeometryJobState on first need, so a device that never touches geometry jobs has
// none. Methods that merely clean up test the pointer instead of creating it.
struct GfxGeometryJobState
{
    // Filled by AddPendingJobFence and emptied by WaitOnPendingJobFences.
    std::vector<JobFence> pendingFences;
    // Buffers mapped for jobs whose fence has not ended yet.
    std::vector<std::pair<GfxBuffer*, void*>> mappedForJobs;
    // Index 0 is the vertex chunk and index 1 the index chunk. ReserveDynamicBufferSpace creates
    // and grows them, and ReleaseSharedDynamicChunks deletes them.
    GfxBuffer* sharedChunks[2] = {};
};

namespace
{
// The default element of kind 0 (16 bytes) and of kind 1 (normal 0, 0, -1 and tangent
// 1, 0, 0, -1).
constexpr uint8_t kDefaultElement0[16] = {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};
constexpr float kDefaultElement1[7] = {0.0f, 0.0f, -1.0f, 1.0f, 0.0f, 0.0f, -1.0f};
// These have to match the arrays above, since CreateDefaultChannelBuffer copies this many bytes
// per element: kind 1 is seven floats of four bytes, 28.
constexpr uint32_t kDefaultElementSizes[2] = {16, 28};
// Shared dynamic chunks start at this size so that small batches do not regrow them.
constexpr uint64_t kMinSharedChunkBytes = 64 * 1024;
// Doubling from 64 KiB lands exactly on this limit after ten steps.
constexpr uint64_t kMaxSharedChunkBytes = 64ull * 1024 * 1024;

// Gives 8 for 5, and 1 for 0. The stop at 0x80000000 keeps the shift from wrapping to zero, which
// would make the loop endless.
uint32_t RoundUpToPowerOfTwo(uint32_t value)
{
    uint32_t result = 1;
    while (result < value && result < 0x80000000u)
        result <<= 1;
    return result;
}

// Division is used instead of a bit mask because a stride need not be a power of two: offset 100
// with stride 12 becomes 108, the start of vertex 9. A stride of 0 or 1 returns the offset
// unchanged, which also avoids dividing by zero.
uint64_t AlignUpToStride(uint64_t offset, uint32_t stride)
{
    return stride <= 1 ? offset : (offset + stride - 1) / stride * stride;
}

// Repeats the default element for elementCount vertices in a static vertex buffer. The result is
// null when the device cannot create the buffer, and the caller owns it otherwise.
GfxBuffer* CreateDefaultChannelBuffer(GfxDevice& device, int kind, uint32_t elementCount)
{
    const uint32_t elementSize = kDefaultElementSizes[kind];
    std::vector<uint8_t> bytes(size_t(elementCount) * elementSize);
    const void* element = kind == 0 ? static_cast<const void*>(kDefaultElement0) : static_cast<const void*>(kDefaultElement1);
    for (uint32_t i = 0; i < elementCount; ++i)
        std::memcpy(bytes.data() + size_t(i) * elementSize, element, elementSize);
    GfxBufferDesc desc;
    desc.size = bytes.size();
    desc.target = kGfxBufferTargetVertex;
    desc.usage = kGfxBufferUsageStatic;
    desc.stride = elementSize;
    GfxBuffer* buffer = device.CreateBuffer(desc);
    if (buffer != nullptr)
        device.InitializeBuffer(buffer, bytes.data(), 0);
    return buffer;
}

// The highest fence of the records plus one.
template<class Instruction>
uint32_t EntriesNeeded(const Instruction* instructions, uint32_t count)
{
    // Fences index the table from 0, so a highest fence of 6 needs 7 entries. With no real fence
    // among the records the result is 0.
    uint32_t needed = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (instructions[i].fence != kNoGeometryJobFence)
            needed = std::max(needed, instructions[i].fence + 1);
    return needed;
}
}

GfxGeometryJobState& GfxDevice::GetGeometryJobState()
{
    if (m_GeometryJobState == nullptr)
        m_GeometryJobState = NuvroNew<GfxGeometryJobState>(kMemGfxDevice);
    return *m_GeometryJobState;
}

// Deletes both shared chunks but keeps the state object, so a later ReserveDynamicBufferSpace can
// create them again.
void GfxDevice::ReleaseSharedDynamicChunks()
{
    if (m_GeometryJobState == nullptr)
        return;
    for (GfxBuffer*& chunk : m_GeometryJobState->sharedChunks)
    {
        if (chunk != nullptr)
            DeleteBuffer(chunk);
        chunk = nullptr;
    }
    // The records may name a chunk that was just deleted, and a stale one could match a new buffer
    // at the same address.
    m_GeometryJobState->mappedForJobs.clear();
}

// Frees the bookkeeping but not the buffers it points to, so ReleaseSharedDynamicChunks has to run
// first.
void GfxDevice::DestroyGeometryJobState()
{
    NuvroDelete(m_GeometryJobState, kMemGfxDevice);
    m_GeometryJobState = nullptr;
}

void GfxDevice::AddPendingJobFence(const JobFence& fence)
{
    if (!fence.IsEmpty())
        GetGeometryJobState().pendingFences.push_back(fence);
}

// Ends a write begun for geometry jobs and then forgets its mapping. A null buffer is accepted, so
// callers can pass the result of a mapping that failed or was never theirs to end.
void GfxDevice::EndGeometryJobBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    if (buffer == nullptr)
        return;
    EndBufferWrite(buffer, bytesWritten);
    if (m_GeometryJobState == nullptr)
        return;
    auto& mapped = m_GeometryJobState->mappedForJobs;
    // Once the record is gone, the next schedule maps the buffer afresh and
    // ReserveDynamicBufferSpace may replace it.
    mapped.erase(std::remove_if(mapped.begin(), mapped.end(), [buffer](const auto& entry) { return entry.first == buffer; }), mapped.end());
}

// Fills just the empty slots, so repeated calls cost little and a creation that failed before is
// tried again.
void GfxDevice::CreateDefaultChannelBuffers()
{
    for (int kind = 0; kind < 2; ++kind)
        if (m_DefaultVertexBuffers[kind] == nullptr)
            m_DefaultVertexBuffers[kind] = CreateDefaultChannelBuffer(*this, kind, 1);
}

// Returns a buffer that supplies default values for at least vertexCount vertices, with its stride
// in outStride. Growth deletes the old buffer, so a pointer from an earlier call must not be kept.
// An outStride of 0 together with a buffer means that one element serves all vertices.
GfxBuffer* GfxDevice::GetScratchGfxBuffer(int kind, uint32_t vertexCount, uint32_t& outStride)
{
    outStride = 0;
    if (kind < 0 || kind > 1)
        return nullptr;
    CreateDefaultChannelBuffers();
    GfxBuffer*& buffer = m_DefaultVertexBuffers[kind];
    if (buffer == nullptr)
        return nullptr;
    // Zero-stride streams let every vertex read the one element.
    if (GetGraphicsCaps().hasZeroStrideVertexStreams)
        return buffer;
    const uint32_t elementSize = kDefaultElementSizes[kind];
    const uint32_t needed = std::max(vertexCount, 1u);
    // Rounding up to a power of two spares a rebuild for small increases: 1000 vertices of kind 1
    // get 1024 elements, 28672 bytes, which then serve up to 1024 vertices.
    if (buffer->GetBufferSize() / elementSize < needed)
    {
        // Past this many elements the buffer would not fit a 32-bit size.
        if (needed > 0xFFFFFFFFu / 32)
            return nullptr;
        DeleteBuffer(buffer);
        // The buffer variable refers to the device's own slot, so a failure leaves the slot null
        // and the next call starts again from a one-element buffer.
        buffer = CreateDefaultChannelBuffer(*this, kind, RoundUpToPowerOfTwo(needed));
        if (buffer == nullptr)
            return nullptr;
    }
    outStride = elementSize;
    return buffer;
}

// Hands out the shared chunk of the kind, replacing it when it is too small. The space starts at
// the beginning of the chunk and nothing is set aside between calls; growth invalidates the
// pointer returned earlier.
GfxBuffer* GfxDevice::ReserveDynamicBufferSpace(int bufferKind, uint32_t count, uint32_t stride)
{
    if (bufferKind < 0 || bufferKind > 1)
        return nullptr;
    // The product is taken in 64 bits so that a large count cannot wrap to a small size and pass
    // the limit check.
    const uint64_t bytes = uint64_t(count) * stride;
    if (bytes > kMaxSharedChunkBytes)
    {
        ErrorString("ReserveDynamicBufferSpace: the requested space exceeds the largest dynamic chunk");
        return nullptr;
    }
    GfxBuffer*& chunk = GetGeometryJobState().sharedChunks[bufferKind];
    if (chunk != nullptr && chunk->GetBufferSize() >= bytes)
        return chunk;
    // Growth starts from the current size and doubles: a request for 200000 bytes with no chunk
    // yet goes from 65536 over 131072 to 262144.
    uint64_t size = std::max<uint64_t>(kMinSharedChunkBytes, chunk != nullptr ? chunk->GetBufferSize() : 0);
    while (size < bytes)
        size *= 2;
    if (chunk != nullptr)
    {
        // Jobs may still be writing into the old chunk: it cannot be replaced before
        // their fence ends.
        for (const auto& mapped : GetGeometryJobState().mappedForJobs)
            if (mapped.first == chunk)
            {
                ErrorString("ReserveDynamicBufferSpace: the dynamic chunk is still being written by geometry jobs");
                return nullptr;
            }
        DeleteBuffer(chunk);
        chunk = nullptr;
    }
    GfxBufferDesc desc;
    desc.size = size_t(size);
    desc.target = bufferKind == 0 ? kGfxBufferTargetVertex : kGfxBufferTargetIndex;
    desc.usage = kGfxBufferUsageDynamic;
    desc.stride = bufferKind == 0 ? stride : 2;
    chunk = CreateBuffer(desc);
    if (chunk != nullptr)
        InitializeBuffer(chunk, nullptr, 0);
    return chunk;
}

// Maps the buffers of each instruction, stores the pointers in its data and chains its job to the
// entry of its fence.
void GfxDevice::ScheduleGeometryJobs(GeometryJobFunction function, const GeometryJobInstruction* instructions, uint32_t count)
{
    GfxGeometryJobs& table = GfxGeometryJobs::Get();
    // The table has to be large enough before the loop looks up entries by fence.
    table.Reserve(EntriesNeeded(instructions, count));
    for (uint32_t i = 0; i < count; ++i)
    {
        const GeometryJobInstruction& instruction = instructions[i];
        table.WithEntry(instruction.fence, [&](GfxGeometryJobs::Entry& entry) {
            entry.kind = GfxGeometryJobs::kMappedBuffers;
            entry.scheduled = true;
            void* vertices = nullptr;
            void* indices = nullptr;
            if (instruction.vertexBuffer != nullptr)
            {
                vertices = BeginBufferWrite(instruction.vertexBuffer, instruction.vertexOffset, instruction.vertexSize);
                // The buffer is recorded in the entry only if mapping worked, because a write that
                // never began must not be ended later.
                if (vertices != nullptr)
                {
                    entry.vertexBuffer = instruction.vertexBuffer;
                    entry.vertexBytes = instruction.vertexSize;
                }
            }
            if (instruction.indexBuffer != nullptr)
            {
                indices = BeginBufferWrite(instruction.indexBuffer, instruction.indexOffset, instruction.indexSize);
                if (indices != nullptr)
                {
                    entry.indexBuffer = instruction.indexBuffer;
                    entry.indexBytes = instruction.indexSize;
                }
            }
            if (instruction.data != nullptr)
            {
                // The pointers have to be in place before scheduling, since the job may start at
                // once. They are null where there is no buffer or mapping failed, and the job
                // function has to cope with that.
                instruction.data->vertices = vertices;
                instruction.data->indices = indices;
            }
            ScheduleChainedJob(entry.jobs, function, instruction.data, instruction.dependsOn);
        });
    }
}

// Places the output of count jobs in two chunks, maps these at most once and schedules one job per
// record under the fence. The function receives just userData and an index, so it has to reach its
// record through userData.
void GfxDevice::ScheduleDynamicGeometryJobs(GeometryJobFence fence, GeometryJobForEachFunction function, GeometryJobFunction completion, GeometryJobCombine combine,
    void* userData, DynamicGeometryJobRecord* records, uint32_t count, GfxBuffer* vertexChunk, GfxBuffer* indexChunk)
{
    // Lay the jobs out one after another, each write aligned to its own stride; a job
    // that writes nothing takes no space.
    std::vector<uint64_t> offsets(size_t(count) * 2);
    uint64_t vertexTotal = 0;
    uint64_t indexTotal = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const DynamicGeometryJobRecord& record = records[i];
        if (record.vertexCount != 0)
        {
            // Offsets are in bytes, vertices at i * 2 and indices at i * 2 + 1. If record 0 writes
            // 5 vertices of 20 bytes, record 1 with stride 12 starts at 108, not 100.
            vertexTotal = AlignUpToStride(vertexTotal, record.vertexStride);
            offsets[i * 2] = vertexTotal;
            vertexTotal += uint64_t(record.vertexCount) * record.vertexStride;
        }
        if (record.indexCount != 0)
        {
            indexTotal = AlignUpToStride(indexTotal, record.indexStride);
            offsets[i * 2 + 1] = indexTotal;
            indexTotal += uint64_t(record.indexCount) * record.indexStride;
        }
    }
    // When the jobs do not fit, nothing is mapped and the records get null pointers, but the jobs
    // still run. They have to test their pointers before writing.
    const bool fits = (vertexChunk == nullptr || vertexTotal <= vertexChunk->GetBufferSize()) && (indexChunk == nullptr || indexTotal <= indexChunk->GetBufferSize());
    if (!fits)
        ErrorString("ScheduleDynamicGeometryJobs: the jobs write past the end of their chunk");

    GfxGeometryJobState& state = GetGeometryJobState();
    GfxGeometryJobs& table = GfxGeometryJobs::Get();
    // A chunk its owner keeps mapped is written where the owner mapped it and stays mapped.
    bool ownerMapped[2] = {false, false};
    auto mapChunk = [&](GfxBuffer* chunk, uint64_t total, bool& byOwner) -> uint8_t* {
        if (chunk == nullptr || total == 0 || !fits)
            return nullptr;
        // The owner's mapping is looked up first, then one still open from an earlier schedule; a
        // new write begins only if neither exists, so a chunk is not mapped twice.
        if (void* owned = table.GetOwnerMapped(this, chunk))
        {
            byOwner = true;
            return static_cast<uint8_t*>(owned);
        }
        for (const auto& mapped : state.mappedForJobs)
            if (mapped.first == chunk)
                return static_cast<uint8_t*>(mapped.second);
        void* pointer = BeginBufferWrite(chunk, 0, size_t(total));
        if (pointer != nullptr)
            state.mappedForJobs.emplace_back(chunk, pointer);
        return static_cast<uint8_t*>(pointer);
    };
    uint8_t* vertices = mapChunk(vertexChunk, vertexTotal, ownerMapped[0]);
    uint8_t* indices = mapChunk(indexChunk, indexTotal, ownerMapped[1]);
    // Null here means there is no write for this call's fence to end: nothing was mapped, or the
    // mapping belongs to the owner.
    GfxBuffer* const unmapVertices = vertices != nullptr && !ownerMapped[0] ? vertexChunk : nullptr;
    GfxBuffer* const unmapIndices = indices != nullptr && !ownerMapped[1] ? indexChunk : nullptr;
    for (uint32_t i = 0; i < count; ++i)
    {
        DynamicGeometryJobRecord& record = records[i];
        record.vertices = record.vertexCount != 0 && vertices != nullptr ? vertices + offsets[i * 2] : nullptr;
        record.indices = record.indexCount != 0 && indices != nullptr ? indices + offsets[i * 2 + 1] : nullptr;
    }

    if (fence != kNoGeometryJobFence)
        table.Reserve(fence + 1);
    JobFence scheduled;
    const bool recorded = table.WithEntry(fence, [&](GfxGeometryJobs::Entry& entry) {
        entry.kind = GfxGeometryJobs::kMappedBuffers;
        entry.scheduled = true;
        entry.vertexBuffer = unmapVertices;
        entry.vertexBytes = uint32_t(vertexTotal);
        entry.indexBuffer = unmapIndices;
        entry.indexBytes = uint32_t(indexTotal);
        if (count != 0)
        {
            JobFence next;
            // The entry's current fence goes in as the dependency, so new jobs follow those
            // already under it. The separate variable keeps that fence intact while it is being
            // read.
            ScheduleJobForEachDepends(next, function, userData, count, completion, entry.jobs);
            entry.jobs = next;
        }
        scheduled = entry.jobs;
    });
    if (!recorded || count == 0)
    {
        // Without an entry (or jobs) nothing would end the work later: run it here.
        scheduled.Sync();
        for (uint32_t i = 0; i < count; ++i)
            function(userData, i);
        // The completion runs once even when there are no jobs.
        if (completion != nullptr)
            completion(userData);
        // With an entry, the buffers stay recorded there until the fence is ended; without one,
        // their writes have to end here.
        if (!recorded)
        {
            EndGeometryJobBufferWrite(unmapVertices, size_t(vertexTotal));
            EndGeometryJobBufferWrite(unmapIndices, size_t(indexTotal));
        }
    }
    // Runs on every path. The fence it gets is empty if no entry was found, since the work has
    // then already been done above.
    if (combine != nullptr)
        combine(scheduled, userData);
}

// Registers the pointer at which an owner keeps a buffer mapped. ScheduleDynamicGeometryJobs then
// writes through that pointer and neither begins nor ends a write itself.
void GfxDevice::SetOwnerMappedBuffer(GfxBuffer* buffer, void* mapped)
{
    if (buffer != nullptr)
        GfxGeometryJobs::Get().SetOwnerMapped(this, buffer, mapped);
}

// The fence is passed by reference and reset, so waiting again through the same variable does
// nothing.
void GfxDevice::WaitOnGeometryJobFence(GeometryJobFence& fence)
{
    if (fence == kNoGeometryJobFence)
        return;
    GfxGeometryJobs::Get().WaitFence(*this, fence);
    fence = kNoGeometryJobFence;
}

// Waits for fences 0 to fenceCount - 1, cut off at the table's capacity. Fence values held by
// callers are not reset here.
void GfxDevice::WaitOnAllGeometryJobFences(uint32_t fenceCount)
{
    GfxGeometryJobs& table = GfxGeometryJobs::Get();
    const uint32_t capacity = table.GetCapacity();
    for (uint32_t fence = 0; fence < fenceCount && fence < capacity; ++fence)
        table.WaitFence(*this, fence);
}

void GfxDevice::WaitOnPendingJobFences()
{
    if (m_GeometryJobState != nullptr)
    {
        std::vector<JobFence>& pending = m_GeometryJobState->pendingFences;
        // Syncs from the newest fence to the oldest; the list is cleared after the last one, so a
        // second call has none left to wait for.
        for (auto it = pending.rbegin(); it != pending.rend(); ++it)
            it->Sync();
        pending.clear();
    }
    if (HasGpuSampleQueue() && GetUncheckedRealGfxDevice() != nullptr)
        DrainGpuSamples(*GetUncheckedRealGfxDevice());
}

// Draws geometry written by jobs, once they are done. The ranges are relative to the job's own
// output, and args supplies where that output lies in the buffers.
void GfxDevice::DrawBuffersAfterGeometryJobs(GeometryJobFence fence, const GeometryJobDrawArgs& args, const DrawBuffersRange* ranges, int rangeCount)
{
    // The wait precedes the range check, so the fence is ended even when there is nothing to draw.
    WaitOnGeometryJobFence(fence);
    if (rangeCount <= 0)
        return;
    VertexStreamSource streams[kMaxVertexStreams];
    int streamCount = 1;
    streams[0].buffer = args.vertexBuffer;
    streams[0].stride = args.vertexStride;
    // Stream 0 is taken by the geometry, so the defaults can go into stream 1 or higher; other
    // values mean no default stream.
    if (args.defaultChannelStream > 0 && args.defaultChannelStream < kMaxVertexStreams)
    {
        uint64_t largest = 0;
        // The defaults must reach the highest vertex read: first vertex 10, count 20, base 100 and
        // offset 1000 need 1130 elements.
        for (int i = 0; i < rangeCount; ++i)
            largest = std::max<uint64_t>(largest, uint64_t(ranges[i].firstVertex) + ranges[i].vertexCount + ranges[i].baseVertex + args.vertexOffset);
        uint32_t stride = 0;
        // Clamping keeps a sum beyond 32 bits from being cut down to a small, wrong count.
        GfxBuffer* defaults = GetScratchGfxBuffer(0, uint32_t(std::min<uint64_t>(largest, 0xFFFFFFFFu)), stride);
        streams[args.defaultChannelStream].buffer = defaults;
        streams[args.defaultChannelStream].stride = stride;
        streamCount = args.defaultChannelStream + 1;
    }
    // Small range lists stay on the stack.
    constexpr int kStackRanges = 2000 / sizeof(DrawBuffersRange);
    DrawBuffersRange stackRanges[kStackRanges];
    std::vector<DrawBuffersRange> heapRanges;
    DrawBuffersRange* moved = stackRanges;
    if (rangeCount > kStackRanges)
    {
        heapRanges.resize(size_t(rangeCount));
        moved = heapRanges.data();
    }
    for (int i = 0; i < rangeCount; ++i)
    {
        // The shift is applied to a copy, because the caller's ranges are const.
        moved[i] = ranges[i];
        // indexOffset counts indices while the range wants bytes: offset 300 with 2-byte indices
        // adds 600.
        moved[i].firstIndexByte += args.indexOffset * args.indexSize;
        moved[i].baseVertex += args.vertexOffset;
    }
    DrawBuffers(args.indexBuffer, args.indexSize, streams, streamCount, moved, rangeCount, args.declaration);
}
