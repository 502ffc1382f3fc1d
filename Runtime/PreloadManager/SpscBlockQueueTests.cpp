/*
 * Checks the block queue through its public calls, mostly on a single thread that plays producer
 * and consumer in turn. Values are pushed in counting order, so a record's value is also its
 * expected position, and a lost, repeated or reordered record shows up as a mismatch. The last
 * test puts the producer on its own thread and reads until the full count has arrived.
 */
#include "Runtime/PreloadManager/SpscBlockQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace
{
TEST(SpscBlockQueueTest, BlocksStartAt1024AndDoubleWhileConsumedOnesAreFreed)
{
    struct Case
    {
        int pushed;
        uint64_t capacity;
    };
    // A block is added by the push that finds the tail full, not by the one that fills it: 1024
    // pushes still give 1024, the 1025th adds 2048 for 3072, and the 3073rd adds 4096 for 7168.
    const Case cases[] = {{0, 0}, {1, 1024}, {1024, 1024}, {1025, 3072}, {3072, 3072}, {3073, 7168}};
    for (const Case& test : cases)
    {
        SpscBlockQueue<int32_t> queue(kMemSerialization);
        for (int i = 0; i < test.pushed; ++i)
            ASSERT_TRUE(queue.Push(i));
        EXPECT_EQ(queue.GetTotalCapacity(), test.capacity) << test.pushed;
        for (int i = 0; i < test.pushed; ++i)
        {
            const int32_t* front = queue.Front();
            ASSERT_NE(front, nullptr);
            ASSERT_EQ(*front, i);
            queue.Pop();
        }
        EXPECT_TRUE(queue.IsEmpty());
        // Only the tail block stays once everything is read.
        if (test.pushed > 1024)
        {
            EXPECT_LT(queue.GetTotalCapacity(), test.capacity);
        }
    }
}

TEST(SpscBlockQueueTest, ARunIsTheReadableRecordsOfTheFrontBlockFromTheFrontOn)
{
    struct Case
    {
        int pushed;
        int popped;
        int32_t first; // -1: nothing
        uint64_t count;
    };
    const Case cases[] = {
        {0, 0, -1, 0},
        {3, 0, 0, 3},
        {3, 2, 2, 1},
        {3, 3, -1, 0},
        {1030, 0, 0, 1024},    // the rest is in the next block
        {1030, 1000, 1000, 24},
        {1030, 1024, 1024, 6}, // Front moved on from the read-empty first block
    };
    for (const Case& test : cases)
    {
        SpscBlockQueue<int32_t> queue(kMemSerialization);
        for (int i = 0; i < test.pushed; ++i)
            ASSERT_TRUE(queue.Push(i));
        uint64_t count = 0;
        if (test.popped > 0)
        {
            // Pop does not check its count, so both parts must stay inside the first block's run:
            // 1024 is popped as 512 and 512, 3 as 1 and 2.
            ASSERT_NE(queue.FrontRun(count), nullptr);
            // Popped in two parts, so that each moves on from where the last one left.
            queue.Pop(uint64_t(test.popped / 2));
            ASSERT_NE(queue.Front(), nullptr);
            queue.Pop(uint64_t(test.popped - test.popped / 2));
        }
        const int32_t* run = queue.FrontRun(count);
        EXPECT_EQ(run != nullptr ? run[0] : -1, test.first) << test.pushed << " pushed, " << test.popped << " popped";
        EXPECT_EQ(count, test.count) << test.pushed << " pushed, " << test.popped << " popped";
        for (uint64_t i = 0; i < count; ++i)
            ASSERT_EQ(run[i], test.first + int32_t(i));
    }
}

TEST(SpscBlockQueueTest, TheSizeLimitCapsTheBlocksAndRefusesBeyondIt)
{
    // The second block would hold 2048 but is cut to the 476 the limit leaves after 1024.
    SpscBlockQueue<int32_t> queue(kMemSerialization, 1500);
    for (int i = 0; i < 1500; ++i)
        ASSERT_TRUE(queue.Push(i)) << i;
    EXPECT_EQ(queue.GetTotalCapacity(), 1500u);
    EXPECT_FALSE(queue.Push(1500));
    // Reading a block empty frees it, which makes room again.
    for (int i = 0; i < 1025; ++i)
    {
        // The 1024th Pop leaves the first block in place; it is the next Front that frees it,
        // hence 1025 rounds. The total falls to 476, and the push below gets a block of 952.
        ASSERT_NE(queue.Front(), nullptr);
        queue.Pop();
    }
    EXPECT_TRUE(queue.Push(1500));
}

TEST(SpscBlockQueueTest, AConsumerThreadReadsEveryRecordOnceInOrder)
{
    struct Record
    {
        int64_t value;
        int32_t check;
    };
    constexpr int kCount = 200000;
    // Read one record at a time, and by runs of up to that many.
    for (uint64_t longestRun : {uint64_t(1), uint64_t(37)})
    {
        SpscBlockQueue<Record> queue(kMemSerialization);
        std::thread producer([&] {
            for (int i = 0; i < kCount; ++i)
                queue.Push({i, -i});
        });
        int64_t expected = 0;
        while (expected < kCount)
        {
            uint64_t count = 0;
            // Front leaves count at 0, which is raised to 1 below; a FrontRun count is cut to 37,
            // so a run may be taken in several parts.
            const Record* records = longestRun == 1 ? queue.Front() : queue.FrontRun(count);
            if (records == nullptr)
            {
                // Null means nothing is readable yet, not that the producer has finished.
                std::this_thread::yield();
                continue;
            }
            count = std::min(std::max(count, uint64_t(1)), longestRun);
            for (uint64_t i = 0; i < count; ++i)
            {
                ASSERT_EQ(records[i].value, expected) << longestRun;
                ASSERT_EQ(records[i].check, -int32_t(expected)) << longestRun;
                ++expected;
            }
            queue.Pop(count);
        }
        producer.join();
        EXPECT_TRUE(queue.IsEmpty());
    }
}
} // namespace
