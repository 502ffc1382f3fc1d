/*
 * Hands out ranges of Metal buffers for the current frame and recycles the buffers behind them.
 * Allocate places a range in the current block, or has StartNewBlock queue that block and find
 * another: a completed one from the front of the queue, a new one, or the oldest with a fresh
 * buffer. BeginFrame turns the number of blocks started into a target queue length, which then
 * decides when StartNewBlock may reuse and how far the surplus check may shrink the queue. Frame
 * stamps compared with the last completed frame tell whether the GPU may still read a block.
 */
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/metal/MetalFrame.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Heap buffers are private: the options carry the storage mode in bits 4-7.
constexpr MTLResourceOptions kPrivateOptions = MTLResourceStorageModePrivate;

double ScratchClock()
{
    // Without a clock service the time stays 0, so the 10-second window never ends and the
    // averages run over the buffer's whole life.
    const GfxDeviceServices& services = GetGfxDeviceServices();
    return services.getElapsedSeconds != nullptr ? services.getElapsedSeconds() : 0.0;
}

bool GpuIsDoneWith(int32_t frameStamp)
{
    // The comparison is strict: with frame 5 as the last completed one, blocks stamped 4 count as
    // done and blocks stamped 5 do not yet.
    return frameStamp < GetMetalLastCompletedFrame();
}

// Gives 8 MB for 5 MB and 1 for 0. Doubling stops at 0x80000000, since one more shift would wrap
// to 0 and the loop would not end.
uint32_t NextPowerOfTwo(uint32_t value)
{
    uint32_t result = 1;
    while (result < value && result < 0x80000000u)
        result <<= 1;
    return result;
}
}

void MetalRetiredBlocks::Trim(bool force)
{
    if (!force && GetMetalCurrentFrame() % 10 != 0)
        return;
    for (auto it = m_Blocks.begin(); it != m_Blocks.end();)
    {
        if (force || GpuIsDoneWith((*it)->frameStamp))
            it = m_Blocks.erase(it);
        else
            ++it;
    }
}

// The heap size starts as the minimum block size. The heap itself is made with the first
// heap-backed buffer, so SetHeapSize has to be called before that to have an effect.
MetalScratchBuffer::MetalScratchBuffer(MTLDevice& device, int32_t kind, uint32_t minimumBlockSize, uint32_t maximumQueuedBlocks, uint32_t keepMinimum,
    MetalRetiredBlocks* retired, bool deviceHasHeaps)
    : m_Device(device), m_Retired(retired), m_DeviceHasHeaps(deviceHasHeaps), m_Kind(kind), m_MinimumBlockSize(minimumBlockSize),
      m_MaximumQueued(maximumQueuedBlocks), m_KeepMinimum(keepMinimum), m_MinimumFree(maximumQueuedBlocks), m_HeapSize(minimumBlockSize)
{
    m_WindowStart = ScratchClock();
    Reset();
}

MetalScratchBuffer::~MetalScratchBuffer()
{
    Reset();
}

void MetalScratchBuffer::Reset()
{
    m_Queue.clear();
    m_Aliasable.clear();
    if (m_Current != nullptr)
    {
        // A current block the GPU may still read goes to the retired list when there is one. The
        // move leaves m_Current null, so the reset below frees the block only if it was not handed
        // over.
        if (!GpuIsDoneWith(m_Current->frameStamp) && m_Retired != nullptr)
            m_Retired->Push(std::move(m_Current));
        m_Current.reset();
    }
    m_Heap.reset();
    m_MinimumFree = m_MaximumQueued;
    m_CycleFrames = 0;
}

void* MetalScratchBuffer::Allocate(uint32_t size, MetalAllocation* result, uint32_t alignment)
{
    Mutex::AutoLock lock(m_Mutex);
    // Rounds up by division, so the alignment need not be a power of two: a fill of 100 aligned to
    // 64 gives 128. The sum is 64-bit, so offset + size cannot wrap in the checks below.
    auto aligned = [alignment](uint64_t offset) { return alignment != 0 ? (offset + alignment - 1) / alignment * alignment : offset; };
    uint64_t offset = aligned(m_Current != nullptr ? m_Current->fill : 0);
    // A block from an earlier frame is not continued even if it has room, because its single frame
    // stamp must cover every range in it.
    if (m_Current == nullptr || m_Current->frameStamp != GetMetalCurrentFrame() || offset + size > m_Current->length)
    {
        StartNewBlock(size);
        offset = m_Current != nullptr ? aligned(m_Current->fill) : 0;
    }
    // Checked again because the new block may have no buffer, or one shorter than the request.
    if (m_Current == nullptr || m_Current->buffer == nullptr || offset + size > m_Current->length)
        return nullptr;
    if (result != nullptr)
    {
        result->buffer = m_Current->buffer;
        result->storageMode = m_Current->buffer->storageMode();
        result->contents = m_Current->contents;
        result->offset = uint32_t(offset);
        result->size = size;
        result->frameStamp = GetMetalCurrentFrame();
    }
    // The fill moves past the range and its alignment padding. This also happens for private
    // storage, where the return value is null although the range was placed.
    m_Current->fill = uint32_t(offset + size);
    return m_Current->contents != nullptr ? m_Current->contents + offset : nullptr;
}

void MetalScratchBuffer::StartNewBlock(uint32_t size)
{
    // Blocks enter at the back, so the oldest is at the front and only that one needs testing for
    // completion.
    if (m_Current != nullptr)
        m_Queue.push_back(std::move(m_Current));
    std::unique_ptr<MetalScratchBlock> taken;
    // A target of 0 means no average is known yet, and a completed block may be reused at once.
    // Otherwise the queue first has to reach the target; with a target of 3, the third queued
    // block allows the first to return.
    if (m_TargetQueued == 0 || m_Queue.size() >= m_TargetQueued)
    {
        if (!m_Queue.empty() && GpuIsDoneWith(m_Queue.front()->frameStamp))
        {
            taken = std::move(m_Queue.front());
            m_Queue.pop_front();
            taken->fill = 0;
        }
    }
    if (taken != nullptr && taken->length >= size)
    {
        m_Current = std::move(taken);
    }
    else if (m_Queue.size() < m_MaximumQueued)
    {
        // The completed block is too short for this request. It goes back to the front, where a
        // smaller request can take it later.
        if (taken != nullptr)
            m_Queue.push_front(std::move(taken));
        m_Current = std::make_unique<MetalScratchBlock>();
        m_Current->kind = m_Kind;
        GiveNewBuffer(*m_Current, size);
    }
    else
    {
        // The queue is full: the oldest block is taken even while the GPU may read it; the
        // GPU keeps its own reference to the old buffer.
        if (taken == nullptr)
        {
            taken = std::move(m_Queue.front());
            m_Queue.pop_front();
        }
        m_Current = std::move(taken);
        GiveNewBuffer(*m_Current, size);
    }
    m_Current->fill = 0;
    m_Current->frameStamp = GetMetalCurrentFrame();
    // Counted for reused blocks as well as new ones, because the average measures how many blocks
    // a frame needs, not how many buffers were made.
    ++m_BlocksThisFrame;
}

void MetalScratchBuffer::GiveNewBuffer(MetalScratchBlock& block, uint32_t size)
{
    // With a 4 MB minimum, a 100-byte request gets 4 MB and a 5 MB request gets 8 MB.
    const uint32_t blockSize = size <= m_MinimumBlockSize ? m_MinimumBlockSize : NextPowerOfTwo(size);
    MTLBufferRef buffer;
    if (m_Kind == 5 && m_DeviceHasHeaps)
    {
        if (m_Heap == nullptr)
        {
            MTLHeapDescriptor descriptor;
            descriptor.storageMode = MTLStorageModePrivate;
            descriptor.size = m_Device.heapBufferSizeAndAlignWithLength(m_HeapSize, kPrivateOptions).size;
            m_Heap = m_Device.newHeapWithDescriptor(descriptor);
            if (m_Heap != nullptr)
            {
                m_Heap->setPurgeableState(MTLPurgeableStateVolatile);
                m_Heap->setLabel(FormatString("HeapScratchBuffer%d", m_Kind).c_str());
            }
        }
        if (m_Heap != nullptr)
            buffer = m_Heap->newBufferWithLength(blockSize, kPrivateOptions);
    }
    // Also reached when the heap could not be made or has no room. The buffer then comes from the
    // device with default options, so it has a CPU address and MarkAliasable turns it down.
    if (buffer == nullptr)
        buffer = m_Device.newBufferWithLength(blockSize, m_Kind == 6 ? MTLResourceCPUCacheModeWriteCombined : 0);
    ++m_BufferCounter;
    if (buffer != nullptr)
        buffer->setLabel(FormatString("ScratchBuffer%d_%i", m_Kind, m_BufferCounter).c_str());
    block.buffer = buffer;
    // A failed buffer leaves length 0 and no contents, which Allocate reports as null.
    block.length = buffer != nullptr ? uint32_t(buffer->length()) : 0;
    block.contents = buffer != nullptr ? static_cast<uint8_t*>(buffer->contents()) : nullptr;
}

void MetalScratchBuffer::BeginFrame()
{
    const int32_t frame = GetMetalCurrentFrame();
    // Further calls in the same frame do nothing, so the frame cycle advances once per frame.
    if (m_LastUpdateFrame == frame)
        return;
    m_LastUpdateFrame = frame;

    const double now = ScratchClock();
    // The window restarts before last frame's blocks are added, so those blocks open the new
    // window.
    if (now - m_WindowStart >= 10.0)
    {
        m_WindowStart = now;
        m_WindowFrames = 0;
        m_WindowBlocks = 0;
    }
    if (m_BlocksThisFrame > 0)
    {
        ++m_WindowFrames;
        m_WindowBlocks += m_BlocksThisFrame;
        m_BlocksThisFrame = 0;
        // Rounds to the nearest whole number: 5 blocks over 2 frames average 3, for a target of 9.
        // Frames that started no block are not counted and leave the average as it was.
        m_Average = uint32_t(std::floor(double(m_WindowBlocks) / double(m_WindowFrames) + 0.5));
        m_TargetQueued = 3 * m_Average;
    }

    Mutex::AutoLock lock(m_Mutex);
    uint32_t free = 0;
    for (const std::unique_ptr<MetalScratchBlock>& block : m_Queue)
        free += GpuIsDoneWith(block->frameStamp) ? 1u : 0u;
    // The lowest number of free blocks in the cycle shows how many were never needed, even in its
    // busiest frame.
    m_MinimumFree = std::min(m_MinimumFree, free);
    if (++m_CycleFrames >= 60)
    {
        const uint32_t m = std::min(free, m_MinimumFree);
        if (m >= 2)
        {
            // Frees about a third of the spare blocks per cycle, and at least one: 9 free blocks
            // allow 2, and 2 free blocks allow 1. A short lull thus does not throw away the whole
            // queue.
            uint32_t budget = std::max(1u, (m - 1) / 3);
            const uint32_t keep = m_KeepMinimum.load(std::memory_order_seq_cst);
            for (auto it = m_Queue.begin(); it != m_Queue.end() && budget > 0;)
            {
                // Tested again after each erase, so the queue does not shrink below the target or
                // the minimum to keep.
                const bool surplus = (m_TargetQueued == 0 || m_Queue.size() > m_TargetQueued) && m_Queue.size() > keep;
                if (!surplus)
                    break;
                if (GpuIsDoneWith((*it)->frameStamp))
                {
                    it = m_Queue.erase(it);
                    --budget;
                }
                else
                {
                    ++it;
                }
            }
        }
        m_MinimumFree = m_MaximumQueued;
        m_CycleFrames = 0;
    }

    // Buffers marked since the last update become aliasable only now. Before that, later heap
    // allocations could have shared their memory in the frame that marked them.
    if (!m_Aliasable.empty())
    {
        for (const MTLBufferRef& buffer : m_Aliasable)
            buffer->makeAliasable();
        m_Aliasable.clear();
    }
}

bool MetalScratchBuffer::MarkAliasable(const MetalAllocation& allocation)
{
    if (!m_DeviceHasHeaps || allocation.buffer == nullptr || allocation.buffer->heap() == nullptr)
        return false;
    // Allocations from one block share its buffer, so it is listed once. Marking one range affects
    // the whole buffer and thus the other ranges in it.
    if (std::find(m_Aliasable.begin(), m_Aliasable.end(), allocation.buffer) == m_Aliasable.end())
        m_Aliasable.push_back(allocation.buffer);
    return true;
}
