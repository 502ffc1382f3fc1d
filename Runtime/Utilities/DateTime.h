#pragma once
// A point in time as a count of 100-nanosecond ticks since the start of year 1.
// Zero means "no time".

#include <cstdint>

struct DateTime
{
    // Ticks between year 1 and the Unix epoch.
    static constexpr int64_t kUnixEpochTicks = 621355968000000000LL;
    static constexpr int64_t kTicksPerSecond = 10000000LL;

    int64_t ticks = 0;

    constexpr DateTime() = default;
    constexpr explicit DateTime(int64_t tickCount) : ticks(tickCount) {}

    static constexpr DateTime FromUnixSeconds(int64_t seconds) { return DateTime(seconds * kTicksPerSecond + kUnixEpochTicks); }

    constexpr bool IsZero() const { return ticks == 0; }
    constexpr bool operator==(const DateTime& other) const { return ticks == other.ticks; }
    constexpr bool operator!=(const DateTime& other) const { return ticks != other.ticks; }
};
