/*
 * Gives each allocator a process-wide number and wraps the unlocked statistics updates in the
 * statistics lock. The lock keeps each read-then-store sequence whole when several threads
 * allocate at once.
 */
#include "Runtime/Memory/BaseAllocator.h"

namespace
{
// Allocator numbers are unique for the life of the process; the first is 1.
std::atomic<uint32_t> s_NextAllocatorIdentifier{1};
}

BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name)
    , m_AllocatorIdentifier(s_NextAllocatorIdentifier.fetch_add(1, std::memory_order_relaxed))
{
}

BaseAllocator::~BaseAllocator() = default;

// Goes through the virtual Contains and Deallocate, so a derived allocator gets this behaviour
// without overriding it.
bool BaseAllocator::TryDeallocate(void* pointer)
{
    if (!Contains(pointer))
        return false;
    Deallocate(pointer);
    return true;
}

void BaseAllocator::AddAllocationStatistics(size_t requested, size_t bookKeeping)
{
    SpinLock::AutoLock lock(m_StatisticsLock);
    AddAllocationStatisticsUnlocked(requested, bookKeeping);
}

void BaseAllocator::RemoveAllocationStatistics(size_t requested, size_t bookKeeping)
{
    SpinLock::AutoLock lock(m_StatisticsLock);
    RemoveAllocationStatisticsUnlocked(requested, bookKeeping);
}

// Leaves the block count and overhead alone. With 500 bytes live, a block going from 100 to 160
// makes 560, and the peak moves only if 560 exceeds it.
void BaseAllocator::ReplaceAllocationSize(size_t oldSize, size_t newSize)
{
    SpinLock::AutoLock lock(m_StatisticsLock);
    uint64_t total = m_RequestedBytes.load(std::memory_order_relaxed) - oldSize + newSize;
    m_RequestedBytes.store(total, std::memory_order_relaxed);
    if (total > m_PeakRequestedBytes.load(std::memory_order_relaxed))
        m_PeakRequestedBytes.store(total, std::memory_order_relaxed);
}

// A negative delta works through unsigned wraparound: 8192 plus -4096 leaves 4096.
void BaseAllocator::AddReservedBytes(int64_t delta)
{
    SpinLock::AutoLock lock(m_StatisticsLock);
    AddReservedBytesUnlocked(delta);
}

void BaseAllocator::AddBookKeepingBytes(int64_t delta)
{
    SpinLock::AutoLock lock(m_StatisticsLock);
    AddBookKeepingBytesUnlocked(delta);
}
