#pragma once
// The interface every allocator of the memory manager implements, with the
// statistics they share. Statistics are updated under a spin lock and read without it.

#include <atomic>
#include <cstddef>
#include <cstdint>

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
