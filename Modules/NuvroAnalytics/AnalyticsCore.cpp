#include "Modules/NuvroAnalytics/AnalyticsCore.h"

#include <ctime>

#include "Modules/NuvroAnalytics/AnalyticsConfigStore.h"
#include "Modules/NuvroAnalytics/AnalyticsEventRecord.h"
#include "Modules/NuvroAnalytics/AnalyticsSessionService.h"
#include "Modules/NuvroAnalytics/AnalyticsTimeSource.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Utilities/Word.h"

namespace NuvroEngine::Analytics
{
namespace
{
// Milliseconds between the UTC broken-down time read as local time and the local time:
// negative east of UTC.
int32_t LocalTimeOffsetMs()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    utc.tm_isdst = -1;
    const std::time_t utcAsLocal = std::mktime(&utc);
    return static_cast<int32_t>(std::difftime(utcAsLocal, now) * 1000.0);
}
} // namespace

struct BaseNuvroAnalytics::MainThreadStep
{
    enum Kind
    {
        kConfigLoaded,
        kConfigDownloaded,
        kConfigReceived,
        kBuildConfigRequest,
    };
    Kind kind;
    std::string text; // the configuration, or the entity tag of a download
    bool success = true;
    int32_t status = 0;
    std::shared_ptr<std::atomic<BaseNuvroAnalytics*>> target;
};

BaseNuvroAnalytics::BaseNuvroAnalytics(const AnalyticsCoreHost& host)
    : m_Host(host), m_Submission(host.clock != nullptr ? *host.clock : GetSystemAnalyticsTimeSource(), *this),
      m_StepTarget(std::make_shared<std::atomic<BaseNuvroAnalytics*>>(this))
{
    m_Header.sessionid = 0;
}

// The engine's analytics object has stopped the service by now: stopping sends through
// operations only it answers. Once it is no longer the service's listener no answer is under
// way, and what its answers posted is dropped.
BaseNuvroAnalytics::~BaseNuvroAnalytics()
{
    StopListeningToDispatcher();
    m_StepTarget->store(nullptr);
    m_ContinuousEvents.Clear();
    if (m_ListeningToConnect)
        m_Host.configStore->UnregisterSectionListener("connect", &ConnectSectionChanged, this);
}

double BaseNuvroAnalytics::NowSeconds() const
{
    return (m_Host.clock != nullptr ? *m_Host.clock : GetSystemAnalyticsTimeSource()).GetElapsedSeconds();
}

bool BaseNuvroAnalytics::SetState(int32_t requested)
{
    if (m_TransitionInProgress)
        return false;
    const int32_t current = m_State.load();
    int32_t next = requested;
    if (requested == current)
        return false;
    if (current == kStateNone || current == kStateStopped)
    {
        if (requested != kStateStarted)
            return false;
    }
    else if (current == kStateStarted && requested == kStatePaused)
        return false;
    else if (current == kStateStarted && requested == kStateRunning)
        next = kStateConfiguring;
    else if (current == kStateConfiguring && requested == kStateRunning)
        next = m_AnalyticsEnabled ? kStateRunning : kStatePaused;
    else if (current == kStatePaused && requested == kStateRunning)
        next = (!m_ConfigReceived.load() || m_NewSession) ? kStateConfiguring : kStateRunning;
    if (next == current)
        return false;
    m_TransitionInProgress = true;
    switch (next)
    {
        case kStateStarted: OnStart(); break;
        case kStateConfiguring: OnRequestConfig(current); break;
        case kStateRunning: OnRun(); break;
        case kStatePaused: OnPause(); break;
        case kStateStopped: OnStop(); break;
        default: break;
    }
    m_TransitionInProgress = false;
    // A configuration that arrived while configuring completes the transition.
    if (next == kStateConfiguring && m_State.load() == kStateConfiguring && m_ConfigReceived.load())
        SetState(kStateRunning);
    return true;
}

bool BaseNuvroAnalytics::ReadConnectSettings()
{
    AnalyticsCoreHost::ConnectSettings settings;
    if (m_Host.readConnectSettings == nullptr || !m_Host.readConnectSettings(settings))
        return false;
    if (!settings.testMode && !IsInteractive())
        return false;
    if (settings.configUrl.empty() || settings.eventUrl.empty())
        return false;
    if (settings.eventOldUrl.empty())
        settings.eventOldUrl = settings.eventUrl;
    m_InitMode = settings.testMode && settings.testInitMode >= 0 && settings.testInitMode <= 2 ? settings.testInitMode : 0;
    m_Settings = settings;
    return true;
}

void BaseNuvroAnalytics::Initialise()
{
    m_AppId = m_Settings.cloudProjectId.empty() ? FormatString("local.%s", m_Settings.productId.c_str()) : m_Settings.cloudProjectId;
    SetState(kStateStarted);
}

void BaseNuvroAnalytics::OnStart()
{
    m_State.store(kStateStarted);
    m_ConfigReceived.store(false);
    m_Header.appid = m_AppId;
    m_Header.sdkVersion = FormatString("u%s", m_Settings.engineVersion.c_str());
    m_Header.platform = "iPhonePlayer";
    m_Header.platformid = 8;
    m_Header.localProjectId = m_Settings.productId;
    m_Header.debugDevice = m_Settings.debugBuild;
    if (AnalyticsSessionService* session = GetAnalyticsSessionService())
        m_Header.userid = session->GetCloudUserId();
    m_Header.serviceDisabled = !HasEnabledServices();
    if (m_Host.dispatcher != nullptr && !m_Host.dispatcher->IsStarted())
    {
        SetDispatcherDataKind();
        if (!m_ListeningToConnect && m_Host.configStore != nullptr)
        {
            m_Host.configStore->RegisterSectionListener("connect", &ConnectSectionChanged, this);
            m_ListeningToConnect = true;
        }
        {
            std::lock_guard<std::mutex> lock(m_StatsMutex);
            m_HasStatsPermit = false;
        }
        m_Host.dispatcher->Start(m_AppId.c_str(), static_cast<uint32_t>(m_InitMode));
        m_Host.dispatcher->SetListener(this);
    }
    m_ContinuousEvents.Start();
}

void BaseNuvroAnalytics::OnRequestConfig(int32_t previous)
{
    m_State.store(kStateConfiguring);
    if (previous == kStatePaused && !m_ConfigReceived.load())
        return;
    m_ConfigReceived.store(false);
    m_ConfigRequestIssued.store(false);
    if (m_Host.configStore != nullptr)
        m_Host.configStore->ClearLastHash();
    if (m_Host.dispatcher != nullptr)
        m_Host.dispatcher->LoadCachedConfig();
}

void BaseNuvroAnalytics::OnConfigDownloaded(const std::string&, const std::string& etag, bool, int32_t status)
{
    Post(new MainThreadStep{MainThreadStep::kConfigDownloaded, etag, true, status, nullptr});
}

void BaseNuvroAnalytics::OnConfigLoaded(const std::string&, const std::string& text, bool success)
{
    Post(new MainThreadStep{MainThreadStep::kConfigLoaded, text, success, 0, nullptr});
}

void BaseNuvroAnalytics::StopListeningToDispatcher()
{
    if (m_Host.dispatcher != nullptr)
        m_Host.dispatcher->RemoveListener(this);
}

void BaseNuvroAnalytics::Post(MainThreadStep* step)
{
    step->target = m_StepTarget;
    if (m_Host.postToMainThread != nullptr)
        m_Host.postToMainThread(&RunMainThreadStep, step);
    else
        RunMainThreadStep(step);
}

void BaseNuvroAnalytics::RunMainThreadStep(void* data)
{
    std::unique_ptr<MainThreadStep> step(static_cast<MainThreadStep*>(data));
    BaseNuvroAnalytics* core = step->target->load();
    if (core == nullptr)
        return;
    switch (step->kind)
    {
        case MainThreadStep::kConfigLoaded: core->ApplyConfigLoaded(step->text, step->success); break;
        case MainThreadStep::kConfigDownloaded: core->ApplyConfigDownloaded(step->status, step->text); break;
        case MainThreadStep::kConfigReceived: core->OnConfigReceived(); break;
        case MainThreadStep::kBuildConfigRequest: core->BuildConfigRequest(); break;
    }
}

void BaseNuvroAnalytics::PermitDispatcherStats(const AnalyticsEventPermit& permit)
{
    std::lock_guard<std::mutex> lock(m_StatsMutex);
    m_StatsPermit = permit;
    m_HasStatsPermit = true;
}

int BaseNuvroAnalytics::OnDispatcherStatsRequested()
{
    AnalyticsEventPermit permit;
    {
        std::lock_guard<std::mutex> lock(m_StatsMutex);
        if (!m_HasStatsPermit || m_Host.dispatcher == nullptr)
            return 0;
        permit = m_StatsPermit;
        m_HasStatsPermit = false;
    }
    rapidjson::StringBuffer text;
    AnalyticsJsonWriter writer(text);
    writer.StartObject();
    m_Host.dispatcher->WriteStats(writer);
    writer.EndObject();
    rapidjson::Document stats;
    stats.Parse(text.GetString(), text.GetSize());
    BaseAnalyticsEventWithParam event(permit.name, BaseAnalyticsEvent::kDispatchFlush | BaseAnalyticsEvent::kDispatchAlwaysAccept);
    AnalyticsJsonObject parameters = event.Parameters();
    parameters.GetObject().CopyFrom(stats, parameters.GetAllocator());
    AnalyticsEventRecord* record = AnalyticsEventSubmission::MakePermittedRecord(permit, event);
    const bool queued = m_Host.dispatcher->QueueEvent(record);
    record->Release();
    return queued ? 1 : 0;
}

void BaseNuvroAnalytics::ApplyConfigLoaded(const std::string& text, bool success)
{
    if (m_State.load() == kStateStopped)
        return;
    if (m_Host.configStore != nullptr)
        m_Host.configStore->ApplyConfig(core::string_ref(text.data(), text.size()), m_ConfigRequestIssued.load(), success, 0);
    if (!m_ValuesLoaded)
    {
        m_ValuesLoaded = true;
        LoadPersistentValues();
    }
    if (m_ConfigRequestIssued.load())
    {
        if (!m_ConfigReceived.load())
            Post(new MainThreadStep{MainThreadStep::kConfigReceived, {}, true, 0, nullptr});
        return;
    }
    m_ConfigRequestIssued.store(true);
    Post(new MainThreadStep{MainThreadStep::kBuildConfigRequest, {}, true, 0, nullptr});
}

// What earlier runs stored: the install, the versions and the device hash.
void BaseNuvroAnalytics::LoadPersistentValues()
{
    if (ValuesInPreferences())
    {
        if (m_Host.readValuesPreference != nullptr)
            m_Values.FromText(m_Host.readValuesPreference());
    }
    else
    {
        std::string values;
        if (m_Host.dispatcher != nullptr && m_Host.dispatcher->ReadFile("values", values))
            m_Values.FromText(core::string_ref(values.data(), values.size()));
    }
}

void BaseNuvroAnalytics::BuildConfigRequest()
{
    if (!m_InitializeOnStartup && m_ConfigRequestBody.empty())
        return;
    if (m_Host.configStore != nullptr)
        m_Host.configStore->GetBeforeRequestCallbacks().Invoke();
    std::string body = WriteCommonHeader();
    if (!body.empty())
        body += "\n";
    m_ConfigRequestBody = body;
    SendConfigRequest();
}

void BaseNuvroAnalytics::SendConfigRequest()
{
    const core::string& url = m_Config.configEndPoint.empty() ? m_Settings.configUrl : m_Config.configEndPoint;
    if (m_Host.dispatcher != nullptr)
        m_Host.dispatcher->RequestConfig(url.c_str(), {{"Accept", "*/*"}, {"Content-Type", "application/json"}}, m_ConfigRequestBody);
}

void BaseNuvroAnalytics::ApplyConfigDownloaded(int32_t, const std::string& entityTag)
{
    if (m_State.load() == kStateStopped)
        return;
    if (!entityTag.empty())
        m_Values.configEtag = entityTag.c_str();
    if (m_Host.dispatcher != nullptr)
        m_Host.dispatcher->LoadCachedConfig();
}

void BaseNuvroAnalytics::ConnectSectionChanged(const void* self, const char* section, const rapidjson::Value& document, bool, bool present)
{
    if (present)
        static_cast<BaseNuvroAnalytics*>(const_cast<void*>(self))->OnConnectConfig(section, document);
}

void BaseNuvroAnalytics::OnConnectConfig(const char* section, const rapidjson::Value& document)
{
    ReadConnectConfig(m_Config, section, document);
    m_ContinuousEvents.ApplyConfiguration(m_Config.events.limits);
}

void BaseNuvroAnalytics::OnConfigReceived()
{
    // A player who opted out is not measured: nothing is collected or sent.
    m_AnalyticsEnabled = m_Config.enabled && !m_Config.playerOptedOut;
    m_Submission.GetLimits().SetAnalyticsEnabledByConfig(m_AnalyticsEnabled);
    m_Submission.GetLimits().SetConfiguredLimits(m_Config.events.limits);
    if (!m_AnalyticsEnabled)
        m_Submission.DiscardPending();
    if (m_Config.protocolVersion >= 0)
        m_Submission.SetEventVersion(static_cast<uint32_t>(m_Config.protocolVersion));
    m_RunningIntervalIndex = 0;
    m_RunningInterval = m_Config.appRunningTimeoutInSec.empty() ? 3600 : m_Config.appRunningTimeoutInSec[0];
    m_ConfigReceived.store(true);
    if (m_State.load() == kStateConfiguring)
        SetState(kStateRunning);
}

std::string BaseNuvroAnalytics::WriteCommonHeader() const
{
    core::string text;
    m_Header.ToText(text);
    return std::string(text.c_str(), text.size());
}

DispatcherConfig BaseNuvroAnalytics::MakeDispatcherConfig() const
{
    const GroupingConfig& grouping = m_Config.session.grouping;
    DispatcherConfig config;
    config.format = 1;
    config.maxKilobytesInGroup = grouping.maxKbytesInGroup;
    config.maxNumInGroup = grouping.maxNumInGroup;
    config.archivedSessionExpiryTimeInSec = grouping.archivedSessionExpiryTimeInSec;
    config.maxContinuousRequest = grouping.maxContinuousRequest;
    config.maxContinuousRequestTimeoutInSec = grouping.maxContinuousRequestTimeoutInSec;
    config.format1Url = (m_Config.eventsEndPoint.empty() ? m_Settings.eventOldUrl : m_Config.eventsEndPoint).c_str();
    config.format2Url = (m_Config.eventsNewEndPoint.empty() ? m_Settings.eventUrl : m_Config.eventsNewEndPoint).c_str();
    config.retrySchedule = m_Config.session.dispatchRetryInSec;
    return config;
}

void BaseNuvroAnalytics::OnRun()
{
    m_State.store(kStateRunning);
    IAnalyticsDispatcherService* dispatcher = m_Host.dispatcher;
    if (dispatcher != nullptr)
    {
        if (m_NewSession)
            dispatcher->StartNewSession();
        const GroupingConfig& grouping = m_Config.session.grouping;
        dispatcher->BeginProducing(WriteCommonHeader(), static_cast<int32_t>(grouping.maxNumInQueue), static_cast<int32_t>(grouping.maxTimeoutInSec));
        IAnalyticsDispatcherService::Headers headers;
        if (m_Settings.debugBuild)
            headers.push_back({"debug_device", "true"});
        dispatcher->BeginDispatching(MakeDispatcherConfig(), headers);
    }
    const bool installedBefore = m_Values.appInstalled;
    if (m_NewSession)
    {
        BaseAnalyticsEventWithParam start("appStart", 1);
        start.Parameters().AddUInt64("previous_sessionid", GetPreviousSessionId());
        SendImportantEvent(start);
        if (!m_Values.appInstalled)
        {
            SendVersionEvent("appInstall", m_Settings.engineVersion, m_Settings.appVersion);
            m_Values.appInstalled = true;
        }
    }
    else
        SendLifecycleEvent("appResume", true);
    CheckDeviceInfo(installedBefore);
    SavePersistentValues();
    m_LastTickTime = NowSeconds();
    m_ContinuousEvents.ResetAll();
    m_Submission.FlushPending();
    m_NewSession = false;
}

void BaseNuvroAnalytics::SendEvent(BaseAnalyticsEvent& event, bool important)
{
    m_Submission.SendServiceEvent(event, important, false);
}

void BaseNuvroAnalytics::SendLifecycleEvent(const char* name, bool important, int32_t flags)
{
    BaseAnalyticsEvent event(name, flags);
    SendEvent(event, important);
}

void BaseNuvroAnalytics::SendVersionEvent(const char* name, const core::string& engineVersion, const core::string& appVersion)
{
    BaseAnalyticsEventWithParam event(name, 1);
    if (!engineVersion.empty())
        event.Parameters().AddString("nuvro_ver", engineVersion);
    if (!appVersion.empty())
        event.Parameters().AddString("app_ver", appVersion);
    SendImportantEvent(event);
}

void BaseNuvroAnalytics::CheckDeviceInfo(bool installedBefore)
{
    DeviceIdentity identity;
    if (m_Host.collectDeviceIdentity == nullptr || !m_Host.collectDeviceIdentity(identity))
        return;
    DeviceInfoEvent event(identity);
    const uint32_t hash = DeviceInfoChanged(m_LastDevice, identity, event, m_Values.appInfoHash, TracksAppVersion());
    if (hash == m_Values.appInfoHash)
        return;
    m_Values.appInfoHash = hash;
    bool updateSent = false;
    if (installedBefore)
    {
        const core::string engine = identity.engineVersion != m_Values.engineVersion ? identity.engineVersion : core::string();
        const core::string app = TracksAppVersion() && identity.appVersion != m_Values.appVersion ? identity.appVersion : core::string();
        if (!engine.empty() || !app.empty())
        {
            SendVersionEvent("appUpdate", engine, app);
            updateSent = true;
        }
    }
    SendImportantEvent(event);
    if (updateSent || !installedBefore)
    {
        m_Values.engineVersion = identity.engineVersion;
        m_Values.appVersion = identity.appVersion;
    }
    if (!event.GetDetails().vrDevices.empty())
    {
        XRDeviceInfoEvent vrDevice(GetIVRDevice());
        SendImportantEvent(vrDevice);
    }
}

uint32_t BaseNuvroAnalytics::DeviceInfoChanged(DeviceIdentity& last, const DeviceIdentity& identity, DeviceInfoEvent& event, uint32_t storedHash, bool trackAppVersion)
{
    const bool changed = identity.osVersion != last.osVersion || (trackAppVersion && identity.appVersion != last.appVersion) ||
                         identity.engineVersion != last.engineVersion || identity.debugBuild != last.debugBuild;
    last = identity;
    if (!changed || event.GetDeviceInfoHash() == storedHash)
        return storedHash;
    DeviceDetails details;
    if (m_Host.collectDeviceDetails != nullptr)
        m_Host.collectDeviceDetails(details);
    event.CollectDetails(details);
    return event.GetDeviceInfoHash();
}

void BaseNuvroAnalytics::OnPause()
{
    if (m_ConfigReceived.load())
        SendLifecycleEvent("appPause", true);
    m_ContinuousEvents.FlushAll();
    OnRunningTick(true);
    m_State.store(kStatePaused);
    if (m_Host.dispatcher != nullptr)
    {
        m_Host.dispatcher->Flush();
        m_Host.dispatcher->PauseProducing();
    }
}

void BaseNuvroAnalytics::OnStop()
{
    if (m_State.load() == kStateRunning)
        OnRunningTick(true);
    SendLifecycleEvent("appStop", true);
    m_ContinuousEvents.FlushAll();
    if (m_Host.dispatcher != nullptr)
        m_Host.dispatcher->Flush();
    m_State.store(kStateStopped);
    if (m_Host.dispatcher != nullptr)
    {
        m_Host.dispatcher->StopProducing();
        m_Host.dispatcher->EndDispatching();
    }
}

void BaseNuvroAnalytics::AddRunningParams(BaseAnalyticsEventWithParam& event)
{
    event.Parameters().AddInt32("local_time_offset", LocalTimeOffsetMs());
    SendEvent(event, false);
}

void BaseNuvroAnalytics::OnRunningTick(bool save)
{
    if (m_ConfigReceived.load())
    {
        BaseAnalyticsEventWithParam running("appRunning", 0);
        AddRunningParams(running);
    }
    if (save)
        SavePersistentValues();
}

bool BaseNuvroAnalytics::ValuesInPreferences() const
{
    return m_Host.hasPersistentDataPath != nullptr && !m_Host.hasPersistentDataPath();
}

void BaseNuvroAnalytics::SavePersistentValues()
{
    const core::string text = m_Values.ToText();
    if (ValuesInPreferences())
    {
        if (m_Host.writeValuesPreference != nullptr)
            m_Host.writeValuesPreference(text);
    }
    else if (m_Host.dispatcher != nullptr)
        m_Host.dispatcher->WriteFile("values", std::string(text.c_str(), text.size()));
}

bool BaseNuvroAnalytics::StopService()
{
    const int32_t state = m_State.load();
    if (state == kStateNone || m_Host.dispatcher == nullptr || !m_Host.dispatcher->IsStarted() || m_TransitionInProgress)
        return false;
    SetState(kStateStopped);
    if (m_ListeningToConnect)
    {
        m_Host.configStore->UnregisterSectionListener("connect", &ConnectSectionChanged, this);
        m_ListeningToConnect = false;
    }
    // The statistics are complete only once the dispatcher has stopped on its worker, so
    // the event is allowed and stamped here and written there.
    AnalyticsEventPermit stats;
    if (HasEnabledServices() && m_AnalyticsEnabled && m_Submission.PermitServiceEvent("dispatcherStats", stats))
        PermitDispatcherStats(stats);
    m_Host.dispatcher->Stop();
    return true;
}

bool BaseNuvroAnalytics::IsDispatcherInitialized() const
{
    return m_Host.dispatcher != nullptr && m_Host.dispatcher->IsStarted();
}

bool BaseNuvroAnalytics::IsRunning() const
{
    return m_State.load() == kStateRunning;
}

bool BaseNuvroAnalytics::IsEventAllowed(const core::string& fullName)
{
    return m_Submission.GetLimits().CheckEventLimits(fullName, true) == kAnalyticsLimitAccepted;
}

LimitEventConfig& BaseNuvroAnalytics::GetEventLimits(const core::string& fullName)
{
    return m_Submission.GetLimits().GetRegisteredLimits(fullName);
}

void BaseNuvroAnalytics::SendContinuousEvent(const core::string& prefix, const core::string& eventName, uint32_t version, bool custom,
                                             const ContinuousEvent::EventData& event)
{
    if (custom)
    {
        // A user custom event of that name, carrying the statistics as its parameters.
        class ContinuousCustomEvent final : public BaseAnalyticsEventWithParam
        {
        public:
            explicit ContinuousCustomEvent(const core::string& name) : BaseAnalyticsEventWithParam("custom", 0), m_CustomName(name)
            {
                SetParameterKey("custom_params");
            }
            void WriteFields(AnalyticsJsonObject& object) override
            {
                BaseAnalyticsEventWithParam::WriteFields(object);
                object.AddString("name", m_CustomName);
            }

        private:
            core::string m_CustomName;
        } customEvent(eventName);
        AnalyticsJsonObject parameters = customEvent.Parameters();
        event.WriteStatistics(parameters.GetObject(), parameters.GetAllocator());
        m_Submission.SendServiceEvent(customEvent, false, true);
        return;
    }
    BaseAnalyticsEventWithParam statistics(eventName, 0);
    AnalyticsJsonObject parameters = statistics.Parameters();
    event.WriteStatistics(parameters.GetObject(), parameters.GetAllocator());
    m_Submission.SendEventRecord(statistics, prefix, version, false, true);
}

void BaseNuvroAnalytics::DispatchEventRecord(AnalyticsEventRecord* record)
{
    if (m_Host.dispatcher != nullptr)
        m_Host.dispatcher->QueueEvent(record);
}
} // namespace NuvroEngine::Analytics
