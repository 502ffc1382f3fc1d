#pragma once
// The per-event limits of the analytics service: the registered and the configured limit
// records of every full event name (the configured ones take precedence), the hourly
// window of each name with its limit-reached and limit-resumed notices, the registration
// of event limits, and the set of enabled services that decides whether anything is sent.
// Main thread; the clock is the engine's elapsed clock, injectable.

#include <cstdint>
#include <map>
#include <unordered_set>

#include "Modules/NuvroAnalytics/AnalyticsConfigRecords.h"
#include "Platform/Base/Clock.h"
#include "Runtime/Utilities/CoreString.h"

enum AnalyticsLimitResult : int32_t
{
    kAnalyticsLimitAccepted = 0,
    kAnalyticsLimitNotRegistered = 2, // not registered, disabled, or nothing is sent
    kAnalyticsLimitTooManyItems = 3,
    kAnalyticsLimitSizeLimit = 4,     // name too long, or too many events per hour asked for
    kAnalyticsLimitHourlyLimit = 5,
    kAnalyticsLimitInvalidData = 6,
};

// Where the notices of the hourly window go: the service sends them as events of their own.
class IAnalyticsLimitNotices
{
public:
    virtual ~IAnalyticsLimitNotices() = default;
    // The first refusal in a window ("eventLimitReached", or "customLimitReached" for custom events).
    virtual void LimitReached(uint32_t limit, uint64_t elapsedMs, uint64_t remainingMs, const core::string& fullName, bool custom) = 0;
    // The first event after a window with refusals ("eventLimitResumed" or "customLimitResumed").
    virtual void LimitResumed(uint32_t droppedCount, const core::string& fullName, bool custom) = 0;
};

// The counters of one name's hourly window.
struct AnalyticsLimiterState
{
    uint32_t count = 0;
    uint32_t overflowCount = 0;
    uint64_t windowStartMs = 0; // the first window starts at the clock's zero
};

// "%s.%s.v%u" of prefix (the service prefix "analytics" when empty), name and version.
core::string FormatEventName(core::string_ref name, uint32_t version, core::string_ref prefix);
// The same into `text` (replaced), which keeps its capacity.
void FormatEventName(core::string& text, core::string_ref name, uint32_t version, core::string_ref prefix);

class AnalyticsEventLimits
{
public:
    AnalyticsEventLimits(Clock& clock, IAnalyticsLimitNotices& notices) : m_Clock(clock), m_Notices(notices) {}

    AnalyticsLimitResult CheckEventLimits(const core::string& fullName, bool registerIfMissing);
    // True when the event is accepted in the name's window.
    bool ApplyHourlyLimit(uint32_t limit, AnalyticsLimiterState& state, const core::string& fullName, bool custom);
    // Creates the registered record when missing and sets its hourly and item limits.
    void SetEventLimits(const core::string& fullName, uint32_t perHour, uint32_t items);
    AnalyticsLimitResult RegisterEventLimits(core::string_ref name, uint32_t perHour, uint32_t items, core::string_ref vendorKey, uint32_t version,
                                             core::string_ref prefix);
    // The service's registered record, created with the defaults when missing.
    LimitEventConfig& GetRegisteredLimits(const core::string& fullName) { return m_Registered[fullName]; }
    // The configuration's "events"/"limits"; they take precedence over the registered ones.
    void SetConfiguredLimits(const NamedLimitEventConfig& limits) { m_Configured = limits; }
    // Whether the configuration enables analytics; false stops registration and sending.
    void SetAnalyticsEnabledByConfig(bool enabled) { m_EnabledByConfig = enabled; }
    bool IsAnalyticsEnabledByConfig() const { return m_EnabledByConfig; }

    void SetServiceEnabled(core::string_ref service, bool enabled);
    bool HasEnabledServices() const { return !m_EnabledServices.empty(); }
    // Whether events may be sent at all: a service is enabled and the configuration allows it.
    bool IsSending() const { return HasEnabledServices() && m_EnabledByConfig; }

    const AnalyticsLimiterState* FindLimiterState(const core::string& fullName) const;

private:
    uint64_t NowMs() const;

    Clock& m_Clock;
    IAnalyticsLimitNotices& m_Notices;
    std::map<core::string, LimitEventConfig> m_Registered;
    NamedLimitEventConfig m_Configured;
    std::map<core::string, AnalyticsLimiterState> m_Counters;
    std::unordered_set<uint32_t> m_EnabledServices; // xxHash32 of the names
    bool m_EnabledByConfig = true;
};
