/*
 * Checks the rate rule, the tick grid and the following of the target frame rate on a fake clock,
 * so no test sleeps. The wait function given to the driver advances the same clock the driver
 * reads, which makes tick times exact enough to compare with small tolerances.
 */
#include "Classes/FrameDriver.h"

#include <gtest/gtest.h>

#include "Runtime/Input/FakeClock.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/TargetFrameRate.h"

namespace
{
// Matches FrameDriver::WaitFunction; the clock arrives as the user data given to the constructor.
void AdvanceFakeClock(double seconds, void* clock)
{
    static_cast<FakeClock*>(clock)->Advance(seconds);
}

TEST(FrameDriver, TheRateIsTheTargetOrThirtyCappedAtTheDisplay)
{
    const struct
    {
        int target, maximum, expected;
    } cases[] = {{-1, 60, 30}, {0, 60, 30}, {24, 60, 24}, {60, 60, 60}, {120, 60, 60}, {-1, 20, 20}};
    for (const auto& c : cases)
        EXPECT_EQ(DisplayLinkFramesPerSecond(c.target, c.maximum), c.expected) << c.target << " on " << c.maximum;
}

TEST(FrameDriver, FramesStartOnTheTickGridAndAnOverrunFrameWaitsForTheNextTick)
{
    FakeClock clock(5.0);
    FrameDriver driver(clock, &AdvanceFakeClock, &clock);
    // Per frame: how long the frame before it worked, then the tick it must start on,
    // in periods of 1/30 s after the driver started (the first frame waits one period).
    const struct
    {
        double work;
        double tick;
    } frames[] = {{0.0, 1}, {0.010, 2}, {0.0, 3}, {0.050, 5}, {0.030, 6}, {0.190, 12}};
    // After tick 3, 0.050 s of work is 1.5 periods and ends at 4.5, so tick 4 is missed and the
    // frame starts at 5. From tick 6, 0.190 s is 5.7 periods and ends at 11.7, hence 12.
    for (const auto& frame : frames)
    {
        clock.Advance(frame.work);
        driver.WaitForNextTick(30);
        EXPECT_NEAR(driver.GetLastTick(), 5.0 + frame.tick / 30, 1e-9) << frame.tick;
        EXPECT_NEAR(clock.GetElapsedSeconds(), driver.GetLastTick(), 1e-9);
    }
    // A new rate takes effect from the tick after the next.
    driver.WaitForNextTick(60);
    // The tick already scheduled keeps its 1/30 s distance; only the one after it comes 1/60 s
    // later.
    EXPECT_NEAR(driver.GetLastTick(), 5.0 + 13.0 / 30, 1e-9);
    driver.WaitForNextTick(60);
    EXPECT_NEAR(driver.GetLastTick(), 5.0 + 13.0 / 30 + 1.0 / 60, 1e-9);
}

TEST(FrameDriver, AWaitThatEndsEarlyIsWaitedAgain)
{
    FakeClock clock;
    // Advances by half of what was asked, so a single wait can't reach the tick and the link has
    // to wait for the rest.
    FrameDriver driver(clock, [](double seconds, void* c) { static_cast<FakeClock*>(c)->Advance(seconds / 2); }, &clock);
    driver.WaitForNextTick(10);
    driver.WaitForNextTick(10);
    EXPECT_GE(clock.GetElapsedSeconds(), 0.2 - 1e-9);
    EXPECT_NEAR(driver.GetLastTick(), 0.2, 1e-12);
}
TEST(FrameDriver, AFollowingDriverTakesEveryNewTargetFrameRate)
{
    // The target is shared by the whole process, so it is put back at the end for the tests that
    // run later.
    const int savedTarget = GetTargetFrameRateValue();
    FakeClock clock;
    {
        SetTargetFrameRate(24);
        FrameDriver driver(clock, &AdvanceFakeClock, &clock);
        EXPECT_EQ(driver.GetFramesPerSecond(), 30) << "not following yet";
        driver.FollowTargetFrameRate();
        EXPECT_EQ(driver.GetFramesPerSecond(), 24);
        const struct
        {
            int target, expected;
        } cases[] = {{45, 45}, {0, 30}, {-1, 30}, {240, 60}};
        for (const auto& c : cases)
        {
            SetTargetFrameRate(c.target);
            EXPECT_EQ(driver.GetFramesPerSecond(), c.expected) << c.target;
        }
        // The last case left the target at 240, capped to 60, so two ticks end at 2/60 s.
        driver.WaitForNextTick();
        driver.WaitForNextTick();
        EXPECT_NEAR(driver.GetLastTick(), 2.0 / 60, 1e-12);
    }
    // The driver has gone: a new target reaches nothing.
    SetTargetFrameRate(50);
    SetTargetFrameRate(savedTarget);
}
} // namespace
