#pragma once
// The analytics service object as scripts reach it: custom events checked against the
// custom limits of the configuration's section "analytics" (a name's own limits or those
// of every custom event, an hourly window per name or shared) and queued through the core,
// and the core's remote settings of the section "prefs". Main thread.

#include <map>

#include "Modules/NuvroAnalytics/AnalyticsConfigRecords.h"
#include "Modules/NuvroAnalytics/AnalyticsEventLimits.h"
#include "Modules/NuvroAnalytics/AnalyticsService.h"

namespace NuvroEngine::Analytics
{
class AnalyticsCoreStats;

// The custom limits of the section "analytics".
struct CustomLimitConfig
{
    bool enabled = true;
    LimitEventConfig customEvent;
    NamedLimitEventConfig customLimits;
};

class NuvroAnalyticsService final : public IAnalyticsService
{
public:
    // `analyticsEnabledBySettings`: null reads the connect settings' analytics switch (false
    // without connect settings).
    NuvroAnalyticsService(AnalyticsCoreStats& core, bool (*analyticsEnabledBySettings)() = nullptr);
    ~NuvroAnalyticsService() override;
    NuvroAnalyticsService(const NuvroAnalyticsService&) = delete;
    NuvroAnalyticsService& operator=(const NuvroAnalyticsService&) = delete;

    bool IsInitialized() const override { return true; }
    AnalyticsResult SendCustomEventName(const char* name) override;
    AnalyticsResult SendCustomEvent(const UserCustomEvent& data) override;
    RemoteSettingsBinding* GetRemoteSettings() override;

    // 1 without the connect settings' switch, 2 when the configuration disables custom
    // events, else 0.
    AnalyticsResult CanSendCustomEvent() const;
    AnalyticsResult CheckCustomEventLimits(const UserCustomEvent& data);
    // "analytics" in the enabled services exactly when custom events may be sent.
    void UpdateAnalyticsServiceEntry();
    const CustomLimitConfig& GetCustomLimits() const { return m_Limits; }

private:
    static void OnAnalyticsSection(const void* self, const char* section, const rapidjson::Value& document, bool fromResponse, bool present);
    bool SettingsEnableAnalytics() const;

    AnalyticsCoreStats& m_Core;
    bool (*m_AnalyticsEnabledBySettings)();
    CustomLimitConfig m_Limits;
    AnalyticsLimiterState m_SharedCounter;
    std::map<core::string, AnalyticsLimiterState> m_Counters;
};
} // namespace NuvroEngine::Analytics
