#pragma once
// The continuous event manager: collector factories by collector name, the configured
// events by event name, and the configurations that wait for their collector. It advances
// every event on each analytics update, resets and flushes them when the analytics service
// changes state, applies the continuous-event part of the remote configuration and, as the
// events' dispatcher, hands each finished event to the analytics service. Main thread.
//
// A configuration whose collector is not registered yet is parked; registering the
// collector later configures the parked events.

#include <cstdint>
#include <map>
#include <vector>

#include "Modules/NuvroAnalytics/AnalyticsConfigRecords.h"
#include "Modules/NuvroAnalytics/ContinuousEventData.h"
#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Utilities/CoreString.h"

namespace NuvroEngine::Analytics::ContinuousEvent
{
// What the manager asks of the analytics service that owns it.
class IContinuousEventService
{
public:
    virtual ~IContinuousEventService() = default;
    // Whether an event of this full name may be sent now (the hourly limits).
    virtual bool IsEventAllowed(const core::string& fullName) = 0;
    // The service's limit record of the event, created with its defaults when missing.
    virtual LimitEventConfig& GetEventLimits(const core::string& fullName) = 0;
    // Queues the finished statistics: as a user custom event named eventName under the
    // service's own prefix and version when custom, else as an event record of prefix,
    // eventName and version. The limits have been checked.
    virtual void SendContinuousEvent(const core::string& prefix, const core::string& eventName, uint32_t version, bool custom, const EventData& event) = 0;
};

// Makes the event of one collector.
class Factory : public RefCount
{
public:
    // A new event with one reference.
    virtual EventData* CreateEventData(const EventDataConfig& config) = 0;
};

// Makes the factories of script collectors of one script value type. The script side lives
// above this library: it fills the manager's table of script type names.
class ScriptingObjectTypeToFactory : public RefCount
{
public:
    // A new factory over the script object, with one reference.
    virtual Factory* CreateFactory(ScriptingObjectPtr object) = 0;
    // The factory's script object becomes the given one, and so does that of its collectors
    // of the name.
    virtual void Rebind(Factory& factory, const core::string& collectorName, ScriptingObjectPtr object) = 0;
    // The event's histogram from the first count values of the script array (an event of
    // this factory's value type).
    virtual void SetHistogramThresholds(EventData& event, int32_t count, ScriptingArrayPtr values) = 0;
};

// A collector over a plain function.
template<typename T>
class CollectorFunctorT final : public CollectorT<T>
{
public:
    typedef T (*Function)();
    explicit CollectorFunctorT(Function function) : m_Function(function) {}
    T Collect() override { return m_Function(); }

private:
    Function m_Function;
};

template<typename T>
class FactoryForFunctorT final : public Factory
{
public:
    explicit FactoryForFunctorT(typename CollectorFunctorT<T>::Function function) : m_Function(function) {}
    EventData* CreateEventData(const EventDataConfig&) override
    {
        auto* collector = new CollectorFunctorT<T>(m_Function);
        auto* event = new EventDataT<T>(collector);
        collector->Release();
        return event;
    }

private:
    typename CollectorFunctorT<T>::Function m_Function;
};

// An event name split into prefix, name and version: "perf.frame_delta_time_ms.v1" gives
// ("perf", "frame_delta_time_ms", 1); a name without a dot is the whole name, version 1.
struct ContinuousEventName
{
    core::string prefix;
    core::string name;
    uint32_t version = 1;
};
ContinuousEventName ParseEventName(core::string_ref fullName);

class Manager final : public IEventDataDispatcher
{
public:
    explicit Manager(IContinuousEventService& service) : m_Service(service) {}
    ~Manager() override;
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    void Start() { m_Started = true; }
    bool IsStarted() const { return m_Started; }
    // The first registration under a name stays; the manager takes its own reference.
    // Configurations parked for the collector are configured now.
    void RegisterCollector(const core::string& collectorName, Factory* factory);
    // The factory kind of a script value type ("System.Int64"); the first registration
    // stays and the manager takes its own reference.
    void RegisterScriptTypeFactory(const core::string& typeName, ScriptingObjectTypeToFactory* factory);
    // Null for a type without one.
    ScriptingObjectTypeToFactory* FindScriptTypeFactory(const core::string& typeName) const;
    // Creates or reconfigures an event; null when the configuration waits for its collector.
    EventData* ConfigureEvent(const core::string& eventName, bool enabled, const EventDataConfig& config);
    EventData* FindEvent(const core::string& eventName) const;
    // The configuration's entries with a collector and a period configure their events.
    void ApplyConfiguration(const NamedLimitEventConfig& configuration);
    void UpdateAll(float dt);
    void ResetAll();
    void FlushAll();
    // Flushes a started manager, then releases every event and factory.
    void Clear();

    void Dispatch(EventData& event) override;

    size_t GetPendingCount() const { return m_Pending.size(); }

private:
    struct PendingConfig
    {
        core::string eventName;
        bool enabled;
        EventDataConfig config;
    };

    void SetLimits(const core::string& eventName);

    IContinuousEventService& m_Service;
    bool m_Started = false;
    std::map<core::string, Factory*> m_Factories;
    std::multimap<core::string, PendingConfig> m_Pending;
    std::map<core::string, EventData*> m_Events;
    std::map<core::string, ScriptingObjectTypeToFactory*> m_ScriptTypeFactories;
};
} // namespace NuvroEngine::Analytics::ContinuousEvent
