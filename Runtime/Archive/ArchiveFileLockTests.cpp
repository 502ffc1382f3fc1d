#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "Runtime/Archive/ArchiveFileLock.h"

namespace
{
struct HoldCase
{
    const char* name;
    std::chrono::microseconds hold;  // time each holder keeps the lock
    int rounds;
};
}  // namespace

// Short holds are waited out spinning; holds far longer than the spin send waiters to
// sleep, and every unlock must still let exactly one thread in and wake the sleepers.
TEST(ArchiveFileLockTest, HoldersExcludeEachOtherWhetherWaitersSpinOrSleep)
{
    const HoldCase cases[] = {
        {"no hold", std::chrono::microseconds(0), 20000},
        {"holds past the spin", std::chrono::microseconds(300), 40},
    };
    constexpr int kThreads = 4;
    for (const HoldCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        ArchiveFileLock lock;
        int counter = 0;
        int inside = 0;
        bool overlapped = false;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < test.rounds; ++i)
                {
                    ArchiveFileLock::AutoLock held(lock);
                    overlapped |= ++inside != 1;
                    ++counter;
                    if (test.hold.count() > 0)
                        std::this_thread::sleep_for(test.hold);
                    --inside;
                }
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
    // Long past the spin: the waiter is asleep when the lock is let go.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(taken.load());
    lock.Unlock();
    waiter.join();
    EXPECT_TRUE(taken.load());
    // Free again for a plain take.
    lock.Lock();
    lock.Unlock();
}
