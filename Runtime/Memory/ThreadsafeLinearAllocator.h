#pragma once
// Scratch memory for jobs: allocated on one thread, freed on another within a few
// frames. Any thread carves allocations from the current block with one atomic add;
// a block is recycled once all its allocations are freed; what does not fit goes to
// "TempOverflow".
//
// An allocation of size s and alignment a reserves s + a + 15 bytes from its region
// and is handed out at the first a-aligned address at least 16 bytes in. The two
// 64-bit words before it: the size, and the information word
//   bits 0-7 block index, bit 8 fallback, bits 9-31 offset from the region start,
//   bits 32-55 marker (0xD06F0D live, 0xCDCDCD freed), bits 56-59 frame slot,
//   bits 60-63 permitted age in frames.

#include "Runtime/Memory/BaseAllocator.h"
#include "Runtime/Memory/PointerSizeTable.h"

class ThreadsafeLinearAllocator : public BaseAllocator
{
public:
    ThreadsafeLinearAllocator(size_t blockSize, int maximumBlocks, bool lifetimeChecks, const char* name);
    ~ThreadsafeLinearAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* pointer, size_t size, size_t alignment) override;
    void Deallocate(void* pointer) override;
    bool TryDeallocate(void* pointer) override;
    bool Contains(const void* pointer) const override;
    size_t GetPtrSize(const void* pointer) const override;
    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;
    void FrameMaintenance(bool cleanup) override;

    virtual void* AllocateOverflow(size_t size, size_t alignment);
    virtual void DeallocateOverflow(void* pointer);
    // Whether the pointer is a live fallback allocation of this allocator.
    virtual bool OverflowContains(const void* pointer) const;

    static constexpr int kFrameSlots = 16;
    static constexpr uint32_t kPermittedAge = 4;

    // Inspection, for tests and the memory overview.
    int GetBlockCount() const { return m_BlockCount.load(std::memory_order_acquire); }
    int GetCurrentBlockIndex() const { return m_Current.load(std::memory_order_acquire); }
    size_t GetBlockSize(int index) const;
    uint32_t GetBlockUsedBytes(int index) const;
    uint32_t GetBlockWastedBytes(int index) const;
    uint32_t GetBlockLiveCount(int index) const;
    int GetLiveFallbackCount() const { return m_LiveFallbacks.load(std::memory_order_acquire); }
    uint32_t GetFrameIndex() const { return m_FrameIndex.load(std::memory_order_relaxed); }

private:
    struct Block
    {
        std::atomic<char*> memory;
        std::atomic<uint32_t> size;
        std::atomic<uint32_t> wasted;
        // Used bytes in the low half, live allocations in the high half.
        std::atomic<uint64_t> usedAndLive;
    };

    bool AcquireNewBlock(size_t needed);
    bool ClaimIdleBlock(int index, uint64_t observed);
    void ReleaseClaimedBlock(int index);
    int FindBlock(const void* pointer) const;
    bool IsLiveAllocation(const void* pointer, uint64_t* information) const;

    size_t m_BlockSize;
    size_t m_LargestReplaceableSize;
    int m_MaximumBlocks;
    Block* m_Blocks;
    std::atomic<int> m_BlockCount{0};
    std::atomic<int> m_Current{-1};
    std::atomic<int> m_LiveFallbacks{0};
    std::atomic<int64_t> m_Reserved{0};
    Mutex m_Mutex;
    std::atomic<uint32_t> m_FrameIndex{0};
    // Live allocations per frame slot, counted only with lifetime checks. Each thread
    // counts in one of several stripes (a cache line each), so that threads allocating
    // and freeing at once do not fight over one line; a slot's count is the sum over the
    // stripes, one stripe's share may be negative.
    static constexpr int kCounterStripes = 8;
    struct alignas(64) FrameCounterStripe
    {
        std::atomic<int32_t> counts[kFrameSlots] = {};
    };
    static_assert(sizeof(FrameCounterStripe) == 64, "one stripe fills one cache line");
    FrameCounterStripe m_FrameCounters[kCounterStripes];
    bool m_LifetimeChecks;

    mutable SpinLock m_FallbackLock;
    PointerSizeTable m_FallbackAllocations;
};
