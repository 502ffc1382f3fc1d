/*
 * Checks node reuse and the order of items, first on one thread with exact node counts, then with
 * a real producer and consumer thread.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "Runtime/Networking/SpscQueue.h"

namespace NNET
{
TEST(SpscQueueTest, AQueueOfCapacityOneGrowsAndThenReusesItsNodes)
{
    SpscQueue<int> queue(1);
    int items[3] = {1, 2, 3};
    EXPECT_EQ(queue.Pop(), nullptr);
    ASSERT_TRUE(queue.Push(&items[0]));
    EXPECT_EQ(queue.NodesAllocatedBeyondCapacity(), 0u);
    ASSERT_TRUE(queue.Push(&items[1]));
    ASSERT_TRUE(queue.Push(&items[2]));
    // The first push uses the one free node; the next two find only the divider, which may not be
    // taken, and allocate one node each.
    EXPECT_EQ(queue.NodesAllocatedBeyondCapacity(), 2u);
    EXPECT_EQ(queue.Count(), 3u);
    for (int& item : items)
        EXPECT_EQ(queue.Pop(), &item);
    EXPECT_EQ(queue.Pop(), nullptr);
    // After the pops the chain holds three free nodes and the divider, just enough for three
    // pushes in each round.
    for (int round = 0; round < 4; ++round)
    {
        for (int& item : items)
            ASSERT_TRUE(queue.Push(&item));
        for (int& item : items)
            ASSERT_EQ(queue.Pop(), &item);
    }
    EXPECT_EQ(queue.NodesAllocatedBeyondCapacity(), 2u) << "steady traffic allocates nothing";
    EXPECT_EQ(queue.Count(), 0u);
}

TEST(SpscQueueTest, ItemsCrossFromOneThreadToAnotherInOrder)
{
    constexpr uintptr_t kItems = 20000;
    SpscQueue<void> queue(16);
    std::thread producer([&] {
        for (uintptr_t i = 1; i <= kItems; ++i)
            while (!queue.Push(reinterpret_cast<void*>(i)))
                std::this_thread::yield();
    });
    // Numbers stand in for pointers and are never dereferenced; they start at 1 because a null
    // pointer means an empty queue.
    uintptr_t expected = 1;
    while (expected <= kItems)
    {
        void* item = queue.Pop();
        if (item == nullptr)
        {
            std::this_thread::yield();
            continue;
        }
        ASSERT_EQ(reinterpret_cast<uintptr_t>(item), expected++);
    }
    producer.join();
    EXPECT_EQ(queue.Pop(), nullptr);
}
} // namespace NNET
