/*
 * Owns the engine's analytics object together with the configuration store and the dispatcher it
 * runs on, and fills the host's empty function pointers with readers of the engine's own settings.
 * CreateGlobalAnalytics builds the set, attaches the hooks and then publishes the object as the
 * analytics service; DestroyGlobalAnalytics withdraws it before deleting it. Both work on the
 * s_Global pointer, which is read and written without a lock.
 */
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
    // Without a job queue the job runs at once on the calling thread, before this function
    // returns.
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
        if (notices.post == nullptr)
            notices.post = &PostToMainThreadQueue;
        analytics.GetRemoteSettingsBinding().SetNotices(notices);
    }
    ~GlobalAnalytics()
    {
        analytics.DetachHooks();
        // Stopping waits for the service's calls to the analytics object under way.
        analytics.StopService();
    }

    AnalyticsCoreHost Complete(AnalyticsCoreHost host)
    {
        // These two are replaced even if the caller set them; the function pointers below are
        // filled only where they are null.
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

    // The declaration order matters: members are built in this order whatever the initialiser list
    // says, so the store and the dispatcher exist before analytics receives their addresses, and
    // they outlive it on destruction.
    AnalyticsConfigStore configStore;
    CoreDispatcherService dispatcher;
    NuvroAnalytics analytics;
};

GlobalAnalytics* s_Global = nullptr;
} // namespace

bool ReadEngineConnectSettings(AnalyticsCoreHost::ConnectSettings& settings)
{
    // On this path nothing in settings has been written.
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
    // Keeps the text before the first space: "1.2.3 (abc)" gives "1.2.3", and a text without a
    // space is kept whole.
    settings.engineVersion = withRevision.substr(0, withRevision.find(' '));
    return true;
}

bool IsInteractiveRun()
{
    return !HasArgument("batchmode") && !HasArgument("runTests") && !HasArgument("runEditorTests") && !HasArgument("automated");
}

void CreateGlobalAnalytics(const AnalyticsCoreHost& host, const RemoteSettingsNotices& notices)
{
    // A repeated call keeps the existing object and ignores the new host and notices.
    if (s_Global != nullptr)
        return;
    s_Global = new GlobalAnalytics(host, notices);
    s_Global->analytics.AttachHooks();
    // Scripts' custom events and remote settings reach the object from now on.
    SetAnalyticsService(&s_Global->analytics);
}

void DestroyGlobalAnalytics()
{
    // The service pointer is cleared before the delete so that it does not refer to a destroyed
    // object; if nothing was created, it is left as it is.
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
