#pragma once
// The class library's date and time value ("System.DateTime", 8 bytes): ticks of 100 ns
// since 0001-01-01 00:00:00 in the low 62 bits, the kind in the top two (0 unspecified,
// 1 UTC, 2 local time). Now and UtcNow read one clock, which tests replace.

#include <cstdint>

namespace System
{
struct DateTime
{
    enum Kind : uint64_t
    {
        kUnspecified = 0,
        kUtc = 1,
        kLocal = 2,
    };
    static constexpr int64_t kTicksPerSecond = 10000000;
    // 1970-01-01 00:00:00 in ticks.
    static constexpr int64_t kUnixEpochTicks = 621355968000000000;

    static constexpr DateTime FromTicks(int64_t ticks, Kind kind) { return DateTime{static_cast<uint64_t>(ticks) | (static_cast<uint64_t>(kind) << 62)}; }
    constexpr int64_t Ticks() const { return static_cast<int64_t>(_dateData & 0x3FFFFFFFFFFFFFFFull); }
    constexpr Kind GetKind() const { return static_cast<Kind>(_dateData >> 62); }

    static DateTime UtcNow();
    // UtcNow moved by the local time zone's offset at that instant.
    static DateTime Now();

    uint64_t _dateData;
};

// The clock behind Now and UtcNow in microseconds since 1970-01-01 UTC; null restores the
// system's clock.
void SetDateTimeClock(int64_t (*unixMicroseconds)());
} // namespace System
