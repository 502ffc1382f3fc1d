/*
 * Creates events from configurations, updates them and passes finished ones to the analytics
 * service. ConfigureEvent needs a factory registered under the collector's name; until there is
 * one, the configuration is parked in m_Pending and RegisterCollector replays it. UpdateAll and
 * FlushAll hand the manager itself to the events as dispatcher, so results come back through
 * Dispatch. The maps hold references to events and factories, which Clear gives back.
 */
#include "Modules/NuvroAnalytics/ContinuousEventManager.h"

#include <cmath>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/Utilities/Word.h"

namespace NuvroEngine::Analytics::ContinuousEvent
{
namespace
{
// Serves as the absolute tolerance for comparing times in seconds and as the shortest period
// ApplyConfiguration accepts.
const float kConfigEpsilon = 1.1920929e-7f;

bool SameEventConfig(const EventDataConfig& a, const EventDataConfig& b)
{
    return a.collectorName == b.collectorName && a.histogramThresholds == b.histogramThresholds && a.custom == b.custom &&
           std::fabs(a.interval - b.interval) < kConfigEpsilon && std::fabs(a.period - b.period) < kConfigEpsilon;
}
} // namespace

// "perf.test.v1" gives the prefix perf, the name test and version 1. A name without a dot becomes
// the name alone, with prefix and version at their defaults. Every v in the third piece is dropped
// before parsing, and pieces after it are ignored.
ContinuousEventName ParseEventName(core::string_ref fullName)
{
    ContinuousEventName result;
    dynamic_array<core::string> pieces(kMemTempAlloc);
    Split(fullName, '.', pieces);
    if (pieces.size() < 2)
    {
        result.name.assign(fullName);
        return result;
    }
    result.prefix = pieces[0];
    result.name = pieces[1];
    if (pieces.size() >= 3)
    {
        core::string version;
        for (char c : pieces[2])
            if (c != 'v')
                version.push_back(c);
        result.version = ParseUInt(version);
    }
    return result;
}

Manager::~Manager()
{
    Clear();
}

// The first factory for a name wins; a later one is ignored and gets no reference. The factory
// must be in the map before the replay, or ConfigureEvent would not find it.
void Manager::RegisterCollector(const core::string& collectorName, Factory* factory)
{
    if (factory == nullptr || !m_Factories.try_emplace(collectorName, factory).second)
        return;
    factory->AddRef();
    // Parked configurations of this collector become events now; the records stay, so
    // that an equal configuration is still recognised.
    auto [first, last] = m_Pending.equal_range(collectorName);
    // Copied first, so that the loop holds no iterators into m_Pending while ConfigureEvent, which
    // can add to it, runs.
    std::vector<PendingConfig> parked;
    for (auto it = first; it != last; ++it)
        parked.push_back(it->second);
    for (const PendingConfig& pending : parked)
        ConfigureEvent(pending.eventName, pending.enabled, pending.config);
}

// An existing event is reconfigured in place and keeps its collector, even if the configuration
// names another. Null means that the configuration is parked, now or earlier. A returned event is
// borrowed: the map holds the reference.
EventData* Manager::ConfigureEvent(const core::string& eventName, bool enabled, const EventDataConfig& config)
{
    auto existing = m_Events.find(eventName);
    if (existing != m_Events.end())
    {
        existing->second->Configure(eventName, enabled, config);
        SetLimits(eventName);
        return existing->second;
    }
    auto factory = m_Factories.find(config.collectorName);
    if (factory != m_Factories.end())
    {
        EventData* event = factory->second->CreateEventData(config);
        // No AddRef here: the map takes over the reference from CreateEventData, and Clear
        // releases it.
        m_Events.emplace(eventName, event);
        event->Configure(eventName, enabled, config);
        SetLimits(eventName);
        return event;
    }
    auto [first, last] = m_Pending.equal_range(config.collectorName);
    for (auto it = first; it != last; ++it)
    {
        const PendingConfig& pending = it->second;
        if (pending.eventName == eventName && pending.enabled == enabled && SameEventConfig(pending.config, config))
        {
            PrintConsole("ContinuousEvent::Manager : already have a pending event config for collector named %s\n", config.collectorName.c_str());
            return nullptr;
        }
    }
    m_Pending.emplace(config.collectorName, PendingConfig{eventName, enabled, config});
    return nullptr;
}

void Manager::SetLimits(const core::string& eventName)
{
    // Bound by reference, so the assignments change the service's own entry; each reconfiguration
    // sets the same limits again.
    LimitEventConfig& limits = m_Service.GetEventLimits(eventName);
    limits.maxEventPerHour = 10000;
    limits.maxNumOfItems = 1000;
}

EventData* Manager::FindEvent(const core::string& eventName) const
{
    auto found = m_Events.find(eventName);
    return found != m_Events.end() ? found->second : nullptr;
}

void Manager::ApplyConfiguration(const NamedLimitEventConfig& configuration)
{
    for (const auto& [eventName, entry] : configuration)
    {
        const EventDataConfig& config = entry.continuousEventConfig;
        // A period of 0 would make an event report on every update, so such entries are skipped,
        // as are those without a collector.
        if (!config.collectorName.empty() && config.period >= kConfigEpsilon)
            ConfigureEvent(eventName, entry.enabled, config);
    }
}

// Update can call back into Dispatch while this loop runs, so nothing reached from there may call
// Clear.
void Manager::UpdateAll(float dt)
{
    for (auto& [name, event] : m_Events)
        event->Update(*this, dt);
}

void Manager::ResetAll()
{
    for (auto& [name, event] : m_Events)
        event->Reset(true);
}

// Emit does not look at the enabled flag, so a disabled event that still holds samples is sent
// too.
void Manager::FlushAll()
{
    for (auto& [name, event] : m_Events)
        event->Emit(*this);
}

void Manager::Clear()
{
    // The flush has to come before the releases, while the events still exist. If the manager was
    // not started, the remaining samples are dropped unsent.
    if (m_Started)
    {
        m_Started = false;
        FlushAll();
    }
    for (auto& [name, event] : m_Events)
        event->Release();
    m_Events.clear();
    for (auto& [name, factory] : m_Factories)
        factory->Release();
    m_Factories.clear();
    for (auto& [name, factory] : m_ScriptTypeFactories)
        factory->Release();
    m_ScriptTypeFactories.clear();
}

void Manager::RegisterScriptTypeFactory(const core::string& typeName, ScriptingObjectTypeToFactory* factory)
{
    if (factory == nullptr || m_ScriptTypeFactories.count(typeName) != 0)
        return;
    factory->AddRef();
    m_ScriptTypeFactories.emplace(typeName, factory);
}

ScriptingObjectTypeToFactory* Manager::FindScriptTypeFactory(const core::string& typeName) const
{
    auto found = m_ScriptTypeFactories.find(typeName);
    return found != m_ScriptTypeFactories.end() ? found->second : nullptr;
}

// The permission is checked under the full name, the one SetLimits uses; only the sending splits
// it. The event's statistics hold only during this call when it comes from Update, which resets
// them afterwards.
void Manager::Dispatch(EventData& event)
{
    if (!m_Service.IsEventAllowed(event.GetName()))
        return;
    const ContinuousEventName split = ParseEventName(event.GetName());
    m_Service.SendContinuousEvent(split.prefix, split.name, split.version, event.IsCustom(), event);
}
} // namespace NuvroEngine::Analytics::ContinuousEvent
