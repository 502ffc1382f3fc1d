#pragma once
// The analytics core's single entry to everything that leaves the device or lives in
// the analytics folder: it owns the "CloudJob" worker, the data producer with its event
// containers, the data dispatcher, the folder layout, the download of the remote
// configuration with its ETag, and small file operations. Its folders lie under
// <persistent data path>/Nuvro/<project>/<service name> (the temporary cache path when
// the persistent one is empty), the containers in "ArchivedEvents" below.
//
// Threads: the main thread starts, stops and updates it; downloads and file reads run
// from "CloudJob" jobs; download completions arrive on the web request's thread. The
// listener is called on those threads from Start to Stop; replacing it, removing it and
// Stop wait for the calls under way (DispatcherListenerSlot.h), so a listener may be
// destroyed once it was removed or the service stopped. Stop stays on the main thread: from
// a call on the worker it would wait for that worker to end.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Modules/NuvroAnalytics/CloudJobQueue.h"
#include "Modules/NuvroAnalytics/DataDispatcher.h"
#include "Modules/NuvroAnalytics/DataProducer.h"
#include "Modules/NuvroAnalytics/DispatcherListenerSlot.h"
#include "Modules/NuvroAnalytics/RestClient.h"

namespace NuvroEngine::Analytics
{
class AnalyticsEventRecord;
class AnalyticsTimeSource;

typedef std::vector<std::pair<std::string, std::string>> DispatcherHeaders;

class DispatcherService final : public IRestDownloaderListener, public IDataDispatcherListener
{
public:
    enum ServiceKind : int32_t
    {
        kUnknownType = 0,
        kAnalytics = 1,
        kEditor = 2,
    };
    static constexpr size_t kReadBufferSize = 2048;
    // Start flags.
    static constexpr uint32_t kClearArchive = 1;
    static constexpr uint32_t kClearBase = 2;

    // The worker count is 1 in the engine; tests may make the queue without a worker
    // and run its jobs themselves.
    explicit DispatcherService(AnalyticsTimeSource& timeSource, uint32_t workerCount = 1);
    ~DispatcherService() override;
    DispatcherService(const DispatcherService&) = delete;
    DispatcherService& operator=(const DispatcherService&) = delete;

    void SetServiceKind(int32_t kind);
    void SetListener(IDispatcherServiceListener* listener) { m_Listener.Set(listener); }
    IDispatcherServiceListener* GetListener() const { return m_Listener.Get(); }
    void RemoveListener(IDispatcherServiceListener* listener) { m_Listener.Remove(listener); }
    // The data paths to use instead of the application's (tests).
    void SetDataPaths(const std::string& persistentPath, const std::string& temporaryCachePath);

    // False when started, or when the project identifier would lead out of the
    // service's folder (a separator or a dot name).
    bool Start(const std::string& projectIdentifier, uint32_t flags);
    bool Stop();
    void Update();

    bool BeginProducing(const std::string& sessionHeader, int32_t maxNumInQueue, int32_t maxTimeoutInSec);
    bool PauseProducing();
    bool StopProducing();
    bool QueueEvent(AnalyticsEventRecord* event);
    bool Flush();
    bool BeginDispatching(const DispatcherConfig& config, const DispatcherHeaders& extraHeaders);
    bool EndDispatching();
    void ResetRetrySchedule();

    bool DownloadFile(const std::string& name, const std::string& url, const DispatcherHeaders& headers, const std::string& body);
    bool WriteFile(const std::string& name, const void* data, uint64_t length);
    bool ReadFile(const std::string& name, std::string& text);
    bool ReadFileAsync(const std::string& name);
    void WriteStats(AnalyticsJsonWriter& writer);

    int OnDispatcherStopping() override;
    void OnBeforeSend(const std::string& body, const std::string& url, uint32_t attempt) override;
    void OnResponse(const std::string& body, const std::string& url, uint32_t attempt, int32_t status) override;
    void OnContainerReceived(const std::string& sessionHeader, const std::vector<std::string>& events, std::vector<uint32_t> flags) override;
    void OnDownloadDone(RestDownloader& downloader) override;

    bool IsStarted() const { return m_Started.load(); }
    const std::string& GetServiceName() const { return m_ServiceName; }
    const std::string& GetBaseFolder() const { return m_BaseFolder; }
    const std::string& GetArchiveFolder() const { return m_ArchiveFolder; }
    DataProducer& GetProducer() { return m_Producer; }
    DataDispatcher& GetDispatcher() { return m_Dispatcher; }
    CloudJobQueue& GetQueue() { return m_Queue; }
    int32_t GetConfigResponse() const { return m_ConfigResponse.load(); }

private:
    static void ReadFileJob(void* record);
    std::string PathOf(const std::string& name) const { return m_BaseFolder + "/" + name; }
    void AbandonDownload();

    AnalyticsTimeSource& m_TimeSource;
    int32_t m_ServiceKind = kUnknownType;
    std::string m_ServiceName = "UnknownType";
    std::string m_ProjectIdentifier;
    std::string m_BaseFolder;
    std::string m_ArchiveFolder;
    bool m_HasDataPaths = false;
    std::string m_PersistentPath;
    std::string m_TemporaryCachePath;
    DispatcherConfig m_Config;
    CloudJobQueue m_Queue;
    DataProducer m_Producer;
    DataDispatcher m_Dispatcher;
    std::unique_ptr<char[]> m_ReadBuffer;
    std::atomic<bool> m_Started{false};
    std::atomic<int32_t> m_ConfigResponse{0};
    std::atomic<uint64_t> m_DownloadStartMs{0};
    std::atomic<uint64_t> m_ConfigTimeMs{0};
    // Taken by the completion while it uses the download, and by whoever replaces or
    // deletes it.
    std::mutex m_DownloadMutex;
    std::unique_ptr<WebFileDownloader> m_Download;
    std::string m_DownloadName;
    std::vector<std::unique_ptr<WebFileDownloader>> m_AbandonedDownloads;
    DispatcherListenerSlot m_Listener;
};
} // namespace NuvroEngine::Analytics
