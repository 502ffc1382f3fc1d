/*
 * Fills the global tick conversion from the Mach timebase during static initialisation.
 */
#include "Runtime/Misc/TimerConversion.h"

#include "Platform/Darwin/MachTime.h"

// Constant-initialised, so static initialisers that run earlier convert at one nanosecond per
// tick.
TimerConversion g_TimerConversion = {1, 1, 1e-9};

void SetTimerConversion(uint64_t numerator, uint64_t denominator)
{
    g_TimerConversion.numerator = numerator;
    g_TimerConversion.denominator = denominator;
    // The casts keep the fraction: 125/3 gives about 4.17e-8, not 4.1e-8.
    g_TimerConversion.secondsPerTick = static_cast<double>(numerator) / static_cast<double>(denominator) * 1e-9;
}

void InitializeTimerConversion()
{
    mach_timebase_info_data_t timebase = {1, 1};
    mach_timebase_info(&timebase);
    SetTimerConversion(timebase.numer, timebase.denom);
}

namespace
{
struct TimerConversionStaticInit
{
    TimerConversionStaticInit() { InitializeTimerConversion(); }
} s_TimerConversionStaticInit;
} // namespace
