#include "PlatformDependent/iPhonePlayer/PlatformClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace
{
// A wall clock the test steps, and a count of boot-time reads.
int64_t s_WallMicroseconds = 0;
int s_BootReads = 0;
int64_t s_BootMicroseconds = 0;

int FakeWall(timeval* now)
{
    now->tv_sec = s_WallMicroseconds / 1000000;
    now->tv_usec = s_WallMicroseconds % 1000000;
    return 0;
}

bool FakeBoot(timeval* boot)
{
    ++s_BootReads;
    boot->tv_sec = s_BootMicroseconds / 1000000;
    boot->tv_usec = s_BootMicroseconds % 1000000;
    return true;
}

const PlatformClockSources kFakeSources = {&FakeWall, &FakeBoot};

class PlatformClockTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_WallMicroseconds = 1700000000ll * 1000000 + 250000;
        s_BootMicroseconds = 1699990000ll * 1000000 + 900000;
        s_BootReads = 0;
        SetPlatformClockSources(&kFakeSources);
    }
    void TearDown() override { SetPlatformClockSources(nullptr); }
};

TEST_F(PlatformClockTest, TheBootTimeIsReadAgainOnlyAfter33Milliseconds)
{
    struct Step
    {
        int64_t advanceMicroseconds;
        int readsAfter;
    };
    const Step steps[] = {
        {0, 1},          // the first call reads it
        {10000, 1},      // 10 ms later: cached
        {20000, 1},      // 30 ms after the read, but 20 ms after the previous call
        {33000, 1},      // just under the limit
        {33001, 2},
        {40000, 3},
        {40000, 4},
        {-5000, 5},      // the wall clock moved back
    };
    for (const Step& step : steps)
    {
        s_WallMicroseconds += step.advanceMicroseconds;
        SecondsSinceBoot();
        EXPECT_EQ(s_BootReads, step.readsAfter) << step.advanceMicroseconds;
    }
}

TEST_F(PlatformClockTest, SecondsSinceBootSubtractsTheBootTimeAndNeverGoesBack)
{
    // 9999 s and 350 ms after the boot; the microseconds borrow across the second.
    EXPECT_NEAR(SecondsSinceBoot(), 9999.35, 1e-6);
    s_WallMicroseconds += 50000;
    EXPECT_NEAR(SecondsSinceBoot(), 9999.40, 1e-6);
    // Setting the wall clock back an hour re-reads the boot time, which the system
    // moved back with it; the answer does not go backwards meanwhile.
    s_WallMicroseconds -= 3600ll * 1000000;
    const double during = SecondsSinceBoot();
    EXPECT_GE(during, 9999.40 - 1e-9);
    s_BootMicroseconds -= 3600ll * 1000000;
    s_WallMicroseconds += 40000;
    EXPECT_NEAR(SecondsSinceBoot(), 9999.44, 1e-6);
}

TEST_F(PlatformClockTest, ElapsedSecondsStartAtExactlyZero)
{
    EXPECT_EQ(GetElapsedSeconds(), 0.0);
    s_WallMicroseconds += 1500000;
    EXPECT_NEAR(GetElapsedSeconds(), 1.5, 1e-9);
    s_WallMicroseconds += 16667;
    EXPECT_NEAR(GetElapsedSeconds(), 1.516667, 1e-9);
    ResetPlatformClock();
    EXPECT_EQ(GetElapsedSeconds(), 0.0);
}

TEST(PlatformClockSystemTest, TheSystemClockMovesForward)
{
    SetPlatformClockSources(nullptr);
    EXPECT_EQ(GetElapsedSeconds(), 0.0);
    const double boot = SecondsSinceBoot();
    EXPECT_GT(boot, 0.0);
    double previous = GetElapsedSeconds();
    for (int i = 0; i < 1000; ++i)
    {
        const double now = GetElapsedSeconds();
        EXPECT_GE(now, previous);
        previous = now;
    }
}

TEST(PlatformClockSystemTest, ThreadsShareTheCachesAndEachSeesTimeMoveForward)
{
    SetPlatformClockSources(nullptr);
    std::atomic<int> backwards{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&backwards] {
            double previous = GetElapsedSeconds();
            for (int i = 0; i < 20000; ++i)
            {
                const double now = GetElapsedSeconds();
                if (now < previous)
                    ++backwards;
                previous = now;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(backwards.load(), 0);
}
}
