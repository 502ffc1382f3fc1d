#pragma once
// The two clocks the analytics dispatch reads: the engine's elapsed seconds (waits,
// time-outs, response times) and the wall clock in milliseconds since 1970 (container
// ids and ages, the requests' time stamps). Read from the worker, web and main threads.

#include <cstdint>

namespace NuvroEngine::Analytics
{
class AnalyticsTimeSource
{
public:
    virtual ~AnalyticsTimeSource() = default;
    virtual double GetElapsedSeconds() = 0;
    virtual uint64_t GetCurrentTimeMs() = 0;

    uint32_t GetNowSeconds() { return static_cast<uint32_t>(GetElapsedSeconds()); }
    uint64_t GetNowMilliseconds() { return static_cast<uint64_t>(GetElapsedSeconds() * 1000.0); }
    uint32_t GetWallSeconds() { return static_cast<uint32_t>(GetCurrentTimeMs() / 1000); }
};

// The system's monotonic clock and wall clock.
AnalyticsTimeSource& GetSystemAnalyticsTimeSource();
} // namespace NuvroEngine::Analytics
