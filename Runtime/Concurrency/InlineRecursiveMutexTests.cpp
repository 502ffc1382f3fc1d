#include "Runtime/Concurrency/InlineRecursiveMutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Concurrency/ConcurrencyTestSupport.h"
#include "Runtime/Concurrency/Mutex.h"

namespace
{
template<typename Lock>
bool TryLockOnAnotherThread(Lock& mutex)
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

// The two recursive mutexes stand in for each other, so each holds the same contract.
template<typename Lock>
class RecursiveMutex : public ::testing::Test
{
};
using RecursiveMutexTypes = ::testing::Types<Mutex, InlineRecursiveMutex>;
TYPED_TEST_SUITE(RecursiveMutex, RecursiveMutexTypes);
} // namespace

TYPED_TEST(RecursiveMutex, IsRecursiveForItsOwnerAndExclusiveForOthersUntilTheLastUnlock)
{
    TypeParam mutex;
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

TYPED_TEST(RecursiveMutex, AThreadLockingWhileAnotherHoldsItGoesOnOnceItIsLetGo)
{
    // Outlive a waiter left behind by a failed wait.
    static TypeParam mutex;
    static std::atomic<bool> entered{false};
    entered = false;
    mutex.Lock();
    std::thread waiter([] {
        typename TypeParam::AutoLock lock(mutex);
        entered = true;
    });
    for (int i = 0; i < 1000; ++i)
        std::this_thread::yield();
    EXPECT_FALSE(entered);
    mutex.Unlock();
    if (!SpinUntil([] { return entered.load(); }))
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
TYPED_TEST(RecursiveMutex, ContendingThreadsTakeItOneAtATime)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    // Outlives threads left behind by a failed wait.
    static TypeParam mutex;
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
                typename TypeParam::AutoLock outer(mutex);
                typename TypeParam::AutoLock inner(mutex);
                ++counter;
            }
            ++finished;
        });
    if (!SpinUntil([] { return finished.load() == kThreads; }))
    {
        for (std::thread& thread : threads)
            thread.detach();
        FAIL() << "a thread was left waiting for the lock";
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(counter, kThreads * kRounds);
}
