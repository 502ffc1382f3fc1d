#include "Modules/NuvroAnalytics/AnalyticsCoreStats.h"

#include "Modules/NuvroAnalytics/AnalyticsSessionService.h"
#include "Modules/NuvroAnalytics/DispatcherService.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"

namespace NuvroEngine::Analytics
{
namespace
{
AnalyticsCoreStats* s_UpdatedCore = nullptr;

void CoreSessionChanged(const void* self, int32_t state, uint64_t sessionId, uint64_t elapsed, uint64_t count, int32_t reason)
{
    static_cast<AnalyticsCoreStats*>(const_cast<void*>(self))->OnSessionChanged(state, sessionId, elapsed, count, reason);
}

void AnalyticsCoreStatsUpdate()
{
    if (s_UpdatedCore != nullptr)
        s_UpdatedCore->Update();
}
} // namespace

AnalyticsCoreStats::AnalyticsCoreStats(const AnalyticsCoreHost& host) : BaseNuvroAnalytics(host) {}

AnalyticsCoreStats::~AnalyticsCoreStats()
{
    DetachHooks();
    StopService();
    StopListeningToDispatcher();
}

void AnalyticsCoreStats::AttachHooks()
{
    if (m_HooksAttached)
        return;
    m_HooksAttached = true;
    GetGlobalCallbacks().analyticsSessionChanged.Register(&CoreSessionChanged, this);
    m_RemoteSettings.Attach(m_Host.configStore);
    s_UpdatedCore = this;
    SetPlayerLoopCallback(kPlayerLoopEarlyUpdateAnalyticsCoreStatsUpdate, &AnalyticsCoreStatsUpdate);
}

void AnalyticsCoreStats::DetachHooks()
{
    if (!m_HooksAttached)
        return;
    m_HooksAttached = false;
    SetPlayerLoopCallback(kPlayerLoopEarlyUpdateAnalyticsCoreStatsUpdate, nullptr);
    if (s_UpdatedCore == this)
        s_UpdatedCore = nullptr;
    GetGlobalCallbacks().analyticsSessionChanged.Unregister(&CoreSessionChanged, this);
    m_RemoteSettings.Detach();
}

void AnalyticsCoreStats::OnSessionChanged(int32_t state, uint64_t sessionId, uint64_t, uint64_t count, int32_t reason)
{
    if (state == kAnalyticsSessionPaused)
    {
        SetState(kStatePaused);
        return;
    }
    if (state == kAnalyticsSessionStopped)
    {
        if (reason == kAnalyticsSessionReasonExitPlayMode)
            SetState(kStatePaused);
        else
            StopService();
        return;
    }
    m_NewSession = sessionId != m_SessionId;
    m_SessionId = sessionId;
    m_SessionCount = count;
    m_Header.sessionid = sessionId;
    m_Header.sessionCount = count;
    const int32_t current = GetState();
    if (current != kStateNone && current != kStateStopped)
    {
        AnalyticsCoreHost::ConnectSettings settings;
        const bool haveSettings = m_Host.readConnectSettings != nullptr && m_Host.readConnectSettings(settings);
        if (haveSettings && settings.cloudProjectId == m_ConfiguredProjectId)
        {
            SetState(kStateRunning);
            return;
        }
        StopService();
    }
    if (ReadConnectSettings())
    {
        m_ConfiguredProjectId = m_Settings.cloudProjectId;
        Initialise();
        SetState(kStateRunning);
    }
}

void AnalyticsCoreStats::Update()
{
    if (m_Host.dispatcher != nullptr)
        m_Host.dispatcher->Update();
    if (!m_HooksAttached || GetState() != kStateRunning)
        return;
    const double now = NowSeconds();
    if (m_RunningTimerStart == 0)
    {
        m_RunningTimerStart = static_cast<uint32_t>(now);
        m_LastTickTime = now;
        return;
    }
    if (static_cast<int32_t>(now - m_RunningTimerStart) >= m_RunningInterval)
    {
        const std::vector<int32_t>& intervals = m_Config.appRunningTimeoutInSec;
        if (m_RunningIntervalIndex + 1 < intervals.size())
            ++m_RunningIntervalIndex;
        m_RunningInterval = intervals.empty() ? 3600 : intervals[m_RunningIntervalIndex];
        m_RunningTimerStart = static_cast<uint32_t>(now);
        OnRunningTick(false);
    }
    m_ContinuousEvents.UpdateAll(static_cast<float>(now - m_LastTickTime));
    m_LastTickTime = now;
}

void AnalyticsCoreStats::SendEvent(BaseAnalyticsEvent& event, bool important)
{
    if (HasEnabledServices() && m_AnalyticsEnabled)
        BaseNuvroAnalytics::SendEvent(event, important);
}

uint64_t AnalyticsCoreStats::GetPreviousSessionId() const
{
    const AnalyticsSessionService* session = GetAnalyticsSessionService();
    return session != nullptr ? static_cast<uint64_t>(session->GetPreviousSessionId()) : 0;
}

void AnalyticsCoreStats::SetDispatcherDataKind()
{
    if (m_Host.dispatcher != nullptr)
        m_Host.dispatcher->SetDataKind(DispatcherService::kAnalytics);
}

bool AnalyticsCoreStats::HasEnabledServices() const
{
    return m_Submission.GetLimits().HasEnabledServices();
}

void AnalyticsCoreStats::OnStart()
{
    m_Submission.GetLimits().SetServiceEnabled("deviceStats", m_AnalyticsEnabled && m_Settings.enabled);
    m_Header.deviceId = HeaderDeviceId();
    m_Header.buildGuid = m_Settings.buildGuid;
    BaseNuvroAnalytics::OnStart();
}

void AnalyticsCoreStats::OnConnectConfig(const char* section, const rapidjson::Value& document)
{
    BaseNuvroAnalytics::OnConnectConfig(section, document);
    m_LimitUserTracking = m_Config.limitUserTracking;
    UpdateDeviceId();
}

void AnalyticsCoreStats::SetDeviceIdWithheld(bool withheld)
{
    m_DeviceIdWithheld = withheld;
    UpdateDeviceId();
}

core::string AnalyticsCoreStats::HeaderDeviceId() const
{
    if (WithholdsDeviceId())
        return "unknown";
    return m_Host.vendorIdentifier != nullptr ? m_Host.vendorIdentifier() : core::string();
}

void AnalyticsCoreStats::UpdateDeviceId()
{
    // Before the first start the header is filled by OnStart.
    if (m_Host.dispatcher == nullptr || !m_Host.dispatcher->IsStarted())
        return;
    const core::string deviceId = HeaderDeviceId();
    if (deviceId == m_Header.deviceId)
        return;
    m_Header.deviceId = deviceId;
    m_Host.dispatcher->SetSessionHeader(WriteCommonHeader());
}

void AnalyticsCoreStats::OnRun()
{
    if (m_NewSession)
        RequestAdvertisingId();
    BaseNuvroAnalytics::OnRun();
}

void AnalyticsCoreStats::AddRunningParams(BaseAnalyticsEventWithParam& event)
{
    const AnalyticsSessionService* session = GetAnalyticsSessionService();
    event.Parameters().AddUInt64("duration", (session != nullptr ? session->GetSessionElapsedMs() : 0) / 1000);
    BaseNuvroAnalytics::AddRunningParams(event);
}

void AnalyticsCoreStats::RequestAdvertisingId()
{
    if (WithholdsDeviceId() || !m_Settings.adsEnabled || !IsInteractive() || m_Host.requestAdvertisingId == nullptr)
        return;
    m_Host.requestAdvertisingId(*this);
}

void AnalyticsCoreStats::OnAdsIdReceived(const core::string& id, bool trackingEnabled, const core::string& error)
{
    if (!error.empty() || id.empty())
        return;
    DeviceInfoEvent event(id, trackingEnabled);
    SendEvent(event, false);
}

int AnalyticsCoreStats::SendEventWithParams(core::string_ref name, const rapidjson::Value& parameters, uint32_t version, core::string_ref prefix)
{
    return m_Submission.SendEventWithParams(name, parameters, version, prefix);
}

int AnalyticsCoreStats::SendEventWithParamsV1(core::string_ref name, const rapidjson::Value& parameters)
{
    return SendEventWithParams(name, parameters, 1, "");
}

int AnalyticsCoreStats::SendApiUsage(core::string_ref apiName)
{
    return m_Submission.SendApiUsage(apiName);
}

int AnalyticsCoreStats::RegisterEventLimits(core::string_ref name, uint32_t perHour, uint32_t items, core::string_ref vendorKey, uint32_t version,
                                            core::string_ref prefix)
{
    return m_Submission.GetLimits().RegisterEventLimits(name, perHour, items, vendorKey, version, prefix);
}

int AnalyticsCoreStats::ForwardEvent(const char* eventName, const void* parameters)
{
    return m_Host.forwardEngineEvent != nullptr ? m_Host.forwardEngineEvent(*this, eventName, parameters) : kAnalyticsLimitInvalidData;
}
} // namespace NuvroEngine::Analytics
