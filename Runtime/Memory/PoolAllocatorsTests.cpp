/*
 * Checks pools that hand out fixed-size elements, pages, pieces of pages and slot numbers. The
 * tests make their own pools and compare addresses, sizes and counts with figures worked out from
 * the rounding and growth rules. Where an error is expected, a LogCapture set up before the
 * failing call must hold exactly one record. Page and heap counts show that a refused request
 * takes nothing and that ReleaseAll gives back what was taken.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <set>
#include <vector>

#include "Platform/TestSupport/TestEnvironment.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Memory/FixedSizePool.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Memory/MemoryTestSupport.h"
#include "Runtime/Memory/PageAllocator.h"
#include "Runtime/Memory/SlotPool.h"

namespace
{
TEST(FixedSizePool, RoundsElementAndBlockSizes)
{
    // A 3-byte element takes 8 bytes while 100 stays 100, so small elements are raised to a
    // minimum and not rounded to a multiple of 8. Blocks go up to multiples of 4096 and must hold
    // at least one element: 6000 does not fit in 4096, so that block becomes 8192. The count per
    // block is a whole division, 32768 / 56 = 585 with 8 bytes left over.
    const struct
    {
        uint32_t element, block;
        uint32_t expectedElement, expectedBlock, expectedPerBlock;
    } cases[] = {
        {3, 5000, 8, 8192, 1024},
        {56, 32768, 56, 32768, 585},
        {8, 4096, 8, 4096, 512},
        {100, 1, 100, 4096, 40},
        {6000, 4096, 6000, 8192, 1},
    };
    for (const auto& c : cases)
    {
        FixedSizePool pool(kMemPoolAlloc, "test", c.element, c.block, 16);
        EXPECT_EQ(pool.GetElementSize(), c.expectedElement) << c.element;
        EXPECT_EQ(pool.GetBlockSize(), c.expectedBlock) << c.element;
        EXPECT_EQ(pool.GetElementsPerBlock(), c.expectedPerBlock) << c.element;
    }
}

// Elements of 8 bytes in a block of 8192 make 1024 per block, so the 1025th request is the first
// that needs a second block.
TEST(FixedSizePool, GrowsByBlocksAndReusesFreedElements)
{
    FixedSizePool pool(kMemPoolAlloc, "test", 3, 5000, 16);
    std::set<void*> elements;
    void* first = pool.Allocate();
    elements.insert(first);
    for (int i = 1; i < 1024; ++i)
    {
        uint8_t* element = static_cast<uint8_t*>(pool.Allocate());
        ASSERT_NE(element, nullptr);
        // Address order within a block.
        EXPECT_EQ(element, static_cast<uint8_t*>(first) + i * 8);
        elements.insert(element);
    }
    EXPECT_EQ(pool.GetBlockCount(), 1u);
    void* extra = pool.Allocate();
    EXPECT_EQ(pool.GetBlockCount(), 2u);
    EXPECT_EQ(elements.count(extra), 0u);
    // The set is sorted by address and does not hold the extra element, so this is element 100 of
    // the first block.
    void* freed = *std::next(elements.begin(), 100);
    pool.Deallocate(freed);
    // Null must leave the pool unchanged; the next Allocate still has to return the element freed
    // just before.
    pool.Deallocate(nullptr);
    // The second block has unused elements at this point, so getting the old address back shows
    // that freed elements are taken first.
    EXPECT_EQ(pool.Allocate(), freed);
    pool.ReleaseAll();
    EXPECT_EQ(pool.GetBlockCount(), 0u);
}

TEST(FixedSizePool, RefusesLargerRequestsAndStopsWithoutGrowth)
{
    FixedSizePool pool(kMemPoolAlloc, "test", 56, 32768, 16);
    {
        LogCapture capture;
        // What the message calls the block size is the element size, 56. A request for exactly 56
        // still succeeds below.
        EXPECT_EQ(pool.Allocate(64), nullptr);
        ASSERT_EQ(capture.Records().size(), 1u);
        EXPECT_EQ(capture.Records()[0].message, "requested larger amount than block size! requested: 64, blocksize: 56");
        EXPECT_EQ(capture.Records()[0].type, kLogTypeError);
    }
    EXPECT_NE(pool.Allocate(56), nullptr);
    FixedSizePool fixed(kMemPoolAlloc, "fixed", 4096, 4096, 16);
    // Growth is turned off before the first request, so the null also shows that constructing a
    // pool gives it no elements.
    fixed.SetGrow(false);
    EXPECT_EQ(fixed.Allocate(), nullptr);
}

TEST(FixedSizePool, PoolsRegisterWhileTheyLive)
{
    // Pools made elsewhere may be registered too, so only the change from this count is checked.
    size_t before = FixedSizePool::GetRegisteredCount();
    {
        FixedSizePool pool(kMemPoolAlloc, "test", 8, 4096, 16);
        EXPECT_EQ(FixedSizePool::GetRegisteredCount(), before + 1);
    }
    EXPECT_EQ(FixedSizePool::GetRegisteredCount(), before);
}

TEST(PageAllocator, RefusesPagesBeyondTheLimitAndReleasesExactlyTheRest)
{
    PageAllocator allocator;
    allocator.Initialize("RenderNodeQueue", kMemTempJobAlloc);
    // Pages of 16 bytes reach the limit with just 128 KiB requested, because the allocator counts
    // pages and not bytes. The 256.0 MB in the message is 8192 pages of 32768 bytes.
    for (uint32_t i = 0; i < PageAllocator::kMaxPages; ++i)
        ASSERT_NE(allocator.AllocatePage(16), nullptr);
    EXPECT_EQ(allocator.GetPageCount(), 8192u);
    LogCapture capture;
    int breaks = TestEnvironment::DebugBreakCount();
    // This call draws index 8192, the first outside the table, so it logs and returns null without
    // storing anything.
    EXPECT_EQ(allocator.AllocatePage(16), nullptr);
    ASSERT_EQ(capture.Records().size(), 1u);
    EXPECT_EQ(capture.Records()[0].message, "RenderNodeQueue Page Allocator out of memory. Maximum allowed memory: 256.0 MB");
    EXPECT_GT(TestEnvironment::DebugBreakCount(), breaks);
    EXPECT_EQ(allocator.GetPageCount(), 8192u);
    allocator.ReleaseAll();
    EXPECT_EQ(allocator.GetPageCount(), 0u);
    // ReleaseAll makes the allocator usable again, and even a small page starts on the 64-byte
    // boundary that AllocatePage asks for.
    void* page = allocator.AllocatePage(64);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(page) % 64, 0u);
}

TEST(PageAllocator, AReusedTableFreesExactlyEachFramesPagesWhateverCameBefore)
{
    // The allocator sits on storage full of a non-null pattern, so that an entry read
    // before a page was stored there would be freed as a wild pointer, and frames that
    // use many pages, then few or none, show whether an entry of an earlier frame is
    // freed again (a bad free the manager reports) or a page of this one is left over.
    BaseAllocator* heap = InitializedMemoryManager().GetAllocatorForLabel(kMemDefault);
    ASSERT_NE(heap, nullptr);
    alignas(PageAllocator) unsigned char storage[sizeof(PageAllocator)];
    std::memset(storage, 0xA5, sizeof storage);
    // Written without parentheses on purpose: with a defaulted constructor, "PageAllocator()"
    // would first zero the whole object and wipe out the pattern.
    PageAllocator* allocator = new (storage) PageAllocator;
    allocator->Initialize("RenderNodeQueue", kMemDefault);
    LogCapture capture;
    // Taken after Initialize, so that from here on only pages change the count.
    const int32_t before = heap->GetNumberOfAllocations();
    // Going from 300 to 2 leaves 298 table entries that an earlier frame used and this one must
    // not free. Going from 300 to 299 leaves just one, which would show a loop that runs one too
    // far.
    const uint32_t frames[] = {0, 300, 2, 0, 1, 300, 299};
    for (uint32_t pages : frames)
    {
        for (uint32_t i = 0; i < pages; ++i)
            ASSERT_NE(allocator->AllocatePage(256), nullptr) << pages;
        EXPECT_EQ(allocator->GetPageCount(), pages);
        EXPECT_EQ(heap->GetNumberOfAllocations(), before + int32_t(pages));
        allocator->ReleaseAll();
        EXPECT_EQ(allocator->GetPageCount(), 0u);
        EXPECT_EQ(heap->GetNumberOfAllocations(), before) << "after a frame of " << pages << " pages";
    }
    // An object built by placement new needs its destructor called by hand. The last frame is
    // already released, so the ReleaseAll inside must free nothing.
    allocator->~PageAllocator();
    EXPECT_EQ(heap->GetNumberOfAllocations(), before);
    // The message is streamed only when the check fails, so the first record is not read while the
    // list is empty.
    EXPECT_TRUE(capture.Records().empty()) << capture.Records()[0].message;
}

TEST(PagedScratchBuffer, AppendsRoundedPiecesAndStartsNewPages)
{
    PageAllocator allocator;
    allocator.Initialize("ScriptableRenderContext", kMemDefault);
    PagedScratchBuffer buffer(allocator);
    EXPECT_EQ(buffer.GetCapacity(), 32768u);
    uint8_t* page = static_cast<uint8_t*>(buffer.GetCurrentPage());
    const char text[] = "abc";
    EXPECT_EQ(buffer.Write(text, 3), page);
    EXPECT_EQ(buffer.GetUsed(), 8u);
    // After the 8 bytes taken by "abc", 32760 more end exactly at 32768; a piece that just fills
    // the page still fits.
    EXPECT_EQ(buffer.Reserve(32760), page + 8);
    EXPECT_EQ(buffer.GetUsed(), 32768u);
    // Full: a new default page.
    void* next = buffer.Reserve(1);
    EXPECT_NE(next, page);
    EXPECT_EQ(buffer.GetUsed(), 8u);
    // A piece larger than the default page gets a page of its own size.
    buffer.Reserve(40000);
    // 40000 is already a multiple of 8, so the page is exactly that large and the piece fills it.
    EXPECT_EQ(buffer.GetCapacity(), 40000u);
    EXPECT_EQ(allocator.GetPageCount(), 3u);
    // The buffer has moved on twice, but its first page stays allocated and unchanged until the
    // allocator releases it.
    EXPECT_EQ(memcmp(page, text, 3), 0);
}

TEST(PagedScratchBuffer, WithoutAPageTakesNoneUntilTheFirstPiece)
{
    struct Case
    {
        uint32_t piece;
        uint32_t capacity;
        uint32_t used;
    };
    // The first piece sets the page size: up to 32768 it is the default, above that the rounded
    // piece itself. Even a 1-byte piece counts as 8 used.
    const Case cases[] = {
        {1, 32768, 8},
        {32768, 32768, 32768},
        {40000, 40000, 40000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.piece);
        PageAllocator allocator;
        allocator.Initialize("ScriptableRenderContext", kMemDefault);
        PagedScratchBuffer buffer;
        buffer.InitializeWithoutPage(allocator);
        EXPECT_EQ(buffer.GetCurrentPage(), nullptr);
        EXPECT_EQ(allocator.GetPageCount(), 0u);
        void* piece = buffer.Reserve(c.piece);
        EXPECT_NE(piece, nullptr);
        EXPECT_EQ(piece, buffer.GetCurrentPage());
        EXPECT_EQ(buffer.GetCapacity(), c.capacity);
        EXPECT_EQ(buffer.GetUsed(), c.used);
        EXPECT_EQ(allocator.GetPageCount(), 1u);
    }
}

// A piece reserved on the current page only: where it lies, or null with nothing taken
// and no page started when the rounded piece does not fit the room left.
TEST(PagedScratchBuffer, ReservesOnTheCurrentPageOnlyWhatFitsTheRoomLeft)
{
    struct Case
    {
        bool withPage;
        uint32_t usedBefore;
        uint32_t piece;
        int64_t offset; // -1: null
        uint32_t usedAfter;
    };
    // The very large pieces test the arithmetic. 0xFFFFFFF0 is already rounded, and adding the 16
    // used bytes would wrap to 0 in 32 bits and seem to fit. 0xFFFFFFF9 rounds up to 2^32, which
    // would be cut to 0. Both sums are made in 64 bits, so both pieces are refused. Near the
    // page's end, 16 + 32752 is exactly 32768, while 32753 rounds to 32760 and ends 8 bytes too
    // far.
    const Case cases[] = {
        {false, 0, 8, -1, 0},              // no page yet
        {false, 0, 1, -1, 0},
        {true, 0, 1, 0, 8},                // rounded up to 8
        {true, 0, 32768, 0, 32768},        // the whole page
        {true, 0, 32769, -1, 0},           // larger than the page
        {true, 32760, 8, 32760, 32768},    // the last 8 bytes
        {true, 32760, 1, 32760, 32768},
        {true, 32760, 9, -1, 32760},       // rounded to 16
        {true, 32768, 1, -1, 32768},       // the page full
        {true, 16, 32752, 16, 32768},
        {true, 16, 32753, -1, 16},
        {true, 16, 0xFFFFFFF0u, -1, 16},   // a piece the used count cannot add
        {true, 16, 0xFFFFFFF9u, -1, 16},   // rounded past 32 bits
        {true, 16, 0xFFFFFFFFu, -1, 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.withPage << ' ' << c.usedBefore << ' ' << c.piece);
        PageAllocator allocator;
        allocator.Initialize("ScriptableRenderContext", kMemDefault);
        PagedScratchBuffer buffer;
        if (c.withPage)
            buffer.Initialize(allocator);
        else
            buffer.InitializeWithoutPage(allocator);
        // The starting amounts are multiples of 8 and at most one page, so a single Reserve
        // reaches them exactly on the first page. Rows without a page have 0 here, since a Reserve
        // would start one.
        if (c.usedBefore != 0)
            buffer.Reserve(c.usedBefore);
        uint8_t* page = static_cast<uint8_t*>(buffer.GetCurrentPage());
        const uint32_t pages = allocator.GetPageCount();
        void* piece = buffer.ReserveOnCurrentPage(c.piece);
        // Rows without a page all expect null, so no offset is added to a null page.
        EXPECT_EQ(piece, c.offset < 0 ? nullptr : page + c.offset);
        EXPECT_EQ(buffer.GetUsed(), c.usedAfter);
        EXPECT_EQ(buffer.GetCurrentPage(), page);
        EXPECT_EQ(allocator.GetPageCount(), pages);
    }
}

// A piece whose size rounded up to 8 passes 32 bits gets null, on a page or without one,
// and takes nothing.
TEST(PagedScratchBuffer, RefusesAPieceWhoseRoundedSizePassesThirtyTwoBits)
{
    // Adding 7 to 0xFFFFFFF9 gives 2^32, so it is the smallest size that is refused; 0xFFFFFFF8 is
    // the last that stays within 32 bits.
    const uint32_t pieces[] = {0xFFFFFFF9u, 0xFFFFFFFCu, 0xFFFFFFFFu};
    for (const bool withPage : {false, true})
        for (const uint32_t size : pieces)
        {
            SCOPED_TRACE(testing::Message() << withPage << ' ' << size);
            PageAllocator allocator;
            allocator.Initialize("ScriptableRenderContext", kMemDefault);
            PagedScratchBuffer buffer;
            if (withPage)
                buffer.Initialize(allocator);
            else
                buffer.InitializeWithoutPage(allocator);
            const uint32_t pages = allocator.GetPageCount();
            // Reserve checks the rounded size before it asks for a new page, so the current page
            // stays in place and the page count does not move.
            EXPECT_EQ(buffer.Reserve(size), nullptr);
            EXPECT_EQ(buffer.GetUsed(), 0u);
            EXPECT_EQ(allocator.GetPageCount(), pages);
        }
}

TEST(SlotPool, ReusesFreedSlotsLastInFirstOut)
{
    SlotPool pool;
    EXPECT_EQ(pool.Allocate(), 0u);
    EXPECT_EQ(pool.Allocate(), 1u);
    EXPECT_EQ(pool.Allocate(), 2u);
    pool.Free(1);
    EXPECT_EQ(pool.Allocate(), 1u);
    pool.Free(0);
    pool.Free(2);
    // 2 was freed last and comes back first, then 0. Only when both are out again is a new number,
    // 3, given.
    EXPECT_EQ(pool.Allocate(), 2u);
    EXPECT_EQ(pool.Allocate(), 0u);
    EXPECT_EQ(pool.Allocate(), 3u);
}

// With a delay of 2, a freed slot is reused only while at least three are waiting, and the one
// freed first goes first.
TEST(SlotPool, WithADelayFreedSlotsComeBackInOrderWhileMoreThanTheDelayWait)
{
    SlotPool pool;
    pool.SetReuseDelay(2);
    for (int i = 0; i < 6; ++i)
        pool.Allocate();
    pool.Free(4);
    pool.Free(1);
    EXPECT_EQ(pool.Allocate(), 6u);  // only 2 waiting
    pool.Free(3);
    EXPECT_EQ(pool.Allocate(), 4u);
    pool.Free(0);
    pool.Free(5);
    // Waiting now are 1, 3, 0 and 5. Two can be taken before only 2 remain, so 1 and 3 come back
    // and the request after them gets the new slot 7.
    EXPECT_EQ(pool.Allocate(), 1u);
    EXPECT_EQ(pool.Allocate(), 3u);
    EXPECT_EQ(pool.GetFreeCount(), 2u);
    EXPECT_EQ(pool.Allocate(), 7u);
}

TEST(SlotPool, ColumnsGrowAndKeepTheirValues)
{
    SlotPool pool;
    uint32_t* alive = nullptr;
    uint32_t aliveCount = 0;
    uint32_t* dirty = nullptr;
    float* weights = nullptr;
    const float newWeight = 1.5f;
    const float freedWeight = -1.0f;
    // The pool keeps the address of each pointer and stores the new array through it when it
    // grows, so these locals must stay in place until their columns are removed.
    pool.AddFlagColumn(&alive, &aliveCount, true);
    pool.AddFlagColumn(&dirty, nullptr, false);
    pool.AddValueColumn(sizeof(float), reinterpret_cast<void**>(&weights), &newWeight, &freedWeight);

    std::vector<uint32_t> capacities;
    for (uint32_t i = 0; i < 5; ++i)
    {
        pool.Allocate();
        capacities.push_back(pool.GetCapacity());
    }
    // Capacity doubles only when a new slot finds the arrays full: the fourth slot still fits in
    // 4, the fifth brings 8.
    EXPECT_EQ(capacities, (std::vector<uint32_t>{1, 2, 4, 4, 8}));
    for (uint32_t i = 5; i < 32; ++i)
        pool.Allocate();
    pool.Free(7);
    weights[3] = 9.0f;
    // Set by hand, since this column starts slots with a clear bit; the growth to 64 slots must
    // carry it over.
    dirty[0] |= 1u << 3;
    pool.Allocate();  // reuses 7
    pool.Allocate();  // slot 32: 64 slots
    EXPECT_EQ(pool.GetCapacity(), 64u);
    for (uint32_t slot = 0; slot <= 32; ++slot)
        EXPECT_TRUE(SlotPool::TestBit(alive, slot)) << slot;
    EXPECT_FALSE(SlotPool::TestBit(alive, 33));
    EXPECT_TRUE(SlotPool::TestBit(dirty, 3));
    // 34 allocations less one free, as slot 7 was handed out twice.
    EXPECT_EQ(aliveCount, 33u);
    EXPECT_EQ(weights[3], 9.0f);
    EXPECT_EQ(weights[32], 1.5f);
    pool.Free(32);
    EXPECT_EQ(weights[32], -1.0f);
    EXPECT_EQ(aliveCount, 32u);
    EXPECT_FALSE(SlotPool::TestBit(alive, 32));

    pool.RemoveFlagColumn(&alive);
    pool.RemoveFlagColumn(&dirty);
    pool.RemoveValueColumn(reinterpret_cast<void**>(&weights));
    EXPECT_EQ(alive, nullptr);
    EXPECT_EQ(weights, nullptr);
    // Numbering starts again at 0, but the capacity reached before is kept.
    pool.Reset();
    EXPECT_EQ(pool.Allocate(), 0u);
    EXPECT_EQ(pool.GetCapacity(), 64u);
}
}
