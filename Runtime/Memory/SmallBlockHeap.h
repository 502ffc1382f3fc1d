#pragma once
// The default allocator's path for small blocks (up to 256 bytes at alignment 16):
// per-thread free lists by size class in front of shared lists, so that a block is
// taken and given back without a lock or a shared write.
//
// Blocks live in 64 KiB segments aligned to their size, each serving one size class:
//   segment + 0       the segment header (64 bytes)
//   segment + 64      slot k at 64 + k * stride, stride = class size + 16:
//     slot + 0        unused (it keeps the block 16-aligned)
//     slot + 8        64-bit header: size * 2 while the block is handed out (the default
//                     allocator's header without padding), kFreeHeader while it is free
//     slot + 16       the block (its first 8 bytes link it while it is free)
// A heap's segments lie in a range of address space of its own, reserved inaccessible at
// its first carve and made readable and writable a segment at a time from its start, so
// that one subtraction and compare tell whether an address lies in one of its segments: a
// foreign address is never read around. Once the range is used up (or could not be
// reserved), small requests fail here and the caller serves them another way.
//
// Statistics are counted per thread (requested bytes and blocks, in one word that each
// path updates with one add); readers add them up. The peak is raised whenever a thread
// passes its own high-water mark or the caller asks for it: exact on one thread, and on
// several the highest total one of them saw.

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Memory/ThreadSlots.h"

class SmallBlockHeap
{
public:
    static constexpr size_t kLargestSize = 256;
    static constexpr size_t kSegmentSize = 65536;
    static constexpr size_t kSegmentHeaderSize = 64;
    static constexpr int kClassCount = 16;
    // Per class, a thread keeps at most this many free blocks and then hands half on.
    static constexpr uint32_t kMostCachedBlocks = 128;
    // A full list's spill keeps its newest kMostCachedBlocks / 2 blocks. A block's place
    // counted from the list's tail stays the same while it is on the list (blocks come and go
    // at the head), and the last block kept lies at this place when the list spills.
    static constexpr uint32_t kKeptEndPlace = kMostCachedBlocks + 2 - kMostCachedBlocks / 2;
    // Blocks moved from the shared lists to a thread at once.
    static constexpr uint32_t kRefillBlocks = 32;
    // A refill and a spill leave a list shorter than kKeptEndPlace, so the block at that place
    // when the list next spills is one that a free brought there and remembered.
    static_assert(kRefillBlocks < kKeptEndPlace && kMostCachedBlocks / 2 < kKeptEndPlace, "a refill or a spill leaves a list that reaches the kept end's place");
    // Default allocators one thread can use its own lists for; further ones share theirs.
    static constexpr int kThreadSlots = 4;
    // The header of a free slot: above every live block's, so that one compare tells them apart.
    static constexpr uint64_t kFreeHeader = ~uint64_t(0);

    struct Totals
    {
        int64_t requestedBytes = 0;
        int64_t blocks = 0;
    };

    SmallBlockHeap();
    ~SmallBlockHeap();
    SmallBlockHeap(const SmallBlockHeap&) = delete;
    SmallBlockHeap& operator=(const SmallBlockHeap&) = delete;

    static bool Serves(size_t size, size_t alignment) { return size <= kLargestSize && alignment <= 16; }

    // The calling thread's path for 1 to kLargestSize bytes: a block from its own list,
    // with its header written; null (nothing changed) when the list is empty, the block
    // would pass the thread's high-water mark or the thread has no list of this heap.
    void* AllocateFromThreadList(size_t size)
    {
        ThreadCache* cache = FindThreadCacheAtHome();
        if (cache == nullptr)
            return nullptr;
        const size_t sizeClass = (size - 1) >> 4;
        char* block = static_cast<char*>(cache->lists[sizeClass]);
        const uint64_t figures = cache->figures.load(std::memory_order_relaxed) + FiguresOf(size);
        if (block == nullptr || static_cast<int64_t>(figures) > cache->highWater)
            return nullptr;
        cache->lists[sizeClass] = NextFreeBlock(block);
        --cache->counts[sizeClass];
        StoreHeader(block, static_cast<uint64_t>(size) * 2);
        cache->figures.store(figures, std::memory_order_relaxed);
        return block;
    }
    // A block of `size` bytes with its header written; null when the system has no
    // memory. `raisePeak` is set when the caller should raise its peak now.
    void* Allocate(size_t size, bool* raisePeak)
    {
        if (size != 0)
        {
            if (void* block = AllocateFromThreadList(size))
                return block;
        }
        return AllocateSlow(size, raisePeak);
    }
    // What Allocate does once the thread's own list has no block for `size` (or `size` is
    // 0): for callers that have just tried AllocateFromThreadList.
    void* AllocateSlow(size_t size, bool* raisePeak);
    // The calling thread's path for a free: a live block of this heap goes to the thread's
    // own list; false (nothing written) for any other address, and for a block that
    // Deallocate would have to give back another way (the list is full, or the thread has
    // no list of this heap).
    bool DeallocateToThreadList(void* pointer)
    {
        uint64_t header;
        const Segment* segment = SegmentOfLiveBlock(pointer, &header);
        return segment != nullptr && GiveToThreadList(static_cast<char*>(pointer), segment->sizeClass, header);
    }
    // Frees a live block of this heap and gives its requested size in `size` unless
    // that is null; false (nothing written) for any other address.
    bool Deallocate(void* pointer, size_t* size)
    {
        uint64_t header;
        const Segment* segment = SegmentOfLiveBlock(pointer, &header);
        if (segment == nullptr)
            return false;
        const size_t freed = static_cast<size_t>(header >> 1);
        if (size != nullptr)
            *size = freed;
        char* block = static_cast<char*>(pointer);
        if (!GiveToThreadList(block, segment->sizeClass, header))
            DeallocateSlow(block, segment->sizeClass, freed);
        return true;
    }
    bool Contains(const void* pointer) const;
    // Whether the address lies in one of this heap's segments, live or not.
    bool OwnsSegmentOf(const void* pointer) const;
    // A live block changed its requested size in place.
    void Resize(void* pointer, size_t oldSize, size_t newSize, bool* raisePeak);
    // Whether a block of this heap of `oldSize` bytes can hold `newSize` in place.
    static bool SameClass(size_t oldSize, size_t newSize);

    // Counts a block of another path of `size` bytes (1 to 2^35) on the calling thread's
    // figures as a small block is counted, so that the owner's blocks share one word a
    // thread and one high-water mark; `raisePeak` is set when the caller should raise its
    // peak now. UncountBlock takes such a block off the figures of the thread freeing it.
    void CountBlock(size_t size, bool* raisePeak);
    void UncountBlock(size_t size);

    // The sum of every thread's figures.
    Totals Sum() const;
    // A thread's figures: requested bytes times kBytesUnit plus blocks, added as unsigned
    // words. A thread's count goes below zero when it frees other threads' blocks, and a
    // sum read while blocks move between threads may be off by a few, so the bytes are
    // read rounding to the nearest unit: exact while fewer than kBytesUnit / 2 blocks
    // (each takes at least 32 bytes of a segment, 4 GiB for them all) are counted.
    static constexpr int kBlockBits = 28;
    static constexpr uint64_t kBytesUnit = uint64_t(1) << kBlockBits;
    bool HasServedBlocks() const { return m_HasServed.load(std::memory_order_relaxed); }
    // Brings the calling thread's high-water mark down to at most its current figure plus
    // `headroom`, so that its next allocations raise the peak once they could pass it:
    // called after a block of another path was added, with how far the total then stood
    // below the peak.
    void LimitThreadHighWater(int64_t headroom);

    // Lines of their own, so that threads working on their own caches never share one.
    struct alignas(64) ThreadCache
    {
        void* lists[kClassCount] = {};
        uint32_t counts[kClassCount] = {};
        // Written only by the thread that holds the cache (or under the heap's lock for
        // the shared one); read by any thread adding the figures up.
        std::atomic<uint64_t> figures{0};
        // The figures word (as signed) above which the thread has passed its high-water
        // mark of requested bytes.
        int64_t highWater = MarkAbove(0);
        bool owned = false;
        ThreadCache* next = nullptr;
        // The last block of each non-empty list, so that a spill or a leaving thread hands
        // its oldest blocks on without walking them (they are the coldest in the cache).
        void* tails[kClassCount] = {};
        // The block whose arrival brought each list to kKeptEndPlace blocks: while the list
        // holds at least that many, the block the next spill keeps last.
        void* keptEnds[kClassCount] = {};
    };
    struct Segment
    {
        uint32_t sizeClass;
        uint32_t stride;
        // The stride is an odd factor times 2^strideShift; a multiple of it times the odd
        // factor's inverse modulo 2^32, turned right by strideShift, gives its slot number.
        uint32_t strideInverse;
        uint32_t strideShift;
        uint32_t capacity;
        std::atomic<uint32_t> carved;
        uint32_t freeBlocks; // counted only while the heap is destroyed
        Segment* next;
    };

private:
    typedef ThreadSlots<SmallBlockHeap, ThreadCache, kThreadSlots> Slots;
    friend Slots;
    // For Slots: a cache for the calling thread (one a leaving thread gave back, or a new
    // one), and a cache given back, whose blocks go to the shared lists while its figures
    // stay with it.
    uint32_t SlotIdentifier() const { return m_Identifier; }
    ThreadCache* TakeThreadState();
    void ReturnThreadState(ThreadCache* cache);

    static constexpr size_t kSlotHeaderSize = 16;
    // Room for 65,536 segments.
    static constexpr size_t kRangeSize = size_t(4) << 30;

    // Sizes 0 to 16 are class 0, then one class per 16 bytes.
    static size_t ClassOf(size_t size) { return (size - (size != 0 ? 1 : 0)) >> 4; }
    static uint64_t LoadHeader(const char* block)
    {
        return std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(const_cast<char*>(block) - 8)).load(std::memory_order_relaxed);
    }
    static void StoreHeader(char* block, uint64_t header)
    {
        std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(block - 8)).store(header, std::memory_order_relaxed);
    }
    static uint64_t FiguresOf(size_t size) { return (static_cast<uint64_t>(size) << kBlockBits) + 1; }
    static int64_t RequestedBytesOf(uint64_t figures) { return static_cast<int64_t>(figures + kBytesUnit / 2) >> kBlockBits; }
    // The figures word above which a thread holds more than `requested` bytes, for any
    // count of blocks within half a unit of zero; `requested` at most kLargestMarkBytes.
    static constexpr int64_t kLargestMarkBytes = (INT64_MAX >> kBlockBits) - 1;
    static constexpr int64_t MarkAbove(int64_t requested) { return requested * static_cast<int64_t>(kBytesUnit) + static_cast<int64_t>(kBytesUnit / 2 - 1); }
    static void* NextFreeBlock(void* block)
    {
        void* next;
        std::memcpy(&next, block, sizeof(next));
        return next;
    }
    static void LinkFreeBlock(void* block, void* next) { std::memcpy(block, &next, sizeof(next)); }
    static void AddToOwnFigures(std::atomic<uint64_t>& figures, uint64_t delta)
    {
        figures.store(figures.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
    }
    // Whether the address lies in one of the segments this heap made so far.
    bool InMadeSegment(uintptr_t address) const
    {
        // Before the range exists both are 0 and every address is refused.
        const uintptr_t made = m_MadeBytes.load(std::memory_order_acquire);
        return address - m_RangeStart.load(std::memory_order_relaxed) < made;
    }

    ThreadCache* FindThreadCache() const { return Slots::Find(m_Identifier); }
    // The fast paths' lookup: a thread whose cache of this heap is not in the heap's home
    // slot takes the slow paths, which find it anyway.
    ThreadCache* FindThreadCacheAtHome() const { return Slots::FindAtHome(m_Identifier, m_HomeSlot); }
    // The cache holder's side of handing a block out and taking one back.
    static void TakeBlock(ThreadCache& cache, char* block, size_t size, bool* raisePeak)
    {
        StoreHeader(block, static_cast<uint64_t>(size) * 2);
        const uint64_t figures = cache.figures.load(std::memory_order_relaxed) + FiguresOf(size);
        cache.figures.store(figures, std::memory_order_relaxed);
        if (static_cast<int64_t>(figures) > cache.highWater)
        {
            cache.highWater = MarkAbove(RequestedBytesOf(figures));
            *raisePeak = true;
        }
    }
    // `figures` is FiguresOf the block's requested size.
    static void GiveBlock(ThreadCache& cache, char* block, size_t sizeClass, uint64_t figures)
    {
        StoreHeader(block, kFreeHeader);
        if (cache.lists[sizeClass] == nullptr)
            cache.tails[sizeClass] = block;
        LinkFreeBlock(block, cache.lists[sizeClass]);
        cache.lists[sizeClass] = block;
        AddToOwnFigures(cache.figures, 0 - figures);
    }
    // GiveBlock onto a thread's own list, counted; returns the list's new count.
    static uint32_t GiveOwnBlock(ThreadCache& cache, char* block, size_t sizeClass, uint64_t figures)
    {
        GiveBlock(cache, block, sizeClass, figures);
        const uint32_t count = ++cache.counts[sizeClass];
        if (count == kKeptEndPlace)
            cache.keptEnds[sizeClass] = block;
        return count;
    }
    // A live block with this header goes to the calling thread's list when the thread's
    // cache sits at home and has room; false (nothing written) otherwise.
    bool GiveToThreadList(char* block, size_t sizeClass, uint64_t header) const
    {
        ThreadCache* cache = FindThreadCacheAtHome();
        if (cache == nullptr || cache->counts[sizeClass] >= kMostCachedBlocks)
            return false;
        // A live header is the size times 2.
        GiveOwnBlock(*cache, block, sizeClass, (header << (kBlockBits - 1)) + 1);
        return true;
    }
    // The segment of this heap in which the address starts a carved slot, or null.
    const Segment* SegmentOfSlot(const void* pointer) const
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
        if (!InMadeSegment(address))
            return nullptr;
        const Segment* segment = reinterpret_cast<const Segment*>(address & ~(kSegmentSize - 1));
        // The offset from the first block; an address before it wraps to above 2^32 - 80.
        const uint32_t offset = static_cast<uint32_t>(address & (kSegmentSize - 1)) - static_cast<uint32_t>(kSegmentHeaderSize + kSlotHeaderSize);
        // A multiple of the stride gives its slot number, any other offset (and a wrapped
        // one) a number above 2^32 / stride, which no segment's carved count reaches.
        const uint32_t index = std::rotr(offset * segment->strideInverse, static_cast<int>(segment->strideShift));
        if (index >= segment->carved.load(std::memory_order_acquire))
            return nullptr;
        return segment;
    }

    // The segment in which the address starts a live block of this heap, with the block's
    // header in `header`, or null (and `header` unset).
    const Segment* SegmentOfLiveBlock(const void* pointer, uint64_t* header) const
    {
        const Segment* segment = SegmentOfSlot(pointer);
        if (segment == nullptr)
            return nullptr;
        *header = LoadHeader(static_cast<const char*>(pointer));
        return *header <= kLargestSize * 2 ? segment : nullptr;
    }

    void DeallocateSlow(char* block, size_t sizeClass, size_t size);
    // Under m_Lock: a segment from the range with its header written, or null.
    Segment* NewSegment(int sizeClass);
    ThreadCache* CurrentCache();
    void* Refill(ThreadCache& cache, int sizeClass);
    void Spill(ThreadCache& cache, int sizeClass);
    bool CarveUnlocked(int sizeClass);
    void* AllocateShared(size_t size, bool* raisePeak);

    // Read by every fast path: the slow paths' writes below stay off their line.
    uint32_t m_Identifier;
    uint32_t m_HomeSlot;
    // The start of the range (0 until it is reserved) and how many bytes from its start
    // are segments, which only grows: a header is written before its segment is counted.
    std::atomic<uintptr_t> m_RangeStart{0};
    std::atomic<uintptr_t> m_MadeBytes{0};
    // Guards the shared lists, the segments and the list of thread caches.
    alignas(64) mutable SpinLock m_Lock;
    void* m_SharedLists[kClassCount] = {};
    Segment* m_CarvingSegments[kClassCount] = {};
    Segment* m_Segments = nullptr;
    ThreadCache* m_Caches = nullptr;
    // The mapping the range was aligned in (null until it is reserved), under m_Lock.
    void* m_Reservation = nullptr;
    bool m_ReservationFailed = false;
    // The figures of threads without a slot of their own, under m_Lock.
    ThreadCache m_SharedCache;
    std::atomic<bool> m_HasServed{false};
    ThreadSlotsLink<SmallBlockHeap> m_SlotsLink;
};
