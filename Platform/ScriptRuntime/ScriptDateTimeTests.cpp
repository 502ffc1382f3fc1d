// The class library's date and time from an injected clock, in UTC and in a zone east
// of it, before and after the epoch.

#include "Platform/ScriptRuntime/ScriptDateTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "Platform/ScriptRuntime/ScriptRuntimeTestClasses.h"

namespace
{
// SetDateTimeClock takes a plain function pointer, which carries no state, so the test hands the
// time over through this variable.
int64_t s_ClockMicroseconds = 0;
int64_t ReadTestClock()
{
    return s_ClockMicroseconds;
}

// The process's zone for the scope, then the one before it.
class ZoneScope
{
public:
    explicit ZoneScope(const char* zone)
    {
        const char* previous = std::getenv("TZ");
        m_HadZone = previous != nullptr;
        // The text getenv returns may change with the next setenv, so it is copied before TZ is
        // replaced.
        if (m_HadZone)
            m_Previous = previous;
        setenv("TZ", zone, 1);
        // localtime_r need not look at TZ again by itself; tzset makes the new zone count for Now.
        tzset();
    }
    ~ZoneScope()
    {
        // A variable that was absent is removed again, because an empty TZ does not mean the same
        // as none.
        if (m_HadZone)
            setenv("TZ", m_Previous.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_HadZone = false;
    std::string m_Previous;
};

TEST(ScriptDateTime, NowAndUtcNowReadTheClockAsTicksWithTheirKind)
{
    System::SetDateTimeClock(&ReadTestClock);
    constexpr int64_t kHour = 3600 * System::DateTime::kTicksPerSecond;
    // POSIX zone offsets count westwards, so "XYZ-3" lies three hours east of UTC. 1500000
    // microseconds are 15000000 ticks, and -1 microsecond is 10 ticks before the epoch.
    const struct
    {
        const char* zone;
        int64_t microseconds;
        int64_t utcTicks;
        int64_t localTicks;
    } cases[] = {
        {"UTC", 0, System::DateTime::kUnixEpochTicks, System::DateTime::kUnixEpochTicks},
        {"UTC", 1500000, System::DateTime::kUnixEpochTicks + 15000000, System::DateTime::kUnixEpochTicks + 15000000},
        {"XYZ-3", 0, System::DateTime::kUnixEpochTicks, System::DateTime::kUnixEpochTicks + 3 * kHour},
        {"XYZ-3", -1, System::DateTime::kUnixEpochTicks - 10, System::DateTime::kUnixEpochTicks - 10 + 3 * kHour},
    };
    for (const auto& c : cases)
    {
        // Lives for one pass of the loop, so the earlier zone is back before the next case sets
        // its own.
        ZoneScope zone(c.zone);
        s_ClockMicroseconds = c.microseconds;
        const System::DateTime utc = System::DateTime::UtcNow();
        const System::DateTime local = System::DateTime::Now();
        EXPECT_EQ(c.utcTicks, utc.Ticks()) << c.zone << " " << c.microseconds;
        EXPECT_EQ(System::DateTime::kUtc, utc.GetKind());
        EXPECT_EQ(c.localTicks, local.Ticks()) << c.zone << " " << c.microseconds;
        EXPECT_EQ(System::DateTime::kLocal, local.GetKind());
    }
    // The clock is shared by the whole process; without this, later tests would read the frozen
    // time.
    System::SetDateTimeClock(nullptr);
}

TEST_F(ScriptRuntimeTest, TheDateTimeValueIsOneWordOfTheClassLibrary)
{
    ScriptRuntime::Class* klass = ScriptRuntime::FindCorlibClass("System", "DateTime");
    ASSERT_NE(nullptr, klass);
    EXPECT_TRUE(klass->IsValueType());
    EXPECT_EQ(8u, klass->ElementSize());
    // The lookup by name and the one by C++ type have to meet in the same class object.
    EXPECT_EQ(klass, ScriptRuntime::ClassOfValue<System::DateTime>());
}
} // namespace
