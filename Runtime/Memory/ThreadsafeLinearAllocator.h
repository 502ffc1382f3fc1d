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
//
// Small requests are carved from per-thread chunks: a thread reserves a chunk of the
// current block (its last bytes, when fewer than a chunk) with one compare-and-swap,
// together with live-count credits for every allocation the chunk can hold, and then
// allocates and frees its own blocks without a shared write. A chunk's unused bytes and
// credits go back when the thread moves on, so the per-block figures (used bytes, live
// allocations) read as if every allocation had been added to the block alone; a block
// with a chunk out is never recycled.
//
// Once its thread has freed every allocation of a chunk, the chunk's memory is handed out
// again from its start, so that a thread that allocates and frees keeps to a few cache
// lines of its own instead of walking through lines the other cores wrote last. The bytes
// handed out stay counted as used: when the chunk runs short, the thread reserves them in
// the block again, and the block fills after as many bytes as its requests took.

#include "Runtime/Memory/BaseAllocator.h"
#include "Runtime/Memory/PointerSizeTable.h"
#include "Runtime/Memory/ThreadSlots.h"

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

    // The largest chunk a thread carves small requests from, and the share of a chunk
    // one request may take.
    static constexpr size_t kLargestChunk = 16384;
    static constexpr size_t kChunkShare = 4;
    // Job allocators one thread keeps chunks of; with further ones it uses the blocks directly.
    static constexpr int kThreadSlots = 4;

private:
    // A run of a block that one thread carves its small requests from. The owning
    // thread writes it; anyone reads it for the figures.
    struct Chunk
    {
        // The lowest address an allocation of the chunk can have: 16 bytes past its start.
        char* first = nullptr;
        std::atomic<char*> cursor{nullptr};
        // The end of the bytes the chunk holds in its block's used bytes and has not handed
        // out: the bump's limit. A rewind moves it back by as much as the cursor, so that
        // the freed allocations stay counted; it never passes `limit`.
        std::atomic<char*> end{nullptr};
        // The end of the chunk's memory.
        char* limit = nullptr;
        std::atomic<int> block{-1}; // -1: no chunk
        // Credits the chunk holds in its block's live count, and how many of them live
        // allocations of the chunk use.
        std::atomic<uint32_t> credits{0};
        std::atomic<uint32_t> taken{0};
        // Where the chunk's last reservation of used bytes in its block ends, as an offset
        // from the block's start: its unused bytes go back when nothing was reserved after.
        uint32_t reservationEnd = 0;
        // The information word of a live allocation of the chunk without its offset and
        // frame slot: the block index, the live marker and the permitted age.
        uint64_t liveWord = 0;

        bool Holds(const void* pointer) const
        {
            const uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
            return address >= reinterpret_cast<uintptr_t>(first) && address < reinterpret_cast<uintptr_t>(cursor.load(std::memory_order_relaxed));
        }
        // Called once no allocation of the chunk is live: its memory is handed out again
        // from the start, while the bytes handed out so far stay used.
        void Rewind()
        {
            char* const start = first - 16;
            char* const old = cursor.load(std::memory_order_relaxed);
            cursor.store(start, std::memory_order_relaxed);
            end.store(end.load(std::memory_order_relaxed) - (old - start), std::memory_order_relaxed);
        }
    };
    // A thread's chunks (the one it allocates from, and the one before, whose blocks it
    // usually frees soon after) and its frame counts.
    struct alignas(64) ThreadState
    {
        Chunk chunks[2];
        Chunk* active = &chunks[0];
        Chunk* previous = &chunks[1];
        // Live allocations per frame slot that this thread made, less those it freed.
        std::atomic<int32_t> frameCounts[kFrameSlots] = {};
        bool owned = false;
        ThreadState* next = nullptr;
    };

    // On a cache line of its own: the threads' chunk reservations write it, and nothing
    // else shares the line.
    struct alignas(64) Block
    {
        std::atomic<char*> memory{nullptr};
        std::atomic<uint32_t> size{0};
        std::atomic<uint32_t> wasted{0};
        // Used bytes in the low half, live allocations in the high half.
        std::atomic<uint64_t> usedAndLive{0};
        // Taken while a chunk of the block is reserved, extended or given back, and by the
        // figures, which read the block's word together with its chunks.
        mutable SpinLock chunkLock;
    };

    bool AcquireNewBlock(size_t needed);
    void* AllocateSlow(size_t size, size_t alignment);
    void DeallocateSlow(void* pointer);
    // Writes the two words before the allocation in `region` and counts it in its frame;
    // `liveWord` is its information word without the offset and the frame slot.
    char* PlaceAllocation(char* region, size_t size, size_t alignment, uint64_t liveWord, ThreadState* state);
    // The frame count, the freed marker and the lifetime check of a live allocation.
    void ReleaseInformation(void* pointer, uint64_t information, ThreadState* state);
    static void WarnPastLifetime(uint32_t permitted, uint32_t age);
    // One request from the block table (the current block, else a new one), or null.
    char* AllocateFromBlocks(size_t needed, int* blockIndex);
    // Undoes an add of `add` to block `index` that found the block full; the mutex is held.
    void UndoFullAdd(int index, uint64_t old, uint64_t add);
    // Makes block `index`, whose word now reads `value`, current when it has no live
    // allocations while no block is current.
    void ReviveIfIdle(int index, uint64_t value);
    // The calling thread's state, taken on first use; null when it has no slot left.
    ThreadState* CurrentThreadState();
    ThreadState* FindThreadState() const { return Slots::Find(GetAllocatorIdentifier()); }
    typedef ThreadSlots<ThreadsafeLinearAllocator, ThreadState, kThreadSlots> Slots;
    friend Slots;
    // For Slots: a state for the calling thread (one a leaving thread gave back, whose
    // frame counts it keeps, or a new one), and a state given back with its chunks.
    uint32_t SlotIdentifier() const { return GetAllocatorIdentifier(); }
    ThreadState* TakeThreadState();
    void ReturnThreadState(ThreadState* state);
    // Gives the thread's older chunk back and takes a fresh one from the current block
    // in its place (the block's last bytes when fewer than a chunk); false when that block
    // has no room for a request of `needed` bytes.
    bool AcquireChunk(ThreadState& state, size_t needed);
    // Reserves as many bytes of the block's used bytes as it has, at least `least` and at
    // most `most`, with a live-count credit per 16 bytes when `credited`; false when it has
    // fewer than `least`. The caller holds the block's chunk lock.
    static bool ReserveBytes(Block& block, size_t least, size_t most, bool credited, uint32_t* start, uint32_t* length);
    // Makes room for a request of `needed` bytes in the thread's chunk after rewinds: the
    // bytes the rewinds took off its end are reserved in its block again, while the block
    // is current and has them. False when the chunk's memory or its block is used up.
    bool ExtendChunk(Chunk& chunk, size_t needed);
    // Room for a request of `needed` bytes in the thread's active chunk, in the one before
    // (which then becomes active) or in a new one; false when the current block has none.
    bool MakeChunkRoom(ThreadState& state, size_t needed);
    void RetireChunk(Chunk& chunk);
    // Live allocations of block `index` and its bytes in use, less the unused credits and
    // bytes of the chunks out on it.
    void TrueBlockFigures(int index, uint32_t* live, uint32_t* used) const;
    // The end-of-run check of FrameMaintenance: warns once when any block holds live allocations.
    [[gnu::noinline]] void WarnOfRemainingAllocations() const;
    // The warnings are out of line, so that a frame with nothing to report saves no registers.
    [[gnu::noinline]] static void WarnOfOldAllocations();
    // Adds to the live count of a frame slot: the thread's own count, or the shared one.
    void CountFrame(ThreadState* state, uint32_t slot, int32_t delta);
    bool ClaimIdleBlock(int index, uint64_t observed);
    void ReleaseClaimedBlock(int index);
    int FindBlock(const void* pointer) const;
    bool IsLiveAllocation(const void* pointer, uint64_t* information) const;

    // Read by every request, and written only when the current block changes and once a
    // frame: kept off the lines that the slow paths write.
    size_t m_BlockSize;
    size_t m_LargestReplaceableSize;
    int m_MaximumBlocks;
    bool m_LifetimeChecks;
    Block* m_Blocks;
    size_t m_ChunkSize;
    uint32_t m_ChunkCredits;
    // The largest request served from a chunk; 0 when blocks are too small for chunks.
    size_t m_ChunkRequestLimit;
    std::atomic<int> m_Current{-1};
    std::atomic<uint32_t> m_FrameIndex{0};

    alignas(64) Mutex m_Mutex;
    std::atomic<int> m_BlockCount{0};
    std::atomic<int> m_LiveFallbacks{0};
    std::atomic<int64_t> m_Reserved{0};
    // Counts of threads without a state of their own.
    std::atomic<int32_t> m_SharedFrameCounts[kFrameSlots] = {};

    // Every thread state of this allocator, kept for its counts after its thread ends. The
    // list only grows (under the lock, which also guards the states' `owned`), so readers
    // walk it without the lock.
    mutable SpinLock m_ThreadStatesLock;
    std::atomic<ThreadState*> m_ThreadStates{nullptr};
    ThreadSlotsLink<ThreadsafeLinearAllocator> m_SlotsLink;

    mutable SpinLock m_FallbackLock;
    PointerSizeTable m_FallbackAllocations;
};

// Inline, so that the memory manager's frame ages its job allocators without a call.
inline void ThreadsafeLinearAllocator::FrameMaintenance(bool cleanup)
{
    uint32_t frame = m_FrameIndex.load(std::memory_order_relaxed);
    int32_t oldLive = 0;
    if (m_LifetimeChecks && frame >= kPermittedAge)
    {
        const uint32_t slot = (frame - kPermittedAge) % kFrameSlots;
        oldLive = m_SharedFrameCounts[slot].load(std::memory_order_relaxed);
        for (const ThreadState* state = m_ThreadStates.load(std::memory_order_acquire); state != nullptr; state = state->next)
            oldLive += state->frameCounts[slot].load(std::memory_order_relaxed);
    }
    if (oldLive != 0) [[unlikely]]
        WarnOfOldAllocations();
    m_FrameIndex.store(frame + 1, std::memory_order_relaxed);

    if (cleanup) [[unlikely]]
        WarnOfRemainingAllocations();
}
