#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Archive/ArchiveFileLock.h"

namespace
{
struct HoldCase
{
    const char* name;
    bool holdUntilSleepers;  // each holder keeps the lock until a waiter sleeps on it
    int rounds;
};
}  // namespace

// Short holds are waited out spinning; holds that last until a waiter has given up its spin
// send waiters to sleep, and every unlock must still let exactly one thread in and wake
// the sleepers.
TEST(ArchiveFileLockTest, HoldersExcludeEachOtherWhetherWaitersSpinOrSleep)
{
    const HoldCase cases[] = {
        {"no hold", false, 20000},
        {"holds past the spin", true, 40},
    };
    constexpr int kThreads = 4;
    for (const HoldCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        ArchiveFileLock lock;
        int counter = 0;
        int inside = 0;
        bool overlapped = false;
        // Threads that have rounds left: a holder waits for a sleeper only while another
        // thread can still become one.
        std::atomic<int> running{kThreads};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < test.rounds; ++i)
                {
                    ArchiveFileLock::AutoLock held(lock);
                    overlapped |= ++inside != 1;
                    ++counter;
                    while (test.holdUntilSleepers && !lock.HasSleepers() && running.load() > 1)
                        std::this_thread::yield();
                    --inside;
                }
                --running;
            });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_FALSE(overlapped);
        EXPECT_EQ(kThreads * test.rounds, counter);
    }
}

TEST(ArchiveFileLockTest, ASleepingWaiterGetsTheLockWhenItIsLetGo)
{
    ArchiveFileLock lock;
    lock.Lock();
    std::atomic<bool> taken{false};
    std::thread waiter([&] {
        ArchiveFileLock::AutoLock held(lock);
        taken = true;
    });
    // The waiter marks the lock once it runs out of its spin, right before it sleeps.
    while (!lock.HasSleepers())
        std::this_thread::yield();
    EXPECT_FALSE(taken.load());
    lock.Unlock();
    waiter.join();
    EXPECT_TRUE(taken.load());
    // Free again for a plain take.
    lock.Lock();
    lock.Unlock();
}
