/*
 * Collects per-frame timings between a session's start and stop and sends them, with scene-load
 * and start-up times, to the host's submission service. The engine's global callbacks reach the
 * reporter through small free functions that cast their `self` pointer back, while the player loop
 * and the scene-load timing list take plain functions and so go through file-level pointers.
 * Update adds a frame to the statistics; a scene or target-frame-rate change ends in
 * SendRenderingInfo, which writes them into the event and clears them. Start-up stamps are taken
 * whether or not a session is active, but sending requires an active session, enabling settings
 * and the remote switch. CreatePerformanceReporting must run before the engine raises the start-up
 * callbacks for their stages to be stamped.
 */
#include "Modules/NuvroAnalytics/PerformanceReporting.h"

#include "Modules/NuvroAnalytics/AnalyticsConfigStore.h"
#include "Modules/NuvroAnalytics/AnalyticsEventSubmission.h"
#include "Modules/NuvroAnalytics/AnalyticsTimeSource.h"
#include "Modules/NuvroAnalytics/ContinuousEventManager.h"
#include "Modules/NuvroAnalytics/NuvroConnectSettings.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Misc/TargetFrameRate.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"

namespace NuvroEngine::Analytics
{
namespace
{
// The player-loop slot holds a function without a `self` argument, so PerformanceAnalyticsUpdate
// finds the reporter here.
PerformanceReporting* s_Instance = nullptr;

// Without connect settings the answer is false, whatever the two flags say; with them, either flag
// is enough.
bool SettingsEnablePerformanceReporting()
{
    return HasConnectSettings() && (GetNuvroAnalyticsSettings().m_Enabled || GetPerformanceReportingSettings().m_Enabled);
}

core::string EngineSceneName(int32_t handle)
{
    RuntimeSceneManager* manager = GetRuntimeSceneManager();
    // A missing scene manager is treated like an unknown handle, so both end as the text "null"
    // and the event still gets a scene field.
    RuntimeScene* scene = manager != nullptr ? manager->GetSceneByHandle(handle) : nullptr;
    return scene != nullptr ? scene->GetName() : core::string("null");
}

float EngineFrameDeltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

// The frame-time collector is a plain function with no reporter to ask, so the host's replacement
// is kept here. The constructor sets it and the destructor puts the engine's function back.
float (*s_FrameDeltaTime)() = &EngineFrameDeltaTime;

// The return type must stay the same as the template argument of the functor factory and of the
// dynamic_cast in Start, since `uint64_t` may be a different type on some platforms.
unsigned long long FrameDeltaTimeMs()
{
    const float ms = s_FrameDeltaTime() * 1000.0f;
    // The fraction is cut off: 0.0167 s gives 16.7 and then 16. Zero and negative times give 0,
    // because converting a negative float to an unsigned integer is undefined.
    return ms > 0.0f ? static_cast<uint64_t>(ms) : 0;
}

// State 1 starts the reporter and state 0 stops it; other states leave it as it is.
void OnSessionChanged(const void* self, int32_t state, uint64_t, uint64_t, uint64_t, int32_t)
{
    auto* reporter = static_cast<PerformanceReporting*>(const_cast<void*>(self));
    if (state == 1)
        reporter->Start();
    else if (state == 0)
        reporter->Stop();
}

void OnSceneUnloaded(const void* self, int scene)
{
    static_cast<PerformanceReporting*>(const_cast<void*>(self))->OnSceneUnloaded(scene);
}

void OnActiveSceneChanged(const void* self, int previous, int next)
{
    static_cast<PerformanceReporting*>(const_cast<void*>(self))->OnActiveSceneChanged(previous, next);
}

void OnScenesMerged(const void* self, int source, int destination)
{
    static_cast<PerformanceReporting*>(const_cast<void*>(self))->OnScenesMerged(source, destination);
}

// The callbacks carry `self` as a const pointer. Casting the const away is valid because
// RegisterCallbacks passes the non-const reporter itself.
PerformanceReporting* Reporter(const void* self)
{
    return static_cast<PerformanceReporting*>(const_cast<void*>(self));
}

void OnStartupGfxBeforeInit(const void* self)
{
    Reporter(self)->StampStartup(kStartupGfxBeforeInit);
    // Tells the submission limits early whether the service is in use, before a session's Start
    // does so again.
    Reporter(self)->UpdateAnalyticsUse();
}

void OnStartupGfxInitialized(const void* self)
{
    Reporter(self)->StampStartup(kStartupGfxInitialized);
}

void OnStartupGfxDone(const void* self)
{
    Reporter(self)->StampStartup(kStartupGfxDone);
}

void OnStartupAssembliesDone(const void* self)
{
    Reporter(self)->StampStartup(kStartupAssembliesDone);
}

void OnStartupDomainDone(const void* self)
{
    Reporter(self)->StampStartup(kStartupDomainDone);
}

void OnStartupFirstScene(const void* self)
{
    Reporter(self)->StampStartup(kStartupFirstScene);
}

void OnStartupSceneInit(const void* self, int, const int32_t*, size_t, int)
{
    Reporter(self)->StampStartup(kStartupSceneInit);
}

// Takes no stamp of its own: the scene-done stage is stamped in SendStartupTime, so that later
// scene loads don't move it.
void OnStartupSceneDone(const void* self, int scene, const int32_t*, size_t, int mode)
{
    Reporter(self)->OnSceneLoadedAfterAwake(scene, mode);
}

// The scene loader's timing list takes plain functions: the one started reporter gets
// the reports, in seconds.
PerformanceReporting* s_SceneLoadTimeReporter = nullptr;

void OnSceneLoadTiming(const SceneLoadTiming& timing, const core::string& sceneName)
{
    // The loader's milliseconds become seconds here, and SceneLoadTimeEvent turns them into whole
    // microseconds: 250 ms becomes 0.25 s and then 250000.
    if (s_SceneLoadTimeReporter != nullptr)
        s_SceneLoadTimeReporter->OnSceneLoadTime(sceneName, timing.buildIndex, timing.backgroundMs / 1000.0f, timing.finishMs / 1000.0f,
                                                 timing.stepsMs / 1000.0f, timing.totalMs / 1000.0f);
}

void OnStartupSplash(const void* self, int state)
{
    Reporter(self)->OnSplashScreenStateChanged(state);
}

// Cuts to whole microseconds, so 1.5 s gives 1500000. Zero or negative input gives 0, which
// StartupTimeEvent treats as a stage that was not reached.
uint64_t Microseconds(double seconds)
{
    const double us = seconds * 1000000.0;
    return us > 0.0 ? static_cast<uint64_t>(us) : 0;
}

void PerformanceAnalyticsUpdate()
{
    if (s_Instance != nullptr)
        s_Instance->Update();
}
} // namespace

PerformanceReporting::PerformanceReporting(const PerformanceReportingHost& host) : m_Host(host)
{
    if (m_Host.frameDeltaTime != nullptr)
        s_FrameDeltaTime = m_Host.frameDeltaTime;
    // Taking the current target as the starting value keeps the first check from reporting a
    // change from 0.
    m_LastTargetFrameRate = TargetFrameRate();
}

PerformanceReporting::~PerformanceReporting()
{
    // The callbacks go first, so that no engine event can reach the reporter while it is being
    // torn down. Stop then gives up the scene-load callback and the configuration listener if a
    // session is still active.
    UnregisterCallbacks();
    Stop();
    s_FrameDeltaTime = &EngineFrameDeltaTime;
}

// Each registration here needs its counterpart in UnregisterCallbacks with the same function and
// the same `this`; one left behind would call into a deleted reporter.
void PerformanceReporting::RegisterCallbacks()
{
    if (m_CallbacksRegistered)
        return;
    m_CallbacksRegistered = true;
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.beforeCreateGraphicsDevice.Register(&OnStartupGfxBeforeInit, this);
    callbacks.initialiseEngineGraphics.Register(&OnStartupGfxInitialized, this);
    callbacks.didInitialiseEngineGraphics.Register(&OnStartupGfxDone, this);
    callbacks.assembliesLoaded.Register(&OnStartupAssembliesDone, this);
    callbacks.domainReady.Register(&OnStartupDomainDone, this);
    callbacks.playerStart.Register(&OnStartupFirstScene, this);
    callbacks.didLoadSceneObjects.Register(&OnStartupSceneInit, this);
    callbacks.didIntegrateSceneObjects.Register(&OnStartupSceneDone, this);
    callbacks.splashScreenStateChanged.Register(&OnStartupSplash, this);
    callbacks.analyticsSessionChanged.Register(&OnSessionChanged, this);
    // The full qualification picks the free function. Inside the class the bare name would find
    // the member function of the same name first.
    callbacks.didUnloadScene.Register(&::NuvroEngine::Analytics::OnSceneUnloaded, this);
    callbacks.activeSceneChanged.Register(&::NuvroEngine::Analytics::OnActiveSceneChanged, this);
    callbacks.didMergeScenes.Register(&::NuvroEngine::Analytics::OnScenesMerged, this);
    SetPlayerLoopCallback(kPlayerLoopEarlyUpdatePerformanceAnalyticsUpdate, &PerformanceAnalyticsUpdate);
}

void PerformanceReporting::UnregisterCallbacks()
{
    if (!m_CallbacksRegistered)
        return;
    m_CallbacksRegistered = false;
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.beforeCreateGraphicsDevice.Unregister(&OnStartupGfxBeforeInit, this);
    callbacks.initialiseEngineGraphics.Unregister(&OnStartupGfxInitialized, this);
    callbacks.didInitialiseEngineGraphics.Unregister(&OnStartupGfxDone, this);
    callbacks.assembliesLoaded.Unregister(&OnStartupAssembliesDone, this);
    callbacks.domainReady.Unregister(&OnStartupDomainDone, this);
    callbacks.playerStart.Unregister(&OnStartupFirstScene, this);
    callbacks.didLoadSceneObjects.Unregister(&OnStartupSceneInit, this);
    callbacks.didIntegrateSceneObjects.Unregister(&OnStartupSceneDone, this);
    callbacks.splashScreenStateChanged.Unregister(&OnStartupSplash, this);
    callbacks.analyticsSessionChanged.Unregister(&OnSessionChanged, this);
    callbacks.didUnloadScene.Unregister(&::NuvroEngine::Analytics::OnSceneUnloaded, this);
    callbacks.activeSceneChanged.Unregister(&::NuvroEngine::Analytics::OnActiveSceneChanged, this);
    callbacks.didMergeScenes.Unregister(&::NuvroEngine::Analytics::OnScenesMerged, this);
    SetPlayerLoopCallback(kPlayerLoopEarlyUpdatePerformanceAnalyticsUpdate, nullptr);
}

// A function given by the host replaces the engine's settings entirely; the two are not combined.
bool PerformanceReporting::IsEnabledBySettings() const
{
    return m_Host.isEnabledBySettings != nullptr ? m_Host.isEnabledBySettings() : SettingsEnablePerformanceReporting();
}

// The settings are asked again on each call, so switching them off silences an active reporter
// without a Stop.
bool PerformanceReporting::IsReporting() const
{
    return m_Active && m_RemoteEnabled && IsEnabledBySettings();
}

int32_t PerformanceReporting::TargetFrameRate() const
{
    return m_Host.targetFrameRate != nullptr ? m_Host.targetFrameRate() : GetTargetFrameRate();
}

core::string PerformanceReporting::SceneName(int32_t handle) const
{
    return m_Host.sceneName != nullptr ? m_Host.sceneName(handle) : EngineSceneName(handle);
}

double PerformanceReporting::NowSeconds() const
{
    return (m_Host.clock != nullptr ? *m_Host.clock : GetSystemAnalyticsTimeSource()).GetElapsedSeconds();
}

void PerformanceReporting::UpdateAnalyticsUse()
{
    if (m_Host.submission != nullptr)
        m_Host.submission->GetLimits().SetServiceEnabled(kServiceName, IsEnabledBySettings() && m_RemoteEnabled);
}

void PerformanceReporting::Start()
{
    if (m_Active)
        return;
    // Done before the check below, so that a start which is refused still tells the submission
    // limits that the service is off.
    UpdateAnalyticsUse();
    if (!IsEnabledBySettings() || !m_RemoteEnabled)
        return;
    m_Active = true;
    m_SceneLoadTimesConnected = true;
    // The timing callback is in the loader's list while this pointer is set. If another reporter
    // already holds it, the pointer moves to this one and the callback is not added twice.
    if (s_SceneLoadTimeReporter == nullptr)
        AddSceneLoadTimingCallback(&OnSceneLoadTiming);
    s_SceneLoadTimeReporter = this;
    if (!m_ListeningToConfig && m_Host.configStore != nullptr)
    {
        // The reference keeps the store alive for as long as the listener is registered; Stop
        // gives it back.
        m_Host.configStore->Retain();
        m_Host.configStore->RegisterSectionListener(kServiceName, &OnPerformanceSection, this);
        m_ListeningToConfig = true;
    }
    // Without this the first frame would be measured from 0 or from the previous session's last
    // frame.
    m_LastTime = NowSeconds();
    if (ContinuousEvent::Manager* manager = m_Host.continuousEvents)
    {
        auto* factory = new ContinuousEvent::FactoryForFunctorT<unsigned long long>(&FrameDeltaTimeMs);
        manager->RegisterCollector(kFrameTimeCollectorName, factory);
        // Gives up the creator's reference, once the collector has been registered with the
        // factory.
        factory->Release();
        ContinuousEvent::EventDataConfig config;
        config.collectorName = kFrameTimeCollectorName;
        config.period = 300.0f;
        manager->ConfigureEvent(kFrameTimeEventName, true, config);
        // The event has to be configured before it can be found. A missing event, or one whose
        // value type differs, gives null here and the thresholds are skipped.
        if (auto* event = dynamic_cast<ContinuousEvent::EventDataT<unsigned long long>*>(manager->FindEvent(kFrameTimeEventName)))
        {
            // Frame rates written as whole milliseconds, from slow to fast: integer division gives
            // 1000, 250, 142, 66, 33, 22, 16, 11 and 8. The count passed below must match the
            // number of entries.
            static const unsigned long long kThresholds[] = {1000 / 1, 1000 / 4, 1000 / 7, 1000 / 15, 1000 / 30, 1000 / 45, 1000 / 60, 1000 / 90, 1000 / 120};
            event->SetHistogramThresholds(9, kThresholds);
        }
    }
}

void PerformanceReporting::Stop()
{
    if (!m_Active)
        return;
    m_Active = false;
    m_SceneLoadTimesConnected = false;
    // If another reporter has taken the pointer over, the callback now serves that one and must
    // stay in the list.
    if (s_SceneLoadTimeReporter == this)
    {
        RemoveSceneLoadTimingCallback(&OnSceneLoadTiming);
        s_SceneLoadTimeReporter = nullptr;
    }
    if (m_ListeningToConfig)
    {
        // The listener is removed before the reference is released, since that release may be the
        // last one and end the store.
        m_Host.configStore->UnregisterSectionListener(kServiceName, &OnPerformanceSection, this);
        m_Host.configStore->Release();
        m_ListeningToConfig = false;
    }
}

// Changes the remote switch just when the section holds a real boolean. For the section
// "performance", {"performance":{"enabled":false}} turns reporting off, while "enabled":0 or a
// missing section keeps the former value.
void PerformanceReporting::OnPerformanceSection(const void* self, const char* section, const rapidjson::Value& document, bool, bool present)
{
    if (!present || !document.IsObject())
        return;
    auto member = document.FindMember(section);
    if (member == document.MemberEnd() || !member->value.IsObject())
        return;
    auto enabled = member->value.FindMember("enabled");
    if (enabled != member->value.MemberEnd() && enabled->value.IsBool())
        static_cast<PerformanceReporting*>(const_cast<void*>(self))->m_RemoteEnabled = enabled->value.GetBool();
}

void PerformanceReporting::Update()
{
    if (!IsReporting())
        return;
    // Runs before the frame is added, so a changed target first sends off the frames gathered so
    // far and this frame opens the new statistics.
    CheckTargetFrameRate();
    const double now = NowSeconds();
    // The counters start at 0 because the host's function may return without writing them, as the
    // module's does when there is no graphics device.
    uint32_t drawCalls = 0;
    uint32_t batches = 0;
    if (m_Host.frameCounters != nullptr)
        m_Host.frameCounters(drawCalls, batches);
    // The frame's length is the engine clock's distance from the previous update, not the time
    // manager's delta time: updates at 10.000 s and 10.016 s add 0.016 s.
    m_Statistics.AddFrame(static_cast<float>(now - m_LastTime), TargetFrameRate(), drawCalls, batches);
    m_LastTime = now;
}

void PerformanceReporting::CheckTargetFrameRate()
{
    const int32_t target = TargetFrameRate();
    if (target == m_LastTargetFrameRate)
        return;
    const int32_t previous = m_LastTargetFrameRate;
    // Must be stored before sending, because SendRenderingInfo calls this method again. On a
    // change from 60 to 30 the nested call finds 30 equal to 30 and returns; with the old value
    // still in place the two would call each other without end.
    m_LastTargetFrameRate = target;
    RenderingInfoEvent2 event;
    event.Parameters().AddString("ctx_name", "changed_target_frame_rate");
    event.Parameters().AddInt32("ctx_prev_frame_rate", previous);
    SendRenderingInfo(event);
}

void PerformanceReporting::SendRenderingInfo(RenderingInfoEvent2& event)
{
    if (!IsReporting())
        return;
    // A target change not yet noticed goes out first as its own event, taking the statistics with
    // it; this event then holds what is left.
    CheckTargetFrameRate();
    AnalyticsJsonObject parameters = event.Parameters();
    m_Statistics.Write(parameters.GetObject(), parameters.GetAllocator(), TargetFrameRate());
    // Clearing after the write makes each event cover the frames since the one before.
    m_Statistics.Reset();
    if (m_Host.submission != nullptr)
        m_Host.submission->SendEventRecord(event, "perf", 3, false, false);
}

// The scene handlers build their event without asking whether reporting is on; SendRenderingInfo
// drops it if not, and the statistics then stay untouched.
void PerformanceReporting::OnSceneUnloaded(int32_t scene)
{
    RenderingInfoEvent2 event;
    event.Parameters().AddString("ctx_name", "unload_scene");
    event.Parameters().AddString("ctx_scene", SceneName(scene));
    SendRenderingInfo(event);
}

void PerformanceReporting::OnActiveSceneChanged(int32_t previous, int32_t next)
{
    RenderingInfoEvent2 event;
    event.Parameters().AddString("ctx_name", "change_active_scene");
    event.Parameters().AddString("ctx_prev_scene", SceneName(previous));
    event.Parameters().AddString("ctx_new_scene", SceneName(next));
    SendRenderingInfo(event);
}

void PerformanceReporting::OnScenesMerged(int32_t source, int32_t destination)
{
    RenderingInfoEvent2 event;
    event.Parameters().AddString("ctx_name", "merge_scenes");
    event.Parameters().AddString("ctx_scene1", SceneName(source));
    event.Parameters().AddString("ctx_scene2", SceneName(destination));
    SendRenderingInfo(event);
}

void PerformanceReporting::OnSceneLoadedAfterAwake(int32_t scene, int32_t loadMode)
{
    RenderingInfoEvent2 event;
    event.Parameters().AddString("ctx_name", "scene_loaded_after_awake");
    event.Parameters().AddString("ctx_scene", SceneName(scene));
    event.Parameters().AddString("ctx_mode", LoadModeText(loadMode));
    SendRenderingInfo(event);
    // Called on every scene load, but it acts on the first one alone.
    SendStartupTime();
}

// The stage indexes the array directly, so kStartupStageCount itself is out of range. A stage that
// comes again overwrites its earlier time, as the scene stages do on later loads.
void PerformanceReporting::StampStartup(StartupStage stage)
{
    DebugAssert(stage >= 0 && stage < kStartupStageCount);
    m_StartupTimes[stage] = Microseconds(NowSeconds());
}

// States 1, 2 and 3 each stamp their own stage; other values stamp nothing.
void PerformanceReporting::OnSplashScreenStateChanged(int32_t state)
{
    if (state == 1)
        StampStartup(kStartupSplashBegin);
    else if (state == 2)
        StampStartup(kStartupSplashFadingOut);
    else if (state == 3)
        StampStartup(kStartupSplashDone);
}

void PerformanceReporting::SendStartupTime()
{
    if (m_StartupSent)
        return;
    // Set before the reporting check, so the first scene load uses up the one attempt even when
    // nothing can be sent. A later scene is therefore never taken for the end of start-up.
    m_StartupSent = true;
    StampStartup(kStartupSceneDone);
    if (!IsReporting() || m_Host.submission == nullptr)
        return;
    StartupTimeEvent event(m_StartupTimes);
    m_Host.submission->SendEventRecord(event, "perf", 1, false, false);
}

void PerformanceReporting::OnSceneLoadTime(core::string_ref sceneName, int32_t buildIndex, float background, float integrate, float tsIntegrate, float total)
{
    // A negative build index means the scene has no place in the build list, and its times are
    // dropped.
    if (!m_SceneLoadTimesConnected || !IsReporting() || buildIndex < 0 || m_Host.submission == nullptr)
        return;
    SceneLoadTimeEvent event(sceneName, buildIndex, background, integrate, tsIntegrate, total);
    m_Host.submission->SendEventRecord(event, "perf", 1, false, false);
}

// Taking the array by reference makes the compiler check its length. The times are copied, so
// stamps taken afterwards don't alter the event.
StartupTimeEvent::StartupTimeEvent(const uint64_t (&times)[kStartupStageCount]) : BaseAnalyticsEvent("startupTime", kDispatchFlush)
{
    for (int stage = 0; stage < kStartupStageCount; ++stage)
        m_Times[stage] = times[stage];
}

void StartupTimeEvent::WriteFields(AnalyticsJsonObject& object)
{
    // Indexed by StartupStage, so the order must follow the enum. A stage added there without a
    // name here would leave a null pointer at the end of the table.
    static const char* const kNames[kStartupStageCount] = {"gfx_before_init", "gfx_initialized", "gfx_done", "assemblies_done", "domain_done", "first_scene",
                                                           "scene_init", "scene_done", "splash_begin", "splash_fading_out", "splash_done"};
    BaseAnalyticsEvent::WriteFields(object);
    for (int stage = 0; stage < kStartupStageCount; ++stage)
        if (m_Times[stage] != 0)
            object.AddUInt64(kNames[stage], m_Times[stage]);
}

// The name is copied into the event's own string, because a string_ref doesn't keep the caller's
// text alive.
SceneLoadTimeEvent::SceneLoadTimeEvent(core::string_ref sceneName, int32_t sceneIndex, float background, float integrate, float tsIntegrate, float total)
    : BaseAnalyticsEvent("sceneLoadingTime", 0), m_SceneName(sceneName.data(), sceneName.size()), m_SceneIndex(sceneIndex),
      m_Background(Microseconds(background)), m_Integrate(Microseconds(integrate)), m_TsIntegrate(Microseconds(tsIntegrate)), m_Total(Microseconds(total))
{
}

void SceneLoadTimeEvent::WriteFields(AnalyticsJsonObject& object)
{
    BaseAnalyticsEvent::WriteFields(object);
    object.AddString("scene_name", m_SceneName);
    object.AddInt32("scene_index", m_SceneIndex);
    object.AddUInt64("background_time", m_Background);
    object.AddUInt64("integrate_time", m_Integrate);
    object.AddUInt64("ts_integrate_time", m_TsIntegrate);
    object.AddUInt64("total_time", m_Total);
}

const char* PerformanceReporting::LoadModeText(int32_t mode)
{
    static const char* const kTexts[] = {"scene_load", "scene_load_additive", "scene_load_first_scene", "scene_open_editor", "scene_open_editor_playmode",
                                         "scene_open_additive_editor"};
    // The bound 6 is the table's length and must grow with it. Mode 1 gives "scene_load_additive";
    // modes -1 and 6 give the empty text.
    return mode >= 0 && mode < 6 ? kTexts[mode] : "";
}

PerformanceReporting* GetPerformanceReporting()
{
    return s_Instance;
}

void CreatePerformanceReporting(const PerformanceReportingHost& host)
{
    // A second call keeps the existing reporter and ignores the new host.
    if (s_Instance != nullptr)
        return;
    s_Instance = new PerformanceReporting(host);
    s_Instance->RegisterCallbacks();
}

void DestroyPerformanceReporting()
{
    // The destructor empties the player-loop slot while the pointer is still set; clearing it
    // afterwards lets a later create make a new reporter. With no reporter, deleting null does
    // nothing.
    delete s_Instance;
    s_Instance = nullptr;
}
} // namespace NuvroEngine::Analytics
