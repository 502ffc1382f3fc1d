#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <vector>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Memory/MemoryTestSupport.h"
#include "Runtime/Memory/NuvroDefaultAllocatorImpl.h"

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
}
