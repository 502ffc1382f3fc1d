/*
 * Checks the guard-page allocator from the outside: where a block ends, which accesses fault in
 * each protection mode, and what the bookkeeping says after a free, a move or a foreign pointer.
 * Accesses that must fault run inside EXPECT_DEATH, in a child process, so the test process lives
 * on and can free its blocks afterwards. WriteAt and ReadAt go through volatile so that the
 * compiler keeps the accesses.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Memory/DebugAllocator.h"
#include "Runtime/Memory/MemoryTestSupport.h"

namespace
{
volatile char s_Sink;

void WriteAt(volatile char* pointer) { *pointer = 1; }
void ReadAt(volatile char* pointer) { s_Sink = *pointer; }

TEST(DebugAllocatorTest, BlockEndsRightBeforeTheGuardPage)
{
    DebugAllocator allocator("ALLOC_DEBUG", 2);
    const size_t page = allocator.GetPageSize();
    for (size_t size : {1, 16, 100, 4096, 10000})
    {
        char* block = static_cast<char*>(allocator.Allocate(size, 16));
        ASSERT_NE(nullptr, block);
        EXPECT_TRUE(IsAligned(block, 16));
        std::memset(block, 0x11, size);
        uintptr_t end = reinterpret_cast<uintptr_t>(block) + size;
        // Rounds the end up to a page boundary. Block and boundary are both multiples of 16, so
        // size 100 leaves a gap of 12 bytes, size 1 leaves 15 and 4096 leaves none.
        uintptr_t guard = (end + page - 1) & ~(page - 1);
        EXPECT_LT(guard - end, 16u) << "at most the alignment rounding lies between block and guard";
        uint32_t marker;
        std::memcpy(&marker, block - 4, sizeof(marker));
        EXPECT_EQ(DebugAllocator::kMarker, marker);
        EXPECT_EQ(size, allocator.GetPtrSize(block));
        EXPECT_TRUE(allocator.Contains(block));
        allocator.Deallocate(block);
        EXPECT_FALSE(allocator.Contains(block));
    }
    EXPECT_EQ(0u, allocator.GetReservedMemorySize());
    EXPECT_EQ(0, allocator.GetNumberOfAllocations());
}

TEST(DebugAllocatorDeathTest, GuardPageFaultsAsItsModeSays)
{
    struct Case
    {
        int mode;
        bool writeFaults;
        bool readFaults;
    };
    const Case cases[] = {{2, true, true}, {1, true, false}, {0, false, false}};
    for (const Case& c : cases)
    {
        DebugAllocator allocator("ALLOC_DEBUG", c.mode);
        char* block = static_cast<char*>(allocator.Allocate(4096, 16));
        // 4096 is a multiple of 16, so the block ends exactly at the guard page and this address
        // lies in the middle of that page.
        volatile char* pastEnd = block + 4096 + allocator.GetPageSize() / 2;
        if (c.writeFaults)
        {
            EXPECT_DEATH(WriteAt(pastEnd), "") << "mode " << c.mode;
        }
        if (c.readFaults)
        {
            EXPECT_DEATH(ReadAt(pastEnd), "") << "mode " << c.mode;
        }
        // Accesses that the mode allows run in the test process itself, where a fault would end
        // the whole run.
        if (!c.readFaults)
            ReadAt(pastEnd);
        if (!c.writeFaults)
            WriteAt(pastEnd);
        allocator.Deallocate(block);
    }
}

TEST(DebugAllocatorDeathTest, ReadingAFreedBlockFaults)
{
    DebugAllocator allocator("ALLOC_DEBUG", 2);
    char* block = static_cast<char*>(allocator.Allocate(64, 16));
    allocator.Deallocate(block);
    EXPECT_DEATH(ReadAt(block), "");
}

TEST(DebugAllocatorTest, ReallocateMovesAndKeepsTheBytes)
{
    DebugAllocator allocator("ALLOC_DEBUG", 2);
    char* block = static_cast<char*>(allocator.Allocate(64, 16));
    std::memset(block, 'd', 64);
    char* grown = static_cast<char*>(allocator.Reallocate(block, 5000, 16));
    ASSERT_NE(nullptr, grown);
    EXPECT_EQ(std::string(64, 'd'), std::string(grown, 64));
    EXPECT_FALSE(allocator.Contains(block));
    EXPECT_EQ(1, allocator.GetNumberOfAllocations());
    // Counts the 5000 requested bytes without header or page rounding, and no longer the old 64.
    EXPECT_EQ(5000u, allocator.GetAllocatedMemorySize());
    allocator.Deallocate(grown);
}

TEST(DebugAllocatorTest, ForeignPointersAreReportedWithoutReadingAroundThem)
{
    DebugAllocator allocator("ALLOC_DEBUG", 2);
    char local[32] = {};
    // Offset 12 is 4 bytes before local + 16, where a real block keeps its marker.
    std::memcpy(local + 12, &DebugAllocator::kMarker, sizeof(uint32_t));
    EXPECT_FALSE(allocator.Contains(local + 16)) << "a marker alone does not make a block";
    LogCapture capture;
    allocator.Deallocate(local + 16);
    EXPECT_EQ(1, capture.Count("Freeing a pointer that no allocator owns."));
}
}
