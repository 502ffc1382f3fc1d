#include "PlatformDependent/iPhonePlayer/PlatformClock.h"

#include <atomic>
#include <cstdint>
#include <cstring>

#include "Platform/Darwin/Sysctl.h"

namespace
{
constexpr int64_t kBootTimeRereadMicroseconds = 33001;

int ReadSystemWallClock(timeval* now)
{
    return darwin::gettimeofday(now);
}

bool ReadSystemBootTime(timeval* boot)
{
    size_t length = sizeof(*boot);
    return darwin::sysctlbyname("kern.boottime", boot, &length, nullptr, 0) == 0 && length == sizeof(*boot);
}

constexpr PlatformClockSources kSystemSources = {&ReadSystemWallClock, &ReadSystemBootTime};

// Each cached value is one atomic word, read and written whole without a lock: two
// callers that both decide to re-read the boot time both read it, which costs only a
// system call.
std::atomic<const PlatformClockSources*> s_Sources{&kSystemSources};
std::atomic<int64_t> s_BootMicroseconds{0};
std::atomic<int64_t> s_PreviousWallMicroseconds{0};
std::atomic<uint64_t> s_LastResultBits{0};
std::atomic<uint64_t> s_ClockStartBits{0};

int64_t ToMicroseconds(const timeval& time)
{
    return int64_t(time.tv_sec) * 1000000 + time.tv_usec;
}

uint64_t Bits(double value)
{
    uint64_t bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

double FromBits(uint64_t bits)
{
    double value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}
}

double SecondsSinceBoot()
{
    const PlatformClockSources* sources = s_Sources.load(std::memory_order_acquire);
    timeval wall{};
    if (sources->readWallClock(&wall) != 0)
        return FromBits(s_LastResultBits.load(std::memory_order_relaxed));
    const int64_t wallMicroseconds = ToMicroseconds(wall);
    const int64_t previous = s_PreviousWallMicroseconds.exchange(wallMicroseconds, std::memory_order_relaxed);
    // Unsigned, so a wall clock that moved back also counts as a long step.
    if (uint64_t(wallMicroseconds - previous) >= uint64_t(kBootTimeRereadMicroseconds) || previous == 0)
    {
        timeval boot{};
        if (sources->readBootTime(&boot))
            s_BootMicroseconds.store(ToMicroseconds(boot), std::memory_order_relaxed);
    }
    const int64_t sinceBoot = wallMicroseconds - s_BootMicroseconds.load(std::memory_order_relaxed);
    double result = double(sinceBoot / 1000000) + double(sinceBoot % 1000000) * 0.000001;

    uint64_t lastBits = s_LastResultBits.load(std::memory_order_relaxed);
    while (true)
    {
        const double last = FromBits(lastBits);
        if (result <= last)
            return last;
        if (s_LastResultBits.compare_exchange_weak(lastBits, Bits(result), std::memory_order_relaxed))
            return result;
    }
}

double GetElapsedSeconds()
{
    const double now = SecondsSinceBoot();
    uint64_t startBits = s_ClockStartBits.load(std::memory_order_relaxed);
    if (startBits == 0)
    {
        // The first reading becomes the start; a caller that loses the race measures from
        // the winner's reading.
        if (s_ClockStartBits.compare_exchange_strong(startBits, Bits(now == 0.0 ? -0.0 : now), std::memory_order_relaxed))
            return 0.0;
    }
    const double elapsed = now - FromBits(startBits);
    return elapsed > 0.0 ? elapsed : 0.0;
}

void SetPlatformClockSources(const PlatformClockSources* sources)
{
    s_Sources.store(sources != nullptr ? sources : &kSystemSources, std::memory_order_release);
    ResetPlatformClock();
}

void ResetPlatformClock()
{
    s_BootMicroseconds = 0;
    s_PreviousWallMicroseconds = 0;
    s_LastResultBits = 0;
    s_ClockStartBits = 0;
}
