/*
 * Checks that pool allocations are aligned, rise within one block, open new blocks when needed and
 * start over after a reset, and that nested scopes publish and restore the current pool.
 */
#include "Modules/Terrain/Public/TreeInstancePool.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(TreeInstancePoolTest, AllocationsAreAlignedTo16AndTakenFromTheNewestBlock)
{
    TreeInstancePool pool;
    uint8_t* previous = nullptr;
    uint8_t* first = nullptr;
    for (size_t bytes : {size_t(4), size_t(36), size_t(100), size_t(1)})
    {
        uint8_t* memory = static_cast<uint8_t*>(pool.Allocate(bytes));
        ASSERT_NE(memory, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(memory) % 16, 0u) << bytes;
        if (previous != nullptr)
        {
            // Addresses must rise, because the four small requests (16, 48, 112 and 16 bytes after
            // rounding) share one block.
            EXPECT_GT(memory, previous);
        }
        else
            first = memory;
        previous = memory;
    }
    EXPECT_EQ(pool.GetBlockCount(), 1u);
    // A request larger than a block gets a block of its own size; a full block a new one.
    ASSERT_NE(pool.Allocate(kTreeInstancePoolBlockBytes * 2), nullptr);
    EXPECT_EQ(pool.GetBlockCount(), 2u);
    // The double-sized block is filled exactly by its one request, so even 16 bytes need a third
    // block.
    ASSERT_NE(pool.Allocate(16), nullptr);
    EXPECT_EQ(pool.GetBlockCount(), 3u);

    // A reset keeps the first block and starts it again.
    pool.Reset();
    EXPECT_EQ(pool.GetBlockCount(), 1u);
    EXPECT_EQ(pool.Allocate(8), first);
    pool.Reset();
    TreeInstancePool fresh;
    // Resetting a pool that never allocated must do nothing.
    fresh.Reset();
    EXPECT_EQ(fresh.GetBlockCount(), 0u);
}

TEST(TreeInstancePoolTest, AScopePublishesItsPoolAndGivesThePreviousOneBack)
{
    TreeInstancePool outer, inner;
    EXPECT_EQ(GetCurrentTreeInstancePool(), nullptr);
    {
        const CurrentTreeInstancePoolScope first(outer);
        EXPECT_EQ(GetCurrentTreeInstancePool(), &outer);
        {
            const CurrentTreeInstancePoolScope second(inner);
            EXPECT_EQ(GetCurrentTreeInstancePool(), &inner);
        }
        EXPECT_EQ(GetCurrentTreeInstancePool(), &outer);
    }
    EXPECT_EQ(GetCurrentTreeInstancePool(), nullptr);
}
