/*
 * Counts ticks in nanoseconds from CLOCK_MONOTONIC, so the timebase is 1/1 and a difference of two
 * ticks is already in nanoseconds.
 */
#include "Platform/Darwin/MachTime.h"

#include <ctime>

uint64_t mach_absolute_time()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

int mach_timebase_info(mach_timebase_info_data_t* info)
{
    if (info == nullptr)
        return 4;  // an invalid argument, as the kernel answers
    info->numer = 1;
    info->denom = 1;
    return 0;
}
