#pragma once
// The data producer collects queued analytics events into event containers: a container
// holds the events of one session header and one group header and is flushed by count,
// by age, on request, at a session change and at pause and stop. A flushed container is
// saved under the archive folder and handed to the dispatcher.
//
// The add, flush and flush-check jobs run on the "CloudJob" queue one at a time; the
// main thread's calls only schedule them and touch the state, the limits, the session
// header (under the mutex), the timer and its expired flag (atomics).

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "Modules/NuvroAnalytics/DataDispatcher.h"
#include "Modules/NuvroAnalytics/EventContainer.h"

namespace NuvroEngine::Analytics
{
class AnalyticsEventRecord;
class AnalyticsTimeSource;
class CloudJobQueue;

class DataProducer
{
public:
    enum State : int32_t
    {
        kStateStopped = 0,
        kStateRunning = 1,
        kStatePaused = 2,
        kStateReady = 3,
    };
    static constexpr int kNoSlot = 2;

    explicit DataProducer(AnalyticsTimeSource& timeSource);
    DataProducer(const DataProducer&) = delete;
    DataProducer& operator=(const DataProducer&) = delete;

    void SetListener(IDataProducerListener* listener) { m_Listener = listener; }
    bool Initialize(const std::string& archiveFolder, CloudJobQueue* queue);
    void SetSessionHeader(const std::string& header);
    bool Begin(const std::string& sessionHeader, int32_t maxNumInQueue, int32_t maxTimeoutInSec);
    bool Pause();
    bool Stop();
    bool Shutdown();
    // Takes a reference on the event while it waits for its add job.
    bool QueueEvent(AnalyticsEventRecord* event);
    void RequestFlush();
    void CheckFlushTimer();
    void WriteStats(AnalyticsJsonWriter& writer);

    State GetState() const { return m_State.load(); }
    int32_t GetFlushTimer() const { return m_Timer.load(); }
    // Worker-side counters; read by tests once the queue is idle.
    uint64_t GetQueuedEvents() const { return m_QueuedEvents; }
    uint64_t GetArchivedRecentContainers() const { return m_ArchivedRecentContainers; }
    uint64_t GetDroppedEvents() const { return m_DroppedEvents; }

private:
    static void AddJob(void* event);
    static void FlushJob(void* producer);
    static void FlushCheckJob(void* producer);
    void Add(AnalyticsEventRecord& event);
    void Flush();
    void FlushCheck();

    AnalyticsTimeSource& m_TimeSource;
    IDataProducerListener* m_Listener = nullptr;
    CloudJobQueue* m_Queue = nullptr;
    std::atomic<State> m_State{kStateStopped};
    std::atomic<int32_t> m_MaxNumInQueue{0};
    std::atomic<int32_t> m_MaxTimeoutInSec{0};
    std::atomic<bool> m_HeaderChanged{false};
    std::mutex m_Mutex;
    std::string m_SessionHeader;
    EventContainer m_Slots[2];
    int m_CurrentSlot = kNoSlot;
    std::atomic<int32_t> m_Timer{0};
    std::atomic<bool> m_TimerExpired{false};
    std::atomic<uint32_t> m_FirstEventTime{0};
    uint64_t m_QueuedEvents = 0;
    uint64_t m_ArchivedRecentContainers = 0;
    uint64_t m_DroppedEvents = 0;
    std::map<std::string, uint64_t> m_EventNameCounts;
};
} // namespace NuvroEngine::Analytics
