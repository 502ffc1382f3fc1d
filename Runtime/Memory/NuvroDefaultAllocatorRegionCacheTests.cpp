// The default allocator's per-thread regions kept for reuse: which blocks reuse them,
// and that a kept region is as freed for every figure, for Contains and for a second free.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Memory/NuvroDefaultAllocator.h"
#include "Runtime/Memory/NuvroDefaultAllocatorImpl.h"

namespace
{
typedef NuvroDefaultAllocator<LowLevelAllocator> CachingAllocator;
const char kFreedTwiceMessage[] = "Freeing a pointer that no allocator owns.";

class RegionCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!CachingAllocator::kRegionCache)
            GTEST_SKIP() << "this build gives every region back to the system";
    }
};

TEST_F(RegionCacheTest, ABlockTakesAKeptRegionOnlyOfItsOwnClass)
{
    struct Case
    {
        size_t freedSize, freedAlignment;
        size_t nextSize, nextAlignment;
        bool reused;
    };
    const Case cases[] = {
        {4096, 16, 4096, 16, true},
        {4096, 16, 3585, 16, true}, // the lowest size of 4,096's class
        {4096, 16, 3584, 16, false},
        {4096, 16, 4097, 16, false},
        {257, 16, 320, 16, true},
        {320, 16, 321, 16, false},
        {32768, 16, 28673, 8, true},
        {4000, 64, 4096, 16, true}, // a region made for a larger alignment serves alignment 16
        {4096, 16, 4096, 32, false}, // larger alignments always ask the system
        {32769, 16, 32769, 16, false}, // beyond the largest kept size
    };
    for (const Case& c : cases)
    {
        CachingAllocator allocator("ALLOC_DEFAULT");
        char* freed = static_cast<char*>(allocator.Allocate(c.freedSize, c.freedAlignment));
        ASSERT_NE(nullptr, freed);
        std::memset(freed, 0x11, c.freedSize);
        allocator.Deallocate(freed);
        const size_t kept = allocator.GetThreadCachedRegionBytes();
        EXPECT_EQ(c.freedSize <= CachingAllocator::kLargestCachedSize, kept != 0) << c.freedSize;

        char* next = static_cast<char*>(allocator.Allocate(c.nextSize, c.nextAlignment));
        ASSERT_NE(nullptr, next);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(next) % c.nextAlignment);
        // Every byte of the new block is its own: the region holds the whole size.
        std::memset(next, 0x22, c.nextSize);
        EXPECT_EQ(c.nextSize, allocator.GetPtrSize(next));
        EXPECT_EQ(c.reused, allocator.GetThreadCachedRegionBytes() == 0 && kept != 0)
            << c.freedSize << "/" << c.freedAlignment << " then " << c.nextSize << "/" << c.nextAlignment;
        if (c.reused && c.freedAlignment == 16 && c.nextAlignment == 16)
        {
            EXPECT_EQ(freed, next) << "the region keeps its block at the same place";
        }
        EXPECT_TRUE(allocator.Contains(next));
        allocator.Deallocate(next);
    }
}

// A region made for a large alignment holds about that alignment beyond its class, so
// keeping it under its class's count would let a thread hold many times its bound: such
// a region goes back to the system whenever its block sits far into it.
TEST_F(RegionCacheTest, RegionsOfLargeAlignmentsAreNotKeptUnderTheirClass)
{
    for (size_t alignment : {size_t(64), size_t(4096), size_t(65536)})
    {
        CachingAllocator allocator("ALLOC_DEFAULT");
        std::vector<void*> blocks;
        for (int i = 0; i < 32; ++i)
            blocks.push_back(allocator.Allocate(16, alignment));
        size_t farIntoTheirRegion = 0;
        for (void* block : blocks)
        {
            ASSERT_NE(nullptr, block);
            const size_t before = allocator.GetThreadCachedRegionBytes();
            const bool far = DefaultAllocatorLayout::ReadPadding(block) >= CachingAllocator::kLargestCachedPadding;
            farIntoTheirRegion += far ? 1 : 0;
            allocator.Deallocate(block);
            EXPECT_EQ(!far, allocator.GetThreadCachedRegionBytes() > before) << alignment;
        }
        if (alignment == 64)
            EXPECT_EQ(0u, farIntoTheirRegion) << "a region of a cache-line alignment stays reusable";
        else
            EXPECT_GT(farIntoTheirRegion, 0u) << alignment;
        EXPECT_EQ(0, allocator.GetNumberOfAllocations());
    }
}

// Blocks sit in the cache as if given back: none is counted, none is contained, and the
// peak follows the blocks actually handed out. Only the bitmap nodes that hold the kept
// blocks' bits stay until the thread gives its regions back.
TEST_F(RegionCacheTest, KeptRegionsLeaveTheFiguresAsWhenGivenBack)
{
    CachingAllocator allocator("ALLOC_DEFAULT");
    std::vector<char*> blocks;
    for (int i = 0; i < 8; ++i)
        blocks.push_back(static_cast<char*>(allocator.Allocate(4096, 16)));
    blocks.push_back(static_cast<char*>(allocator.Allocate(1000, 16)));
    const size_t total = 8 * 4096 + 1000;
    EXPECT_EQ(total, allocator.GetAllocatedMemorySize());
    for (char* block : blocks)
        allocator.Deallocate(block);
    EXPECT_NE(0u, allocator.GetThreadCachedRegionBytes());
    EXPECT_EQ(0, allocator.GetNumberOfAllocations());
    EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
    EXPECT_EQ(0u, allocator.GetReservedMemorySize());
    const size_t nodeBytes = allocator.GetBookKeepingMemorySize();
    for (char* block : blocks)
        EXPECT_FALSE(allocator.Contains(block));
    EXPECT_EQ(total, allocator.GetPeakAllocatedMemorySize());

    // Taken again from the cache, the blocks count as new ones, and pass the peak only
    // when the total does.
    std::vector<char*> again;
    for (int i = 0; i < 8; ++i)
        again.push_back(static_cast<char*>(allocator.Allocate(4000, 16)));
    EXPECT_EQ(8, allocator.GetNumberOfAllocations());
    EXPECT_EQ(8u * 4000, allocator.GetAllocatedMemorySize());
    EXPECT_EQ(8u * (4000 + CachingAllocator::kBookKeepingPerBlock), allocator.GetReservedMemorySize());
    EXPECT_EQ(nodeBytes + 8 * CachingAllocator::kBookKeepingPerBlock, allocator.GetBookKeepingMemorySize());
    EXPECT_EQ(total, allocator.GetPeakAllocatedMemorySize());
    again.push_back(static_cast<char*>(allocator.Allocate(2000, 16)));
    EXPECT_EQ(8u * 4000 + 2000, allocator.GetPeakAllocatedMemorySize());
    for (char* block : again)
        EXPECT_TRUE(allocator.Contains(block));
    for (char* block : again)
        allocator.Deallocate(block);
    EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
    allocator.ThreadCleanup();
    EXPECT_EQ(0u, allocator.GetBookKeepingMemorySize());
    for (char* block : again)
        EXPECT_FALSE(allocator.Contains(block));
}

TEST_F(RegionCacheTest, AThreadKeepsNoMoreThanItsBound)
{
    CachingAllocator allocator("ALLOC_DEFAULT");
    std::vector<void*> blocks;
    const size_t count = 2 * CachingAllocator::kCachedBytesPerThread / 16384;
    for (size_t i = 0; i < count; ++i)
        blocks.push_back(allocator.Allocate(16384, 16));
    for (void* block : blocks)
        allocator.Deallocate(block);
    EXPECT_LE(allocator.GetThreadCachedRegionBytes(), CachingAllocator::kCachedBytesPerThread);
    EXPECT_GE(allocator.GetThreadCachedRegionBytes(), CachingAllocator::kCachedBytesPerThread - 16384 - 64);
    EXPECT_EQ(0, allocator.GetNumberOfAllocations());
    allocator.ThreadCleanup();
    EXPECT_EQ(0u, allocator.GetThreadCachedRegionBytes()) << "cleaning up gives the regions back";
}

// A block freed a second time, on its own thread or another, while its region is kept.
TEST_F(RegionCacheTest, FreeingAKeptBlockAgainIsReported)
{
    CachingAllocator allocator("ALLOC_DEFAULT");
    void* block = allocator.Allocate(4096, 16);
    void* kept = allocator.Allocate(4096, 16);
    allocator.Deallocate(block);
    const size_t cached = allocator.GetThreadCachedRegionBytes();
    ASSERT_NE(0u, cached);
    LogCapture capture;
    allocator.Deallocate(block);
    EXPECT_FALSE(allocator.TryDeallocate(block));
    EXPECT_EQ(nullptr, allocator.Reallocate(block, 8192, 16));
    std::thread([&allocator, block] {
        allocator.Deallocate(block);
        EXPECT_FALSE(allocator.TryDeallocate(block));
        EXPECT_EQ(0u, allocator.GetThreadCachedRegionBytes());
    }).join();
    EXPECT_EQ(3, capture.Count(kFreedTwiceMessage));
    EXPECT_EQ(cached, allocator.GetThreadCachedRegionBytes()) << "the region is kept once";
    EXPECT_EQ(1, allocator.GetNumberOfAllocations());
    EXPECT_EQ(4096u, allocator.GetAllocatedMemorySize());
    // The kept region serves one block, not two.
    void* first = allocator.Allocate(4096, 16);
    void* second = allocator.Allocate(4096, 16);
    EXPECT_NE(first, second);
    allocator.Deallocate(first);
    allocator.Deallocate(second);
    allocator.Deallocate(kept);
    EXPECT_EQ(0, allocator.GetNumberOfAllocations());
}

// Blocks made on one thread and freed on another are kept by the thread that frees them,
// and a thread's kept regions go back to the system when it ends.
TEST_F(RegionCacheTest, RegionsAreKeptByTheFreeingThreadUntilItEnds)
{
    CachingAllocator allocator("ALLOC_DEFAULT");
    std::vector<char*> blocks;
    std::thread([&allocator, &blocks] {
        for (int i = 0; i < 16; ++i)
            blocks.push_back(static_cast<char*>(allocator.Allocate(2048, 16)));
        EXPECT_EQ(0u, allocator.GetThreadCachedRegionBytes());
    }).join();
    for (char* block : blocks)
    {
        EXPECT_TRUE(allocator.Contains(block));
        allocator.Deallocate(block);
    }
    const size_t kept = allocator.GetThreadCachedRegionBytes();
    EXPECT_NE(0u, kept);
    EXPECT_EQ(0, allocator.GetNumberOfAllocations());

    // Another thread frees blocks into its own cache and ends; the next thread gets the
    // cache it gave back, emptied.
    std::vector<char*> made;
    for (int i = 0; i < 16; ++i)
        made.push_back(static_cast<char*>(allocator.Allocate(8192, 16)));
    EXPECT_EQ(kept, allocator.GetThreadCachedRegionBytes()) << "8 KiB blocks take no 2 KiB region";
    size_t keptByEnded = 0;
    std::thread([&allocator, &made, &keptByEnded] {
        for (char* block : made)
            allocator.Deallocate(block);
        keptByEnded = allocator.GetThreadCachedRegionBytes();
    }).join();
    EXPECT_NE(0u, keptByEnded);
    EXPECT_EQ(0, allocator.GetNumberOfAllocations());
    EXPECT_EQ(0u, allocator.GetReservedMemorySize());
    std::thread([&allocator, keptByEnded] {
        void* block = allocator.Allocate(8192, 16);
        EXPECT_EQ(1, allocator.GetNumberOfAllocations());
        allocator.Deallocate(block);
        EXPECT_EQ(keptByEnded / 16, allocator.GetThreadCachedRegionBytes());
    }).join();
    EXPECT_EQ(kept, allocator.GetThreadCachedRegionBytes());
}

// An allocator destroyed while a thread that keeps regions of it runs on: the thread
// ends later without handing anything back to it.
TEST_F(RegionCacheTest, AThreadOutlivingTheAllocatorLeavesItAlone)
{
    auto allocator = std::make_unique<CachingAllocator>("ALLOC_DEFAULT");
    std::promise<void> kept;
    std::promise<void> destroyed;
    std::thread worker([&] {
        void* block = allocator->Allocate(4096, 16);
        allocator->Deallocate(block);
        EXPECT_NE(0u, allocator->GetThreadCachedRegionBytes());
        kept.set_value();
        destroyed.get_future().wait();
        // A new allocator on the same thread takes a slot of its own.
        CachingAllocator next("ALLOC_DEFAULT");
        void* again = next.Allocate(4096, 16);
        next.Deallocate(again);
        EXPECT_NE(0u, next.GetThreadCachedRegionBytes());
        EXPECT_EQ(0, next.GetNumberOfAllocations());
    });
    kept.get_future().wait();
    allocator.reset();
    destroyed.set_value();
    worker.join();
}

// Threads that end while another thread destroys the allocator whose regions they keep.
TEST_F(RegionCacheTest, ThreadsEndingWhileTheAllocatorGoesKeepNothingOfIt)
{
    for (int round = 0; round < 4; ++round)
    {
        auto allocator = std::make_unique<CachingAllocator>("ALLOC_DEFAULT");
        std::vector<std::thread> workers;
        std::vector<std::promise<void>> ready(3);
        for (int t = 0; t < 3; ++t)
        {
            workers.emplace_back([&allocator, &ready, t] {
                std::vector<void*> blocks;
                for (int i = 0; i < 8; ++i)
                    blocks.push_back(allocator->Allocate(1024 + static_cast<size_t>(t) * 1024, 16));
                for (void* block : blocks)
                    allocator->Deallocate(block);
                ready[t].set_value();
            });
        }
        for (std::promise<void>& promise : ready)
            promise.get_future().wait();
        EXPECT_EQ(0, allocator->GetNumberOfAllocations());
        allocator.reset();
        for (std::thread& worker : workers)
            worker.join();
    }
}
}

// Blocks of the bitmap path on both sides of the largest kept size, at alignments 16 and
// 64, made on one thread and freed or resized on another while every thread reuses the
// regions it keeps: the figures added up over the threads stay whole, and so do the
// blocks' bytes.
TEST_F(RegionCacheTest, BlocksMovingBetweenThreadsKeepTheFiguresWhole)
{
    CachingAllocator allocator("ALLOC_DEFAULT");
    struct Case
    {
        size_t size, alignment, resizedTo;
    };
    const Case cases[] = {
        {4096, 16, 4096},
        {300, 16, 40000},  // from a kept class to beyond it
        {40000, 16, 1000}, // and back
        {32768, 16, 32769},
        {4000, 64, 4000},
        {20000, 16, 20000},
    };
    constexpr int kThreads = 3;
    constexpr int kRounds = 40;
    std::vector<std::vector<char*>> made(kThreads);
    auto fill = [](char* block, size_t size, int mark) { std::memset(block, mark, size < 64 ? size : 64); };
    auto make = [&](int t) {
        for (int round = 0; round < kRounds; ++round)
        {
            for (const Case& c : cases)
            {
                char* block = static_cast<char*>(allocator.Allocate(c.size, c.alignment));
                ASSERT_NE(nullptr, block);
                fill(block, c.size, t + 1);
                made[t].push_back(block);
            }
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(make, t);
    for (std::thread& thread : threads)
        thread.join();
    threads.clear();
    EXPECT_EQ(kThreads * kRounds * static_cast<int>(std::size(cases)), allocator.GetNumberOfAllocations());

    // Each thread frees every other block of the next thread's, resizes the rest, and makes
    // and frees blocks of its own from the regions it keeps meanwhile.
    std::vector<std::vector<char*>> resized(kThreads);
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            const int from = (t + 1) % kThreads;
            const std::vector<char*>& theirs = made[from];
            for (size_t i = 0; i < theirs.size(); ++i)
            {
                const Case& c = cases[i % std::size(cases)];
                ASSERT_EQ(from + 1, theirs[i][0]);
                if (i % 2 == 0)
                {
                    allocator.Deallocate(theirs[i]);
                    char* own = static_cast<char*>(allocator.Allocate(c.size, 16));
                    ASSERT_NE(nullptr, own);
                    fill(own, c.size, 0x5A);
                    allocator.Deallocate(own);
                    continue;
                }
                char* block = static_cast<char*>(allocator.Reallocate(theirs[i], c.resizedTo, c.alignment));
                ASSERT_NE(nullptr, block);
                ASSERT_EQ(from + 1, block[0]);
                ASSERT_EQ(c.resizedTo, allocator.GetPtrSize(block));
                resized[t].push_back(block);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    size_t resizedBytes = 0;
    for (size_t i = 1; i < kRounds * std::size(cases); i += 2)
        resizedBytes += cases[i % std::size(cases)].resizedTo;
    resizedBytes *= kThreads;
    const int resizedCount = kThreads * kRounds * static_cast<int>(std::size(cases)) / 2;
    EXPECT_EQ(resizedCount, allocator.GetNumberOfAllocations());
    EXPECT_EQ(resizedBytes, allocator.GetAllocatedMemorySize());
    EXPECT_EQ(resizedBytes + resizedCount * CachingAllocator::kBookKeepingPerBlock, allocator.GetReservedMemorySize());
    for (const std::vector<char*>& blocks : resized)
    {
        for (char* block : blocks)
        {
            EXPECT_TRUE(allocator.Contains(block));
            allocator.Deallocate(block);
        }
    }
    EXPECT_EQ(0, allocator.GetNumberOfAllocations());
    EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
    EXPECT_EQ(0u, allocator.GetReservedMemorySize());
    allocator.ThreadCleanup();
    EXPECT_EQ(0u, allocator.GetBookKeepingMemorySize()) << "the threads that ended gave their regions back";
}

// One thread frees blocks of the kept classes without the lock while another empties and
// refills bitmap nodes with blocks that are never kept, and frees a kept block a second
// time: every free of a live block is taken, the second one is refused, and the figures
// come back to nothing.
TEST_F(RegionCacheTest, FreesWithoutTheLockRunBesideBitmapChanges)
{
    CachingAllocator allocator("ALLOC_DEFAULT");
    constexpr int kBatch = 64;
    constexpr int kRounds = 200;
    std::atomic<int> refused{0};
    size_t keptByReuser = 0;
    std::thread reuser([&] {
        void* blocks[kBatch];
        for (int round = 0; round < kRounds; ++round)
        {
            for (void*& block : blocks)
            {
                block = allocator.Allocate(4096, 16);
                ASSERT_NE(nullptr, block);
                std::memset(block, round, 64);
            }
            for (int i = kBatch - 1; i >= 0; --i)
                refused += allocator.TryDeallocate(blocks[i]) ? 0 : 1;
        }
        keptByReuser = allocator.GetThreadCachedRegionBytes();
    });
    std::thread changer([&] {
        for (int round = 0; round < kRounds; ++round)
        {
            struct Case
            {
                size_t size, alignment;
            };
            const Case cases[] = {{40000, 16}, {100000, 16}, {4000, 64}, {65536, 4096}};
            void* blocks[std::size(cases)];
            for (size_t i = 0; i < std::size(cases); ++i)
                ASSERT_NE(nullptr, blocks[i] = allocator.Allocate(cases[i].size, cases[i].alignment));
            for (void* block : blocks)
                refused += allocator.TryDeallocate(block) ? 0 : 1;
            void* twice = allocator.Allocate(2048, 16);
            refused += allocator.TryDeallocate(twice) ? 0 : 1;
            refused += allocator.TryDeallocate(twice) ? 0 : 100;
        }
        allocator.ThreadCleanup();
    });
    reuser.join();
    changer.join();
    EXPECT_EQ(kRounds * 100, refused.load()) << "only the second frees are refused";
    // A kept 4 KiB region counts its class's bytes, room for padding to 16 and 7 more.
    EXPECT_EQ(kBatch * (4096u + 16 + 7), keptByReuser) << "every block freed went to the freeing thread's list";
    EXPECT_EQ(0, allocator.GetNumberOfAllocations());
    EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
    EXPECT_EQ(0u, allocator.GetReservedMemorySize());
    EXPECT_EQ(0u, allocator.GetBookKeepingMemorySize()) << "the ended thread gave its regions back";
}
