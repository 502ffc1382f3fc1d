/*
 * Converts Unix seconds and microseconds, from gettimeofday or a replacement clock, to ticks
 * counted from year 1.
 */
#include "Runtime/Utilities/TimeTicks.h"

#include <sys/time.h>

#include "Runtime/Utilities/DateTime.h"

namespace
{
// Read and written without synchronisation, so set it before other threads ask for the time.
WallClock s_Clock = nullptr;
}

void SetWallClockForTicks(WallClock clock)
{
    s_Clock = clock;
}

int64_t GetCurrentTicks()
{
    int64_t seconds = 0;
    int64_t microseconds = 0;
    if (s_Clock != nullptr)
        s_Clock(seconds, microseconds);
    else
    {
        timeval now{};
        gettimeofday(&now, nullptr);
        seconds = now.tv_sec;
        microseconds = now.tv_usec;
    }
    // One microsecond is 10 ticks.
    return seconds * DateTime::kTicksPerSecond + microseconds * 10 + DateTime::kUnixEpochTicks;
}

int64_t UnixTimeToTicks(int64_t seconds)
{
    return seconds * DateTime::kTicksPerSecond + DateTime::kUnixEpochTicks;
}
