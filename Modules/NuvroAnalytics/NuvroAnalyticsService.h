#pragma once
// The analytics service object as scripts reach it: custom events checked against the
// custom limits of the configuration's section "analytics" (a name's own limits or those
// of every custom event, an hourly window per name or shared) and queued through the core,
// and the remote settings of the section "prefs". Main thread.

#include <map>

#include "Modules/NuvroAnalytics/AnalyticsConfigRecords.h"
#include "Modules/NuvroAnalytics/AnalyticsEventLimits.h"
#include "Modules/NuvroAnalytics/AnalyticsService.h"
#include "Modules/NuvroAnalytics/RemoteSettings.h"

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

// The scripts' remote-settings notices: before a configuration request (at once), when a
// configuration brings the "prefs" section, and after every applied configuration (both
// queued through `post`, which hands a job to the main thread; null runs it at once).
struct RemoteSettingsNotices
{
    void (*beforeFetch)() = nullptr;
    void (*updated)(bool fromResponse) = nullptr;
    void (*completed)(bool fromResponse, bool changed, int32_t status) = nullptr;
    void (*post)(void (*job)(void*), void* data) = nullptr;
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
    RemoteSettings* GetRemoteSettings() override { return &m_RemoteSettings; }

    // 1 without the connect settings' switch, 2 when the configuration disables custom
    // events, else 0.
    AnalyticsResult CanSendCustomEvent() const;
    AnalyticsResult CheckCustomEventLimits(const UserCustomEvent& data);
    // "analytics" in the enabled services exactly when custom events may be sent.
    void UpdateAnalyticsServiceEntry();
    const CustomLimitConfig& GetCustomLimits() const { return m_Limits; }
    void SetRemoteSettingsNotices(const RemoteSettingsNotices& notices) { m_Notices = notices; }

private:
    struct Notice;
    static void RunNotice(void* notice);
    void Queue(const Notice& notice);
    static void OnBeforeRequest(const void* self);
    static void OnApplied(const void* self, bool fromResponse, bool changed, int32_t status);
    static void OnAnalyticsSection(const void* self, const char* section, const rapidjson::Value& document, bool fromResponse, bool present);
    static void OnPrefsSection(const void* self, const char* section, const rapidjson::Value& document, bool fromResponse, bool present);
    bool SettingsEnableAnalytics() const;

    AnalyticsCoreStats& m_Core;
    bool (*m_AnalyticsEnabledBySettings)();
    CustomLimitConfig m_Limits;
    AnalyticsLimiterState m_SharedCounter;
    std::map<core::string, AnalyticsLimiterState> m_Counters;
    RemoteSettings m_RemoteSettings;
    RemoteSettingsNotices m_Notices;
};
} // namespace NuvroEngine::Analytics
