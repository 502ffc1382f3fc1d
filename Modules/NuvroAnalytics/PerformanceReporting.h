#pragma once
// Performance reporting: frame-time statistics of the running player, sent as a
// "renderingInfo" event (prefix "perf", version 3) whenever the context changes (a scene
// unloaded, loaded, merged or made active, the target frame rate changed), and the
// continuous event "perf.frame_delta_time_ms.v1". It runs between a session's start and
// its stop, while the connect settings enable analytics or performance reporting and the
// remote section "performance" does not switch it off. It also stamps the engine's start-up
// stages from its creation on and sends them once as "startupTime" when the first scene has
// loaded, and each scene load's times as "sceneLoadingTime" (both "perf", version 1).
// Main thread.

#include <cstdint>

#include "Modules/NuvroAnalytics/AnalyticsEvents.h"
#include "Modules/NuvroAnalytics/FrameTimeStatistics.h"
#include "Runtime/Utilities/CoreString.h"

class AnalyticsConfigStore;

namespace NuvroEngine::Analytics
{
namespace ContinuousEvent
{
class Manager;
}
class AnalyticsEventSubmission;
class AnalyticsTimeSource;

// The analytics service's parts the reporter uses, and the engine facts it reads. Null
// services are not used; null functions read the engine (connect settings, target frame
// rate, runtime scene manager, time manager) or give 0 (the draw-call and batch counters).
struct PerformanceReportingHost
{
    AnalyticsEventSubmission* submission = nullptr;
    ContinuousEvent::Manager* continuousEvents = nullptr;
    AnalyticsConfigStore* configStore = nullptr;
    AnalyticsTimeSource* clock = nullptr;
    bool (*isEnabledBySettings)() = nullptr;
    int32_t (*targetFrameRate)() = nullptr;
    void (*frameCounters)(uint32_t& drawCalls, uint32_t& batches) = nullptr;
    // The scene's name; "null" when the handle names no scene.
    core::string (*sceneName)(int32_t handle) = nullptr;
    // The time manager's frame delta time in seconds.
    float (*frameDeltaTime)() = nullptr;
};

// The event of every context change; its parameters are the statistics.
class RenderingInfoEvent2 final : public BaseAnalyticsEventWithParam
{
public:
    RenderingInfoEvent2() : BaseAnalyticsEventWithParam("renderingInfo", 0) {}
};

// The start-up stages, in microseconds of the engine clock; 0 for a stage that never came.
enum StartupStage
{
    kStartupGfxBeforeInit,
    kStartupGfxInitialized,
    kStartupGfxDone,
    kStartupAssembliesDone,
    kStartupDomainDone,
    kStartupFirstScene,
    kStartupSceneInit,
    kStartupSceneDone,
    kStartupSplashBegin,
    kStartupSplashFadingOut,
    kStartupSplashDone,
    kStartupStageCount,
};

class StartupTimeEvent final : public BaseAnalyticsEvent
{
public:
    explicit StartupTimeEvent(const uint64_t (&times)[kStartupStageCount]);
    void WriteFields(AnalyticsJsonObject& object) override;

private:
    uint64_t m_Times[kStartupStageCount];
};

class SceneLoadTimeEvent final : public BaseAnalyticsEvent
{
public:
    // The durations in seconds, as the scene loader measures them.
    SceneLoadTimeEvent(core::string_ref sceneName, int32_t sceneIndex, float background, float integrate, float tsIntegrate, float total);
    void WriteFields(AnalyticsJsonObject& object) override;

private:
    core::string m_SceneName;
    int32_t m_SceneIndex;
    uint64_t m_Background;
    uint64_t m_Integrate;
    uint64_t m_TsIntegrate;
    uint64_t m_Total;
};

class PerformanceReporting
{
public:
    static constexpr const char* kServiceName = "performance";
    static constexpr const char* kFrameTimeEventName = "perf.frame_delta_time_ms.v1";
    static constexpr const char* kFrameTimeCollectorName = "col_frame_delta_time_ms";

    explicit PerformanceReporting(const PerformanceReportingHost& host);
    ~PerformanceReporting();
    PerformanceReporting(const PerformanceReporting&) = delete;
    PerformanceReporting& operator=(const PerformanceReporting&) = delete;

    // The engine events: session changes, scene unloads, active-scene changes and merges,
    // the graphics device's start, and the per-frame update's player-loop slot. Once.
    void RegisterCallbacks();
    void UnregisterCallbacks();

    void Start();
    void Stop();
    void Update();
    void UpdateAnalyticsUse();
    void CheckTargetFrameRate();
    void SendRenderingInfo(RenderingInfoEvent2& event);
    bool IsEnabledBySettings() const;

    void OnSceneUnloaded(int32_t scene);
    void OnActiveSceneChanged(int32_t previous, int32_t next);
    void OnScenesMerged(int32_t source, int32_t destination);
    // Also stamps the end of start-up and sends it at the first call.
    void OnSceneLoadedAfterAwake(int32_t scene, int32_t loadMode);

    void StampStartup(StartupStage stage);
    void OnSplashScreenStateChanged(int32_t state);
    void SendStartupTime();
    // A scene load's report: sent while active, for scenes of the build list.
    void OnSceneLoadTime(core::string_ref sceneName, int32_t buildIndex, float background, float integrate, float tsIntegrate, float total);
    uint64_t GetStartupTime(StartupStage stage) const { return m_StartupTimes[stage]; }
    bool IsStartupSent() const { return m_StartupSent; }

    bool IsActive() const { return m_Active; }
    bool IsRemoteEnabled() const { return m_RemoteEnabled; }
    const FrameTimeStatistics& GetFrameStatistics() const { return m_Statistics; }

    // "scene_load", "scene_load_additive", ...; empty for a mode outside the table.
    static const char* LoadModeText(int32_t mode);

private:
    static void OnPerformanceSection(const void* self, const char* section, const rapidjson::Value& document, bool fromResponse, bool present);
    bool IsReporting() const;
    int32_t TargetFrameRate() const;
    core::string SceneName(int32_t handle) const;
    double NowSeconds() const;

    PerformanceReportingHost m_Host;
    bool m_CallbacksRegistered = false;
    bool m_Active = false;
    bool m_ListeningToConfig = false;
    bool m_RemoteEnabled = true;
    FrameTimeStatistics m_Statistics;
    int32_t m_LastTargetFrameRate = 0;
    double m_LastTime = 0.0;
    bool m_StartupSent = false;
    bool m_SceneLoadTimesConnected = false;
    uint64_t m_StartupTimes[kStartupStageCount] = {};
};

// The one instance the engine module makes; null before it and after its end.
PerformanceReporting* GetPerformanceReporting();
void CreatePerformanceReporting(const PerformanceReportingHost& host);
void DestroyPerformanceReporting();
} // namespace NuvroEngine::Analytics
