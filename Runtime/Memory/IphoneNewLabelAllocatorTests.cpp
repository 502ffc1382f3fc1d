/*
 * Exercises the block records behind the system heap wrapper: ownership and size queries, both
 * ways of reallocating, and many live blocks at once. The contents and the records are checked
 * together, since a moved block must carry its bytes along and leave no record at its old address.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "Runtime/Memory/IphoneNewLabelAllocator.h"
#include "Runtime/Memory/MemoryTestSupport.h"

namespace
{
TEST(IphoneNewLabelAllocatorTest, KnowsExactlyItsOwnBlocks)
{
    IphoneNewLabelAllocator allocator;
    void* block = allocator.Allocate(40, 16);
    void* foreign = std::malloc(40);
    EXPECT_TRUE(IsAligned(block, 16));
    EXPECT_TRUE(allocator.Contains(block));
    EXPECT_EQ(40u, allocator.GetPtrSize(block));
    EXPECT_FALSE(allocator.Contains(foreign));
    EXPECT_FALSE(allocator.Contains(nullptr));
    allocator.Deallocate(block);
    EXPECT_FALSE(allocator.Contains(block));
    std::free(foreign);
}

TEST(IphoneNewLabelAllocatorTest, ReallocateCopiesTheSmallerOfBothSizes)
{
    struct Case
    {
        size_t alignment, before, after;
    };
    // Alignments 16 and 64 take the path that allocates and copies, alignment 8 the one through
    // realloc; both are tried shrinking and growing.
    const Case cases[] = {{16, 100, 40}, {16, 40, 100}, {64, 300, 3000}, {8, 100, 40}, {8, 40, 5000}};
    for (const Case& c : cases)
    {
        IphoneNewLabelAllocator allocator;
        unsigned char* block = static_cast<unsigned char*>(allocator.Allocate(c.before, c.alignment));
        for (size_t i = 0; i < c.before; ++i)
            block[i] = static_cast<unsigned char>(i + 1);
        unsigned char* moved = static_cast<unsigned char*>(allocator.Reallocate(block, c.after, c.alignment));
        ASSERT_NE(nullptr, moved);
        EXPECT_TRUE(IsAligned(moved, c.alignment > 8 ? c.alignment : 8));
        size_t kept = c.before < c.after ? c.before : c.after;
        for (size_t i = 0; i < kept; ++i)
            ASSERT_EQ(static_cast<unsigned char>(i + 1), moved[i]) << i;
        EXPECT_EQ(c.after, allocator.GetPtrSize(moved));
        // realloc may resize in place; the old address is then still a live block and must stay
        // recorded.
        if (moved != block)
        {
            EXPECT_FALSE(allocator.Contains(block));
        }
        allocator.Deallocate(moved);
    }
}

TEST(IphoneNewLabelAllocatorTest, ManyBlocksAcrossShardsStayTracked)
{
    IphoneNewLabelAllocator allocator;
    void* blocks[2000];
    for (int i = 0; i < 2000; ++i)
        blocks[i] = allocator.Allocate(static_cast<size_t>(i % 97) + 1, 16);
    // Freeing every second block removes records from among those that stay, and the loop below
    // checks that the odd ones still report their sizes, which run from 1 to 97.
    for (int i = 0; i < 2000; i += 2)
        allocator.Deallocate(blocks[i]);
    for (int i = 0; i < 2000; ++i)
    {
        if (i % 2 == 1)
        {
            EXPECT_EQ(static_cast<size_t>(i % 97) + 1, allocator.GetPtrSize(blocks[i]));
        }
    }
    for (int i = 1; i < 2000; i += 2)
        allocator.Deallocate(blocks[i]);
}
}
