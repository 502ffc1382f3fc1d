#include "Runtime/Utilities/VersionedIndexPool.h"

#include <gtest/gtest.h>

#include "Runtime/Logging/LogCapture.h"

TEST(VersionedIndexPool, HandsOutIndicesFromOneAndReusesFreedOnesWithANewGeneration)
{
    VersionedIndexPool pool(kMemTempAlloc);
    const uint32_t first = pool.Allocate();
    const uint32_t second = pool.Allocate();
    EXPECT_EQ(1u | 1u << 24, first);
    EXPECT_EQ(2u | 1u << 24, second);

    pool.Free(first & VersionedIndexPool::kIndexMask);
    EXPECT_FALSE(pool.IsValid(first)) << "a stale handle no longer matches";
    EXPECT_TRUE(pool.IsValid(second));
    const uint32_t reused = pool.Allocate();
    EXPECT_EQ(1u | 2u << 24, reused);
    EXPECT_TRUE(pool.IsValid(reused));
    EXPECT_EQ(3u, pool.AllocateIndex()) << "an empty free list appends";
}

TEST(VersionedIndexPool, FreedEntriesAreReusedLastFreedFirst)
{
    VersionedIndexPool pool(kMemTempAlloc);
    for (int i = 0; i < 4; ++i)
        pool.Allocate();
    pool.Free(2);
    pool.Free(4);
    EXPECT_EQ(4u, pool.AllocateIndex());
    EXPECT_EQ(2u, pool.AllocateIndex());
    EXPECT_EQ(5u, pool.AllocateIndex());
}

TEST(VersionedIndexPool, GenerationWrapsAfter256Reuses)
{
    VersionedIndexPool pool(kMemTempAlloc);
    const uint32_t start = pool.Allocate();
    uint32_t handle = start;
    for (int reuse = 0; reuse < 256; ++reuse)
    {
        pool.Free(1);
        handle = pool.Allocate();
        EXPECT_EQ(1u, handle & VersionedIndexPool::kIndexMask);
    }
    EXPECT_EQ(start, handle);
}

TEST(VersionedIndexPool, FreeingAnIndexNotInUseIsAnErrorAndChangesNothing)
{
    VersionedIndexPool pool(kMemTempAlloc);
    const uint32_t handle = pool.Allocate();
    LogCapture capture;
    pool.Free(0);
    pool.Free(7);
    pool.Free(1);
    pool.Free(1);
    EXPECT_EQ(3, capture.Count("VersionedIndexPool: freeing an index that is not in use"));
    EXPECT_EQ(1u, pool.AllocateIndex());
    EXPECT_EQ(2u, pool.AllocateIndex()) << "a double free must not put the index on the free list twice";
    (void)handle;
}

TEST(VersionedIndexPool, DestroyFreesTheStorage)
{
    VersionedIndexPool pool(kMemTempAlloc);
    pool.Allocate();
    pool.Destroy();
    EXPECT_EQ(-1, pool.GetFreeIndex());
    EXPECT_EQ(0u, pool.GetEntryCount());
    EXPECT_EQ(1u, pool.AllocateIndex());
}
