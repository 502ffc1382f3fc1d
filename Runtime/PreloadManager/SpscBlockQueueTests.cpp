#include "Runtime/PreloadManager/SpscBlockQueue.h"

#include <gtest/gtest.h>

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

TEST(SpscBlockQueueTest, PeekingAheadSeesOnlyReadableRecordsOfTheFrontBlock)
{
    struct Case
    {
        int pushed;
        int popped;
        uint64_t distance;
        int32_t expected; // -1: nothing
    };
    const Case cases[] = {
        {0, 0, 0, -1},
        {3, 0, 0, 0},
        {3, 0, 2, 2},
        {3, 0, 3, -1},    // not written yet
        {3, 1, 1, 2},
        {3, 3, 0, -1},
        {1030, 0, 1023, 1023},
        {1030, 0, 1024, -1},  // in the next block
        {1030, 1024, 0, 1024}, // Front moved on from the read-empty first block
        {1030, 1024, 5, 1029},
    };
    for (const Case& test : cases)
    {
        SpscBlockQueue<int32_t> queue(kMemSerialization);
        for (int i = 0; i < test.pushed; ++i)
            ASSERT_TRUE(queue.Push(i));
        for (int i = 0; i < test.popped; ++i)
        {
            ASSERT_NE(queue.Front(), nullptr);
            queue.Pop();
        }
        queue.Front();
        const int32_t* peeked = queue.PeekAhead(test.distance);
        EXPECT_EQ(peeked != nullptr ? *peeked : -1, test.expected) << test.pushed << " pushed, " << test.popped << " popped, " << test.distance << " ahead";
        // Peeking leaves the front where it was.
        const int32_t* front = queue.Front();
        EXPECT_EQ(front != nullptr ? *front : -1, test.popped < test.pushed ? test.popped : -1);
    }
}

TEST(SpscBlockQueueTest, TheSizeLimitCapsTheBlocksAndRefusesBeyondIt)
{
    SpscBlockQueue<int32_t> queue(kMemSerialization, 1500);
    for (int i = 0; i < 1500; ++i)
        ASSERT_TRUE(queue.Push(i)) << i;
    EXPECT_EQ(queue.GetTotalCapacity(), 1500u);
    EXPECT_FALSE(queue.Push(1500));
    // Reading a block empty frees it, which makes room again.
    for (int i = 0; i < 1025; ++i)
    {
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
    SpscBlockQueue<Record> queue(kMemSerialization);
    std::thread producer([&] {
        for (int i = 0; i < kCount; ++i)
            queue.Push({i, -i});
    });
    int64_t expected = 0;
    while (expected < kCount)
    {
        const Record* record = queue.Front();
        if (record == nullptr)
        {
            std::this_thread::yield();
            continue;
        }
        ASSERT_EQ(record->value, expected);
        ASSERT_EQ(record->check, -int32_t(expected));
        queue.Pop();
        ++expected;
    }
    producer.join();
    EXPECT_TRUE(queue.IsEmpty());
}
} // namespace
