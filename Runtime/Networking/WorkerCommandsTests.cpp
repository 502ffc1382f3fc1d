#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <new>
#include <string>
#include <thread>

#include "Runtime/Networking/WorkerCommands.h"

namespace NNET
{
namespace
{
WorkerCommand Numbered(uint16_t number)
{
    return WorkerCommand{0, 0, number, 0, nullptr};
}

// A command allocated by the caller, as the host-removal notice is.
WorkerCommand* AllocatedNumbered(ThreadsafeLinearAllocator& allocator, uint16_t number)
{
    void* memory = allocator.Allocate(sizeof(WorkerCommand), 16);
    return memory != nullptr ? new (memory) WorkerCommand(Numbered(number)) : nullptr;
}

std::string Repeated(char step, size_t count)
{
    return std::string(count, step);
}
} // namespace

// Each case is a script: 'r' pushes a request by value, 'n' an allocated notice, 'p' takes
// one, 'P' takes all. Whichever path each took, the commands come out in the order they
// went in, the count says what waits, and every allocation goes back.
TEST(WorkerCommandsTest, CommandsComeOutInTheOrderTheyWentIn)
{
    constexpr size_t kRing = WorkerCommandQueue::kRingSize;
    struct Case
    {
        const char* name;
        std::string script;
    };
    const Case cases[] = {
        {"requests within the ring", "rrrpP"},
        {"a notice between requests", "rrnrrP"},
        {"a notice first, then requests behind it", "nrrpnrP"},
        {"requests past the ring", Repeated('r', kRing + 6) + "P"},
        {"the ring taken again once the queue behind it is empty", Repeated('r', kRing + 2) + "P" + "rrP"},
        {"the ring's places freed while the queue behind it still waits", Repeated('r', kRing + 3) + "ppp" + "rrr" + "P"},
        {"the ring around its end several times", Repeated('r', kRing - 1) + "P" + Repeated('r', kRing) + "P" + Repeated('r', kRing + 1) + "P"},
    };
    for (const Case& c : cases)
    {
        ThreadsafeLinearAllocator allocator(64 * 1024, 4, false, "test commands");
        WorkerCommandQueue queue(1);
        uint16_t pushed = 0, taken = 0;
        const auto take = [&]() {
            WorkerCommand command{};
            if (!queue.Pop(command, allocator))
                return false;
            EXPECT_EQ(command.connectionId, taken) << c.name;
            ++taken;
            return true;
        };
        for (const char step : c.script)
        {
            if (step == 'r')
                ASSERT_TRUE(queue.Push(Numbered(pushed++), allocator)) << c.name;
            else if (step == 'n')
                ASSERT_TRUE(queue.PushAllocated(AllocatedNumbered(allocator, pushed++))) << c.name;
            else if (step == 'p')
                EXPECT_TRUE(take()) << c.name;
            else
                while (take())
                    continue;
            EXPECT_EQ(queue.Count(), uint32_t(pushed - taken)) << c.name << ", step " << step;
        }
        EXPECT_EQ(taken, pushed) << c.name;
        WorkerCommand none{};
        EXPECT_FALSE(queue.Pop(none, allocator)) << c.name;
        EXPECT_EQ(allocator.GetBlockLiveCount(allocator.GetCurrentBlockIndex()), 0u) << c.name;
    }
}

TEST(WorkerCommandsTest, CommandsCrossFromOneThreadToAnotherInOrder)
{
    // The producer runs ahead of the consumer, so the ring fills and the queue behind it
    // takes over and hands back again; every seventh command is an allocated one.
    constexpr uint16_t kCommands = 20000;
    ThreadsafeLinearAllocator allocator(1024 * 1024, 8, false, "test commands");
    WorkerCommandQueue queue(16);
    std::thread producer([&] {
        for (uint16_t i = 0; i < kCommands; ++i)
        {
            if (i % 7 == 0)
            {
                WorkerCommand* command = nullptr;
                while ((command = AllocatedNumbered(allocator, i)) == nullptr)
                    std::this_thread::yield();
                while (!queue.PushAllocated(command))
                    std::this_thread::yield();
            }
            else
                while (!queue.Push(Numbered(i), allocator))
                    std::this_thread::yield();
        }
    });
    uint16_t expected = 0;
    while (expected < kCommands)
    {
        WorkerCommand command{};
        if (!queue.Pop(command, allocator))
        {
            std::this_thread::yield();
            continue;
        }
        ASSERT_EQ(command.connectionId, expected++);
    }
    producer.join();
    WorkerCommand none{};
    EXPECT_FALSE(queue.Pop(none, allocator));
}
TEST(WorkerCommandsTest, AQueuedCommandNeverPassesOneTheRingTookJustBeforeIt)
{
    // Each round the producer waits until the consumer has taken everything, then puts a
    // request in the ring and at once an allocated notice behind it, while the consumer keeps
    // taking. A consumer that finds the ring empty and then the notice must look at the ring
    // again: the request published in between is the older one.
    constexpr uint16_t kRounds = 30000;
    ThreadsafeLinearAllocator allocator(1024 * 1024, 8, false, "test commands");
    WorkerCommandQueue queue(4);
    std::atomic<uint32_t> takenCount{0};
    std::atomic<bool> refused{false};
    std::thread producer([&] {
        for (uint16_t round = 0; round < kRounds; ++round)
        {
            WorkerCommand* notice = nullptr;
            while ((notice = AllocatedNumbered(allocator, uint16_t(2 * round + 1))) == nullptr)
                std::this_thread::yield();
            while (takenCount.load(std::memory_order_acquire) != 2u * round)
                std::this_thread::yield();
            if (!queue.Push(Numbered(uint16_t(2 * round)), allocator) || !queue.PushAllocated(notice))
            {
                refused.store(true, std::memory_order_release);
                return;
            }
        }
    });
    uint32_t expected = 0, outOfOrder = 0;
    while (expected < 2u * kRounds && !refused.load(std::memory_order_acquire))
    {
        WorkerCommand command{};
        if (!queue.Pop(command, allocator))
        {
            std::this_thread::yield();
            continue;
        }
        if (command.connectionId != uint16_t(expected))
            ++outOfOrder;
        takenCount.store(++expected, std::memory_order_release);
    }
    producer.join();
    EXPECT_FALSE(refused.load());
    EXPECT_EQ(outOfOrder, 0u);
}
} // namespace NNET
