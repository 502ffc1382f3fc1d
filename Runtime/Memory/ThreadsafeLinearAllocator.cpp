#include "Runtime/Memory/ThreadsafeLinearAllocator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
constexpr uint64_t kLiveOne = uint64_t(1) << 32;
constexpr uint32_t kLiveMarker = 0xD06F0D;
constexpr uint32_t kFreedMarker = 0xCDCDCD;
constexpr uint64_t kFallbackBit = uint64_t(1) << 8;
// Used bytes of a block being reset under the mutex: any racing add sees it full.
constexpr uint64_t kClaimedUsed = 0x80000000u;
constexpr int32_t kWarningWithoutStackTrace = 0x40200;

uint32_t UsedOf(uint64_t value) { return static_cast<uint32_t>(value); }
uint32_t LiveOf(uint64_t value) { return static_cast<uint32_t>(value >> 32); }
uint32_t MarkerOf(uint64_t information) { return static_cast<uint32_t>(information >> 32) & 0xFFFFFF; }
uint32_t OffsetOf(uint64_t information) { return static_cast<uint32_t>(information >> 9) & 0x7FFFFF; }
uint32_t FrameSlotOf(uint64_t information) { return static_cast<uint32_t>(information >> 56) & 15; }
uint32_t PermittedAgeOf(uint64_t information) { return static_cast<uint32_t>(information >> 60); }

uint64_t ReadWord(const void* pointer, int wordsBefore)
{
    uint64_t word;
    std::memcpy(&word, static_cast<const char*>(pointer) - 8 * wordsBefore, sizeof(word));
    return word;
}

void WriteWord(void* pointer, int wordsBefore, uint64_t word)
{
    std::memcpy(static_cast<char*>(pointer) - 8 * wordsBefore, &word, sizeof(word));
}

void WarnWithoutStackTrace(const char* message)
{
    DebugStringToFile(message, __FILE__, __LINE__, kWarningWithoutStackTrace);
}

// The frame counter stripe of the calling thread, handed out in turn on first use.
thread_local int t_CounterStripe = -1;
std::atomic<int> s_NextCounterStripe{0};

int CounterStripe(int stripes)
{
    if (t_CounterStripe < 0)
        t_CounterStripe = s_NextCounterStripe.fetch_add(1, std::memory_order_relaxed) % stripes;
    return t_CounterStripe;
}

const char kDebugHint[] =
    "To Debug, enable the define: TLA_DEBUG_STACK_LEAK in ThreadsafeLinearAllocator. This will output the callstacks of the leaked allocations";
}

ThreadsafeLinearAllocator::ThreadsafeLinearAllocator(size_t blockSize, int maximumBlocks, bool lifetimeChecks, const char* name)
    : BaseAllocator(name)
    , m_BlockSize(blockSize)
    , m_LargestReplaceableSize(blockSize * 8)
    , m_MaximumBlocks(maximumBlocks)
    , m_Blocks(static_cast<Block*>(std::malloc(sizeof(Block) * static_cast<size_t>(maximumBlocks))))
    , m_LifetimeChecks(lifetimeChecks)
{
    if (m_Blocks == nullptr)
    {
        m_MaximumBlocks = 0;
        return;
    }
    for (int i = 0; i < m_MaximumBlocks; ++i)
        new (&m_Blocks[i]) Block{{nullptr}, {0}, {0}, {0}};
    Mutex::AutoLock lock(m_Mutex);
    AcquireNewBlock(0);
}

ThreadsafeLinearAllocator::~ThreadsafeLinearAllocator()
{
    Mutex::AutoLock lock(m_Mutex);
    int count = m_BlockCount.load();
    for (int i = 0; i < count; ++i)
        std::free(m_Blocks[i].memory.load());
    std::free(m_Blocks);
    m_Blocks = nullptr;
    m_BlockCount.store(0);
}

bool ThreadsafeLinearAllocator::ClaimIdleBlock(int index, uint64_t observed)
{
    if (LiveOf(observed) != 0)
        return false;
    return m_Blocks[index].usedAndLive.compare_exchange_strong(observed, kClaimedUsed, std::memory_order_acq_rel);
}

void ThreadsafeLinearAllocator::ReleaseClaimedBlock(int index)
{
    // Adds that raced with the claim stay counted; they see the block full and undo
    // themselves as wasted bytes.
    m_Blocks[index].wasted.store(0, std::memory_order_relaxed);
    m_Blocks[index].usedAndLive.fetch_sub(kClaimedUsed, std::memory_order_release);
}

bool ThreadsafeLinearAllocator::AcquireNewBlock(size_t needed)
{
    int count = m_BlockCount.load(std::memory_order_relaxed);
    int current = m_Current.load(std::memory_order_relaxed);
    int smallest = -1;
    for (int i = 0; i < count; ++i)
    {
        if (i == current)
            continue;
        uint64_t value = m_Blocks[i].usedAndLive.load(std::memory_order_acquire);
        if (LiveOf(value) != 0)
            continue;
        uint32_t size = m_Blocks[i].size.load(std::memory_order_relaxed);
        if (size >= needed)
        {
            if (!ClaimIdleBlock(i, value))
                continue;
            ReleaseClaimedBlock(i);
            m_Current.store(i, std::memory_order_release);
            return true;
        }
        if (smallest < 0 || size < m_Blocks[smallest].size.load(std::memory_order_relaxed))
            smallest = i;
    }

    size_t newSize = m_BlockSize;
    if (needed > m_BlockSize)
        newSize = (needed + m_BlockSize - 1) / m_BlockSize * m_BlockSize;

    if (count < m_MaximumBlocks)
    {
        char* memory = static_cast<char*>(std::malloc(newSize));
        if (memory == nullptr)
            return false;
        Block& block = m_Blocks[count];
        block.memory.store(memory, std::memory_order_relaxed);
        block.size.store(static_cast<uint32_t>(newSize), std::memory_order_relaxed);
        block.wasted.store(0, std::memory_order_relaxed);
        block.usedAndLive.store(0, std::memory_order_release);
        m_BlockCount.store(count + 1, std::memory_order_release);
        m_Current.store(count, std::memory_order_release);
        m_Reserved.fetch_add(static_cast<int64_t>(newSize), std::memory_order_relaxed);
        return true;
    }

    if (smallest >= 0 && m_Blocks[smallest].size.load(std::memory_order_relaxed) < m_LargestReplaceableSize)
    {
        Block& block = m_Blocks[smallest];
        if (!ClaimIdleBlock(smallest, block.usedAndLive.load(std::memory_order_acquire)))
            return false;
        char* memory = static_cast<char*>(std::malloc(newSize));
        if (memory == nullptr)
        {
            ReleaseClaimedBlock(smallest);
            return false;
        }
        uint32_t oldSize = block.size.load(std::memory_order_relaxed);
        std::free(block.memory.load(std::memory_order_relaxed));
        block.memory.store(memory, std::memory_order_relaxed);
        block.size.store(static_cast<uint32_t>(newSize), std::memory_order_relaxed);
        ReleaseClaimedBlock(smallest);
        m_Current.store(smallest, std::memory_order_release);
        m_Reserved.fetch_add(static_cast<int64_t>(newSize) - oldSize, std::memory_order_relaxed);
        return true;
    }
    return false;
}

void* ThreadsafeLinearAllocator::Allocate(size_t size, size_t alignment)
{
    size_t needed = size + alignment + 15;
    char* region = nullptr;
    int blockIndex = -1;
    if (needed <= m_LargestReplaceableSize)
    {
        int index = m_Current.load(std::memory_order_acquire);
        while (index >= 0)
        {
            Block& block = m_Blocks[index];
            uint64_t add = needed + kLiveOne;
            uint64_t old = block.usedAndLive.fetch_add(add, std::memory_order_acq_rel);
            if (static_cast<uint64_t>(UsedOf(old)) + needed <= block.size.load(std::memory_order_relaxed))
            {
                region = block.memory.load(std::memory_order_relaxed) + UsedOf(old);
                blockIndex = index;
                break;
            }
            {
                Mutex::AutoLock lock(m_Mutex);
                uint64_t expected = old + add;
                if (!block.usedAndLive.compare_exchange_strong(expected, old, std::memory_order_acq_rel))
                {
                    block.usedAndLive.fetch_sub(kLiveOne, std::memory_order_acq_rel);
                    block.wasted.fetch_add(static_cast<uint32_t>(needed), std::memory_order_relaxed);
                }
                if (m_Current.load(std::memory_order_acquire) == index && !AcquireNewBlock(needed))
                {
                    int expectedIndex = index;
                    m_Current.compare_exchange_strong(expectedIndex, -1, std::memory_order_acq_rel);
                }
            }
            index = m_Current.load(std::memory_order_acquire);
        }
    }

    uint64_t information;
    if (region == nullptr)
    {
        m_LiveFallbacks.fetch_add(1, std::memory_order_acq_rel);
        region = static_cast<char*>(AllocateOverflow(needed, 4));
        if (region == nullptr)
        {
            m_LiveFallbacks.fetch_sub(1, std::memory_order_acq_rel);
            return nullptr;
        }
        information = kFallbackBit;
    }
    else
    {
        information = static_cast<uint64_t>(blockIndex);
    }

    uintptr_t start = reinterpret_cast<uintptr_t>(region);
    char* result = reinterpret_cast<char*>((start + alignment + 15) & ~(static_cast<uintptr_t>(alignment) - 1));
    uint32_t slot = m_FrameIndex.load(std::memory_order_relaxed) % kFrameSlots;
    information |= static_cast<uint64_t>(result - region) << 9;
    information |= static_cast<uint64_t>(kLiveMarker) << 32;
    information |= static_cast<uint64_t>(slot) << 56;
    information |= static_cast<uint64_t>(kPermittedAge) << 60;
    WriteWord(result, 2, size);
    WriteWord(result, 1, information);
    if (information & kFallbackBit)
    {
        SpinLock::AutoLock lock(m_FallbackLock);
        if (!m_FallbackAllocations.Insert(result, size))
        {
            m_LiveFallbacks.fetch_sub(1, std::memory_order_acq_rel);
            DeallocateOverflow(region);
            return nullptr;
        }
    }
    if (m_LifetimeChecks)
        m_FrameCounters[CounterStripe(kCounterStripes)].counts[slot].fetch_add(1, std::memory_order_relaxed);
    return result;
}

int ThreadsafeLinearAllocator::FindBlock(const void* pointer) const
{
    const char* address = static_cast<const char*>(pointer);
    int count = m_BlockCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
    {
        const char* memory = m_Blocks[i].memory.load(std::memory_order_relaxed);
        if (address >= memory && address < memory + m_Blocks[i].size.load(std::memory_order_relaxed))
            return i;
    }
    return -1;
}

bool ThreadsafeLinearAllocator::IsLiveAllocation(const void* pointer, uint64_t* information) const
{
    // The words before a pointer are read only once it is known to lie in one of our
    // regions, so a foreign pointer is reported instead of read around.
    int index = FindBlock(pointer);
    bool fallback = false;
    if (index < 0)
    {
        if (m_LiveFallbacks.load(std::memory_order_acquire) == 0 || !OverflowContains(pointer))
            return false;
        fallback = true;
    }
    const char* address = static_cast<const char*>(pointer);
    if (!fallback && address - m_Blocks[index].memory.load(std::memory_order_relaxed) < 16)
        return false;
    uint64_t word = ReadWord(pointer, 1);
    if (MarkerOf(word) != kLiveMarker || ((word & kFallbackBit) != 0) != fallback)
        return false;
    if (!fallback && static_cast<int>(word & 0xFF) != index)
        return false;
    *information = word;
    return true;
}

void ThreadsafeLinearAllocator::Deallocate(void* pointer)
{
    if (pointer == nullptr)
        return;
    uint64_t information = 0;
    if (!IsLiveAllocation(pointer, &information))
    {
        ErrorString("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!");
        return;
    }

    uint32_t slot = FrameSlotOf(information);
    if (m_LifetimeChecks)
    {
        uint32_t current = m_FrameIndex.load(std::memory_order_relaxed) % kFrameSlots;
        if (current < slot)
            current += kFrameSlots;
        uint32_t permitted = PermittedAgeOf(information);
        if (current > slot + permitted)
        {
            char message[160];
            std::snprintf(message, sizeof(message),
                "Internal: deleting an allocation that is older than its permitted lifetime of %d frames (age = %d)",
                static_cast<int>(permitted), static_cast<int>(current - slot));
            WarningString(message);
        }
    }

    WriteWord(pointer, 1, (information & ~(uint64_t(0xFFFFFF) << 32)) | (static_cast<uint64_t>(kFreedMarker) << 32));
    if (m_LifetimeChecks)
        m_FrameCounters[CounterStripe(kCounterStripes)].counts[slot].fetch_sub(1, std::memory_order_relaxed);

    if (information & kFallbackBit)
    {
        {
            SpinLock::AutoLock lock(m_FallbackLock);
            m_FallbackAllocations.Remove(pointer);
        }
        DeallocateOverflow(static_cast<char*>(pointer) - OffsetOf(information));
        m_LiveFallbacks.fetch_sub(1, std::memory_order_acq_rel);
        return;
    }

    int index = static_cast<int>(information & 0xFF);
    uint64_t value = m_Blocks[index].usedAndLive.fetch_sub(kLiveOne, std::memory_order_acq_rel) - kLiveOne;
    if (LiveOf(value) == 0 && m_Current.load(std::memory_order_acquire) < 0)
    {
        Mutex::AutoLock lock(m_Mutex);
        if (m_Current.load(std::memory_order_acquire) < 0
            && ClaimIdleBlock(index, m_Blocks[index].usedAndLive.load(std::memory_order_acquire)))
        {
            ReleaseClaimedBlock(index);
            m_Current.store(index, std::memory_order_release);
        }
    }
}

bool ThreadsafeLinearAllocator::TryDeallocate(void* pointer)
{
    Deallocate(pointer);
    return true;
}

void* ThreadsafeLinearAllocator::Reallocate(void* pointer, size_t size, size_t alignment)
{
    if (pointer == nullptr)
        return Allocate(size, alignment);
    uint64_t information = 0;
    if (!IsLiveAllocation(pointer, &information))
    {
        ErrorString("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!");
        return nullptr;
    }
    size_t oldSize = ReadWord(pointer, 2);
    if (oldSize >= size && (reinterpret_cast<uintptr_t>(pointer) & (alignment - 1)) == 0)
        return pointer;
    void* moved = Allocate(size, alignment);
    if (moved == nullptr)
        return nullptr;
    std::memcpy(moved, pointer, oldSize < size ? oldSize : size);
    Deallocate(pointer);
    return moved;
}

bool ThreadsafeLinearAllocator::Contains(const void* pointer) const
{
    if (pointer == nullptr)
        return false;
    if (FindBlock(pointer) >= 0)
        return true;
    return m_LiveFallbacks.load(std::memory_order_acquire) != 0 && OverflowContains(pointer);
}

size_t ThreadsafeLinearAllocator::GetPtrSize(const void* pointer) const
{
    return ReadWord(pointer, 2);
}

size_t ThreadsafeLinearAllocator::GetAllocatedMemorySize() const
{
    size_t total = 0;
    int count = m_BlockCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
    {
        uint64_t value = m_Blocks[i].usedAndLive.load(std::memory_order_relaxed);
        if (LiveOf(value) != 0)
            total += UsedOf(value) - m_Blocks[i].wasted.load(std::memory_order_relaxed);
    }
    return total;
}

size_t ThreadsafeLinearAllocator::GetReservedMemorySize() const
{
    return static_cast<size_t>(m_Reserved.load(std::memory_order_relaxed));
}

void ThreadsafeLinearAllocator::FrameMaintenance(bool cleanup)
{
    uint32_t frame = m_FrameIndex.load(std::memory_order_relaxed);
    int32_t oldLive = 0;
    if (m_LifetimeChecks && frame >= kPermittedAge)
    {
        for (const FrameCounterStripe& stripe : m_FrameCounters)
            oldLive += stripe.counts[(frame - kPermittedAge) % kFrameSlots].load(std::memory_order_relaxed);
    }
    if (oldLive != 0)
    {
        WarnWithoutStackTrace("Internal: JobTempAlloc has allocations that are more than 4 frames old - this is not allowed and likely a leak");
        WarnWithoutStackTrace(kDebugHint);
    }
    m_FrameIndex.store(frame + 1, std::memory_order_relaxed);

    if (!cleanup)
        return;
    int count = m_BlockCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
    {
        if (LiveOf(m_Blocks[i].usedAndLive.load(std::memory_order_acquire)) != 0)
        {
            WarnWithoutStackTrace("Internal: There are remaining Allocations on the JobTempAlloc. This is a leak, and will impact performance");
            WarnWithoutStackTrace(kDebugHint);
            break;
        }
    }
}

void* ThreadsafeLinearAllocator::AllocateOverflow(size_t size, size_t)
{
    // Quiet: the memory manager reports the failed request once, under its own label.
    return GetMemoryManager().Allocate(size, 16, kMemTempOverflow, kAllocateOptionReturnNullIfOutOfMemory, "", 0);
}

void ThreadsafeLinearAllocator::DeallocateOverflow(void* pointer)
{
    GetMemoryManager().Deallocate(pointer, kMemTempOverflow);
}

bool ThreadsafeLinearAllocator::OverflowContains(const void* pointer) const
{
    SpinLock::AutoLock lock(m_FallbackLock);
    return m_FallbackAllocations.Find(pointer);
}

size_t ThreadsafeLinearAllocator::GetBlockSize(int index) const
{
    return m_Blocks[index].size.load(std::memory_order_relaxed);
}

uint32_t ThreadsafeLinearAllocator::GetBlockUsedBytes(int index) const
{
    return UsedOf(m_Blocks[index].usedAndLive.load(std::memory_order_relaxed));
}

uint32_t ThreadsafeLinearAllocator::GetBlockWastedBytes(int index) const
{
    return m_Blocks[index].wasted.load(std::memory_order_relaxed);
}

uint32_t ThreadsafeLinearAllocator::GetBlockLiveCount(int index) const
{
    return LiveOf(m_Blocks[index].usedAndLive.load(std::memory_order_relaxed));
}
