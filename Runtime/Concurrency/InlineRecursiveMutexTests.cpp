#include "Runtime/Concurrency/InlineRecursiveMutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
// Spins with yields until the condition holds; false once the budget is spent.
template<typename Condition>
bool WaitFor(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

bool TryLockOnAnotherThread(InlineRecursiveMutex& mutex)
{
    bool took = false;
    std::thread other([&] {
        took = mutex.TryLock();
        if (took)
            mutex.Unlock();
    });
    other.join();
    return took;
}
} // namespace

TEST(InlineRecursiveMutex, IsRecursiveForItsOwnerAndExclusiveForOthersUntilTheLastUnlock)
{
    InlineRecursiveMutex mutex;
    EXPECT_TRUE(TryLockOnAnotherThread(mutex));
    mutex.Lock();
    EXPECT_TRUE(mutex.TryLock());
    mutex.Lock();
    for (int depth = 3; depth > 0; --depth)
    {
        SCOPED_TRACE(depth);
        EXPECT_FALSE(TryLockOnAnotherThread(mutex));
        mutex.Unlock();
    }
    EXPECT_TRUE(TryLockOnAnotherThread(mutex));
    // Taken again by its first owner after another thread had it.
    EXPECT_TRUE(mutex.TryLock());
    EXPECT_FALSE(TryLockOnAnotherThread(mutex));
    mutex.Unlock();
}

TEST(InlineRecursiveMutex, AThreadLockingWhileAnotherHoldsItGoesOnOnceItIsLetGo)
{
    // Outlive a waiter left behind by a failed wait.
    static InlineRecursiveMutex mutex;
    static std::atomic<bool> entered{false};
    entered = false;
    mutex.Lock();
    std::thread waiter([] {
        InlineRecursiveMutex::AutoLock lock(mutex);
        entered = true;
    });
    for (int i = 0; i < 1000; ++i)
        std::this_thread::yield();
    EXPECT_FALSE(entered);
    mutex.Unlock();
    if (!WaitFor([] { return entered.load(); }))
    {
        waiter.detach();
        FAIL() << "the waiting thread was not woken";
    }
    waiter.join();
    EXPECT_TRUE(mutex.TryLock());
    mutex.Unlock();
}

// Threads taking it in turns, recursively and by try-lock, never overlap and none is left
// asleep: every increment of the unguarded counter survives.
TEST(InlineRecursiveMutex, ContendingThreadsTakeItOneAtATime)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    // Outlives threads left behind by a failed wait.
    static InlineRecursiveMutex mutex;
    static int counter = 0;
    static std::atomic<int> finished{0};
    counter = 0;
    finished = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int round = 0; round < kRounds; ++round)
            {
                if (t == 0 && mutex.TryLock())
                {
                    ++counter;
                    mutex.Unlock();
                    continue;
                }
                InlineRecursiveMutex::AutoLock outer(mutex);
                InlineRecursiveMutex::AutoLock inner(mutex);
                ++counter;
            }
            ++finished;
        });
    if (!WaitFor([] { return finished.load() == kThreads; }))
    {
        for (std::thread& thread : threads)
            thread.detach();
        FAIL() << "a thread was left waiting for the lock";
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(counter, kThreads * kRounds);
}
