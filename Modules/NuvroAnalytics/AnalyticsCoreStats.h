#pragma once
// The engine's analytics object over the core's state machine: it follows the analytics
// session (its broadcast drives the state machine), runs the per-frame update in the
// player loop ("EarlyUpdate/AnalyticsCoreStatsUpdate": the running-time events and the
// continuous events), sends only while a service is enabled and the configuration allows
// analytics, asks for the advertising identifier at a new session, and is the entry point
// of the engine's parameter events. It keeps the scripts' remote settings of the
// configuration's section "prefs", attached to the store with its hooks. Main thread.

#include <cstdint>

#include "Modules/NuvroAnalytics/AnalyticsCore.h"
#include "Modules/NuvroAnalytics/RemoteSettingsBinding.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

namespace NuvroEngine::Analytics
{
class AnalyticsCoreStats : public BaseNuvroAnalytics, public IAdsIdListener, public IAnalytics
{
public:
    explicit AnalyticsCoreStats(const AnalyticsCoreHost& host);
    ~AnalyticsCoreStats() override;

    // The session listener, the per-frame update in the player loop and the remote settings
    // (once).
    virtual void AttachHooks();
    virtual void DetachHooks();

    void OnSessionChanged(int32_t state, uint64_t sessionId, uint64_t elapsedMs, uint64_t count, int32_t reason);
    void Update();
    RemoteSettingsBinding& GetRemoteSettingsBinding() { return m_RemoteSettings; }

    // The engine's analytics interface; its answers are AnalyticsLimitResult values.
    int SendEventWithParams(core::string_ref name, const rapidjson::Value& parameters, uint32_t version, core::string_ref prefix) override;
    int SendEventWithParamsV1(core::string_ref name, const rapidjson::Value& parameters) override;
    int SendApiUsage(core::string_ref apiName) override;
    int RegisterEventLimits(core::string_ref name, uint32_t perHour, uint32_t items, core::string_ref vendorKey, uint32_t version,
                            core::string_ref prefix) override;
    // Through the host's reader of module records; invalid data without one.
    int ForwardEvent(const char* eventName, const void* parameters) override;

    // A withheld device identifier, like a configuration that limits user tracking, keeps
    // the vendor identifier out of the session header ("unknown" instead) and asks for no
    // advertising identifier.
    void SetDeviceIdWithheld(bool withheld);
    bool WithholdsDeviceId() const { return m_DeviceIdWithheld || m_LimitUserTracking; }

    // The advertising form of the device event, when the answer carries an identifier.
    void OnAdsIdReceived(const core::string& id, bool trackingEnabled, const core::string& error) override;

protected:
    bool TracksAppVersion() const override { return true; }
    void SendEvent(BaseAnalyticsEvent& event, bool important) override;
    uint64_t GetPreviousSessionId() const override;
    void SetDispatcherDataKind() override;
    bool HasEnabledServices() const override;
    void OnStart() override;
    void OnRun() override;
    // Also takes "limit_user_tracking", and gives the dispatcher service the rewritten
    // header when that changes what the header may carry.
    void OnConnectConfig(const char* section, const rapidjson::Value& document) override;
    // Adds "duration" before the core's parameters.
    void AddRunningParams(BaseAnalyticsEventWithParam& event) override;

private:
    // At a new session with ads on.
    void RequestAdvertisingId();
    core::string HeaderDeviceId() const;
    // The header's "deviceid"; a changed header reaches a started dispatcher service.
    void UpdateDeviceId();

    bool m_DeviceIdWithheld = false;
    bool m_LimitUserTracking = false;

    bool m_HooksAttached = false;
    RemoteSettingsBinding m_RemoteSettings{"prefs", true};
};
} // namespace NuvroEngine::Analytics
