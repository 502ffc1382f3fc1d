/*
 * Supplies one shared time source: elapsed seconds come from the engine's clock, wall time from
 * std::chrono::system_clock, cut to whole milliseconds.
 */
#include "Modules/NuvroAnalytics/AnalyticsTimeSource.h"

#include <chrono>

#include "Platform/Base/Clock.h"

namespace NuvroEngine::Analytics
{
namespace
{
class SystemAnalyticsTimeSource final : public AnalyticsTimeSource
{
public:
    double GetElapsedSeconds() override { return GetSystemClock().GetElapsedSeconds(); }
    uint64_t GetCurrentTimeMs() override
    {
        const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count());
    }
};
} // namespace

AnalyticsTimeSource& GetSystemAnalyticsTimeSource()
{
    // Built once, on the first call; C++ makes other threads that arrive meanwhile wait for it.
    static SystemAnalyticsTimeSource s_Source;
    return s_Source;
}
} // namespace NuvroEngine::Analytics
