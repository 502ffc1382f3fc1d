#pragma once
// The engine's one analytics object, as scripts reach it: the analytics core with custom
// events checked against the custom limits of the configuration's section "analytics" (a
// name's own limits or those of every custom event, an hourly window per name or shared)
// and queued like every other event, and the core's remote settings of the section
// "prefs". Main thread.

#include <map>

#include "Modules/NuvroAnalytics/AnalyticsConfigRecords.h"
#include "Modules/NuvroAnalytics/AnalyticsCoreStats.h"
#include "Modules/NuvroAnalytics/AnalyticsEventLimits.h"
#include "Modules/NuvroAnalytics/AnalyticsService.h"

namespace NuvroEngine::Analytics
{
// The custom limits of the section "analytics".
struct CustomLimitConfig
{
    bool enabled = true;
    LimitEventConfig customEvent;
    NamedLimitEventConfig customLimits;
};

class NuvroAnalytics final : public AnalyticsCoreStats, public IAnalyticsService
{
public:
    // `analyticsEnabledBySettings`: null reads the connect settings' analytics switch (false
    // without connect settings).
    explicit NuvroAnalytics(const AnalyticsCoreHost& host, bool (*analyticsEnabledBySettings)() = nullptr);
    ~NuvroAnalytics() override;

    // The core's hooks, then the listener of the section "analytics" with a reference on
    // the store (once).
    void AttachHooks() override;
    void DetachHooks() override;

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

protected:
    // Takes the connect settings' initialise-on-startup switch and the analytics entry
    // before the core starts.
    void OnStart() override;

private:
    static void OnAnalyticsSection(const void* self, const char* section, const rapidjson::Value& document, bool fromResponse, bool present);
    bool SettingsEnableAnalytics() const;

    bool (*m_AnalyticsEnabledBySettings)();
    bool m_CustomHooksAttached = false;
    AnalyticsConfigStore* m_CustomStore = nullptr;
    CustomLimitConfig m_Limits;
    AnalyticsLimiterState m_SharedCounter;
    std::map<core::string, AnalyticsLimiterState> m_Counters;
};
} // namespace NuvroEngine::Analytics
