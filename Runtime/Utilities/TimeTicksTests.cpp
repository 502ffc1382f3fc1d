/*
 * Checks the tick conversion against a fake clock, then returns to the system clock for the final
 * checks.
 */
#include "Runtime/Utilities/TimeTicks.h"

#include <gtest/gtest.h>

namespace
{
// A WallClock is a plain function pointer and cannot capture, so each case hands its reading to
// FakeClock through these variables.
int64_t s_Seconds = 0;
int64_t s_Microseconds = 0;
void FakeClock(int64_t& seconds, int64_t& microseconds)
{
    seconds = s_Seconds;
    microseconds = s_Microseconds;
}
} // namespace

TEST(TimeTicks, CountsHundredNanosecondsSinceYearOne)
{
    SetWallClockForTicks(&FakeClock);
    struct Case
    {
        int64_t seconds, microseconds, ticks;
    } cases[] = {
        {0, 0, 621355968000000000LL},
        {1, 0, 621355968010000000LL},
        {0, 1, 621355968000000010LL},
        {1700000000, 123456, 638355968001234560LL},
    };
    for (const Case& c : cases)
    {
        s_Seconds = c.seconds;
        s_Microseconds = c.microseconds;
        EXPECT_EQ(c.ticks, GetCurrentTicks()) << c.seconds << "." << c.microseconds;
    }
    // The replacement is process-wide; left in place, it would freeze the time for later tests.
    SetWallClockForTicks(nullptr);
    EXPECT_EQ(621355968000000000LL, UnixTimeToTicks(0));
    EXPECT_EQ(638355968000000000LL, UnixTimeToTicks(1700000000));
    EXPECT_GT(GetCurrentTicks(), UnixTimeToTicks(1700000000));
}
