#pragma once
// The one road of every analytics event to the dispatcher: the event's full name passes
// the per-event limits, the event is stamped ("ts": wall-clock milliseconds anchored once
// and advanced by the engine clock, so that it never jumps; "t_since_start": the engine
// clock in microseconds), written with its envelope into a shared event record, and handed
// to the dispatcher service at once or kept in order in the pending list until the service
// runs. The hourly window's limit-reached and limit-resumed notices travel the same road.
//
// Producers call from the main thread; the pending list is under a lock because the core
// may hand it over from another thread's completion.

#include <cstdint>
#include <mutex>
#include <vector>

#include <rapidjson/document.h>

#include "Modules/NuvroAnalytics/AnalyticsEventLimits.h"
#include "Modules/NuvroAnalytics/AnalyticsEventWriter.h"
#include "Platform/Base/Clock.h"
#include "Runtime/Utilities/CoreString.h"

namespace NuvroEngine::Analytics
{
class AnalyticsEventRecord;
class AnalyticsTimeSource;
class BaseAnalyticsEvent;

// Where accepted events go: the dispatcher service, as the analytics core sees it.
class IAnalyticsEventTarget
{
public:
    virtual ~IAnalyticsEventTarget() = default;
    virtual bool IsDispatcherInitialized() const = 0;
    // The core is in its running state.
    virtual bool IsRunning() const = 0;
    // Takes a reference of its own.
    virtual void DispatchEventRecord(AnalyticsEventRecord* record) = 0;
};

// An event whose content another thread writes later: its name passed the limits and it
// was stamped where events are made, so the writer needs nothing else of the submission.
struct AnalyticsEventPermit
{
    core::string name;
    core::string prefix;
    uint32_t version = 1;
    uint64_t timestampMs = 0;
    uint64_t timeSinceStartUs = 0;
};

class AnalyticsEventSubmission final : private IAnalyticsLimitNotices
{
public:
    static constexpr const char* kServicePrefix = "analytics";

    AnalyticsEventSubmission(AnalyticsTimeSource& time, IAnalyticsEventTarget& target);
    ~AnalyticsEventSubmission() override;
    AnalyticsEventSubmission(const AnalyticsEventSubmission&) = delete;
    AnalyticsEventSubmission& operator=(const AnalyticsEventSubmission&) = delete;

    AnalyticsEventLimits& GetLimits() { return m_Limits; }
    const AnalyticsEventLimits& GetLimits() const { return m_Limits; }
    // The version of the service's own events: 1 unless the configuration sets another.
    void SetEventVersion(uint32_t version) { m_EventVersion = version; }
    uint32_t GetEventVersion() const { return m_EventVersion; }

    // The limits' answer; the event is queued only when it is 0 (or limits are skipped).
    AnalyticsLimitResult SendEventRecord(BaseAnalyticsEvent& event, core::string_ref prefix, uint32_t version, bool important, bool skipLimits);
    // With the service prefix and the event version.
    AnalyticsLimitResult SendServiceEvent(BaseAnalyticsEvent& event, bool important, bool skipLimits);
    // Takes over the caller's reference.
    void QueueEventRecord(AnalyticsEventRecord* record, bool important);
    // A service event of the name checked against the limits and stamped now; false (the
    // permit untouched) when the limits refuse it or sending has stopped.
    bool PermitServiceEvent(core::string_ref name, AnalyticsEventPermit& permit);
    // The event written under its permit (any thread): its name, stamps and envelope come
    // from the permit. The caller owns the record's reference.
    static AnalyticsEventRecord* MakePermittedRecord(const AnalyticsEventPermit& permit, BaseAnalyticsEvent& event);
    // A parameter event of the name carrying a copy of the parameter object (flags 0); 2
    // when nothing is sent.
    AnalyticsLimitResult SendEventWithParams(core::string_ref name, const rapidjson::Value& parameters, uint32_t version, core::string_ref prefix);
    // "apiUsage" of version 1 with {"api_name": name}.
    AnalyticsLimitResult SendApiUsage(core::string_ref apiName);

    // Hands the pending records to the dispatcher service in their order (the core enters
    // its running state).
    void FlushPending();
    // Drops the pending records (the configuration disabled analytics).
    void DiscardPending();
    size_t CountPending();

    uint64_t GetTimestampMs();
    uint64_t GetTimeSinceStartUs();

private:
    // The limits read the engine clock through the analytics time source.
    class LimitClock final : public Clock
    {
    public:
        explicit LimitClock(AnalyticsTimeSource& time) : m_Time(time) {}
        double GetElapsedSeconds() override;

    private:
        AnalyticsTimeSource& m_Time;
    };

    void KeepPendingCapacity(std::vector<AnalyticsEventRecord*>& handed);
    void LimitReached(uint32_t limit, uint64_t elapsedMs, uint64_t remainingMs, const core::string& fullName, bool custom) override;
    void LimitResumed(uint32_t droppedCount, const core::string& fullName, bool custom) override;

    AnalyticsTimeSource& m_Time;
    IAnalyticsEventTarget& m_Target;
    LimitClock m_LimitClock;
    AnalyticsEventLimits m_Limits;
    // Reused by every event written here, so that sending allocates nothing once warm.
    AnalyticsEventWriter m_Writer;
    core::string m_FullName;
    uint32_t m_EventVersion = 1;
    bool m_Anchored = false;
    uint64_t m_AnchorWallMs = 0;
    double m_AnchorElapsed = 0.0;
    std::mutex m_PendingMutex;
    std::vector<AnalyticsEventRecord*> m_Pending;
};
} // namespace NuvroEngine::Analytics
