#pragma once
// The interface every allocator of the memory manager implements, with the
// statistics they share. Statistics are updated under a spin lock and read without it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Runtime/Concurrency/Mutex.h"

class BaseAllocator
{
public:
    explicit BaseAllocator(const char* name);
    virtual ~BaseAllocator();
    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;

    virtual void* Allocate(size_t size, size_t alignment) = 0;
    virtual void* Reallocate(void* pointer, size_t size, size_t alignment) = 0;
    virtual void Deallocate(void* pointer) = 0;
    // Frees the pointer when this allocator owns it; false leaves it alone.
    virtual bool TryDeallocate(void* pointer);
    virtual bool Contains(const void* pointer) const = 0;
    // The requested size of a block this allocator owns.
    virtual size_t GetPtrSize(const void* pointer) const = 0;
    virtual bool IsAvailable() const { return true; }
    virtual bool ReservedCheck() const { return true; }

    virtual size_t GetAllocatedMemorySize() const { return m_RequestedBytes.load(std::memory_order_relaxed); }
    virtual size_t GetReservedMemorySize() const { return m_ReservedBytes.load(std::memory_order_relaxed); }
    virtual size_t GetPeakAllocatedMemorySize() const { return m_PeakRequestedBytes.load(std::memory_order_relaxed); }
    virtual size_t GetBookKeepingMemorySize() const { return m_BookKeepingBytes.load(std::memory_order_relaxed); }
    virtual int32_t GetNumberOfAllocations() const { return m_NumberOfAllocations.load(std::memory_order_relaxed); }

    virtual void ReservedHookA() {}
    virtual void ReservedHookB() {}
    virtual void ThreadInitialize(BaseAllocator* allocator) { (void)allocator; }
    virtual void ThreadCleanup() {}
    virtual void FrameMaintenance(bool cleanup) { (void)cleanup; }
    virtual int ReservedCount() const { return 0; }
    virtual bool ReservedFlag() const { return true; }

    const char* GetName() const { return m_Name; }
    uint32_t GetAllocatorIdentifier() const { return m_AllocatorIdentifier; }

protected:
    // One more live block of `requested` bytes with `bookKeeping` bytes of overhead.
    void AddAllocationStatistics(size_t requested, size_t bookKeeping);
    void RemoveAllocationStatistics(size_t requested, size_t bookKeeping);
    // A live block changed its requested size.
    void ReplaceAllocationSize(size_t oldSize, size_t newSize);
    void AddReservedBytes(int64_t delta);
    void AddBookKeepingBytes(int64_t delta);
    // The same updates without the statistics lock, for an allocator whose writers are
    // already serialised (a thread's own stack, or an allocator's own lock): readers on
    // other threads still see whole values.
    void AddAllocationStatisticsUnlocked(size_t requested, size_t bookKeeping)
    {
        const uint64_t total = m_RequestedBytes.load(std::memory_order_relaxed) + requested;
        m_RequestedBytes.store(total, std::memory_order_relaxed);
        m_BookKeepingBytes.store(m_BookKeepingBytes.load(std::memory_order_relaxed) + bookKeeping, std::memory_order_relaxed);
        if (total > m_PeakRequestedBytes.load(std::memory_order_relaxed))
            m_PeakRequestedBytes.store(total, std::memory_order_relaxed);
        m_NumberOfAllocations.store(m_NumberOfAllocations.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    void RemoveAllocationStatisticsUnlocked(size_t requested, size_t bookKeeping)
    {
        m_RequestedBytes.store(m_RequestedBytes.load(std::memory_order_relaxed) - requested, std::memory_order_relaxed);
        m_BookKeepingBytes.store(m_BookKeepingBytes.load(std::memory_order_relaxed) - bookKeeping, std::memory_order_relaxed);
        m_NumberOfAllocations.store(m_NumberOfAllocations.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    }
    void AddReservedBytesUnlocked(int64_t delta)
    {
        m_ReservedBytes.store(m_ReservedBytes.load(std::memory_order_relaxed) + static_cast<uint64_t>(delta), std::memory_order_relaxed);
    }
    void AddBookKeepingBytesUnlocked(int64_t delta)
    {
        m_BookKeepingBytes.store(m_BookKeepingBytes.load(std::memory_order_relaxed) + static_cast<uint64_t>(delta), std::memory_order_relaxed);
    }

    mutable SpinLock m_StatisticsLock;

private:
    const char* m_Name;
    uint32_t m_AllocatorIdentifier;
    std::atomic<int32_t> m_NumberOfAllocations{0};
    std::atomic<uint64_t> m_RequestedBytes{0};
    std::atomic<uint64_t> m_ReservedBytes{0};
    std::atomic<uint64_t> m_PeakRequestedBytes{0};
    std::atomic<uint64_t> m_BookKeepingBytes{0};
};

// Whether an allocator type replaces the empty frame maintenance; the memory manager
// maintains the job allocators and the temporary stack by their own types and refuses to
// list any other type that does.
template<class Allocator>
inline constexpr bool kAllocatorHasFrameMaintenance =
    !std::is_same_v<decltype(&Allocator::FrameMaintenance), void (BaseAllocator::*)(bool)>;
