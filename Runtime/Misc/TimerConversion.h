#pragma once
// Conversion of high-resolution timer ticks (mach_absolute_time) into seconds and
// nanoseconds. The timebase is read once while the static initialisers run and never
// changes afterwards, so any thread converts without a lock.

#include <cstdint>

struct TimerConversion
{
    uint64_t numerator;
    uint64_t denominator;
    // numerator / denominator * 1e-9, in double precision in this order.
    double secondsPerTick;
};

extern TimerConversion g_TimerConversion;

inline double TicksToSeconds(uint64_t ticks)
{
    return static_cast<double>(ticks) * g_TimerConversion.secondsPerTick;
}

// The product first, then the truncating division; 0 when the denominator is 0.
inline uint64_t TicksToNanoseconds(uint64_t ticks)
{
    if (g_TimerConversion.denominator == 0)
        return 0;
    return ticks * g_TimerConversion.numerator / g_TimerConversion.denominator;
}

// Sets the conversion from a timebase: start-up reads the system's, tests stage a device's.
void SetTimerConversion(uint64_t numerator, uint64_t denominator);
// Reads the system timebase again.
void InitializeTimerConversion();
