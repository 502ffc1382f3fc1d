/*
 * Turns one microsecond clock, the system's or an injected one, into DateTime values and registers
 * the type for script code. Both readings count ticks from the Unix epoch, and the local one adds
 * the zone's offset at that instant. The injected clock is a process-wide atomic pointer, so
 * replacing it changes later readings on other threads too.
 */
#include "Platform/ScriptRuntime/ScriptDateTime.h"

#include <atomic>
#include <chrono>
#include <ctime>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace System
{
namespace
{
int64_t SystemUnixMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::atomic<int64_t (*)()> s_DateTimeClock{nullptr};

int64_t ClockMicroseconds()
{
    // Loaded once, so the pointer tested against null is the one called even if another thread
    // swaps the clock in between.
    int64_t (*clock)() = s_DateTimeClock.load(std::memory_order_acquire);
    return clock != nullptr ? clock() : SystemUnixMicroseconds();
}

// The local zone's offset from UTC in seconds at the instant.
int64_t LocalOffsetSeconds(int64_t unixSeconds)
{
    const std::time_t seconds = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    // When the conversion fails the offset is zero, and Now then carries UTC's ticks.
    if (localtime_r(&seconds, &local) == nullptr)
        return 0;
    return local.tm_gmtoff;
}

constexpr int64_t kTicksPerMicrosecond = 10;

// Microseconds rounded down to whole seconds, also before 1970.
int64_t FloorSeconds(int64_t microseconds)
{
    // Plain division would round -1 up to 0; here -1 gives -(1000000 / 1000000) = -1, and -1000000
    // gives -1 as well.
    return microseconds >= 0 ? microseconds / 1000000 : -((-microseconds + 999999) / 1000000);
}
} // namespace

DateTime DateTime::UtcNow()
{
    return FromTicks(kUnixEpochTicks + ClockMicroseconds() * kTicksPerMicrosecond, kUtc);
}

DateTime DateTime::Now()
{
    // Read once, so that the offset and the ticks belong to the same instant.
    const int64_t microseconds = ClockMicroseconds();
    const int64_t offset = LocalOffsetSeconds(FloorSeconds(microseconds));
    return FromTicks(kUnixEpochTicks + microseconds * kTicksPerMicrosecond + offset * kTicksPerSecond, kLocal);
}

void SetDateTimeClock(int64_t (*unixMicroseconds)())
{
    s_DateTimeClock.store(unixMicroseconds, std::memory_order_release);
}
} // namespace System

NUVRO_SCRIPT_STRUCT(System::DateTime, "corlib.dll", "System", "DateTime")
{
    c.Field("_dateData", &System::DateTime::_dateData, ScriptRuntime::kFieldPrivate);
    c.Method("get_Now", &System::DateTime::Now);
    c.Method("get_UtcNow", &System::DateTime::UtcNow);
}
