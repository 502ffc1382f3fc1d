#pragma once
// Stand-in for the Mach timer calls: a monotonic tick counter and its tick length.

#include <cstdint>

struct mach_timebase_info_data_t
{
    uint32_t numer;
    uint32_t denom;
};

// Ticks of a monotonic clock (nanoseconds here).
uint64_t mach_absolute_time();
// Nanoseconds per tick as numer / denom; 0 on success.
int mach_timebase_info(mach_timebase_info_data_t* info);
