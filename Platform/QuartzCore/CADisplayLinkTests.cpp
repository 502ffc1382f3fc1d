/*
 * Runs a display link at 30 frames per second on a fake clock whose wait callback moves the time
 * on, so refresh times and target calls can be checked without sleeping.
 */
#include "Platform/QuartzCore/CADisplayLink.h"

#include <gtest/gtest.h>

#include "Runtime/Input/FakeClock.h"

namespace
{
void AdvanceVirtualClock(double seconds, void* clock)
{
    static_cast<FakeClock*>(clock)->Advance(seconds);
}

void CountFire(void* count)
{
    ++*static_cast<int*>(count);
}

TEST(CADisplayLinkTest, FiresOncePerRefreshOnAVirtualClockUnlessPausedOrInvalid)
{
    FakeClock clock(1.0);
    CADisplayLink link(clock, &AdvanceVirtualClock, &clock);
    int fired = 0;
    link.setTarget(&CountFire, &fired);
    link.setPreferredFramesPerSecond(30);
    // The first refresh comes one period after the start, not at once.
    EXPECT_TRUE(link.Fire());
    EXPECT_NEAR(clock.GetElapsedSeconds(), 1.0 + 1.0 / 30, 1e-12);
    EXPECT_NEAR(link.timestamp(), 1.0 + 1.0 / 30, 1e-12);
    EXPECT_TRUE(link.Fire());
    EXPECT_NEAR(clock.GetElapsedSeconds(), 1.0 + 2.0 / 30, 1e-12);
    // While paused, Fire still waits out the third refresh before it returns false, so the
    // timestamp moves on to 1.1.
    link.setPaused(true);
    EXPECT_FALSE(link.Fire()) << "a paused link lets its refresh pass";
    EXPECT_NEAR(link.timestamp(), 1.0 + 3.0 / 30, 1e-12);
    link.setPaused(false);
    link.invalidate();
    EXPECT_FALSE(link.Fire());
    // The paused and the invalid call left the count alone.
    EXPECT_EQ(fired, 2);
    link.setPreferredFramesPerSecond(0);
    EXPECT_EQ(link.preferredFramesPerSecond(), 1);
}
} // namespace
