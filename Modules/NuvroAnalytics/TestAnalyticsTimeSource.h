#pragma once
// Clocks that move only when a test says so; safe to read from the worker and web
// threads while the test sets them.

#include <atomic>

#include "Modules/NuvroAnalytics/AnalyticsTimeSource.h"

namespace NuvroEngine::Analytics
{
class TestAnalyticsTimeSource final : public AnalyticsTimeSource
{
public:
    double GetElapsedSeconds() override { return elapsed.load(); }
    uint64_t GetCurrentTimeMs() override { return wallMs.load(); }
    void Advance(double seconds)
    {
        elapsed.store(elapsed.load() + seconds);
        wallMs.fetch_add(static_cast<uint64_t>(seconds * 1000.0));
    }

    std::atomic<double> elapsed{100.0};
    // 2026-01-01, so that container ids carry a real creation time.
    std::atomic<uint64_t> wallMs{1767225600000ull};
};
} // namespace NuvroEngine::Analytics
