#pragma once
// The one live analytics core of the engine, over the real dispatcher service: the core
// drives it through the dispatcher interface, and the service's answers (the cached and the
// downloaded configuration) come back to the core through its listener. They arrive on the
// service's worker and the web threads, so they are posted to the main thread and reach the
// core there: the configuration's section listeners (the core's, the service object's,
// performance reporting's) then run where their owners read what they write.

#include <atomic>
#include <memory>
#include <mutex>

#include "Modules/NuvroAnalytics/AnalyticsCoreStats.h"
#include "Modules/NuvroAnalytics/DispatcherService.h"
#include "Modules/NuvroAnalytics/NuvroAnalytics.h"

namespace NuvroEngine::Analytics
{
class CoreDispatcherService final : public IAnalyticsDispatcherService, public IDispatcherServiceListener
{
public:
    typedef void (*Poster)(void (*job)(void*), void* data);
    // `post` hands a job to the main thread; null: the main thread's job queue.
    explicit CoreDispatcherService(AnalyticsTimeSource& time, uint32_t workerCount = 1, Poster post = nullptr);
    ~CoreDispatcherService() override;

    void SetCore(AnalyticsCoreStats* core)
    {
        m_Core.store(core);
        m_Target->store(core);
    }
    DispatcherService& GetService() { return m_Service; }

    bool IsStarted() const override { return m_Service.IsStarted(); }
    bool Start(const std::string& projectIdentifier, uint32_t flags) override;
    void Stop() override { m_Service.Stop(); }
    void BeginProducing(const std::string& sessionHeader, int32_t maxNumInQueue, int32_t maxTimeoutInSec) override
    {
        m_Service.BeginProducing(sessionHeader, maxNumInQueue, maxTimeoutInSec);
    }
    void SetSessionHeader(const std::string& sessionHeader) override { m_Service.GetProducer().SetSessionHeader(sessionHeader); }
    void PauseProducing() override { m_Service.PauseProducing(); }
    void StopProducing() override { m_Service.StopProducing(); }
    void StartNewSession() override { m_Service.ResetRetrySchedule(); }
    void QueueEvent(AnalyticsEventRecord* event) override { m_Service.QueueEvent(event); }
    void Flush() override { m_Service.Flush(); }
    void BeginDispatching(const DispatcherConfig& config, const Headers& extraHeaders) override { m_Service.BeginDispatching(config, extraHeaders); }
    void EndDispatching() override { m_Service.EndDispatching(); }
    void LoadCachedConfig() override { m_Service.ReadFileAsync("config"); }
    void RequestConfig(const std::string& url, const Headers& headers, const std::string& body) override
    {
        m_Service.DownloadFile("config", url, headers, body);
    }
    void WriteFile(const std::string& name, const std::string& text) override { m_Service.WriteFile(name, text.data(), text.size()); }
    bool ReadFile(const std::string& name, std::string& text) override { return m_Service.ReadFile(name, text); }
    void Update() override { m_Service.Update(); }
    void SetDataKind(int32_t kind) override { m_Service.SetServiceKind(kind); }

    void OnConfigDownloaded(const std::string& path, const std::string& etag, bool modified, int32_t status) override;
    void OnConfigLoaded(const std::string& name, const std::string& text, bool success) override;
    void PermitDispatcherStats(const AnalyticsEventPermit& permit) override;
    // On the worker while the dispatcher stops: 1 when the permitted "dispatcherStats"
    // event was handed to the producer (flush at once, accepted although it has stopped).
    int OnDispatcherStatsRequested() override;

private:
    struct Answer;
    static void Deliver(void* answer);

    DispatcherService m_Service;
    Poster m_Post;
    std::atomic<AnalyticsCoreStats*> m_Core{nullptr};
    // Answers posted before the core was let go are dropped when they run.
    std::shared_ptr<std::atomic<AnalyticsCoreStats*>> m_Target = std::make_shared<std::atomic<AnalyticsCoreStats*>>(nullptr);
    // Given by the main thread, taken by the worker.
    std::mutex m_StatsMutex;
    bool m_HasStatsPermit = false;
    AnalyticsEventPermit m_StatsPermit;
};

// The engine's facts the core reads: the connect settings with the player and build
// settings, and whether the run is interactive.
bool ReadEngineConnectSettings(AnalyticsCoreHost::ConnectSettings& settings);
bool IsInteractiveRun();

// Creates the analytics object once (the given host's device probes are kept; the engine
// fills the rest) and attaches its hooks, with its remote-settings notices (queued to the
// main thread's job queue unless they say otherwise); Destroy detaches and destroys it.
void CreateGlobalAnalytics(const AnalyticsCoreHost& host, const RemoteSettingsNotices& notices = RemoteSettingsNotices());
void DestroyGlobalAnalytics();
NuvroAnalytics* GetGlobalAnalytics();
} // namespace NuvroEngine::Analytics
