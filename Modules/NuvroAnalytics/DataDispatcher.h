#pragma once
// The data dispatcher sends queued analytics events to the analytics service. It packs
// the events of one or more event containers (archived by earlier runs, or handed over
// by this run's producer) into one HTTP POST within an event and a byte budget, sends it
// through its own REST client, deletes the delivered containers, retries failures after
// the waits of a retry schedule, pauses long runs of back-to-back requests, drops
// containers that are too old, and keeps statistics. It writes nothing to the log.
//
// Every step runs as a job on the "CloudJob" queue; the main thread only begins, ends
// and shuts it down and checks its wait once per frame; the response arrives on the
// thread that completes the web request and is handed on as a step job. The values
// those threads share are atomics; the response maps, which the response writes and the
// statistics read, are guarded by a mutex of their own.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Modules/NuvroAnalytics/EventContainer.h"
#include "Modules/NuvroAnalytics/RestClient.h"

namespace NuvroEngine::Analytics
{
class AnalyticsTimeSource;
class CloudJobQueue;

struct DispatcherConfig
{
    int32_t format = 1;
    uint32_t maxKilobytesInGroup = 1;
    uint32_t maxNumInGroup = 1;
    uint32_t archivedSessionExpiryTimeInSec = 2592000;
    uint32_t maxContinuousRequest = 20;
    uint32_t maxContinuousRequestTimeoutInSec = 60;
    std::string headerKey = "header";
    std::string commonKey = "common";
    std::string eventsKey = "events";
    std::string format1Url;
    std::string format2Url;
    std::vector<int32_t> retrySchedule;
};

class IDataProducerListener
{
public:
    virtual void OnContainerStarted(EventContainer& container) = 0;
    virtual void OnContainerReady(EventContainer& container) = 0;
    virtual ~IDataProducerListener() = default;
};

class IDataDispatcherListener
{
public:
    // 1 when a final report was queued: the dispatcher then works on until it is out.
    virtual int OnDispatcherStopping() = 0;
    virtual void OnBeforeSend(const std::string& body, const std::string& url, uint32_t attempt) = 0;
    virtual void OnResponse(const std::string& body, const std::string& url, uint32_t attempt, int32_t status) = 0;
    virtual void OnContainerReceived(const std::string& sessionHeader, const std::vector<std::string>& events, std::vector<uint32_t> flags) = 0;
    virtual ~IDataDispatcherListener() = default;
};

typedef rapidjson::Writer<rapidjson::StringBuffer> AnalyticsJsonWriter;

class DataDispatcher final : public IDataProducerListener, public IRestDownloaderListener
{
public:
    enum State : int32_t
    {
        kStateStopped = 0,
        kStateRunning = 1,
        kStateReady = 3,
    };
    enum ScanState : int32_t
    {
        kNotScanned = 0,
        kScanning = 1,
        kScanned = 2,
    };
    enum Step : int32_t
    {
        kStepIdle = 0,
        kStepSending = 1,
        kStepWaiting = 2,
        kStepFinished = 3,
        kStepStopped = 4,
    };
    enum Result : int32_t
    {
        kResultNone = 0,
        kResultDone = 1,
        kResultRetry = 2,
        // Reasons a build stops; they only end the build loop.
        kResultBuildFull = 3,
        kResultBuildSplit = 4,
    };
    static constexpr uint32_t kDefaultWaitSeconds = 60;
    static constexpr uint32_t kAbortTimeoutSeconds = 2;

    // What the stop protocol calls between its polls; the default sleeps 1 ms. Tests
    // replace it to step their clock.
    typedef void (*PollPause)(void* userData);

    explicit DataDispatcher(AnalyticsTimeSource& timeSource);
    ~DataDispatcher() override;
    DataDispatcher(const DataDispatcher&) = delete;
    DataDispatcher& operator=(const DataDispatcher&) = delete;

    void SetListener(IDataDispatcherListener* listener) { m_Listener = listener; }
    void SetPollPause(PollPause pause, void* userData)
    {
        m_PollPause = pause;
        m_PollPauseData = userData;
    }

    bool Initialize(const std::string& archiveFolder, char* buffer, size_t bufferSize, CloudJobQueue* queue);
    // The configuration is read again at every step; the headers stay on every request.
    bool Begin(const DispatcherConfig* config, const std::vector<std::pair<std::string, std::string>>& extraHeaders);
    bool End();
    // Blocks until the worker brought the step to Stopped.
    bool Shutdown();
    void ResetRetrySchedule();
    void CheckRetryTimer();
    void WriteStats(AnalyticsJsonWriter& writer);

    void OnContainerStarted(EventContainer& container) override;
    void OnContainerReady(EventContainer& container) override;
    void OnDownloadDone(RestDownloader& downloader) override;

    State GetState() const { return m_State.load(); }
    Step GetStep() const { return m_StepValue.load(); }
    ScanState GetScanState() const { return m_ScanState; }
    // Whether a wait is pending, and its length in seconds.
    uint32_t GetWaitLength() const { return static_cast<uint32_t>(m_Wait.load()); }
    uint32_t GetRetryIndex() const { return m_RetryIndex.load(); }

    struct Statistics
    {
        uint64_t foundPastContainers = 0;
        uint64_t receivedRecentContainers = 0;
        uint64_t dispatchedBytes = 0;
        uint64_t minDispatchedBytes = 0;
        uint64_t maxDispatchedBytes = 0;
        uint64_t dispatchedEvents = 0;
        uint64_t minDispatchedEvents = 0;
        uint64_t maxDispatchedEvents = 0;
        uint64_t dispatchedContainers = 0;
        uint64_t dispatchedSessions = 0;
        uint64_t maxRetries = 0;
        uint64_t sessions = 0;
        uint64_t containers = 0;
        uint64_t events = 0;
        uint64_t badContainers = 0;
        uint64_t expiredContainers = 0;
        uint64_t badEvents = 0;
        uint64_t droppedBadEvents = 0;
        uint64_t droppedContainers = 0;
        uint64_t maxContinuousRequest = 0;
        uint64_t continuousLimitReached = 0;
    };
    // Read on the worker (or in tests once it is idle).
    const Statistics& GetStatistics() const { return m_Stats; }

private:
    struct Request
    {
        int32_t format = 0;
        std::string url;
        std::string body;
        std::string containerName;
        std::string sessionHeader;
        std::string groupHeader;
        std::string events;
        uint32_t attempts = 0;
        uint32_t eventCount = 0;
        uint32_t invalidCount = 0;
        uint32_t sessionValue = 0;
        uint32_t expiredCount = 0;
        uint32_t failedLoadCount = 0;
        std::vector<std::string> consumed;
    };

    static void StepJob(void* dispatcher);
    static void AbortJob(void* dispatcher);
    void ScheduleStep();
    void RunStep();
    void TakeConfig();
    int32_t BuildAndSend(uint32_t expired);
    void BuildRequest();
    void AppendEvents(const EventContainer& reader, size_t start, size_t take, uint64_t byteBudget, uint64_t& bytes, uint32_t& appended, uint32_t& skipped);
    void MakeBody();
    void SetRequestHeaders();
    void SendAttempt();
    void AccountSuccess();
    void StartRetryWait();
    int32_t RetryAfterWait();
    EventContainer* NextContainer();
    bool NextName(std::string& name);
    void AdvancePosition();
    void DeleteContainer(const std::string& name);
    bool IsExpired(uint32_t creationTime);
    void StartWait(uint32_t seconds);
    uint32_t GetWaitStart() const { return static_cast<uint32_t>(m_Wait.load() >> 32); }

    AnalyticsTimeSource& m_TimeSource;
    IDataDispatcherListener* m_Listener = nullptr;
    std::string m_ArchiveFolder;
    CloudJobQueue* m_Queue = nullptr;
    char* m_Buffer = nullptr;
    size_t m_BufferSize = 0;

    std::atomic<State> m_State{kStateStopped};
    ScanState m_ScanState = kNotScanned;
    std::atomic<Step> m_StepValue{kStepIdle};
    std::atomic<int32_t> m_Result{kResultNone};
    std::atomic<int32_t> m_ResponseStatus{0};

    // The main thread's configuration (for the retry schedule's first wait), and the
    // copy of it with the extra headers that the next step hands to the worker.
    const DispatcherConfig* m_SharedConfig = nullptr;
    std::mutex m_ConfigMutex;
    DispatcherConfig m_SharedCopy;
    bool m_SharedCopyValid = false;
    std::vector<std::pair<std::string, std::string>> m_PendingHeaders;
    DispatcherConfig m_Config;
    bool m_HasConfig = false;

    Request m_Request;
    EventContainer* m_Reader = nullptr;
    EventContainer m_ReadContainer;
    std::vector<std::string> m_Listing;
    size_t m_ListingPosition = 0;
    std::vector<std::string> m_ReadyQueue;
    std::string m_LiveContainer;

    std::atomic<uint32_t> m_RetryIndex{0};
    // The wait start (seconds, high half) and length (seconds, low half; 0 = none),
    // changed together by the main thread and the worker.
    std::atomic<uint64_t> m_Wait{0};
    uint32_t m_BackToBack = 0;
    std::atomic<uint64_t> m_RequestStartMs{0};
    bool m_AskedAtStop = false;
    uint32_t m_LastSessionSeen = 0;
    uint32_t m_LastSessionDispatched = 0;
    uint64_t m_PendingExpired = 0;

    WebRequestRestClient m_Client;
    RestDownloader m_Downloader;

    Statistics m_Stats;
    std::mutex m_ResponseMutex;
    std::map<int32_t, uint32_t> m_Responses;
    std::map<int32_t, uint32_t> m_ShortestResponse;
    std::map<int32_t, uint32_t> m_LongestResponse;
    int32_t m_LastResponse = 0;

    PollPause m_PollPause = nullptr;
    void* m_PollPauseData = nullptr;
};
} // namespace NuvroEngine::Analytics
