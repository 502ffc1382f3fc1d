#pragma once
// The one live analytics core of the engine, over the real dispatcher service: the core
// drives it through the dispatcher interface and is its listener. The service's answers
// (the cached and the downloaded configuration) arrive on its worker and the web threads,
// and the core posts them to the main thread: the configuration's section listeners (the
// core's, the service object's, performance reporting's) then run where their owners read
// what they write.


#include "Modules/NuvroAnalytics/AnalyticsCoreStats.h"
#include "Modules/NuvroAnalytics/DispatcherService.h"
#include "Modules/NuvroAnalytics/NuvroAnalytics.h"

namespace NuvroEngine::Analytics
{
class CoreDispatcherService final : public IAnalyticsDispatcherService
{
public:
    explicit CoreDispatcherService(AnalyticsTimeSource& time, uint32_t workerCount = 1) : m_Service(time, workerCount) {}

    DispatcherService& GetService() { return m_Service; }

    bool IsStarted() const override { return m_Service.IsStarted(); }
    bool Start(const std::string& projectIdentifier, uint32_t flags) override { return m_Service.Start(projectIdentifier, flags); }
    void Stop() override { m_Service.Stop(); }
    void SetListener(IDispatcherServiceListener* listener) override { m_Service.SetListener(listener); }
    void RemoveListener(IDispatcherServiceListener* listener) override { m_Service.RemoveListener(listener); }
    void BeginProducing(const std::string& sessionHeader, int32_t maxNumInQueue, int32_t maxTimeoutInSec) override
    {
        m_Service.BeginProducing(sessionHeader, maxNumInQueue, maxTimeoutInSec);
    }
    void SetSessionHeader(const std::string& sessionHeader) override { m_Service.GetProducer().SetSessionHeader(sessionHeader); }
    void PauseProducing() override { m_Service.PauseProducing(); }
    void StopProducing() override { m_Service.StopProducing(); }
    void StartNewSession() override { m_Service.ResetRetrySchedule(); }
    bool QueueEvent(AnalyticsEventRecord* event) override { return m_Service.QueueEvent(event); }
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
    void WriteStats(AnalyticsJsonWriter& writer) override { m_Service.WriteStats(writer); }

private:
    DispatcherService m_Service;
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
