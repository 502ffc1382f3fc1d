#include "Runtime/Memory/SmallBlockHeap.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

#include "Runtime/Logging/DebugAssert.h"

static_assert(sizeof(SmallBlockHeap::Segment) <= SmallBlockHeap::kSegmentHeaderSize, "the segment header fits before the first slot");

namespace
{
std::atomic<uint32_t> s_NextHeapIdentifier{1};

// The inverse of an odd number modulo 2^32: each step doubles the bits that are right,
// and an odd number is its own inverse in the lowest three.
constexpr uint32_t InverseOfOdd(uint32_t odd)
{
    uint32_t inverse = odd;
    for (int step = 0; step < 4; ++step)
        inverse *= 2 - odd * inverse;
    return inverse;
}
static_assert(InverseOfOdd(3) * 3 == 1 && InverseOfOdd(17) * 17 == 1 && InverseOfOdd(15) * 15 == 1);
// A slot number found by the inverse is below the segment's carved count only for exact
// multiples of the stride: every other offset gives a number above 2^32 / stride.
static_assert((SmallBlockHeap::kSegmentSize - SmallBlockHeap::kSegmentHeaderSize) / 32 < (uint64_t(1) << 32) / (SmallBlockHeap::kLargestSize + 16));
}

SmallBlockHeap::Segment* SmallBlockHeap::NewSegment(int sizeClass)
{
    uintptr_t start = m_RangeStart.load(std::memory_order_relaxed);
    if (start == 0)
    {
        if (m_ReservationFailed)
            return nullptr;
        // Inaccessible address space costs no memory; a segment is charged once it is made.
        void* reservation = mmap(nullptr, kRangeSize + kSegmentSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (reservation == MAP_FAILED)
        {
            m_ReservationFailed = true;
            return nullptr;
        }
        m_Reservation = reservation;
        start = (reinterpret_cast<uintptr_t>(reservation) + kSegmentSize - 1) & ~(kSegmentSize - 1);
        // Published by the release store of the made bytes below.
        m_RangeStart.store(start, std::memory_order_relaxed);
    }
    const uintptr_t made = m_MadeBytes.load(std::memory_order_relaxed);
    if (made == kRangeSize)
        return nullptr;
    Segment* segment = reinterpret_cast<Segment*>(start + made);
    if (mprotect(segment, kSegmentSize, PROT_READ | PROT_WRITE) != 0)
        return nullptr;
    const uint32_t stride = static_cast<uint32_t>((sizeClass + 1) * 16 + kSlotHeaderSize);
    segment->sizeClass = static_cast<uint32_t>(sizeClass);
    segment->stride = stride;
    segment->strideShift = static_cast<uint32_t>(std::countr_zero(stride));
    segment->strideInverse = InverseOfOdd(stride >> segment->strideShift);
    segment->capacity = static_cast<uint32_t>((kSegmentSize - kSegmentHeaderSize) / stride);
    new (&segment->carved) std::atomic<uint32_t>(0);
    segment->freeBlocks = 0;
    // Counted only once its header is written: other threads read it once they see the count.
    m_MadeBytes.store(made + kSegmentSize, std::memory_order_release);
    return segment;
}

SmallBlockHeap::SmallBlockHeap()
    : m_Identifier(s_NextHeapIdentifier.fetch_add(1, std::memory_order_relaxed))
    , m_HomeSlot(Slots::HomeOf(m_Identifier))
{
    Slots::AddLive(this);
}

SmallBlockHeap::~SmallBlockHeap()
{
    Slots::RemoveLive(this);
    // Nothing may use a heap being destroyed: its lists are walked without the lock.
    auto countFree = [](void* list) {
        for (void* block = list; block != nullptr; block = NextFreeBlock(block))
        {
            Segment* segment = reinterpret_cast<Segment*>(reinterpret_cast<uintptr_t>(block) & ~(kSegmentSize - 1));
            ++segment->freeBlocks;
        }
    };
    for (void* list : m_SharedLists)
        countFree(list);
    for (ThreadCache* cache = m_Caches; cache != nullptr;)
    {
        for (void* list : cache->lists)
            countFree(list);
        ThreadCache* next = cache->next;
        cache->~ThreadCache();
        std::free(cache);
        cache = next;
    }
    // A segment whose blocks are all free gives its memory back to the system; one with
    // live blocks stays where it is, so those blocks remain usable memory, and no heap owns
    // it any more. With no live block left the whole range goes.
    bool anyLive = false;
    for (Segment* segment = m_Segments; segment != nullptr; segment = segment->next)
    {
        if (segment->freeBlocks != segment->carved.load(std::memory_order_relaxed))
            anyLive = true;
    }
    if (!anyLive)
    {
        if (m_Reservation != nullptr)
            munmap(m_Reservation, kRangeSize + kSegmentSize);
        return;
    }
    for (Segment* segment = m_Segments; segment != nullptr;)
    {
        // Read before the header goes with the segment's memory.
        Segment* next = segment->next;
        if (segment->freeBlocks == segment->carved.load(std::memory_order_relaxed))
            madvise(segment, kSegmentSize, MADV_DONTNEED);
        segment = next;
    }
}

void SmallBlockHeap::ReturnThreadState(ThreadCache* cache)
{
    SpinLock::AutoLock lock(m_Lock);
    for (int sizeClass = 0; sizeClass < kClassCount; ++sizeClass)
    {
        void* list = cache->lists[sizeClass];
        if (list == nullptr)
            continue;
        void* last = cache->tails[sizeClass];
        DebugAssertMsg(NextFreeBlock(last) == nullptr, "a thread's free list kept another tail");
        LinkFreeBlock(last, m_SharedLists[sizeClass]);
        m_SharedLists[sizeClass] = list;
        cache->lists[sizeClass] = nullptr;
        cache->counts[sizeClass] = 0;
    }
    cache->owned = false;
}

SmallBlockHeap::ThreadCache* SmallBlockHeap::CurrentCache()
{
    if (ThreadCache* cache = FindThreadCache())
        return cache;
    return Slots::Acquire(*this);
}

SmallBlockHeap::ThreadCache* SmallBlockHeap::TakeThreadState()
{
    SpinLock::AutoLock lock(m_Lock);
    ThreadCache* cache = nullptr;
    for (ThreadCache* candidate = m_Caches; candidate != nullptr; candidate = candidate->next)
    {
        if (!candidate->owned)
        {
            cache = candidate;
            break;
        }
    }
    if (cache == nullptr)
    {
        // System memory: the engine's own allocators may sit behind operator new.
        void* memory = std::aligned_alloc(alignof(ThreadCache), sizeof(ThreadCache));
        if (memory == nullptr)
            return nullptr;
        cache = new (memory) ThreadCache();
        cache->next = m_Caches;
        m_Caches = cache;
    }
    cache->owned = true;
    // A taken-over cache starts its high-water mark from the figure it carries.
    cache->highWater = MarkAbove(RequestedBytesOf(cache->figures.load(std::memory_order_relaxed)));
    return cache;
}

bool SmallBlockHeap::CarveUnlocked(int sizeClass)
{
    Segment* segment = m_CarvingSegments[sizeClass];
    if (segment == nullptr || segment->carved.load(std::memory_order_relaxed) == segment->capacity)
    {
        segment = NewSegment(sizeClass);
        if (segment == nullptr)
            return false;
        segment->next = m_Segments;
        m_Segments = segment;
        m_CarvingSegments[sizeClass] = segment;
    }
    const uint32_t first = segment->carved.load(std::memory_order_relaxed);
    const uint32_t end = first + kRefillBlocks < segment->capacity ? first + kRefillBlocks : segment->capacity;
    char* slots = reinterpret_cast<char*>(segment) + kSegmentHeaderSize;
    // Linked in address order, so a fresh refill hands out ascending addresses.
    void* list = m_SharedLists[sizeClass];
    for (uint32_t index = end; index-- > first;)
    {
        char* block = slots + static_cast<size_t>(index) * segment->stride + kSlotHeaderSize;
        StoreHeader(block, kFreeHeader);
        LinkFreeBlock(block, list);
        list = block;
    }
    m_SharedLists[sizeClass] = list;
    segment->carved.store(end, std::memory_order_release);
    return true;
}

void* SmallBlockHeap::Refill(ThreadCache& cache, int sizeClass)
{
    SpinLock::AutoLock lock(m_Lock);
    if (m_SharedLists[sizeClass] == nullptr && !CarveUnlocked(sizeClass))
        return nullptr;
    void* first = m_SharedLists[sizeClass];
    void* last = first;
    uint32_t count = 1;
    while (count < kRefillBlocks && NextFreeBlock(last) != nullptr)
    {
        last = NextFreeBlock(last);
        ++count;
    }
    m_SharedLists[sizeClass] = NextFreeBlock(last);
    LinkFreeBlock(last, nullptr);
    cache.lists[sizeClass] = first;
    cache.tails[sizeClass] = last;
    cache.counts[sizeClass] = count;
    m_HasServed.store(true, std::memory_order_relaxed);
    return first;
}

void SmallBlockHeap::Spill(ThreadCache& cache, int sizeClass)
{
    // The newest blocks stay with the thread; the older half goes to the shared list.
    DebugAssertMsg(cache.counts[sizeClass] == kMostCachedBlocks + 1, "a thread's list spills at another count");
    void* keptLast = cache.keptEnds[sizeClass];
    DebugAssertMsg(
        [&] {
            void* block = cache.lists[sizeClass];
            for (uint32_t i = 1; i < kMostCachedBlocks / 2; ++i)
                block = NextFreeBlock(block);
            return block == keptLast;
        }(),
        "a thread's list kept another end for its spill");
    void* spilled = NextFreeBlock(keptLast);
    void* spilledLast = cache.tails[sizeClass];
    DebugAssertMsg(NextFreeBlock(spilledLast) == nullptr, "a thread's free list kept another tail");
    LinkFreeBlock(keptLast, nullptr);
    cache.tails[sizeClass] = keptLast;
    cache.counts[sizeClass] = kMostCachedBlocks / 2;
    SpinLock::AutoLock lock(m_Lock);
    LinkFreeBlock(spilledLast, m_SharedLists[sizeClass]);
    m_SharedLists[sizeClass] = spilled;
}

void* SmallBlockHeap::AllocateShared(size_t size, bool* raisePeak)
{
    const int sizeClass = static_cast<int>(ClassOf(size));
    SpinLock::AutoLock lock(m_Lock);
    if (m_SharedLists[sizeClass] == nullptr && !CarveUnlocked(sizeClass))
        return nullptr;
    char* block = static_cast<char*>(m_SharedLists[sizeClass]);
    m_SharedLists[sizeClass] = NextFreeBlock(block);
    StoreHeader(block, static_cast<uint64_t>(size) * 2);
    AddToOwnFigures(m_SharedCache.figures, FiguresOf(size));
    m_HasServed.store(true, std::memory_order_relaxed);
    *raisePeak = true;
    return block;
}

void* SmallBlockHeap::AllocateSlow(size_t size, bool* raisePeak)
{
    ThreadCache* cache = CurrentCache();
    if (cache == nullptr)
        return AllocateShared(size, raisePeak);
    const int sizeClass = static_cast<int>(ClassOf(size));
    char* block = static_cast<char*>(cache->lists[sizeClass]);
    if (block == nullptr && (block = static_cast<char*>(Refill(*cache, sizeClass))) == nullptr)
        return nullptr;
    cache->lists[sizeClass] = NextFreeBlock(block);
    --cache->counts[sizeClass];
    TakeBlock(*cache, block, size, raisePeak);
    return block;
}

void SmallBlockHeap::DeallocateSlow(char* block, size_t sizeClass, size_t size)
{
    ThreadCache* cache = CurrentCache();
    if (cache == nullptr)
    {
        // The shared figures keep no list of their own: the block goes to the shared list.
        SpinLock::AutoLock lock(m_Lock);
        GiveBlock(m_SharedCache, block, sizeClass, FiguresOf(size));
        m_SharedCache.lists[sizeClass] = nullptr;
        LinkFreeBlock(block, m_SharedLists[sizeClass]);
        m_SharedLists[sizeClass] = block;
    }
    else
    {
        if (GiveOwnBlock(*cache, block, sizeClass, FiguresOf(size)) > kMostCachedBlocks)
            Spill(*cache, static_cast<int>(sizeClass));
    }
}

bool SmallBlockHeap::Contains(const void* pointer) const
{
    uint64_t header;
    return SegmentOfLiveBlock(pointer, &header) != nullptr;
}

bool SmallBlockHeap::OwnsSegmentOf(const void* pointer) const
{
    return InMadeSegment(reinterpret_cast<uintptr_t>(pointer));
}

bool SmallBlockHeap::SameClass(size_t oldSize, size_t newSize)
{
    return newSize <= kLargestSize && ClassOf(oldSize) == ClassOf(newSize);
}

void SmallBlockHeap::Resize(void* pointer, size_t oldSize, size_t newSize, bool* raisePeak)
{
    StoreHeader(static_cast<char*>(pointer), static_cast<uint64_t>(newSize) * 2);
    // Unsigned words wrap: a shrinking block adds the two's complement of its bytes.
    const uint64_t delta = (static_cast<uint64_t>(newSize) - static_cast<uint64_t>(oldSize)) << kBlockBits;
    ThreadCache* cache = CurrentCache();
    if (cache == nullptr)
    {
        SpinLock::AutoLock lock(m_Lock);
        AddToOwnFigures(m_SharedCache.figures, delta);
        *raisePeak = true;
        return;
    }
    const uint64_t figures = cache->figures.load(std::memory_order_relaxed) + delta;
    cache->figures.store(figures, std::memory_order_relaxed);
    if (static_cast<int64_t>(figures) > cache->highWater)
    {
        cache->highWater = MarkAbove(RequestedBytesOf(figures));
        *raisePeak = true;
    }
}

void SmallBlockHeap::CountBlock(size_t size, bool* raisePeak)
{
    ThreadCache* cache = FindThreadCacheAtHome();
    if (cache == nullptr && (cache = CurrentCache()) == nullptr)
    {
        SpinLock::AutoLock lock(m_Lock);
        AddToOwnFigures(m_SharedCache.figures, FiguresOf(size));
        m_HasServed.store(true, std::memory_order_relaxed);
        *raisePeak = true;
        return;
    }
    const uint64_t figures = cache->figures.load(std::memory_order_relaxed) + FiguresOf(size);
    cache->figures.store(figures, std::memory_order_relaxed);
    if (static_cast<int64_t>(figures) > cache->highWater)
    {
        cache->highWater = MarkAbove(RequestedBytesOf(figures));
        *raisePeak = true;
        // Other paths limit this thread's mark only once the heap has figures to keep.
        if (!m_HasServed.load(std::memory_order_relaxed))
            m_HasServed.store(true, std::memory_order_relaxed);
    }
}

void SmallBlockHeap::UncountBlock(size_t size)
{
    ThreadCache* cache = FindThreadCacheAtHome();
    if (cache == nullptr && (cache = CurrentCache()) == nullptr)
    {
        SpinLock::AutoLock lock(m_Lock);
        AddToOwnFigures(m_SharedCache.figures, 0 - FiguresOf(size));
        return;
    }
    AddToOwnFigures(cache->figures, 0 - FiguresOf(size));
}

SmallBlockHeap::Totals SmallBlockHeap::Sum() const
{
    uint64_t figures;
    {
        SpinLock::AutoLock lock(m_Lock);
        figures = m_SharedCache.figures.load(std::memory_order_relaxed);
        for (const ThreadCache* cache = m_Caches; cache != nullptr; cache = cache->next)
            figures += cache->figures.load(std::memory_order_relaxed);
    }
    Totals totals;
    totals.requestedBytes = RequestedBytesOf(figures);
    totals.blocks = static_cast<int64_t>(figures - (static_cast<uint64_t>(totals.requestedBytes) << kBlockBits));
    return totals;
}

void SmallBlockHeap::LimitThreadHighWater(int64_t headroom)
{
    if (ThreadCache* cache = FindThreadCache())
    {
        // A thread's marks stay below the range's size; a limit past the largest mark the
        // word can hold lowers none of them.
        const int64_t requested = RequestedBytesOf(cache->figures.load(std::memory_order_relaxed));
        if (headroom > kLargestMarkBytes - requested)
            return;
        const int64_t limit = MarkAbove(requested + headroom);
        if (cache->highWater > limit)
            cache->highWater = limit;
    }
}
