#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <sys/mman.h>
#include <thread>
#include <vector>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Memory/MemoryTestSupport.h"
#include "Runtime/Memory/NuvroDefaultAllocatorImpl.h"
#include "Runtime/Memory/SmallBlockHeap.h"

namespace
{
// Hands out regions whose start is a chosen number of bytes past a 16-aligned address,
// so that each padding case can be produced on purpose. The raw pointer and the offset
// sit in the 16 bytes before the region.
struct OffsetLowLevelAllocator
{
    static inline size_t s_Offset = 0;
    static constexpr size_t kLead = 32;

    static void* Malloc(size_t size)
    {
        char* raw = static_cast<char*>(std::malloc(size + kLead + s_Offset));
        if (raw == nullptr)
            return nullptr;
        char* region = raw + kLead + s_Offset;
        size_t offset = s_Offset;
        std::memcpy(region - 16, &raw, sizeof(raw));
        std::memcpy(region - 8, &offset, sizeof(offset));
        return region;
    }
    static void* Realloc(void* pointer, size_t newSize, size_t)
    {
        char* region = static_cast<char*>(pointer);
        char* raw;
        size_t oldOffset;
        std::memcpy(&raw, region - 16, sizeof(raw));
        std::memcpy(&oldOffset, region - 8, sizeof(oldOffset));
        size_t grow = s_Offset > oldOffset ? s_Offset - oldOffset : 0;
        char* moved = static_cast<char*>(std::realloc(raw, newSize + kLead + oldOffset + grow));
        if (moved == nullptr)
            return nullptr;
        // A real realloc keeps the bytes at the region start; a new offset moves them there.
        std::memmove(moved + kLead + s_Offset, moved + kLead + oldOffset, newSize);
        char* newRegion = moved + kLead + s_Offset;
        size_t offset = s_Offset;
        std::memcpy(newRegion - 16, &moved, sizeof(moved));
        std::memcpy(newRegion - 8, &offset, sizeof(offset));
        return newRegion;
    }
    static void Free(void* pointer, size_t)
    {
        char* raw;
        std::memcpy(&raw, static_cast<char*>(pointer) - 16, sizeof(raw));
        std::free(raw);
    }
};
}

template class NuvroDefaultAllocator<OffsetLowLevelAllocator>;

namespace
{
typedef NuvroDefaultAllocator<OffsetLowLevelAllocator> OffsetAllocator;

uint64_t HeaderOf(const void* block)
{
    uint64_t header;
    std::memcpy(&header, static_cast<const char*>(block) - 8, sizeof(header));
    return header;
}

TEST(NuvroDefaultAllocatorTest, HeaderAndPaddingFollowTheRegionStart)
{
    struct Case
    {
        size_t regionOffset; // region start modulo 16
        size_t expectedPadding;
    };
    // Alignment 16: padding makes region + padding + 8 a multiple of 16.
    const Case cases[] = {{8, 0}, {0, 8}, {4, 4}, {12, 12}, {9, 15}};
    for (const Case& c : cases)
    {
        OffsetLowLevelAllocator::s_Offset = c.regionOffset;
        OffsetAllocator allocator("ALLOC_DEFAULT");
        char* block = static_cast<char*>(allocator.Allocate(40, 16));
        ASSERT_NE(nullptr, block);
        EXPECT_TRUE(IsAligned(block, 16));
        uint64_t header = HeaderOf(block);
        EXPECT_EQ(40u, header >> 1) << c.regionOffset;
        EXPECT_EQ(c.expectedPadding != 0 ? 1u : 0u, header & 1) << c.regionOffset;
        if (c.expectedPadding != 0)
        {
            uint32_t word;
            std::memcpy(&word, block - 12, sizeof(word));
            EXPECT_EQ(c.expectedPadding * 2 + 1, word) << c.regionOffset;
            char* region = block - 8 - c.expectedPadding;
            for (size_t i = 0; i + 4 < c.expectedPadding; ++i)
                EXPECT_EQ(0xAB, static_cast<unsigned char>(region[i])) << c.regionOffset << " byte " << i;
        }
        EXPECT_EQ(40u, allocator.GetPtrSize(block));
        allocator.Deallocate(block);
    }
    OffsetLowLevelAllocator::s_Offset = 0;
}

TEST(NuvroDefaultAllocatorTest, ContainsOnlyTheStartOfLiveBlocks)
{
    NuvroDefaultAllocator<LowLevelAllocator> allocator("ALLOC_DEFAULT");
    char* block = static_cast<char*>(allocator.Allocate(256, 16));
    int onTheStack = 0;
    EXPECT_TRUE(allocator.Contains(block));
    EXPECT_FALSE(allocator.Contains(block + 16)) << "another granule of the same block";
    EXPECT_FALSE(allocator.Contains(&onTheStack));
    EXPECT_FALSE(allocator.Contains(nullptr));
    allocator.Deallocate(block);
    EXPECT_FALSE(allocator.Contains(block));
}

TEST(NuvroDefaultAllocatorTest, ReallocateKeepsTheBytesWhenThePaddingChanges)
{
    struct Case
    {
        size_t offsetBefore, offsetAfter;
        size_t alignmentBefore, alignmentAfter;
        size_t sizeBefore, sizeAfter;
    };
    const Case cases[] = {
        {8, 0, 16, 16, 100, 4000},  // no padding, then 8
        {0, 8, 16, 16, 100, 4000},  // padding 8, then none
        {4, 4, 64, 16, 300, 200},   // a large old padding and a smaller region
        {0, 0, 16, 64, 50, 50},
    };
    for (const Case& c : cases)
    {
        OffsetLowLevelAllocator::s_Offset = c.offsetBefore;
        OffsetAllocator allocator("ALLOC_DEFAULT");
        unsigned char* block = static_cast<unsigned char*>(allocator.Allocate(c.sizeBefore, c.alignmentBefore));
        for (size_t i = 0; i < c.sizeBefore; ++i)
            block[i] = static_cast<unsigned char>(i * 7);
        OffsetLowLevelAllocator::s_Offset = c.offsetAfter;
        unsigned char* moved = static_cast<unsigned char*>(allocator.Reallocate(block, c.sizeAfter, c.alignmentAfter));
        ASSERT_NE(nullptr, moved);
        EXPECT_TRUE(IsAligned(moved, c.alignmentAfter));
        size_t kept = c.sizeBefore < c.sizeAfter ? c.sizeBefore : c.sizeAfter;
        for (size_t i = 0; i < kept; ++i)
            ASSERT_EQ(static_cast<unsigned char>(i * 7), moved[i]) << "byte " << i << " of case " << c.offsetBefore << "/" << c.offsetAfter;
        EXPECT_EQ(c.sizeAfter, allocator.GetPtrSize(moved));
        EXPECT_TRUE(allocator.Contains(moved));
        EXPECT_EQ(1, allocator.GetNumberOfAllocations());
        allocator.Deallocate(moved);
    }
    OffsetLowLevelAllocator::s_Offset = 0;
}

TEST(NuvroDefaultAllocatorTest, StatisticsCountBlocksHeadersAndBitmapNodes)
{
    NuvroDefaultAllocator<LowLevelAllocator> allocator("ALLOC_DEFAULT");
    void* a = allocator.Allocate(1000, 16);
    void* b = allocator.Allocate(24, 16);
    EXPECT_EQ(2, allocator.GetNumberOfAllocations());
    EXPECT_EQ(1024u, allocator.GetAllocatedMemorySize());
    EXPECT_EQ(1024u + 2 * 23u, allocator.GetReservedMemorySize());
    // Two blocks need at least one node of each level: 1,032 + 1,032 + 264 + 68.
    EXPECT_GE(allocator.GetBookKeepingMemorySize(), 2 * 23u + 2396u);
    allocator.Deallocate(a);
    allocator.Deallocate(b);
    EXPECT_EQ(0, allocator.GetNumberOfAllocations());
    EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
    EXPECT_EQ(0u, allocator.GetReservedMemorySize());
    // Kept regions hold their blocks' bits until the thread gives them back.
    allocator.ThreadCleanup();
    EXPECT_EQ(0u, allocator.GetBookKeepingMemorySize()) << "empty nodes are freed";
    EXPECT_EQ(1024u, allocator.GetPeakAllocatedMemorySize());
}

TEST(NuvroDefaultAllocatorTest, FreeingAForeignPointerIsReportedNotFreed)
{
    NuvroDefaultAllocator<LowLevelAllocator> allocator("ALLOC_DEFAULT");
    void* foreign = std::malloc(64);
    LogCapture capture;
    allocator.Deallocate(foreign);
    EXPECT_EQ(nullptr, allocator.Reallocate(foreign, 128, 16));
    EXPECT_EQ(2, capture.Count("Freeing a pointer that no allocator owns."));
    std::free(foreign);
}

// Regions placed in chosen 4 GiB windows of the address space.
struct WindowLowLevelAllocator
{
    static inline std::vector<char*> s_Regions;
    static inline size_t s_Next = 0;
    static void* Malloc(size_t) { return s_Next < s_Regions.size() ? s_Regions[s_Next++] : nullptr; }
    static void* Realloc(void*, size_t, size_t) { return nullptr; }
    static void Free(void*, size_t) {}
};
}

template class NuvroDefaultAllocator<WindowLowLevelAllocator>;

namespace
{
TEST(NuvroDefaultAllocatorTest, BlocksBeyondTheWindowsStayUsable)
{
    const size_t kPage = 4096;
    std::vector<char*> mappings;
    // Every window but the first (below 4 GiB), then two beyond them.
    constexpr int kWindows = NuvroDefaultAllocator<WindowLowLevelAllocator>::kWindowCount;
    for (uintptr_t window = 0x100; window < 0x100 + kWindows + 1; ++window)
    {
        void* hint = reinterpret_cast<void*>(window << 32);
        void* mapping = mmap(hint, kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping != hint)
        {
            if (mapping != MAP_FAILED)
                munmap(mapping, kPage);
            for (char* placed : mappings)
                munmap(placed, kPage);
            GTEST_SKIP() << "the address space has no room at the chosen windows";
        }
        mappings.push_back(static_cast<char*>(mapping));
    }
    WindowLowLevelAllocator::s_Regions = mappings;
    WindowLowLevelAllocator::s_Next = 0;

    NuvroDefaultAllocator<WindowLowLevelAllocator> allocator("ALLOC_DEFAULT");
    std::vector<void*> blocks;
    LogCapture capture;
    // Below 4 GiB keeps the first window to itself: the others take these blocks.
    for (int i = 0; i < kWindows - 1; ++i)
        blocks.push_back(allocator.Allocate(64, 16));
    EXPECT_EQ(0, capture.Count("Using memoryadresses from more that 16GB of memory"));
    blocks.push_back(allocator.Allocate(64, 16));
    EXPECT_EQ(1, capture.Count("Using memoryadresses from more that 16GB of memory"));
    blocks.push_back(allocator.Allocate(64, 16));
    EXPECT_EQ(1, capture.Count("Using memoryadresses from more that 16GB of memory")) << "reported once, not per block";
    for (void* block : blocks)
    {
        ASSERT_NE(nullptr, block);
        EXPECT_TRUE(allocator.Contains(block));
        EXPECT_EQ(64u, allocator.GetPtrSize(block));
    }
    for (void* block : blocks)
        allocator.Deallocate(block);
    for (void* block : blocks)
        EXPECT_FALSE(allocator.Contains(block));
    EXPECT_EQ(0, allocator.GetNumberOfAllocations());
    EXPECT_EQ(0, capture.Count("Freeing a pointer that no allocator owns."));
    for (char* mapping : mappings)
        munmap(mapping, kPage);
}

// Blocks in two 256 KiB spans (one bitmap node of the third level each), in leaves of their
// own or shared, registered and freed in an order that keeps switching between the spans and
// empties each of them while the other still holds blocks: after every step each block answers
// as live exactly while it is, and every node goes once the last block does.
TEST(NuvroDefaultAllocatorTest, BlocksRegisteredAndFreedAcrossLevel3SpansAnswerAsLiveWhileTheyAre)
{
    constexpr size_t kSpan = 256 * 1024;
    void* mapping = mmap(nullptr, 3 * kSpan, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(MAP_FAILED, mapping);
    char* first = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(mapping) + kSpan - 1) & ~uintptr_t(kSpan - 1));
    // Regions 16-aligned, so each block starts 16 bytes in; blocks 0 and 1 share a leaf, as do 3 and 4.
    char* const regions[] = {first + 0x100, first + 0x200, first + 0x3000, first + kSpan + 0x100, first + kSpan + 0x180};
    constexpr int kBlocks = 5;
    // Positive: allocate that block's region; negative: free block -n - 1.
    const int steps[] = {0, 3, 1, 4, 2, -1, -4, -5, 3, -3, -2, 4, -4, 0, -1, -5};
    std::vector<char*> order;
    for (int step : steps)
    {
        if (step >= 0)
            order.push_back(regions[step]);
    }
    WindowLowLevelAllocator::s_Regions = order;
    WindowLowLevelAllocator::s_Next = 0;
    {
        NuvroDefaultAllocator<WindowLowLevelAllocator> allocator("ALLOC_DEFAULT");
        char* blocks[kBlocks] = {};
        bool live[kBlocks] = {};
        int stepNumber = 0;
        for (int step : steps)
        {
            if (step >= 0)
            {
                blocks[step] = static_cast<char*>(allocator.Allocate(64, 16));
                ASSERT_EQ(regions[step] + 16, blocks[step]) << "step " << stepNumber;
                live[step] = true;
            }
            else
            {
                allocator.Deallocate(blocks[-step - 1]);
                live[-step - 1] = false;
            }
            for (int i = 0; i < kBlocks; ++i)
                EXPECT_EQ(live[i], allocator.Contains(regions[i] + 16)) << "step " << stepNumber << ", block " << i;
            ++stepNumber;
        }
        EXPECT_EQ(0, allocator.GetNumberOfAllocations());
        EXPECT_EQ(0u, allocator.GetBookKeepingMemorySize()) << "every emptied node is freed";
    }
    munmap(mapping, 3 * kSpan);
}
}

namespace
{
typedef NuvroDefaultAllocator<LowLevelAllocator> SystemDefaultAllocator;
const char kUnownedBlockMessage[] = "Freeing a pointer that no allocator owns.";

// Small and large blocks side by side: the figures are those of one path for all of them.
TEST(NuvroDefaultAllocatorTest, SmallAndLargeBlocksCountAlikeAndContainOnlyTheirStarts)
{
    const size_t sizes[] = {1, 16, 17, 100, 255, 256, 257, 1000, 4096};
    SystemDefaultAllocator allocator("ALLOC_DEFAULT");
    std::vector<char*> blocks;
    size_t requested = 0;
    for (size_t size : sizes)
    {
        char* block = static_cast<char*>(allocator.Allocate(size, 16));
        ASSERT_NE(nullptr, block) << size;
        EXPECT_TRUE(IsAligned(block, 16)) << size;
        EXPECT_EQ(size, allocator.GetPtrSize(block)) << size;
        EXPECT_EQ(size, HeaderOf(block) >> 1) << size;
        std::memset(block, 0x5C, size);
        blocks.push_back(block);
        requested += size;
    }
    const size_t count = std::size(sizes);
    EXPECT_EQ(static_cast<int32_t>(count), allocator.GetNumberOfAllocations());
    EXPECT_EQ(requested, allocator.GetAllocatedMemorySize());
    EXPECT_EQ(requested + count * 23, allocator.GetReservedMemorySize());
    EXPECT_GE(allocator.GetBookKeepingMemorySize(), count * 23);
    for (size_t i = 0; i < count; ++i)
    {
        EXPECT_TRUE(allocator.Contains(blocks[i])) << sizes[i];
        EXPECT_FALSE(allocator.Contains(blocks[i] + 16)) << sizes[i];
        EXPECT_FALSE(allocator.Contains(blocks[i] - 16)) << sizes[i];
    }
    for (char* block : blocks)
        allocator.Deallocate(block);
    for (size_t i = 0; i < count; ++i)
        EXPECT_FALSE(allocator.Contains(blocks[i])) << sizes[i];
    EXPECT_EQ(0, allocator.GetNumberOfAllocations());
    EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
    EXPECT_EQ(0u, allocator.GetReservedMemorySize());
    allocator.ThreadCleanup();
    EXPECT_EQ(0u, allocator.GetBookKeepingMemorySize());
    EXPECT_EQ(requested, allocator.GetPeakAllocatedMemorySize());
}

// Bitmap nodes emptied by a round of frees are taken again by the next round: each must
// come back as a fresh node, with no bit set and a zero count, whichever round it is.
TEST(NuvroDefaultAllocatorTest, BitmapNodesEmptiedAndTakenAgainStartClean)
{
    NuvroDefaultAllocator<LowLevelAllocator> allocator("ALLOC_DEFAULT");
    for (int round = 0; round < 4; ++round)
    {
        // Blocks of 4 KiB and more take the bitmap path; a run of them spans many leaves.
        const size_t size = 4096 + static_cast<size_t>(round) * 1024;
        std::vector<char*> blocks;
        for (int i = 0; i < 48; ++i)
        {
            blocks.push_back(static_cast<char*>(allocator.Allocate(size, 16)));
            ASSERT_NE(nullptr, blocks.back());
        }
        std::vector<char*> sorted = blocks;
        std::sort(sorted.begin(), sorted.end());
        // Every granule start in each block's 8 KiB leaf answers as its own block or as none.
        for (char* block : blocks)
        {
            const uintptr_t leafStart = reinterpret_cast<uintptr_t>(block) & ~uintptr_t(8191);
            for (uintptr_t address = leafStart; address < leafStart + 8192; address += 16)
            {
                char* probe = reinterpret_cast<char*>(address);
                const bool live = std::binary_search(sorted.begin(), sorted.end(), probe);
                ASSERT_EQ(live, allocator.Contains(probe)) << "round " << round << ", offset " << (address - leafStart);
            }
        }
        EXPECT_EQ(48, allocator.GetNumberOfAllocations());
        for (char* block : blocks)
            allocator.Deallocate(block);
        EXPECT_EQ(0, allocator.GetNumberOfAllocations()) << "round " << round;
        allocator.ThreadCleanup();
        EXPECT_EQ(0u, allocator.GetBookKeepingMemorySize()) << "round " << round;
        for (char* block : blocks)
            EXPECT_FALSE(allocator.Contains(block)) << "round " << round;
    }
}

// An address within a block's first 16 bytes lies in the granule whose bit marks the
// block: freeing it would read the block's first bytes as a header and free a region
// that is none.
TEST(NuvroDefaultAllocatorTest, AddressesInsideABlocksFirstGranuleAreRefused)
{
    for (size_t size : {size_t(48), size_t(1000)})
    {
        SystemDefaultAllocator allocator("ALLOC_DEFAULT");
        char* block = static_cast<char*>(allocator.Allocate(size, 16));
        std::memset(block, 0, size);
        LogCapture capture;
        for (char* inside : {block + 1, block + 8, block + 15})
        {
            EXPECT_FALSE(allocator.Contains(inside)) << size << " at " << (inside - block);
            allocator.Deallocate(inside);
            EXPECT_FALSE(allocator.TryDeallocate(inside)) << size << " at " << (inside - block);
            EXPECT_EQ(nullptr, allocator.Reallocate(inside, size * 2, 16)) << size << " at " << (inside - block);
        }
        EXPECT_EQ(6, capture.Count(kUnownedBlockMessage)) << size;
        EXPECT_TRUE(allocator.Contains(block)) << size;
        EXPECT_EQ(1, allocator.GetNumberOfAllocations()) << size;
        allocator.Deallocate(block);
    }
}

TEST(NuvroDefaultAllocatorTest, FreedBlocksAreReportedWhenFreedOrReallocatedAgain)
{
    for (size_t size : {size_t(24), size_t(2000)})
    {
        SystemDefaultAllocator allocator("ALLOC_DEFAULT");
        void* block = allocator.Allocate(size, 16);
        void* kept = allocator.Allocate(size, 16);
        allocator.Deallocate(block);
        LogCapture capture;
        allocator.Deallocate(block);
        EXPECT_FALSE(allocator.TryDeallocate(block)) << size;
        EXPECT_EQ(nullptr, allocator.Reallocate(block, size * 2, 16)) << size;
        EXPECT_EQ(2, capture.Count(kUnownedBlockMessage)) << size;
        EXPECT_EQ(1, allocator.GetNumberOfAllocations()) << size;
        EXPECT_TRUE(allocator.Contains(kept)) << size;
        // Null is no block: freeing it is no error and frees nothing.
        allocator.Deallocate(nullptr);
        EXPECT_FALSE(allocator.TryDeallocate(nullptr)) << size;
        EXPECT_EQ(2, capture.Count(kUnownedBlockMessage)) << size;
        EXPECT_EQ(1, allocator.GetNumberOfAllocations()) << size;
        allocator.Deallocate(kept);
    }
}

// The bitmap marks granules: a block asked for at a smaller alignment still starts one,
// or it could never be found again to be freed.
TEST(NuvroDefaultAllocatorTest, BlocksAtAlignmentsBelowSixteenStayFreeable)
{
    for (size_t alignment : {size_t(1), size_t(2), size_t(4), size_t(8)})
    {
        SystemDefaultAllocator allocator("ALLOC_DEFAULT");
        LogCapture capture;
        char* block = static_cast<char*>(allocator.Allocate(1000, alignment));
        ASSERT_NE(nullptr, block) << alignment;
        EXPECT_TRUE(IsAligned(block, 16)) << alignment;
        EXPECT_TRUE(allocator.Contains(block)) << alignment;
        block = static_cast<char*>(allocator.Reallocate(block, 3000, alignment));
        ASSERT_NE(nullptr, block) << alignment;
        EXPECT_TRUE(IsAligned(block, 16)) << alignment;
        EXPECT_TRUE(allocator.Contains(block)) << alignment;
        allocator.Deallocate(block);
        EXPECT_EQ(0, capture.Count(kUnownedBlockMessage)) << alignment;
        EXPECT_EQ(0, allocator.GetNumberOfAllocations()) << alignment;
        EXPECT_EQ(0u, allocator.GetReservedMemorySize()) << alignment;
    }
}

TEST(NuvroDefaultAllocatorTest, ReallocateKeepsTheBytesAcrossBlockSizes)
{
    struct Case
    {
        size_t before, after;
    };
    const Case cases[] = {{24, 30}, {30, 24}, {24, 200}, {200, 24}, {24, 1000}, {1000, 24}, {256, 257}, {257, 256}};
    for (const Case& c : cases)
    {
        SystemDefaultAllocator allocator("ALLOC_DEFAULT");
        unsigned char* block = static_cast<unsigned char*>(allocator.Allocate(c.before, 16));
        for (size_t i = 0; i < c.before; ++i)
            block[i] = static_cast<unsigned char>(i * 13 + 1);
        unsigned char* moved = static_cast<unsigned char*>(allocator.Reallocate(block, c.after, 16));
        ASSERT_NE(nullptr, moved) << c.before << " to " << c.after;
        const size_t kept = c.before < c.after ? c.before : c.after;
        for (size_t i = 0; i < kept; ++i)
            ASSERT_EQ(static_cast<unsigned char>(i * 13 + 1), moved[i]) << c.before << " to " << c.after << ", byte " << i;
        EXPECT_EQ(c.after, allocator.GetPtrSize(moved));
        EXPECT_EQ(1, allocator.GetNumberOfAllocations());
        EXPECT_EQ(c.after, allocator.GetAllocatedMemorySize());
        EXPECT_EQ(c.before > c.after ? c.before : c.after, allocator.GetPeakAllocatedMemorySize()) << c.before << " to " << c.after;
        EXPECT_TRUE(allocator.Contains(moved));
        allocator.Deallocate(moved);
        EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
    }
}

// The peak is the largest total reached, whichever path each block took.
TEST(NuvroDefaultAllocatorTest, PeakFollowsTheTotalOverSmallAndLargeBlocks)
{
    {
        SystemDefaultAllocator allocator("ALLOC_DEFAULT");
        void* small = allocator.Allocate(24, 16);
        allocator.Deallocate(small);
        void* large = allocator.Allocate(1000, 16);
        small = allocator.Allocate(24, 16);
        EXPECT_EQ(1024u, allocator.GetPeakAllocatedMemorySize()) << "a small block below this thread's earlier mark";
        allocator.Deallocate(small);
        allocator.Deallocate(large);
    }
    {
        SystemDefaultAllocator allocator("ALLOC_DEFAULT");
        void* first = allocator.Allocate(200, 16);
        void* second = allocator.Allocate(100, 16);
        allocator.Deallocate(first);
        void* third = allocator.Allocate(50, 16);
        EXPECT_EQ(300u, allocator.GetPeakAllocatedMemorySize());
        allocator.Deallocate(second);
        allocator.Deallocate(third);
        EXPECT_EQ(300u, allocator.GetPeakAllocatedMemorySize());
    }
    {
        // A large block added below the peak leaves the small blocks after it room up to
        // the peak, and not a byte more.
        SystemDefaultAllocator allocator("ALLOC_DEFAULT");
        void* early[3];
        for (void*& block : early)
            block = allocator.Allocate(200, 16);
        for (void* block : early)
            allocator.Deallocate(block);
        void* large = allocator.Allocate(300, 16);
        void* below = allocator.Allocate(200, 16);
        EXPECT_EQ(600u, allocator.GetPeakAllocatedMemorySize());
        void* past = allocator.Allocate(150, 16);
        EXPECT_EQ(650u, allocator.GetPeakAllocatedMemorySize());
        allocator.Deallocate(past);
        allocator.Deallocate(below);
        allocator.Deallocate(large);
    }
}

// Blocks handed from thread to thread, more of them than a thread keeps for itself,
// with threads that end while others still hold their blocks.
TEST(NuvroDefaultAllocatorTest, BlocksFreedOnOtherThreadsKeepTheFiguresWhole)
{
    SystemDefaultAllocator allocator("ALLOC_DEFAULT");
    constexpr int kBlocksPerThread = 700;
    constexpr int kThreads = 3;
    std::vector<std::vector<char*>> made(kThreads);
    std::vector<std::thread> makers;
    for (int t = 0; t < kThreads; ++t)
    {
        makers.emplace_back([&allocator, &made, t] {
            for (int i = 0; i < kBlocksPerThread; ++i)
            {
                const size_t size = 8 + static_cast<size_t>((i * 37 + t * 11) % 300);
                char* block = static_cast<char*>(allocator.Allocate(size, 16));
                std::memset(block, t + 1, size);
                made[t].push_back(block);
            }
        });
    }
    for (std::thread& maker : makers)
        maker.join();
    EXPECT_EQ(kThreads * kBlocksPerThread, allocator.GetNumberOfAllocations());

    // Each thread frees the blocks of the next one and makes a few of its own.
    std::vector<std::vector<char*>> remade(kThreads);
    std::vector<std::thread> freers;
    for (int t = 0; t < kThreads; ++t)
    {
        freers.emplace_back([&allocator, &made, &remade, t] {
            const std::vector<char*>& theirs = made[(t + 1) % kThreads];
            for (char* block : theirs)
            {
                ASSERT_TRUE(allocator.Contains(block));
                ASSERT_EQ((t + 1) % kThreads + 1, block[0]);
                allocator.Deallocate(block);
            }
            for (int i = 0; i < 50; ++i)
                remade[t].push_back(static_cast<char*>(allocator.Allocate(64, 16)));
        });
    }
    for (std::thread& freer : freers)
        freer.join();
    EXPECT_EQ(kThreads * 50, allocator.GetNumberOfAllocations());
    EXPECT_EQ(static_cast<size_t>(kThreads * 50 * 64), allocator.GetAllocatedMemorySize());
    std::vector<char*> reused;
    for (const std::vector<char*>& blocks : remade)
        reused.insert(reused.end(), blocks.begin(), blocks.end());
    std::sort(reused.begin(), reused.end());
    for (const std::vector<char*>& blocks : made)
    {
        for (char* block : blocks)
            EXPECT_EQ(std::binary_search(reused.begin(), reused.end(), block), allocator.Contains(block));
    }
    for (const std::vector<char*>& blocks : remade)
    {
        for (char* block : blocks)
            allocator.Deallocate(block);
    }
    EXPECT_EQ(0, allocator.GetNumberOfAllocations());
    EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
    EXPECT_EQ(0u, allocator.GetReservedMemorySize());
}

// More allocators than a thread keeps lists for: the others still serve, and no
// allocator answers for another's blocks.
TEST(NuvroDefaultAllocatorTest, ManyAllocatorsOnOneThreadKeepTheirBlocksApart)
{
    constexpr int kCount = SmallBlockHeap::kThreadSlots + 3;
    std::vector<std::unique_ptr<SystemDefaultAllocator>> allocators;
    std::vector<void*> blocks;
    for (int i = 0; i < kCount; ++i)
    {
        allocators.push_back(std::make_unique<SystemDefaultAllocator>("ALLOC_DEFAULT"));
        blocks.push_back(allocators.back()->Allocate(48, 16));
    }
    for (int i = 0; i < kCount; ++i)
    {
        for (int j = 0; j < kCount; ++j)
            EXPECT_EQ(i == j, allocators[j]->Contains(blocks[i])) << i << " in " << j;
        EXPECT_EQ(1, allocators[i]->GetNumberOfAllocations());
    }
    LogCapture capture;
    allocators[0]->Deallocate(blocks[1]);
    EXPECT_EQ(1, capture.Count(kUnownedBlockMessage)) << "another allocator's block";
    for (int i = 0; i < kCount; ++i)
    {
        allocators[i]->Deallocate(blocks[i]);
        EXPECT_EQ(0, allocators[i]->GetNumberOfAllocations());
        EXPECT_EQ(0u, allocators[i]->GetAllocatedMemorySize());
    }
    // The slots of destroyed allocators serve the next ones.
    allocators.clear();
    SystemDefaultAllocator next("ALLOC_DEFAULT");
    void* block = next.Allocate(48, 16);
    EXPECT_TRUE(next.Contains(block));
    next.Deallocate(block);
    EXPECT_EQ(0, next.GetNumberOfAllocations());
}

TEST(SmallBlockHeapTest, SlotsFollowTheSegmentLayout)
{
    SmallBlockHeap heap;
    for (size_t size : {size_t(1), size_t(16), size_t(17), size_t(33), size_t(200), size_t(256)})
    {
        bool raisePeak = false;
        char* block = static_cast<char*>(heap.Allocate(size, &raisePeak));
        ASSERT_NE(nullptr, block);
        EXPECT_TRUE(raisePeak) << "the thread passed its mark";
        const uintptr_t segment = reinterpret_cast<uintptr_t>(block) & ~(SmallBlockHeap::kSegmentSize - 1);
        const size_t stride = ((size + 15) / 16 * 16 > 16 ? (size + 15) / 16 * 16 : 16) + 16;
        EXPECT_EQ(0u, (reinterpret_cast<uintptr_t>(block) - segment - SmallBlockHeap::kSegmentHeaderSize - 16) % stride) << size;
        EXPECT_EQ(size * 2, HeaderOf(block)) << size;
        EXPECT_TRUE(heap.Contains(block));
        EXPECT_FALSE(heap.Contains(reinterpret_cast<void*>(segment)));
        EXPECT_FALSE(heap.Contains(block + stride / 2));
        EXPECT_TRUE(heap.OwnsSegmentOf(block + 1));

        size_t freedSize = 0;
        EXPECT_TRUE(heap.Deallocate(block, &freedSize));
        EXPECT_EQ(size, freedSize);
        EXPECT_EQ(SmallBlockHeap::kFreeHeader, HeaderOf(block)) << size;
        EXPECT_FALSE(heap.Contains(block));
        EXPECT_FALSE(heap.Deallocate(block, &freedSize)) << "freed twice";
    }
    int onTheStack = 0;
    void* foreign = std::malloc(64);
    size_t size = 0;
    EXPECT_FALSE(heap.Contains(&onTheStack));
    EXPECT_FALSE(heap.Contains(foreign));
    EXPECT_FALSE(heap.Deallocate(foreign, &size));
    EXPECT_FALSE(heap.OwnsSegmentOf(foreign));
    std::free(foreign);
    EXPECT_EQ(0, heap.Sum().blocks);
    EXPECT_EQ(0, heap.Sum().requestedBytes);
}

// Only the starts of live blocks are accepted anywhere in a segment, even where the eight
// bytes before an address read as a live block's header: inside live blocks, in the
// segment header before the first slot, and in slots not carved yet.
TEST(SmallBlockHeapTest, NothingButALiveBlockStartIsAcceptedInItsSegment)
{
    for (size_t size : {size_t(16), size_t(48), size_t(64), size_t(112), size_t(240), size_t(256)})
    {
        SmallBlockHeap heap;
        bool raisePeak = false;
        std::vector<char*> blocks;
        for (int i = 0; i < 5; ++i)
            blocks.push_back(static_cast<char*>(heap.Allocate(size, &raisePeak)));
        char* const segment = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(blocks[0]) & ~(SmallBlockHeap::kSegmentSize - 1));
        const auto* header = reinterpret_cast<const SmallBlockHeap::Segment*>(segment);
        const size_t stride = size + 16;
        char* const carvedEnd = segment + SmallBlockHeap::kSegmentHeaderSize + header->carved.load() * stride;
        const uint64_t liveHeader = size * 2;
        auto forge = [liveHeader](char* from, char* to) {
            for (char* word = from; word + 8 <= to; word += 8)
                std::memcpy(word, &liveHeader, 8);
        };
        for (char* block : blocks)
        {
            ASSERT_EQ(segment, reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(block) & ~(SmallBlockHeap::kSegmentSize - 1)));
            forge(block, block + size);
        }
        forge(segment + sizeof(SmallBlockHeap::Segment), segment + SmallBlockHeap::kSegmentHeaderSize);
        forge(carvedEnd, segment + SmallBlockHeap::kSegmentSize);

        int accepted = 0;
        for (char* address = segment + 16; address < segment + SmallBlockHeap::kSegmentSize; address += 8)
        {
            const bool live = std::find(blocks.begin(), blocks.end(), address) != blocks.end();
            ASSERT_EQ(live, heap.Contains(address)) << size << " at " << (address - segment);
            accepted += live ? 1 : 0;
        }
        EXPECT_EQ(5, accepted);
        size_t freedSize = 0;
        for (char* refused : {blocks[0] + 1, blocks[1] + 16, blocks[2] + stride - 8, segment + SmallBlockHeap::kSegmentHeaderSize, carvedEnd + 16, carvedEnd + stride + 16})
            EXPECT_FALSE(heap.Deallocate(refused, &freedSize)) << size << " at " << (refused - segment);
        EXPECT_EQ(5, heap.Sum().blocks);
        for (char* block : blocks)
            EXPECT_TRUE(heap.Deallocate(block, &freedSize));
        EXPECT_EQ(0, heap.Sum().blocks);
    }
}

TEST(SmallBlockHeapTest, AnotherHeapNeverOwnsTheBlocks)
{
    SmallBlockHeap first;
    SmallBlockHeap second;
    bool raisePeak = false;
    void* block = first.Allocate(40, &raisePeak);
    size_t size = 0;
    EXPECT_FALSE(second.Contains(block));
    EXPECT_FALSE(second.OwnsSegmentOf(block));
    EXPECT_FALSE(second.Deallocate(block, &size));
    EXPECT_TRUE(first.Contains(block));
    EXPECT_TRUE(first.Deallocate(block, &size));
    EXPECT_EQ(40u, size);
}

// A destroyed heap's blocks, freed or still live, belong to no heap after it: the next heap
// refuses them and makes its segments elsewhere, and a block still live stays usable memory.
TEST(SmallBlockHeapTest, BlocksOfADestroyedHeapBelongToNoHeapAfterIt)
{
    auto segmentOf = [](const void* block) { return reinterpret_cast<uintptr_t>(block) & ~(SmallBlockHeap::kSegmentSize - 1); };
    bool raisePeak = false;
    size_t size = 0;
    void* freed;
    char* kept;
    {
        SmallBlockHeap gone;
        freed = gone.Allocate(64, &raisePeak);
        kept = static_cast<char*>(gone.Allocate(16, &raisePeak));
        ASSERT_NE(segmentOf(freed), segmentOf(kept));
        ASSERT_TRUE(gone.Deallocate(freed, &size));
    }
    std::memset(kept, 0x3C, 16);
    SmallBlockHeap next;
    for (void* stale : {freed, static_cast<void*>(kept)})
    {
        EXPECT_FALSE(next.Contains(stale));
        EXPECT_FALSE(next.OwnsSegmentOf(stale));
        EXPECT_FALSE(next.Deallocate(stale, &size));
    }
    void* block = next.Allocate(200, &raisePeak);
    EXPECT_TRUE(next.Contains(block));
    EXPECT_NE(segmentOf(kept), segmentOf(block));
    EXPECT_NE(segmentOf(freed), segmentOf(block));
    EXPECT_TRUE(next.Deallocate(block, &size));
    EXPECT_EQ(200u, size);
    EXPECT_EQ(0x3C, kept[15]);
}

// A thread keeps a bounded number of free blocks; the rest go to the shared lists,
// from which other threads are served.
TEST(SmallBlockHeapTest, FreeBlocksBeyondAThreadsShareServeOtherThreads)
{
    SmallBlockHeap heap;
    constexpr int kBlocks = 1000;
    std::vector<void*> blocks;
    bool raisePeak = false;
    for (int i = 0; i < kBlocks; ++i)
        blocks.push_back(heap.Allocate(64, &raisePeak));
    std::thread freer([&] {
        size_t size = 0;
        for (void* block : blocks)
            ASSERT_TRUE(heap.Deallocate(block, &size));
    });
    freer.join();
    EXPECT_EQ(0, heap.Sum().blocks);
    // The freeing thread has ended: every block it freed is there to be taken again.
    std::vector<void*> again;
    for (int i = 0; i < kBlocks; ++i)
        again.push_back(heap.Allocate(64, &raisePeak));
    auto segmentsOf = [](const std::vector<void*>& list) {
        std::vector<uintptr_t> segments;
        for (void* block : list)
            segments.push_back(reinterpret_cast<uintptr_t>(block) & ~(SmallBlockHeap::kSegmentSize - 1));
        std::sort(segments.begin(), segments.end());
        segments.erase(std::unique(segments.begin(), segments.end()), segments.end());
        return segments;
    };
    const std::vector<uintptr_t> before = segmentsOf(blocks);
    for (uintptr_t segment : segmentsOf(again))
        EXPECT_TRUE(std::binary_search(before.begin(), before.end(), segment)) << "no new segment while freed blocks wait";
    size_t size = 0;
    for (void* block : again)
        heap.Deallocate(block, &size);
}

// The blocks a thread hands on when its list is full are its oldest, however its list was
// built: by frees onto an empty list, by a refill from the shared list, or on top of what an
// earlier hand-on kept. Each sequence takes (+n) and frees (-n, oldest first) blocks on one
// thread; no block may be handed out while it is live nor written while it is (each holds
// its own address), and once all are free again, as many blocks as were ever live at once
// come back without a slot carved anew.
TEST(SmallBlockHeapTest, BlocksHandedOnFromAFullListComeBackOnceEach)
{
    const std::vector<std::vector<int>> sequences = {
        {+640, -640},
        {+640, -100, +100, -640},
        {+640, -640, +200, -200},
        {+320, -300, +290, -150, +130, -290},
        {+200, -129, +1, -1, +64, -65, +32, -100},
    };
    constexpr size_t kSize = 64;
    for (size_t c = 0; c < sequences.size(); ++c)
    {
        SmallBlockHeap heap;
        bool raisePeak = false;
        size_t size = 0;
        std::vector<void*> live;
        size_t mostLive = 0;
        for (int step : sequences[c])
        {
            for (int i = 0; i < step; ++i)
            {
                void* block = heap.Allocate(kSize, &raisePeak);
                ASSERT_NE(nullptr, block) << "sequence " << c;
                ASSERT_EQ(live.end(), std::find(live.begin(), live.end(), block)) << "sequence " << c << ": a live block handed out again";
                std::memcpy(block, &block, sizeof(block));
                live.push_back(block);
            }
            mostLive = std::max(mostLive, live.size());
            for (int i = 0; i < -step; ++i)
            {
                void* held;
                std::memcpy(&held, live[i], sizeof(held));
                ASSERT_EQ(live[i], held) << "sequence " << c << ": a live block was written";
                ASSERT_TRUE(heap.Deallocate(live[i], &size)) << "sequence " << c;
            }
            if (step < 0)
                live.erase(live.begin(), live.begin() + (-step));
        }
        for (void* block : live)
            ASSERT_TRUE(heap.Deallocate(block, &size));
        live.clear();
        ASSERT_EQ(0, heap.Sum().blocks);

        auto segmentOf = [](const void* block) { return reinterpret_cast<const SmallBlockHeap::Segment*>(reinterpret_cast<uintptr_t>(block) & ~(SmallBlockHeap::kSegmentSize - 1)); };
        void* first = heap.Allocate(kSize, &raisePeak);
        const SmallBlockHeap::Segment* segment = segmentOf(first);
        const uint32_t carved = segment->carved.load();
        ASSERT_GE(segment->capacity, carved + SmallBlockHeap::kRefillBlocks) << "the sequence stays within one segment";
        live.push_back(first);
        for (size_t i = 1; i < mostLive; ++i)
        {
            void* block = heap.Allocate(kSize, &raisePeak);
            ASSERT_EQ(live.end(), std::find(live.begin(), live.end(), block)) << "sequence " << c << ": a block handed out twice";
            ASSERT_EQ(segment, segmentOf(block)) << "sequence " << c;
            live.push_back(block);
        }
        EXPECT_EQ(carved, segment->carved.load()) << "sequence " << c << ": freed blocks were lost";
        for (void* block : live)
            heap.Deallocate(block, &size);
    }
}
}
