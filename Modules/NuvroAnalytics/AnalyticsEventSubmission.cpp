#include "Modules/NuvroAnalytics/AnalyticsEventSubmission.h"

#include "Modules/NuvroAnalytics/AnalyticsEventRecord.h"
#include "Modules/NuvroAnalytics/AnalyticsEvents.h"
#include "Modules/NuvroAnalytics/AnalyticsTimeSource.h"

namespace NuvroEngine::Analytics
{
namespace
{
// A pooled record of the event as the writer renders it, with the event's flags.
AnalyticsEventRecord* WriteEventRecord(AnalyticsEventWriter& writer, BaseAnalyticsEvent& event, uint32_t version, core::string_ref prefix)
{
    AnalyticsEventRecord* record = AnalyticsEventRecord::Create();
    writer.Write(event, version, prefix, record->TypeNameText(), record->JsonText());
    record->SetFlags(event.GetDispatchFlags());
    record->SetVersionMarker(version != 0 ? AnalyticsEventRecord::kLineFormat : 0);
    return record;
}
} // namespace

double AnalyticsEventSubmission::LimitClock::GetElapsedSeconds()
{
    return m_Time.GetElapsedSeconds();
}

AnalyticsEventSubmission::AnalyticsEventSubmission(AnalyticsTimeSource& time, IAnalyticsEventTarget& target)
    : m_Time(time), m_Target(target), m_LimitClock(time), m_Limits(m_LimitClock, *this)
{
}

AnalyticsEventSubmission::~AnalyticsEventSubmission()
{
    DiscardPending();
}

uint64_t AnalyticsEventSubmission::GetTimestampMs()
{
    const double elapsed = m_Time.GetElapsedSeconds();
    if (!m_Anchored)
    {
        m_Anchored = true;
        m_AnchorWallMs = m_Time.GetCurrentTimeMs();
        m_AnchorElapsed = elapsed;
    }
    const double advanced = (elapsed - m_AnchorElapsed) * 1000.0;
    return m_AnchorWallMs + (advanced > 0.0 ? static_cast<uint64_t>(advanced) : 0);
}

uint64_t AnalyticsEventSubmission::GetTimeSinceStartUs()
{
    const double elapsed = m_Time.GetElapsedSeconds();
    return elapsed > 0.0 ? static_cast<uint64_t>(elapsed * 1000000.0) : 0;
}

AnalyticsLimitResult AnalyticsEventSubmission::SendEventRecord(BaseAnalyticsEvent& event, core::string_ref prefix, uint32_t version, bool important,
                                                                bool skipLimits)
{
    if (!skipLimits)
    {
        // The limits may send a notice of their own through here while they look at this
        // name, so the reused text is lent out for the check and taken back after it.
        core::string fullName = std::move(m_FullName);
        FormatEventName(fullName, event.GetName(), version, prefix);
        const AnalyticsLimitResult result = m_Limits.CheckEventLimits(fullName, true);
        m_FullName = std::move(fullName);
        if (result != kAnalyticsLimitAccepted)
            return result;
    }
    const uint64_t timestampMs = GetTimestampMs();
    event.SetTimeStamps(timestampMs, GetTimeSinceStartUs());
    QueueEventRecord(WriteEventRecord(m_Writer, event, version, prefix.empty() ? core::string_ref(kServicePrefix) : prefix), important);
    return kAnalyticsLimitAccepted;
}

bool AnalyticsEventSubmission::PermitServiceEvent(core::string_ref name, AnalyticsEventPermit& permit)
{
    if (!m_Limits.IsSending())
        return false;
    if (m_Limits.CheckEventLimits(FormatEventName(name, m_EventVersion, kServicePrefix), true) != kAnalyticsLimitAccepted)
        return false;
    permit.name.assign(name.data(), name.size());
    permit.prefix = kServicePrefix;
    permit.version = m_EventVersion;
    permit.timestampMs = GetTimestampMs();
    permit.timeSinceStartUs = GetTimeSinceStartUs();
    return true;
}

AnalyticsEventRecord* AnalyticsEventSubmission::MakePermittedRecord(const AnalyticsEventPermit& permit, BaseAnalyticsEvent& event)
{
    event.SetTimeStamps(permit.timestampMs, permit.timeSinceStartUs);
    // Any thread: a writer of its own, not the submission's.
    AnalyticsEventWriter writer;
    return WriteEventRecord(writer, event, permit.version, core::string_ref(permit.prefix.c_str(), permit.prefix.size()));
}

AnalyticsLimitResult AnalyticsEventSubmission::SendServiceEvent(BaseAnalyticsEvent& event, bool important, bool skipLimits)
{
    return SendEventRecord(event, kServicePrefix, m_EventVersion, important, skipLimits);
}

void AnalyticsEventSubmission::QueueEventRecord(AnalyticsEventRecord* record, bool important)
{
    if (!m_Limits.IsSending())
    {
        record->Release();
        return;
    }
    if ((m_Target.IsDispatcherInitialized() || (record->GetFlags() & AnalyticsEventRecord::kAlwaysAccept) != 0) && (important || m_Target.IsRunning()))
    {
        m_Target.DispatchEventRecord(record);
        record->Release();
        return;
    }
    std::lock_guard<std::mutex> lock(m_PendingMutex);
    m_Pending.push_back(record);
}

AnalyticsLimitResult AnalyticsEventSubmission::SendEventWithParams(core::string_ref name, const rapidjson::Value& parameters, uint32_t version,
                                                                    core::string_ref prefix)
{
    if (!m_Limits.IsSending())
        return kAnalyticsLimitNotRegistered;
    BaseAnalyticsEventWithParam event(name, 0);
    AnalyticsJsonObject target = event.Parameters();
    if (parameters.IsObject())
        target.GetObject() = CopyJsonValue(parameters, target.GetAllocator());
    return SendEventRecord(event, prefix, version, false, false);
}

AnalyticsLimitResult AnalyticsEventSubmission::SendApiUsage(core::string_ref apiName)
{
    rapidjson::Document parameters(rapidjson::kObjectType);
    AnalyticsJsonObject(parameters, parameters.GetAllocator()).AddString("api_name", apiName);
    return SendEventWithParams("apiUsage", parameters, 1, kServicePrefix);
}

void AnalyticsEventSubmission::FlushPending()
{
    std::vector<AnalyticsEventRecord*> pending;
    {
        std::lock_guard<std::mutex> lock(m_PendingMutex);
        pending.swap(m_Pending);
    }
    for (AnalyticsEventRecord* record : pending)
    {
        m_Target.DispatchEventRecord(record);
        record->Release();
    }
    KeepPendingCapacity(pending);
}

void AnalyticsEventSubmission::KeepPendingCapacity(std::vector<AnalyticsEventRecord*>& handed)
{
    // The emptied list goes back unless new records arrived meanwhile, so that events
    // kept pending again do not grow a new list.
    handed.clear();
    std::lock_guard<std::mutex> lock(m_PendingMutex);
    if (m_Pending.empty())
        m_Pending.swap(handed);
}

void AnalyticsEventSubmission::DiscardPending()
{
    std::vector<AnalyticsEventRecord*> pending;
    {
        std::lock_guard<std::mutex> lock(m_PendingMutex);
        pending.swap(m_Pending);
    }
    for (AnalyticsEventRecord* record : pending)
        record->Release();
    KeepPendingCapacity(pending);
}

size_t AnalyticsEventSubmission::CountPending()
{
    std::lock_guard<std::mutex> lock(m_PendingMutex);
    return m_Pending.size();
}

void AnalyticsEventSubmission::LimitReached(uint32_t limit, uint64_t elapsedMs, uint64_t remainingMs, const core::string& fullName, bool custom)
{
    EventLimitReachedEvent event(limit, elapsedMs, remainingMs, fullName, custom);
    SendServiceEvent(event, false, false);
}

void AnalyticsEventSubmission::LimitResumed(uint32_t droppedCount, const core::string& fullName, bool custom)
{
    EventLimitResumedEvent event(droppedCount, fullName, custom);
    SendServiceEvent(event, false, false);
}
} // namespace NuvroEngine::Analytics
