#include "Modules/NuvroAnalytics/GlobalAnalytics.h"

#include "Modules/NuvroAnalytics/AnalyticsConfigStore.h"
#include "Modules/NuvroAnalytics/AnalyticsEventRecord.h"
#include "Modules/NuvroAnalytics/AnalyticsTimeSource.h"
#include "Modules/NuvroAnalytics/NuvroAnalytics.h"
#include "Modules/NuvroAnalytics/NuvroConnectSettings.h"
#include "Runtime/Concurrency/BackgroundJobQueue.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/CommandLine.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/EngineVersion.h"
#include "Runtime/Utilities/GUID.h"

namespace NuvroEngine::Analytics
{
namespace
{
void PostToMainThreadQueue(void (*job)(void*), void* data)
{
    if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
        queue->ScheduleMainThreadJob(job, data);
    else
        job(data);
}

struct GlobalAnalytics
{
    GlobalAnalytics(const AnalyticsCoreHost& host, RemoteSettingsNotices notices)
        : dispatcher(GetSystemAnalyticsTimeSource()), analytics(Complete(host))
    {
        dispatcher.SetCore(&analytics);
        if (notices.post == nullptr)
            notices.post = &PostToMainThreadQueue;
        analytics.GetRemoteSettingsBinding().SetNotices(notices);
    }
    ~GlobalAnalytics()
    {
        analytics.DetachHooks();
        analytics.StopService();
        dispatcher.SetCore(nullptr);
    }

    AnalyticsCoreHost Complete(AnalyticsCoreHost host)
    {
        host.dispatcher = &dispatcher;
        host.configStore = &configStore;
        if (host.readConnectSettings == nullptr)
            host.readConnectSettings = &ReadEngineConnectSettings;
        if (host.isInteractiveRun == nullptr)
            host.isInteractiveRun = &IsInteractiveRun;
        if (host.postToMainThread == nullptr)
            host.postToMainThread = &PostToMainThread;
        return host;
    }

    static void PostToMainThread(void (*job)(void*), void* data) { PostToMainThreadQueue(job, data); }

    AnalyticsConfigStore configStore;
    CoreDispatcherService dispatcher;
    NuvroAnalytics analytics;
};

GlobalAnalytics* s_Global = nullptr;
} // namespace

struct CoreDispatcherService::Answer
{
    std::shared_ptr<std::atomic<AnalyticsCoreStats*>> target;
    bool downloaded;
    std::string text; // the configuration, or the entity tag of a download
    bool success;
    int32_t status;
};

CoreDispatcherService::CoreDispatcherService(AnalyticsTimeSource& time, uint32_t workerCount, Poster post)
    : m_Service(time, workerCount), m_Post(post != nullptr ? post : &PostToMainThreadQueue)
{
}

CoreDispatcherService::~CoreDispatcherService()
{
    m_Target->store(nullptr);
    m_Service.SetListener(nullptr);
}

void CoreDispatcherService::Deliver(void* data)
{
    std::unique_ptr<Answer> answer(static_cast<Answer*>(data));
    AnalyticsCoreStats* core = answer->target->load();
    if (core == nullptr)
        return;
    if (answer->downloaded)
        core->OnConfigDownloaded(answer->status, answer->text);
    else
        core->OnConfigLoaded(answer->text, answer->success);
}

bool CoreDispatcherService::Start(const std::string& projectIdentifier, uint32_t flags)
{
    {
        std::lock_guard<std::mutex> lock(m_StatsMutex);
        m_HasStatsPermit = false;
    }
    m_Service.SetListener(this);
    return m_Service.Start(projectIdentifier, flags);
}

void CoreDispatcherService::PermitDispatcherStats(const AnalyticsEventPermit& permit)
{
    std::lock_guard<std::mutex> lock(m_StatsMutex);
    m_StatsPermit = permit;
    m_HasStatsPermit = true;
}

int CoreDispatcherService::OnDispatcherStatsRequested()
{
    AnalyticsEventPermit permit;
    {
        std::lock_guard<std::mutex> lock(m_StatsMutex);
        if (!m_HasStatsPermit)
            return 0;
        permit = m_StatsPermit;
        m_HasStatsPermit = false;
    }
    rapidjson::StringBuffer text;
    AnalyticsJsonWriter writer(text);
    writer.StartObject();
    m_Service.WriteStats(writer);
    writer.EndObject();
    rapidjson::Document stats;
    stats.Parse(text.GetString(), text.GetSize());
    BaseAnalyticsEventWithParam event(permit.name, BaseAnalyticsEvent::kDispatchFlush | BaseAnalyticsEvent::kDispatchAlwaysAccept);
    AnalyticsJsonObject parameters = event.Parameters();
    parameters.GetObject().CopyFrom(stats, parameters.GetAllocator());
    AnalyticsEventRecord* record = AnalyticsEventSubmission::MakePermittedRecord(permit, event);
    const bool queued = m_Service.QueueEvent(record);
    record->Release();
    return queued ? 1 : 0;
}

void CoreDispatcherService::OnConfigDownloaded(const std::string&, const std::string& etag, bool, int32_t status)
{
    if (m_Core.load() != nullptr)
        m_Post(&Deliver, new Answer{m_Target, true, etag, true, status});
}

void CoreDispatcherService::OnConfigLoaded(const std::string&, const std::string& text, bool success)
{
    if (m_Core.load() != nullptr)
        m_Post(&Deliver, new Answer{m_Target, false, text, success, 0});
}

bool ReadEngineConnectSettings(AnalyticsCoreHost::ConnectSettings& settings)
{
    if (!HasConnectSettings())
        return false;
    const NuvroConnectSettings& connect = GetConnectSettings();
    settings.enabled = connect.m_Enabled;
    settings.adsEnabled = GetNuvroAdsSettings().m_Enabled;
    settings.initializeOnStartup = GetNuvroAnalyticsSettings().m_InitializeOnStartup;
    settings.testMode = connect.m_TestMode;
    settings.testInitMode = connect.GetTestInitMode();
    settings.configUrl = connect.m_ConfigUrl;
    settings.eventUrl = connect.m_EventUrl;
    settings.eventOldUrl = connect.GetEventOldUrl();
    if (const PlayerSettings* player = GetPlayerSettings())
    {
        settings.cloudProjectId = player->m_CloudProjectId;
        settings.productId = GUIDToString(player->m_ProductGUID);
    }
    if (const BuildSettings* build = GetBuildSettings())
    {
        settings.debugBuild = build->IsDebugBuild();
        settings.buildGuid = GUIDToString(build->GetBuildGUID());
    }
    const core::string withRevision = GetEngineVersionWithRevision();
    settings.engineVersion = withRevision.substr(0, withRevision.find(' '));
    return true;
}

bool IsInteractiveRun()
{
    return !HasArgument("batchmode") && !HasArgument("runTests") && !HasArgument("runEditorTests") && !HasArgument("automated");
}

void CreateGlobalAnalytics(const AnalyticsCoreHost& host, const RemoteSettingsNotices& notices)
{
    if (s_Global != nullptr)
        return;
    s_Global = new GlobalAnalytics(host, notices);
    s_Global->analytics.AttachHooks();
    // Scripts' custom events and remote settings reach the object from now on.
    SetAnalyticsService(&s_Global->analytics);
}

void DestroyGlobalAnalytics()
{
    if (s_Global != nullptr)
        SetAnalyticsService(nullptr);
    delete s_Global;
    s_Global = nullptr;
}

NuvroAnalytics* GetGlobalAnalytics()
{
    return s_Global != nullptr ? &s_Global->analytics : nullptr;
}
} // namespace NuvroEngine::Analytics
