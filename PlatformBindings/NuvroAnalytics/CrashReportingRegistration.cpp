/*
 * Joins the uploader's life to the module's and turns engine callbacks into uploader calls. A
 * static declaration hands the module's registration to the engine; initialization makes the
 * uploader and registers the handlers, and cleanup takes them out and deletes it. The handlers are
 * plain functions that share s_Uploader, so those that use it first check it for null.
 */
#include "PlatformBindings/NuvroAnalytics/CrashReportingRegistration.h"

#include "Modules/NuvroAnalytics/AnalyticsTimeSource.h"
#include "PlatformBindings/NuvroAnalytics/AnalyticsPlatformProbes.h"
#include "Modules/NuvroAnalytics/CrashReportRecord.h"
#include "Modules/NuvroAnalytics/CrashReportUploader.h"
#include "Modules/NuvroAnalytics/CrashReportingState.h"
#include "Modules/NuvroAnalytics/NuvroConnectSettings.h"
#include "PlatformDependent/iPhonePlayer/CrashReporter.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Modules/ModuleRegistration.h"

using NuvroEngine::Analytics::CrashReportUploader;

namespace
{
ModuleDescriptor s_CrashReportingModule = {"CrashReporting", false};
bool s_CrashReportingLoaded = false;
CrashReportUploader* s_Uploader = nullptr;

void ConfigureCrashReporting()
{
    if (s_Uploader == nullptr || !HasConnectSettings())
        return;
    const PlayerSettings* settings = GetPlayerSettings();
    s_Uploader->Configure(GetCrashReportingSettings(), settings != nullptr ? settings->m_CloudProjectId.c_str() : "");
}

void FlushCrashReports()
{
    if (s_Uploader != nullptr)
        s_Uploader->FlushReports();
}

void OnCrashReportingSessionChanged(int32_t state, uint64_t, uint64_t, uint64_t, int32_t)
{
    // States 0 and 2 flush what is stored, 1 takes the settings afresh, and other values do
    // nothing.
    if (state == 0 || state == 2)
        FlushCrashReports();
    else if (state == 1)
        ConfigureCrashReporting();
}

void OnCrashReportingLog(const LogRecord& record, LogType type, bool)
{
    if (s_Uploader == nullptr)
        return;
    // A message logged while there is no time manager counts as frame 0. Null texts in the record
    // become empty ones below, so the uploader gets a real string for each.
    const TimeManager* time = GetTimeManagerPtr();
    const uint32_t frame = time != nullptr ? static_cast<uint32_t>(time->GetFrameCount()) : 0;
    s_Uploader->OnLogMessage(record.message != nullptr ? record.message : "", record.exceptionType != nullptr ? record.exceptionType : "",
                             record.stackTrace != nullptr ? record.stackTrace : "", type, frame);
}

// The listener stands in the log's list once.
void RegisterCrashReportingLogListener()
{
    CallbackList<const LogRecord&, LogType, bool>& log = GetGlobalCallbacks().logMessage;
    // Taking the listener out first lets this run repeatedly: it is restored if the list has lost
    // it and not doubled if it is still there.
    log.Unregister(&OnCrashReportingLog);
    log.Register(&OnCrashReportingLog);
}

void InitializeCrashReporting()
{
    if (s_CrashReportingLoaded)
        return;
    // The flag turns a second initialization into a no-op and lets cleanup act only after an
    // initialization.
    s_CrashReportingLoaded = true;
    GetCrashReportUploader();
}

void CleanupCrashReporting()
{
    if (!s_CrashReportingLoaded)
        return;
    s_CrashReportingLoaded = false;
    DestroyCrashReportUploader();
}

ModuleDeclaration s_CrashReportingDeclaration("CrashReporting", &RegisterCrashReportingModule);
} // namespace

CrashReportUploader& GetCrashReportUploader()
{
    if (s_Uploader != nullptr)
        return *s_Uploader;
    s_Uploader = new CrashReportUploader(GetCrashReportingState(), NuvroEngine::Analytics::GetSystemAnalyticsTimeSource());
    s_Uploader->SetPendingReportSource(&CrashReporter::ReadPendingReport, &CrashReporter::DeletePendingReport);
    s_Uploader->SetDeviceSnapshotSource(&NuvroEngine::Analytics::FillCrashDeviceInfo);
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.globalManagersLoaded.RegisterOnce(&ConfigureCrashReporting);
    callbacks.analyticsSessionChanged.RegisterOnce(&OnCrashReportingSessionChanged);
    callbacks.playerQuit.RegisterOnce(&FlushCrashReports);
    callbacks.releaseRuntimeData.RegisterOnce(&RegisterCrashReportingLogListener);
    // The log is heard from now on, not only after the first release of run-time data.
    RegisterCrashReportingLogListener();
    return *s_Uploader;
}

void DestroyCrashReportUploader()
{
    if (s_Uploader == nullptr)
        return;
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.globalManagersLoaded.Unregister(&ConfigureCrashReporting);
    callbacks.analyticsSessionChanged.Unregister(&OnCrashReportingSessionChanged);
    callbacks.playerQuit.Unregister(&FlushCrashReports);
    // Left in place, this callback would put the log listener back at the next release without
    // looking whether an uploader exists.
    callbacks.releaseRuntimeData.Unregister(&RegisterCrashReportingLogListener);
    callbacks.logMessage.Unregister(&OnCrashReportingLog);
    delete s_Uploader;
    // Back to null, so handlers that check it stay quiet and the next GetCrashReportUploader
    // builds a new instance with new registrations.
    s_Uploader = nullptr;
}

void RegisterCrashReportingModule(ModuleCallbackRegistry& registry)
{
    RegisterModuleCallbacks(registry, s_CrashReportingModule);
    registry.moduleInitialize.Register(&InitializeCrashReporting);
    registry.moduleCleanup.Register(&CleanupCrashReporting);
}
