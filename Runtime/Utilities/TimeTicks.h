#pragma once
// Wall-clock time in 100-nanosecond ticks since the start of year 1.

#include <cstdint>

int64_t GetCurrentTicks();
int64_t UnixTimeToTicks(int64_t seconds);

// Replaces the wall clock (seconds and microseconds since the Unix epoch); null
// restores gettimeofday.
typedef void (*WallClock)(int64_t& seconds, int64_t& microseconds);
void SetWallClockForTicks(WallClock clock);
