/*
 * Splits an instanced draw into chunks of at most the layout's maximum and takes each one through
 * sizing, upload allocation, fill, submit and draw, in that order. The sizes computed for a chunk
 * drive both the allocation and the buffer keys handed to the device. A fill can run as a job on
 * its own copy of the source, in which case the fence it reports has to reach the submit of the
 * same chunk. The sheet-driven draw sits on top of the chunk loop and only supplies the instance
 * count and two callbacks. The slot layout for render-node batches and the shader warm-up stand
 * beside that loop.
 */
#include "Runtime/GfxDevice/InstancedDrawing.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GpuProgramParamSet.h"
#include "Runtime/GfxDevice/InstanceBufferFill.h"
#include "Runtime/GfxDevice/InstancingLayout.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Nothing an instancing buffer may need comes near this; shader data beyond it is refused
// before any allocation.
constexpr uint64_t kMaxChunkBytes = 64ull << 20;

// Multiples pass unchanged: with a step of 32, 40 becomes 64 and 64 stays 64. The step must not be
// zero.
uint64_t RoundUp(uint64_t value, uint64_t step)
{
    return (value + step - 1) / step * step;
}

// One chunk's fill job: a copy of the source record and of the upload pointers, in one
// allocation the job owns and frees once it has written the chunk. The layout and what
// the source points to stay alive until the submission of the chunk has waited for it.
struct InstanceFillJob
{
    const InstancingLayout* layout;
    uint32_t first;
    uint32_t count;
    InstanceRecordFill fill;
    void** uploads; // as many as the layout has buffers, after the record
    void* record;   // after the upload pointers
};

void RunInstanceFillJob(void* data)
{
    InstanceFillJob* job = static_cast<InstanceFillJob*>(data);
    job->fill(*job->layout, job->uploads, job->first, job->count, job->record);
    NUVRO_FREE(kMemTempJobAlloc, job);
}

// Adapts the source fill to the InstanceRecordFill signature. The record must be an
// InstanceSource, because the cast cannot check it.
void FillFromInstanceSource(const InstancingLayout& layout, void* const* uploads, uint32_t first, uint32_t count, const void* record)
{
    FillInstanceBufferFromSource(layout, uploads, first, count, layout.fallback, *static_cast<const InstanceSource*>(record));
}
}

void ScheduleInstanceFillFromRecord(JobFence& fence, const InstancingLayout& layout, void* const* uploads, uint32_t first, uint32_t count,
    const void* record, size_t recordBytes, InstanceRecordFill fill)
{
    // Without a job system the chunk is filled here and no fence is reported.
    if (!JobSystemExists())
    {
        fill(layout, uploads, first, count, record);
        return;
    }
    const size_t buffers = layout.bufferKeys.size();
    // The pointer array starts right behind the job, at job + 1, so the job's size has to end on a
    // pointer boundary.
    static_assert(sizeof(InstanceFillJob) % alignof(void*) == 0);
    constexpr size_t kRecordAlignment = alignof(std::max_align_t);
    // Rounds up so that the record is aligned for any standard type. With a 40-byte job, 8-byte
    // pointers and an alignment of 16, two pointers end at 56 and the record starts at 64.
    const size_t recordOffset = (sizeof(InstanceFillJob) + sizeof(void*) * buffers + kRecordAlignment - 1) / kRecordAlignment * kRecordAlignment;
    void* memory = NUVRO_MALLOC_ALIGNED(kMemTempJobAlloc, recordOffset + recordBytes, kRecordAlignment);
    InstanceFillJob* job = static_cast<InstanceFillJob*>(memory);
    job->layout = &layout;
    job->first = first;
    job->count = count;
    job->fill = fill;
    job->uploads = reinterpret_cast<void**>(job + 1);
    job->record = static_cast<uint8_t*>(memory) + recordOffset;
    // The pointers are copied because DrawInstancedChunks overwrites its array for the next chunk,
    // and the caller's record may be gone when the job runs.
    std::memcpy(job->uploads, uploads, sizeof(void*) * buffers);
    std::memcpy(job->record, record, recordBytes);
    ScheduleJob(fence, &RunInstanceFillJob, job);
}

void ScheduleInstanceFillFromSource(JobFence& fence, const InstancingLayout& layout, void* const* uploads, uint32_t first, uint32_t count, const InstanceSource& source)
{
    static_assert(std::is_trivially_copyable_v<InstanceSource>, "the fill job copies its source as bytes");
    ScheduleInstanceFillFromRecord(fence, layout, uploads, first, count, &source, sizeof(source), &FillFromInstanceSource);
}

// On false, `sizes` may already be partly written and must not be used.
bool ComputeInstancingChunkSizes(const InstancingLayout& layout, uint32_t count, InstancingChunkSizes& sizes)
{
    const InstancingCaps& caps = GetInstancingCaps();
    const size_t buffers = layout.bufferKeys.size();
    // A count of zero would wrap in `count - 1` below, 255 is the length of the arrays in `sizes`,
    // and lastProperty is indexed in step with bufferKeys.
    if (count == 0 || buffers > 255 || layout.lastProperty.size() != buffers)
        return false;
    uint32_t drawCount = count;
    // 40 instances draw as 64, or as 50 when the layout's maximum is 50.
    if (layout.runtimeSized && (caps.flags & kInstancingFixedArraySize) != 0)
        drawCount = uint32_t(std::min<uint64_t>(layout.maxInstances, RoundUp(count, 32)));
    // When a caller asks for more than the maximum, the clamp above falls below the count; this
    // brings it back up.
    drawCount = std::max(drawCount, count);
    sizes.drawCount = drawCount;
    for (size_t i = 0; i < buffers; ++i)
    {
        sizes.keys[i] = layout.bufferKeys[i];
        const int last = layout.lastProperty[i];
        // A buffer without any placed property needs no bytes and keeps its key as it is.
        if (last < 0)
        {
            sizes.bytesNeeded[i] = 0;
            continue;
        }
        const InstancedProperty& p = layout.properties[size_t(last)];
        // The last instance ends where its furthest property ends, so only the instances before it
        // count with a full stride. The 64-bit product keeps large counts from wrapping before the
        // limit is tested.
        const uint64_t needed = uint64_t(count - 1) * p.stride + p.End();
        const uint64_t drawBytes = uint64_t(drawCount - 1) * p.stride + p.End();
        if (needed > kMaxChunkBytes || drawBytes > kMaxChunkBytes)
            return false;
        sizes.bytesNeeded[i] = uint32_t(needed);
        if (layout.runtimeSized)
        {
            const uint64_t size = (caps.flags & kInstancingExactSize) != 0 ? needed : RoundUp(drawBytes, 2048);
            // The low half of the key still identifies the buffer and the high half now holds its
            // size, which the limit above keeps well inside 32 bits.
            sizes.keys[i] = (layout.bufferKeys[i] & 0xFFFFFFFFull) | (size << 32);
        }
    }
    return true;
}

bool PrepareInstancingBuffers(const InstancingLayout& layout, GfxDevice& device, void** uploads, InstancingChunkSizes& sizes, uint32_t count)
{
    if (!ComputeInstancingChunkSizes(layout, count, sizes))
        return false;
    for (size_t i = 0; i < layout.bufferKeys.size(); ++i)
        uploads[i] = device.AllocateConstantBufferData(sizes.bytesNeeded[i]);
    return true;
}

void DrawInstancedChunks(const InstancingLayout& layout, GfxDevice& device, uint32_t total, InstanceChunkFill fill, InstanceChunkDraw draw, void* userData)
{
    // Comes before the early return, so a call that draws nothing still resets the winding.
    device.SetObjectFlipWinding(false);
    if (!layout.IsUsable() || layout.maxInstances == 0)
        return;
    void* uploads[255] = {};
    InstancingChunkSizes sizes;
    // 300 instances with a maximum of 128 give chunks starting at 0, 128 and 256, the last with 44
    // instances.
    for (uint32_t first = 0; first < total;)
    {
        const uint32_t count = std::min(total - first, layout.maxInstances);
        // A refusal ends the whole draw, but chunks already drawn stay drawn.
        if (!PrepareInstancingBuffers(layout, device, uploads, sizes, count))
            return;
        // Each chunk gets a new fence; a fill that writes directly leaves it as it is.
        JobFence fence;
        fill(first, count, fence, uploads, layout, userData);
        device.SubmitConstantBufferData(fence, uploads, sizes.keys, sizes.bytesNeeded, int(layout.bufferKeys.size()));
        draw(first, count, device, userData);
        first += count;
    }
}

uint32_t ComputeInstanceSlotLayout(const InstancingLayout& layout, uint32_t slotCount, InstanceSlotLayout& out)
{
    out = InstanceSlotLayout();
    const uint32_t probeBits = 0x7Fu << 4;       // built-ins 4 to 10
    const uint32_t occlusionBit = 1u << 11;
    const uint32_t lightmapBits = (1u << 12) | (1u << 13);
    // Any one of the seven probe built-ins reserves all seven slots, which with slot 0 makes 8.
    if ((layout.builtinMask & probeBits) != 0)
    {
        out.slotsPerInstance = 8;
        out.probeSlot = 1;
    }
    if ((layout.builtinMask & occlusionBit) != 0)
        out.occlusionSlot = out.slotsPerInstance++;
    // Either lightmap bit reserves two slots. With bits 4, 11 and 13 set, probes start at 1,
    // occlusion is 8, lightmaps are 9 and 10, and an instance takes 11 slots.
    if ((layout.builtinMask & lightmapBits) != 0)
    {
        out.lightmapSlot = out.slotsPerInstance;
        out.slotsPerInstance += 2;
    }
    return out.slotsPerInstance != 0 ? slotCount / out.slotsPerInstance : 0;
}

bool PrimeInstancingBuffersForWarmup(const InstancingLayout& layout, GfxDevice& device)
{
    if (!layout.runtimeSized || !layout.IsUsable())
        return false;
    void* uploads[255] = {};
    InstancingChunkSizes sizes;
    if (!PrepareInstancingBuffers(layout, device, uploads, sizes, layout.maxInstances))
        return false;
    // Writes only the first instance although the buffers are sized for the maximum. The fill is
    // called directly, so the submit below gets an empty fence.
    FillInstanceBufferFromSource(layout, uploads, 0, 1, nullptr, InstanceSource());
    device.SubmitConstantBufferData(JobFence(), uploads, sizes.keys, sizes.bytesNeeded, int(layout.bufferKeys.size()));
    return true;
}

void DrawMeshInstancedWithSheet(const InstancingLayout& layout, GfxDevice& device, const InstanceSource& source, InstanceChunkDraw draw, void* userData)
{
    const void* matrices = nullptr;
    int count = 0;
    const int matrixArray = GetGfxDeviceServices().getPropertyNameID("nuvro_ObjectToWorldArray");
    if (source.sheet == nullptr || !source.sheet->FindValues(matrixArray, 2, matrices, count) || count <= 0)
    {
        // Leaves the winding as the chunk loop would, so both ways out agree.
        device.SetObjectFlipWinding(false);
        return;
    }
    // The chunk loop's user data carries both the source and the caller's draw.
    struct Context
    {
        const InstanceSource* source;
        InstanceChunkDraw draw;
        void* userData;
    } context{&source, draw, userData};
    // The context can live on the stack because both callbacks run before this call returns, and a
    // scheduled job holds its own copy of the source, not a pointer to the context.
    DrawInstancedChunks(layout, device, uint32_t(count),
        [](uint32_t first, uint32_t n, JobFence& fence, void* const* uploads, const InstancingLayout& chunkLayout, void* user) {
            const Context& c = *static_cast<const Context*>(user);
            ScheduleInstanceFillFromSource(fence, chunkLayout, uploads, first, n, *c.source);
        },
        [](uint32_t first, uint32_t n, GfxDevice& chunkDevice, void* user) {
            const Context& c = *static_cast<const Context*>(user);
            c.draw(first, n, chunkDevice, c.userData);
        },
        &context);
}
