#include "Modules/NuvroAnalytics/DataProducer.h"

#include "Modules/NuvroAnalytics/AnalyticsEventRecord.h"
#include "Modules/NuvroAnalytics/AnalyticsTimeSource.h"
#include "Modules/NuvroAnalytics/CloudJobQueue.h"

namespace NuvroEngine::Analytics
{
DataProducer::DataProducer(AnalyticsTimeSource& timeSource) : m_TimeSource(timeSource)
{
    for (EventContainer& slot : m_Slots)
        slot.SetTimeSource(&timeSource);
}

bool DataProducer::Initialize(const std::string& archiveFolder, CloudJobQueue* queue)
{
    if (m_State.load() != kStateStopped)
        return false;
    m_Queue = queue;
    m_CurrentSlot = kNoSlot;
    for (EventContainer& slot : m_Slots)
    {
        slot.Reset();
        slot.SetOwner(this);
        slot.SetFolder(archiveFolder);
    }
    m_QueuedEvents = 0;
    m_ArchivedRecentContainers = 0;
    m_DroppedEvents = 0;
    m_EventNameCounts.clear();
    m_State.store(kStateReady);
    return true;
}

void DataProducer::SetSessionHeader(const std::string& header)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_SessionHeader = header;
    m_HeaderChanged.store(true);
}

bool DataProducer::Begin(const std::string& sessionHeader, int32_t maxNumInQueue, int32_t maxTimeoutInSec)
{
    const State state = m_State.load();
    if (state == kStateStopped)
        return false;
    if (state == kStateRunning)
        return true;
    m_MaxNumInQueue.store(maxNumInQueue);
    m_MaxTimeoutInSec.store(maxTimeoutInSec);
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_SessionHeader = sessionHeader;
    }
    m_Timer.store(0);
    m_TimerExpired.store(false);
    m_HeaderChanged.store(true);
    m_State.store(kStateRunning);
    m_Queue->Schedule(&DataProducer::FlushCheckJob, this);
    return true;
}

bool DataProducer::Pause()
{
    State expected = kStateRunning;
    return m_State.compare_exchange_strong(expected, kStatePaused);
}

bool DataProducer::Stop()
{
    State state = m_State.load();
    if (state != kStateRunning && state != kStatePaused)
        return false;
    if (!m_State.compare_exchange_strong(state, kStateReady))
        return false;
    m_Queue->Schedule(&DataProducer::FlushCheckJob, this);
    return true;
}

bool DataProducer::Shutdown()
{
    if (m_State.exchange(kStateStopped) == kStateStopped)
        return false;
    m_Queue->Schedule(&DataProducer::FlushCheckJob, this);
    return true;
}

bool DataProducer::QueueEvent(AnalyticsEventRecord* event)
{
    if (event == nullptr || m_Queue == nullptr)
        return false;
    const State state = m_State.load();
    if (state != kStateRunning && state != kStatePaused && (event->GetFlags() & AnalyticsEventRecord::kAlwaysAccept) == 0)
        return false;
    event->SetOwner(this);
    event->AddRef();
    m_Queue->Schedule(&DataProducer::AddJob, event);
    return true;
}

void DataProducer::RequestFlush()
{
    if (m_Queue != nullptr)
        m_Queue->Schedule(&DataProducer::FlushJob, this);
}

void DataProducer::CheckFlushTimer()
{
    const int32_t timer = m_Timer.load();
    if (timer == 0 || m_State.load() != kStateRunning)
        return;
    if (static_cast<int32_t>(m_TimeSource.GetNowSeconds() - m_FirstEventTime.load()) < timer)
        return;
    int32_t expected = timer;
    if (!m_Timer.compare_exchange_strong(expected, 0))
        return;
    m_TimerExpired.store(true);
    m_Queue->Schedule(&DataProducer::FlushCheckJob, this);
}

void DataProducer::AddJob(void* data)
{
    AnalyticsEventRecord* event = static_cast<AnalyticsEventRecord*>(data);
    static_cast<DataProducer*>(event->GetOwner())->Add(*event);
    event->Release();
}

void DataProducer::FlushJob(void* producer)
{
    static_cast<DataProducer*>(producer)->Flush();
}

void DataProducer::FlushCheckJob(void* producer)
{
    static_cast<DataProducer*>(producer)->FlushCheck();
}

void DataProducer::Add(AnalyticsEventRecord& event)
{
    const int32_t marker = event.GetVersionMarker();
    std::string group;
    if (marker == AnalyticsEventRecord::kRawEvent)
        group = "3|" + event.GetDispatcherText();
    else if (marker == AnalyticsEventRecord::kLineFormat)
        group = "2";
    for (;;)
    {
        if (m_CurrentSlot == kNoSlot)
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            int free = kNoSlot;
            for (int slot = 0; slot < 2 && free == kNoSlot; ++slot)
                if (!m_Slots[slot].IsInUse())
                    free = slot;
            if (free == kNoSlot)
            {
                // Both containers wait for the dispatcher.
                ++m_DroppedEvents;
                return;
            }
            m_CurrentSlot = free;
            m_Slots[free].SetInUse(true);
            m_Slots[free].SetSessionHeader(m_SessionHeader);
            m_HeaderChanged.store(false);
        }
        EventContainer& container = m_Slots[m_CurrentSlot];
        if (!group.empty() || !container.GetGroupHeader().empty())
        {
            if (container.GetEventCount() == 0)
            {
                if (container.GetGroupHeader() != group)
                    container.SetGroupHeader(group);
            }
            else if (container.GetGroupHeader() != group || marker == AnalyticsEventRecord::kRawEvent)
            {
                Flush();
                continue;
            }
        }
        if (m_HeaderChanged.load())
        {
            Flush();
            continue;
        }
        break;
    }

    EventContainer& container = m_Slots[m_CurrentSlot];
    ++m_QueuedEvents;
    ++m_EventNameCounts[event.GetTypeName()];
    const uint32_t flags = static_cast<uint32_t>(event.GetFlags());
    container.AddEvent(event.GetJson(), flags);
    if (static_cast<int64_t>(container.GetEventCount()) < m_MaxNumInQueue.load() && (flags & AnalyticsEventRecord::kFlushAfter) == 0)
    {
        if ((flags & AnalyticsEventRecord::kSaveAtOnce) != 0)
        {
            container.Save();
            if (container.GetEventCount() == 1 && m_Listener != nullptr)
                m_Listener->OnContainerStarted(container);
        }
        if (m_Timer.load() == 0)
        {
            m_FirstEventTime.store(m_TimeSource.GetNowSeconds());
            m_Timer.store(m_MaxTimeoutInSec.load());
            m_TimerExpired.store(false);
        }
    }
    else
        Flush();
}

void DataProducer::Flush()
{
    m_Timer.store(0);
    m_TimerExpired.store(false);
    if (m_CurrentSlot == kNoSlot)
        return;
    EventContainer& container = m_Slots[m_CurrentSlot];
    m_CurrentSlot = kNoSlot;
    // A container whose save failed is not counted as archived.
    if (!container.IsDirty() || container.Save())
        ++m_ArchivedRecentContainers;
    if (m_Listener != nullptr)
        m_Listener->OnContainerReady(container);
    if (!container.IsKept())
        container.Reset();
}

void DataProducer::FlushCheck()
{
    const State state = m_State.load();
    if ((state != kStateRunning && state != kStatePaused) || m_TimerExpired.load())
        Flush();
}

void DataProducer::WriteStats(AnalyticsJsonWriter& writer)
{
    writer.Key("archived_recent_containers");
    writer.Uint64(m_ArchivedRecentContainers);
    writer.Key("queued_events");
    writer.Uint64(m_QueuedEvents);
    writer.Key("dropped_events");
    writer.Uint64(m_DroppedEvents);
    writer.Key("queued_event_names");
    writer.StartObject();
    for (const auto& [name, count] : m_EventNameCounts)
    {
        writer.Key(name.c_str(), static_cast<rapidjson::SizeType>(name.size()));
        writer.Uint64(count);
    }
    writer.EndObject();
}
} // namespace NuvroEngine::Analytics
