/*
 * Exercises a job scratch allocator through its public calls and compares its block, byte and
 * live-allocation figures with exact expected numbers. Each test builds its own allocator, with a
 * block size and block limit chosen so that the state under test, such as a full block, a full
 * table or a fallback, is reached quickly. LogCapture objects collect the warnings, and
 * FrameMaintenance is called by hand to age allocations. Several tests allocate and free on
 * different threads, or let a thread end while it still has live allocations, and join the threads
 * before the final figures are read.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Memory/MemoryTestSupport.h"
#include "Runtime/Memory/ThreadsafeLinearAllocator.h"

namespace
{
// The texts must match what the allocator logs, so a change of wording there has to be repeated
// here. "JobTempAlloc" is part of the fixed text: the allocators below are constructed under other
// names, and the function that reports old allocations is static, so it has no instance to take a
// name from.
const char kOldAllocationsWarning[] = "Internal: JobTempAlloc has allocations that are more than 4 frames old - this is not allowed and likely a leak";
const char kRemainingAllocationsWarning[] = "Internal: There are remaining Allocations on the JobTempAlloc. This is a leak, and will impact performance";
const char kDebugHint[] = "To Debug, enable the define: TLA_DEBUG_STACK_LEAK in ThreadsafeLinearAllocator.";
const char kInvalidPointer[] = "Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!";

class ThreadsafeLinearAllocatorTest : public ::testing::Test
{
protected:
    // GoogleTest runs this before each test body, so the memory manager is set up before a test
    // constructs its allocator.
    void SetUp() override { InitializedMemoryManager(); }
};

// Fills a 4,096-byte block exactly: 4,065 + 16 alignment + 15 slack.
constexpr size_t kSmallBlock = 4096;
// The 31 holds for alignment 16 only. One such request leaves no byte over, so the next one has to
// find another block, which lets the tests below fill a table with one request per block.
constexpr size_t kFillsSmallBlock = kSmallBlock - 31;

TEST_F(ThreadsafeLinearAllocatorTest, AllocationsAreAlignedAndLaidOutAfterTheirHeader)
{
    ThreadsafeLinearAllocator allocator(262144, 64, true, "ALLOC_TEMP_JOB");
    // The alignment is part of the reservation: 100 bytes take 131, 147, 179 and 371 bytes at
    // these four alignments. Each block is freed before the next is made, so the live count must
    // be back at zero after the loop.
    for (size_t alignment : {16, 32, 64, 256})
    {
        void* block = allocator.Allocate(100, alignment);
        EXPECT_TRUE(IsAligned(block, alignment)) << alignment;
        EXPECT_EQ(100u, allocator.GetPtrSize(block));
        EXPECT_TRUE(allocator.Contains(block));
        allocator.Deallocate(block);
    }
    EXPECT_EQ(0u, allocator.GetBlockLiveCount(0));
}

TEST_F(ThreadsafeLinearAllocatorTest, OversizedRequestGoesToTheFallbackAndLargeOnesGetABiggerBlock)
{
    ThreadsafeLinearAllocator allocator(262144, 64, true, "ALLOC_TEMP_JOB");
    // Eight times the block size. The block count of 1 below shows that no block was added for it,
    // and the fallback count shows where it went instead.
    void* huge = allocator.Allocate(2097152, 16);
    ASSERT_NE(nullptr, huge);
    EXPECT_EQ(1, allocator.GetLiveFallbackCount());
    EXPECT_EQ(1, allocator.GetBlockCount());
    EXPECT_TRUE(allocator.Contains(huge));
    // Writes the whole range, so a fallback that handed out less than was asked for has a chance
    // to fail here.
    std::memset(huge, 0x5A, 2097152);
    allocator.Deallocate(huge);
    EXPECT_EQ(0, allocator.GetLiveFallbackCount());
    EXPECT_FALSE(allocator.Contains(huge));

    // Needs 300,000 + 31 = 300,031 bytes, more than the 262,144 of block 0 but within twice that.
    // A second block of 524,288 bytes is made and becomes current, and both count as reserved.
    void* large = allocator.Allocate(300000, 16);
    ASSERT_NE(nullptr, large);
    EXPECT_EQ(2, allocator.GetBlockCount());
    EXPECT_EQ(1, allocator.GetCurrentBlockIndex());
    EXPECT_EQ(524288u, allocator.GetBlockSize(1));
    EXPECT_EQ(262144u + 524288u, allocator.GetReservedMemorySize());
    allocator.Deallocate(large);
}

TEST_F(ThreadsafeLinearAllocatorTest, FreeingTwiceOrAForeignPointerIsReported)
{
    ThreadsafeLinearAllocator allocator(262144, 64, true, "ALLOC_TEMP_JOB");
    void* block = allocator.Allocate(64, 16);
    void* fallback = allocator.Allocate(4 * 1048576, 16);
    // Freed further down by the address of its fifth element, 16 bytes in, so that the two words
    // where an allocation's header would be are the array's own zeros and not memory outside it.
    int foreign[8] = {};
    LogCapture capture;
    allocator.Deallocate(block);
    allocator.Deallocate(fallback);
    // The first free of each kind must be silent; this separates it from the three reports
    // expected below.
    EXPECT_EQ(0, capture.Count(kInvalidPointer));
    allocator.Deallocate(block);
    allocator.Deallocate(fallback);
    allocator.Deallocate(&foreign[4]);
    EXPECT_EQ(3, capture.Count(kInvalidPointer));
    // A rejected free must leave the counts alone: a second decrement would take these below zero,
    // or wrap the unsigned live count.
    EXPECT_EQ(0, allocator.GetLiveFallbackCount());
    EXPECT_EQ(0u, allocator.GetBlockLiveCount(0));
}

TEST_F(ThreadsafeLinearAllocatorTest, FreeingAfterThePermittedLifetimeWarns)
{
    struct Case
    {
        int framesLater;
        bool lifetimeChecks;
        const char* expected; // null: no warning
    };
    // The age is the number of FrameMaintenance calls between making and freeing. An age equal to
    // the permitted 4 is still accepted, 5 is the first to warn, and without lifetime checks the
    // same age says nothing.
    const Case cases[] = {
        {4, true, nullptr},
        {5, true, "Internal: deleting an allocation that is older than its permitted lifetime of 4 frames (age = 5)"},
        {7, true, "Internal: deleting an allocation that is older than its permitted lifetime of 4 frames (age = 7)"},
        {5, false, nullptr},
    };
    for (const Case& c : cases)
    {
        ThreadsafeLinearAllocator allocator(262144, 64, c.lifetimeChecks, "ALLOC_TEMP_JOB");
        void* block = allocator.Allocate(64, 16);
        LogCapture capture;
        for (int frame = 0; frame < c.framesLater; ++frame)
            allocator.FrameMaintenance(false);
        // With checks on, the fifth FrameMaintenance call has already reported the live block as
        // old. Those records are dropped so that only what Deallocate logs is judged.
        capture.Clear();
        allocator.Deallocate(block);
        if (c.expected == nullptr)
        {
            EXPECT_EQ(0u, capture.Records().size()) << c.framesLater;
        }
        else
            EXPECT_EQ(1, capture.Count(c.expected)) << c.framesLater;
        EXPECT_EQ(0u, allocator.GetBlockLiveCount(0));
    }
}

TEST_F(ThreadsafeLinearAllocatorTest, AllocationLiveAtTheEndOfItsFourthFrameWarnsOnlyWithLifetimeChecks)
{
    for (bool lifetimeChecks : {true, false})
    {
        ThreadsafeLinearAllocator allocator(262144, 64, lifetimeChecks, lifetimeChecks ? "ALLOC_TEMP_JOB" : "ALLOC_TEMP_BACKGROUND_JOB");
        void* block = allocator.Allocate(64, 16);
        LogCapture capture;
        // The block is counted in frame slot 0. These calls see frame indices 0 to 3, all below
        // the permitted age of 4, so no slot is looked at yet.
        for (int frame = 0; frame < 4; ++frame)
            allocator.FrameMaintenance(false);
        EXPECT_EQ(0, capture.Count(kOldAllocationsWarning));
        // This call sees frame index 4 and checks slot (4 - 4) % 16 = 0, where the block is still
        // counted. With lifetime checks off the sum is skipped and stays zero.
        allocator.FrameMaintenance(false);
        EXPECT_EQ(lifetimeChecks ? 1 : 0, capture.Count(kOldAllocationsWarning));
        EXPECT_EQ(lifetimeChecks ? 1 : 0, capture.Count(kDebugHint));
        for (const CapturedLog& record : capture.Records())
            EXPECT_EQ(0x40200, record.mode);
        allocator.Deallocate(block);
    }
}

// A frame's allocations are counted by the threads that make and free them: blocks freed
// on other threads than their own leave nothing behind, one left live is still reported.
TEST_F(ThreadsafeLinearAllocatorTest, AllocationsFreedOnOtherThreadsLeaveNoOldFrameBehind)
{
    for (bool keepOne : {false, true})
    {
        ThreadsafeLinearAllocator allocator(262144, 64, true, "ALLOC_TEMP_JOB");
        std::vector<void*> blocks;
        // Joined at once, so the thread has ended, and its state has been given back, before the
        // freeing thread starts. A later thread may take over that state together with its frame
        // counts.
        std::thread([&] {
            for (int i = 0; i < 8; ++i)
                blocks.push_back(allocator.Allocate(64, 16));
        }).join();
        void* kept = keepOne ? blocks.back() : nullptr;
        if (keepOne)
            blocks.pop_back();
        std::thread([&] {
            for (void* block : blocks)
                allocator.Deallocate(block);
        }).join();
        LogCapture capture;
        for (int frame = 0; frame < 5; ++frame)
            allocator.FrameMaintenance(false);
        // The counts of one thread alone mean nothing here: eight were added by the first thread
        // and eight or seven taken off by the second. FrameMaintenance adds up the shared count
        // and those of all thread states, which gives 0 or 1 for slot 0.
        EXPECT_EQ(keepOne ? 1 : 0, capture.Count(kOldAllocationsWarning)) << "one kept: " << keepOne;
        allocator.Deallocate(kept);
    }
}

TEST_F(ThreadsafeLinearAllocatorTest, ShutdownReportsRemainingAllocationsOnBothKinds)
{
    // The end-of-run check does not depend on lifetime checks, unlike the warning about old
    // allocations, so both kinds must report alike.
    for (bool lifetimeChecks : {true, false})
    {
        ThreadsafeLinearAllocator allocator(4096, 64, lifetimeChecks, "ALLOC_TEMP_JOB");
        void* first = allocator.Allocate(kFillsSmallBlock, 16);
        // The first request took all of block 0, so this one lives in a second block. Two blocks
        // with live allocations are what makes the single warning below worth checking.
        void* second = allocator.Allocate(kFillsSmallBlock, 16);
        {
            LogCapture capture;
            allocator.FrameMaintenance(true);
            EXPECT_EQ(1, capture.Count(kRemainingAllocationsWarning)) << "reported once, not per block";
            EXPECT_EQ(1, capture.Count(kDebugHint));
        }
        allocator.Deallocate(first);
        allocator.Deallocate(second);
        LogCapture capture;
        allocator.FrameMaintenance(true);
        EXPECT_EQ(0, capture.Count(kRemainingAllocationsWarning));
    }
}

TEST_F(ThreadsafeLinearAllocatorTest, FullTableReusesABlockThatWasFreedWhileNotCurrent)
{
    ThreadsafeLinearAllocator allocator(kSmallBlock, 64, true, "ALLOC_TEMP_JOB");
    std::vector<void*> blocks;
    // One request per block fills the table to its limit of 64, with the last block made, index
    // 63, current.
    for (int i = 0; i < 64; ++i)
        blocks.push_back(allocator.Allocate(kFillsSmallBlock, 16));
    ASSERT_EQ(64, allocator.GetBlockCount());
    ASSERT_EQ(63, allocator.GetCurrentBlockIndex());

    // Freeing empties block 5, but a block that empties takes over only when none is current, and
    // 63 still is, although full.
    allocator.Deallocate(blocks[5]);
    EXPECT_EQ(63, allocator.GetCurrentBlockIndex());
    // Block 63 has no room and the table cannot grow, so the request must find the idle block 5
    // and make it current.
    blocks[5] = allocator.Allocate(kFillsSmallBlock, 16);
    EXPECT_EQ(5, allocator.GetCurrentBlockIndex());
    EXPECT_EQ(64, allocator.GetBlockCount());
    EXPECT_EQ(0, allocator.GetLiveFallbackCount());

    // Nothing free: the request falls back and there is no current block; the next
    // block that empties becomes current again.
    void* overflow = allocator.Allocate(kFillsSmallBlock, 16);
    EXPECT_EQ(1, allocator.GetLiveFallbackCount());
    EXPECT_EQ(-1, allocator.GetCurrentBlockIndex());
    allocator.Deallocate(blocks[7]);
    EXPECT_EQ(7, allocator.GetCurrentBlockIndex());
    // Becoming current again includes starting from zero used bytes; otherwise block 7 would still
    // count as full and could serve nothing.
    EXPECT_EQ(0u, allocator.GetBlockUsedBytes(7));
    blocks[7] = allocator.Allocate(16, 16);
    EXPECT_EQ(7u, static_cast<uint32_t>(allocator.GetCurrentBlockIndex()));

    allocator.Deallocate(overflow);
    for (void* block : blocks)
        allocator.Deallocate(block);
}

TEST_F(ThreadsafeLinearAllocatorTest, FullTableReplacesTheSmallestFreeBlockWithALargerOne)
{
    ThreadsafeLinearAllocator allocator(kSmallBlock, 2, true, "ALLOC_TEMP_JOB");
    void* first = allocator.Allocate(kFillsSmallBlock, 16);
    void* second = allocator.Allocate(kFillsSmallBlock, 16);
    // Leaves block 0 idle while block 1 stays full and live. Without this free there would be
    // nothing to replace, and the larger request could not get a block.
    allocator.Deallocate(first);
    // Needs 12,288 + 31 = 12,319 bytes. Doubling 4,096 gives 8,192, still too small, then 16,384,
    // so index 0 now holds a block of four times the size and the total is 16,384 + 4,096 bytes.
    void* large = allocator.Allocate(3 * kSmallBlock, 16);
    EXPECT_EQ(0, allocator.GetLiveFallbackCount());
    EXPECT_EQ(0, allocator.GetCurrentBlockIndex());
    EXPECT_EQ(4 * kSmallBlock, allocator.GetBlockSize(0));
    EXPECT_EQ(5 * kSmallBlock, allocator.GetReservedMemorySize());
    allocator.Deallocate(large);
    allocator.Deallocate(second);
}

TEST_F(ThreadsafeLinearAllocatorTest, ReallocateKeepsAFittingBlockAndMovesOtherwise)
{
    ThreadsafeLinearAllocator allocator(262144, 64, true, "ALLOC_TEMP_JOB");
    char* block = static_cast<char*>(allocator.Allocate(64, 16));
    std::memset(block, 'x', 64);
    EXPECT_EQ(block, allocator.Reallocate(block, 32, 16));
    char* moved = static_cast<char*>(allocator.Reallocate(block, 256, 16));
    EXPECT_NE(block, moved);
    // All 64 bytes must arrive, although the call before had asked for only 32: keeping the block
    // in place must not lose the rest of its contents.
    EXPECT_EQ(std::string(64, 'x'), std::string(moved, 64));
    // A count of 1 shows that the move freed the old block; 2 would mean it was left behind.
    EXPECT_EQ(1u, allocator.GetBlockLiveCount(0));
    allocator.Deallocate(moved);
}

TEST_F(ThreadsafeLinearAllocatorTest, AllocatedSizeCountsBlocksWithLiveAllocations)
{
    ThreadsafeLinearAllocator allocator(262144, 64, true, "ALLOC_TEMP_JOB");
    void* a = allocator.Allocate(100, 16);
    void* b = allocator.Allocate(200, 16);
    // The figure is in reserved bytes, not requested ones: 131 + 231 = 362.
    EXPECT_EQ((100u + 31u) + (200u + 31u), allocator.GetAllocatedMemorySize());
    allocator.Deallocate(a);
    allocator.Deallocate(b);
    EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
}

TEST_F(ThreadsafeLinearAllocatorTest, ThreadsAllocatingAndFreeingAcrossEachOtherKeepTheCountsWhole)
{
    // Eight blocks of 16,384 bytes hold 131,072 bytes, while the two threads together keep 4,000
    // blocks of about 1,000 bytes until the end. The table therefore fills up and the fallback is
    // used as well, with both kinds freed across threads.
    ThreadsafeLinearAllocator allocator(kSmallBlock * 4, 8, true, "ALLOC_TEMP_JOB");
    constexpr int kPerThread = 4000;
    std::vector<void*> handedOver[2];
    auto produce = [&](int index) {
        // A fixed seed per thread repeats the sizes from run to run; how the threads interleave
        // still varies.
        std::mt19937 random(1234u + index);
        std::vector<void*> mine;
        for (int i = 0; i < kPerThread; ++i)
        {
            size_t size = 1 + random() % 2048;
            char* block = static_cast<char*>(allocator.Allocate(size, 16));
            // Inside the lambda a failed ASSERT returns from the lambda only, so it ends this
            // thread's work and not the test.
            ASSERT_NE(nullptr, block);
            block[0] = static_cast<char>(i);
            block[size - 1] = static_cast<char>(i);
            // Even rounds hand the block over, odd ones keep it for this thread. Each thread
            // appends to its own vector, and the other one is read only after both joins, so the
            // vectors need no lock.
            if (i % 2 == 0)
                handedOver[index].push_back(block);
            else
                mine.push_back(block);
            // Frees the oldest once nine are held, so a thread's own frees trail its allocations
            // and a chunk seldom becomes empty straight away.
            if (mine.size() > 8)
            {
                allocator.Deallocate(mine.front());
                mine.erase(mine.begin());
            }
        }
        for (void* block : mine)
            allocator.Deallocate(block);
    };
    std::thread first(produce, 0);
    std::thread second(produce, 1);
    first.join();
    second.join();
    // Each thread's hand-overs are freed by the other.
    std::thread freeFirst([&] { for (void* block : handedOver[1]) allocator.Deallocate(block); });
    std::thread freeSecond([&] { for (void* block : handedOver[0]) allocator.Deallocate(block); });
    freeFirst.join();
    freeSecond.join();

    for (int i = 0; i < allocator.GetBlockCount(); ++i)
        EXPECT_EQ(0u, allocator.GetBlockLiveCount(i)) << i;
    EXPECT_EQ(0, allocator.GetLiveFallbackCount());
    EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
}
}

namespace
{
// 64 bytes at alignment 16 reserve 95 bytes: small enough for a thread's chunk.
constexpr size_t kChunkedRequest = 64;
constexpr size_t kChunkedNeeded = kChunkedRequest + 31;

// Blocks made in threads' own chunks count in their block as soon as they are made, while
// the threads still hold their chunks, and once they left; blocks freed by another thread
// than their own are taken off once.
TEST_F(ThreadsafeLinearAllocatorTest, FiguresOfBlocksInThreadsChunksAddUpOverThreads)
{
    // In the first pass the threads still hold their chunks when the figures are read. In the
    // second they may be leaving or gone, and the figures must be the same.
    for (bool threadsLeaveFirst : {false, true})
    {
        ThreadsafeLinearAllocator allocator(262144, 64, true, "ALLOC_TEMP_JOB");
        constexpr int kPerThread = 10;
        std::vector<void*> blocks[2];
        std::atomic<int> made{0};
        std::atomic<bool> checked{false};
        auto worker = [&](int index) {
            for (int i = 0; i < kPerThread; ++i)
                blocks[index].push_back(allocator.Allocate(kChunkedRequest, 16));
            // Counted before the thread returns, so in the second pass the figures below can be
            // read just before, during or after its chunks are given back.
            made.fetch_add(1);
            if (threadsLeaveFirst)
                return;
            while (!checked.load())
                std::this_thread::yield();
            // Half of the thread's blocks go back on the thread itself, the rest below.
            for (int i = 0; i < kPerThread / 2; ++i)
                allocator.Deallocate(blocks[index][i]);
        };
        std::thread first(worker, 0);
        std::thread second(worker, 1);
        while (made.load() != 2)
            std::this_thread::yield();
        // 20 live blocks of 95 reserved bytes, 1,900 in all. Unused credits and bytes of the two
        // chunks must be left out, or both figures would come out too high.
        EXPECT_EQ(2u * kPerThread, allocator.GetBlockLiveCount(0)) << threadsLeaveFirst;
        EXPECT_EQ(2 * kPerThread * kChunkedNeeded, allocator.GetAllocatedMemorySize());
        // Has to come before the joins: in the first pass the workers wait for it, and joining
        // first would never return.
        checked.store(true);
        first.join();
        second.join();

        // With 5 already freed by their own threads, the loop starts at index 5; with 0 it frees
        // all ten of each thread here.
        const int keptOnThreads = threadsLeaveFirst ? 0 : kPerThread / 2;
        for (std::vector<void*>& mine : blocks)
        {
            for (size_t i = static_cast<size_t>(keptOnThreads); i < mine.size(); ++i)
                allocator.Deallocate(mine[i]);
        }
        EXPECT_EQ(0u, allocator.GetBlockLiveCount(0));
        EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
        LogCapture capture;
        // All blocks were made in frame 0, and the fifth call is the one that looks at that
        // frame's slot. The figures in it must cancel out even though some blocks were freed on
        // another thread than their own.
        for (int frame = 0; frame < 5; ++frame)
            allocator.FrameMaintenance(false);
        allocator.FrameMaintenance(true);
        EXPECT_EQ(0u, capture.Records().size()) << threadsLeaveFirst;
    }
}

// A thread that leaves with live blocks leaves them counted and reported until they are freed.
TEST_F(ThreadsafeLinearAllocatorTest, AThreadLeavingWithLiveBlocksLeavesThemCounted)
{
    ThreadsafeLinearAllocator allocator(262144, 64, true, "ALLOC_TEMP_JOB");
    std::vector<void*> blocks;
    std::thread([&] {
        for (int i = 0; i < 3; ++i)
            blocks.push_back(allocator.Allocate(kChunkedRequest, 16));
    }).join();
    EXPECT_EQ(3u, allocator.GetBlockLiveCount(0));
    // 3 * 95 = 285 bytes, although the thread had reserved a larger chunk for them.
    EXPECT_EQ(3 * kChunkedNeeded, allocator.GetAllocatedMemorySize());
    EXPECT_EQ(3 * kChunkedNeeded, allocator.GetBlockUsedBytes(0)) << "the chunk's unused bytes went back";
    {
        LogCapture capture;
        allocator.FrameMaintenance(true);
        EXPECT_EQ(1, capture.Count(kRemainingAllocationsWarning));
    }
    for (void* block : blocks)
        allocator.Deallocate(block);
    EXPECT_EQ(0u, allocator.GetBlockLiveCount(0));
    LogCapture capture;
    allocator.FrameMaintenance(true);
    EXPECT_EQ(0, capture.Count(kRemainingAllocationsWarning));
}

// Small requests follow the current block: a thread whose chunk lies in a block that is no
// longer current takes its next block from the current one, so the old block can empty.
TEST_F(ThreadsafeLinearAllocatorTest, SmallRequestsMoveToTheCurrentBlock)
{
    ThreadsafeLinearAllocator allocator(kSmallBlock, 64, true, "ALLOC_TEMP_JOB");
    void* early = allocator.Allocate(16, 16);
    // Larger than a block: it gets a block of twice the size, which leaves room for a chunk.
    void* filler = allocator.Allocate(kSmallBlock + 1000, 16);
    // The filler needs 5,096 + 31 = 5,127 bytes, so it went to a new block of 8,192, which has
    // 3,065 bytes left for the next request.
    ASSERT_EQ(1, allocator.GetCurrentBlockIndex());
    void* late = allocator.Allocate(16, 16);
    EXPECT_EQ(1u, allocator.GetBlockLiveCount(0));
    EXPECT_EQ(2u, allocator.GetBlockLiveCount(1)) << "the late block follows the filler's block";
    allocator.Deallocate(early);
    EXPECT_EQ(0u, allocator.GetBlockLiveCount(0));
    allocator.Deallocate(late);
    allocator.Deallocate(filler);
    EXPECT_EQ(0u, allocator.GetBlockLiveCount(1));
}

// A block's last bytes, fewer than a chunk, still serve a thread's requests up to the block's
// end, with the block's figures exact while the thread holds them and once it left.
TEST_F(ThreadsafeLinearAllocatorTest, TheLastBytesOfABlockServeRequestsUpToItsEnd)
{
    constexpr size_t kBlock = 262144;
    ThreadsafeLinearAllocator allocator(kBlock, 64, true, "ALLOC_TEMP_JOB");
    std::vector<void*> blocks;
    uint32_t liveWhileHeld = 0;
    size_t allocatedWhileHeld = 0;
    std::thread([&] {
        // Too large for a chunk, so that the chunks after it do not end with the block.
        blocks.push_back(allocator.Allocate(5000, 16));
        // Ends with the first request that no longer fits in block 0, so exactly the last entry of
        // the vector lies in block 1.
        while (allocator.GetCurrentBlockIndex() == 0)
            blocks.push_back(allocator.Allocate(kChunkedRequest, 16));
        // Read on the thread itself, while it still has its chunks; the same figures are read
        // again once it has ended.
        liveWhileHeld = allocator.GetBlockLiveCount(0);
        allocatedWhileHeld = allocator.GetAllocatedMemorySize();
    }).join();
    const size_t inFirstBlock = blocks.size() - 1;
    // Sums both blocks: the large request, and all the small ones including the one in block 1.
    // One entry of the vector is the large request, hence the minus one.
    const size_t expectedBytes = 5031 + (blocks.size() - 1) * kChunkedNeeded;
    EXPECT_EQ(inFirstBlock, liveWhileHeld);
    EXPECT_EQ(expectedBytes, allocatedWhileHeld);
    EXPECT_EQ(inFirstBlock, allocator.GetBlockLiveCount(0));
    EXPECT_EQ(1u, allocator.GetBlockLiveCount(1));
    EXPECT_EQ(expectedBytes, allocator.GetAllocatedMemorySize());
    // What is left must be shorter than one request: 5,031 + 2,706 * 95 = 262,101 bytes, which
    // leaves 43.
    EXPECT_GT(allocator.GetBlockUsedBytes(0) + kChunkedNeeded, kBlock) << "the block was used up to its last request";
    for (void* block : blocks)
        allocator.Deallocate(block);
    EXPECT_EQ(0u, allocator.GetBlockLiveCount(0));
    EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
    LogCapture capture;
    allocator.FrameMaintenance(true);
    EXPECT_EQ(0, capture.Count(kRemainingAllocationsWarning));
}
}

namespace
{
// A thread that frees every block of its chunk is handed the chunk's memory again from its
// start, while its block counts every request as used: the block fills and the requests move
// to the next block at the same request as if each had been added to the block alone, also
// once the thread has left.
TEST_F(ThreadsafeLinearAllocatorTest, FreedChunksAreReusedWhileTheirBlockCountsEveryRequest)
{
    // 300 requests take 28,500 bytes, more than the largest chunk of 16,384, so even the short
    // pass makes the thread reserve further bytes while it reuses the same memory.
    for (int pairs : {300, -1}) // -1: until the block is full
    {
        constexpr size_t kBlock = 262144;
        ThreadsafeLinearAllocator allocator(kBlock, 64, true, "ALLOC_TEMP_JOB");
        int made = 0;
        int elsewhere = 0;
        uint32_t usedWhileHeld = 0;
        std::thread([&] {
            // Its address is the reference for the loop: each free leaves the chunk without live
            // allocations, so the next request must start at the same place.
            void* const first = allocator.Allocate(kChunkedRequest, 16);
            allocator.Deallocate(first);
            made = 1;
            // Bounded, so that a block that never fills fails the test instead of hanging it.
            for (; made != pairs && made < 10000; ++made)
            {
                void* block = allocator.Allocate(kChunkedRequest, 16);
                // The block just made lies in the new current block. It is freed without being
                // counted, so `made` stays the number of requests that block 0 served.
                if (allocator.GetCurrentBlockIndex() != 0)
                {
                    allocator.Deallocate(block);
                    break;
                }
                if (block != first)
                    ++elsewhere;
                allocator.Deallocate(block);
            }
            usedWhileHeld = allocator.GetBlockUsedBytes(0);
        }).join();
        EXPECT_EQ(0, elsewhere) << pairs;
        EXPECT_EQ(made * kChunkedNeeded, usedWhileHeld) << pairs;
        if (pairs < 0)
        {
            // 262,144 / 95 rounds down to 2,759 requests, or 262,105 bytes. The 39 bytes left
            // cannot take another, so the 2,760th request moves to block 1.
            EXPECT_EQ(static_cast<int>(kBlock / kChunkedNeeded), made) << "the request that no longer fits moves on";
            EXPECT_EQ(2, allocator.GetBlockCount());
        }
        // The thread has given its chunk back by now. Only bytes never handed out may return to
        // the block, so the count must not drop.
        EXPECT_EQ(made * kChunkedNeeded, allocator.GetBlockUsedBytes(0)) << pairs;
        EXPECT_EQ(0u, allocator.GetBlockLiveCount(0));
        // Zero although the used bytes of block 0 are not: a block without live allocations adds
        // nothing to this figure.
        EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
    }
}

// Threads that reuse their chunks, extend them and take new ones in blocks that fill and
// are recycled quickly never receive memory another live block holds.
TEST_F(ThreadsafeLinearAllocatorTest, ReusedChunksNeverHandOutMemoryInUse)
{
    // Small blocks and a low limit, so that three threads fill and recycle them many times over
    // 3,000 rounds each.
    ThreadsafeLinearAllocator allocator(65536, 8, true, "ALLOC_TEMP_JOB");
    std::atomic<int> corrupted{0};
    auto worker = [&](int index) {
        std::mt19937 random(77u + index);
        struct Held
        {
            unsigned char* block;
            size_t size;
            unsigned char pattern;
        };
        std::vector<Held> held;
        std::vector<Held> kept;
        for (int round = 0; round < 3000; ++round)
        {
            const int count = 1 + static_cast<int>(random() % 12);
            for (int i = 0; i < count; ++i)
            {
                const size_t size = 1 + random() % 500;
                // Gives 16, 32 or 64. The largest request reserves 500 + 64 + 15 = 579 bytes.
                const size_t alignment = size_t(16) << (random() % 3);
                auto* block = static_cast<unsigned char*>(allocator.Allocate(size, alignment));
                // Cut to one byte. In the same round the three threads differ by 64 or 128, so
                // memory handed to two of them at once shows up as a mismatch.
                const auto pattern = static_cast<unsigned char>(index * 64 + round);
                std::memset(block, pattern, size);
                held.push_back({block, size, pattern});
            }
            // Now and then one block outlives its round, so that its chunk is not reused.
            if (round % 7 == 0)
            {
                // At least one block was made this round, so back() is valid. Keeping it stops the
                // rewind of its chunk while the others are freed.
                kept.push_back(held.back());
                held.pop_back();
            }
            auto release = [&](const Held& h) {
                for (size_t i = 0; i < h.size; ++i)
                {
                    // Compared just before the free, while the block still belongs to this thread.
                    // The break makes the counter one per damaged block, not per byte.
                    if (h.block[i] != h.pattern)
                    {
                        corrupted.fetch_add(1);
                        break;
                    }
                }
                allocator.Deallocate(h.block);
            };
            for (const Held& h : held)
                release(h);
            held.clear();
            // At most three stay kept. The one from round 0 is released in round 21, so it has
            // been live through 21 rounds of reuse around it.
            if (kept.size() > 3)
            {
                release(kept.front());
                kept.erase(kept.begin());
            }
        }
        for (const Held& h : kept)
            allocator.Deallocate(h.block);
    };
    std::thread first(worker, 0);
    std::thread second(worker, 1);
    std::thread third(worker, 2);
    first.join();
    second.join();
    third.join();
    EXPECT_EQ(0, corrupted.load());
    // After the joins all blocks have been freed and the chunks given back, so a credit lost or
    // returned twice during reuse would show as a count other than zero.
    for (int i = 0; i < allocator.GetBlockCount(); ++i)
        EXPECT_EQ(0u, allocator.GetBlockLiveCount(i)) << i;
    EXPECT_EQ(0, allocator.GetLiveFallbackCount());
    EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
}
}
