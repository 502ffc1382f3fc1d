/*
 * Keeps one replaceable service pointer that starts at a static null object, so callers get a
 * usable reference before anything is installed.
 */
#include "Modules/NuvroAnalytics/AnalyticsService.h"

namespace
{
class NullAnalyticsService final : public IAnalyticsService
{
public:
    bool IsInitialized() const override { return false; }
    AnalyticsResult SendCustomEventName(const char*) override { return kAnalyticsResultNotInitialized; }
    AnalyticsResult SendCustomEvent(const UserCustomEvent&) override { return kAnalyticsResultNotInitialized; }
};

NullAnalyticsService s_NullAnalyticsService;
IAnalyticsService* s_AnalyticsService = &s_NullAnalyticsService;
} // namespace

IAnalyticsService& GetAnalyticsService()
{
    return *s_AnalyticsService;
}

void SetAnalyticsService(IAnalyticsService* service)
{
    // The previous service is not deleted here, so whoever installs one keeps ownership and must
    // replace it before destroying it.
    s_AnalyticsService = service != nullptr ? service : &s_NullAnalyticsService;
}
