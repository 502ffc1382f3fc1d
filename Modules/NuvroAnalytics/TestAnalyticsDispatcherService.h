#pragma once
// The dispatcher service as the analytics core drives it, for tests: it notes every call
// in order, keeps a reference on every queued event (or only counts them) and remembers
// the last configuration request and session header. Its listener is only asked for the
// final statistics when it stops: tests hand the other answers to the core themselves.

#include <map>
#include <string>
#include <vector>

#include "Modules/NuvroAnalytics/AnalyticsCore.h"
#include "Modules/NuvroAnalytics/AnalyticsEventRecord.h"

namespace NuvroEngine::Analytics
{
class TestAnalyticsDispatcherService final : public IAnalyticsDispatcherService
{
public:
    ~TestAnalyticsDispatcherService() override
    {
        for (AnalyticsEventRecord* event : events)
            event->Release();
    }

    bool IsStarted() const override { return started; }
    bool Start(const std::string& project, uint32_t flags) override
    {
        calls.push_back("Start " + project + " " + std::to_string(flags));
        started = true;
        return true;
    }
    // As the service does while it stops, asks its listener for the final statistics.
    void Stop() override
    {
        calls.push_back("Stop");
        if (listener != nullptr)
            statsQueued = listener->OnDispatcherStatsRequested();
        started = false;
    }
    void SetListener(IDispatcherServiceListener* replacement) override { listener = replacement; }
    void RemoveListener(IDispatcherServiceListener* removed) override
    {
        if (listener == removed)
            listener = nullptr;
    }
    void WriteStats(AnalyticsJsonWriter& writer) override
    {
        writer.Key("config_response");
        writer.Int(200);
    }
    void BeginProducing(const std::string& header, int32_t maxNumInQueue, int32_t maxTimeoutInSec) override
    {
        sessionHeader = header;
        calls.push_back("BeginProducing " + std::to_string(maxNumInQueue) + " " + std::to_string(maxTimeoutInSec));
    }
    void SetSessionHeader(const std::string& header) override
    {
        sessionHeader = header;
        calls.push_back("SetSessionHeader");
    }
    void PauseProducing() override { calls.push_back("PauseProducing"); }
    void StopProducing() override { calls.push_back("StopProducing"); }
    void StartNewSession() override { calls.push_back("StartNewSession"); }
    bool QueueEvent(AnalyticsEventRecord* event) override
    {
        ++queuedCount;
        if (!keepEvents)
            return true;
        event->AddRef();
        events.push_back(event);
        return true;
    }
    void Flush() override { calls.push_back("Flush"); }
    void BeginDispatching(const DispatcherConfig& config, const Headers& headers) override
    {
        dispatcherConfig = config;
        extraHeaders = headers;
        calls.push_back("BeginDispatching");
    }
    void EndDispatching() override { calls.push_back("EndDispatching"); }
    void SetDataKind(int32_t kind) override { dataKind = kind; }
    void LoadCachedConfig() override { calls.push_back("LoadCachedConfig"); }
    void RequestConfig(const std::string& url, const Headers& headers, const std::string& body) override
    {
        configUrl = url;
        configHeaders = headers;
        configBody = body;
        calls.push_back("RequestConfig");
    }
    void WriteFile(const std::string& name, const std::string& text) override
    {
        files[name] = text;
    }
    bool ReadFile(const std::string& name, std::string& text) override
    {
        auto file = files.find(name);
        if (file == files.end())
            return false;
        text = file->second;
        return true;
    }

    std::vector<std::string> EventTypes() const
    {
        std::vector<std::string> types;
        for (const AnalyticsEventRecord* event : events)
            types.push_back(event->GetTypeName());
        return types;
    }
    bool Called(const std::string& call) const
    {
        for (const std::string& made : calls)
            if (made == call)
                return true;
        return false;
    }

    bool started = false;
    bool keepEvents = true;
    int32_t dataKind = 0; // none given yet
    size_t queuedCount = 0;
    IDispatcherServiceListener* listener = nullptr;
    int statsQueued = 0; // the listener's answer at the last stop
    std::vector<std::string> calls;
    std::vector<AnalyticsEventRecord*> events;
    std::string sessionHeader;
    DispatcherConfig dispatcherConfig;
    Headers extraHeaders;
    std::string configUrl;
    Headers configHeaders;
    std::string configBody;
    std::map<std::string, std::string> files;
};
} // namespace NuvroEngine::Analytics
