/*
 * Decides whether a named analytics event may be sent now and keeps the hourly counts behind that
 * answer. CheckEventLimits picks the limit record of a full name and passes its hourly limit to
 * ApplyHourlyLimit, which counts in that name's window and reports the first refusal and the later
 * recovery through the notices. RegisterEventLimits and SetEventLimits write the registered
 * records, which are found again only under the same full name. The enabled services and the
 * configuration switch gate registration; CheckEventLimits does not consult them.
 */
#include "Modules/NuvroAnalytics/AnalyticsEventLimits.h"

#include <cstdio>

#include <xxhash.h>

namespace
{
const uint64_t kHourlyWindowMs = 3600000;
const uint32_t kMaxEventsPerHourRegistered = 10000;
const uint32_t kMaxItemsRegistered = 1000;
const uint32_t kServiceNameSeed = 0x8f37154b;
const char kServicePrefix[] = "analytics";
const char kVendorKeyPrefix[] = "nuvro.";

uint32_t HashServiceName(core::string_ref service)
{
    return XXH32(service.data(), service.size(), kServiceNameSeed);
}
} // namespace

core::string FormatEventName(core::string_ref name, uint32_t version, core::string_ref prefix)
{
    core::string text;
    FormatEventName(text, name, version, prefix);
    return text;
}

void FormatEventName(core::string& text, core::string_ref name, uint32_t version, core::string_ref prefix)
{
    const core::string_ref usedPrefix = prefix.empty() ? core::string_ref(kServicePrefix) : prefix;
    // Cleared before anything is appended, so name and prefix must not be views into text.
    text.clear();
    text.append(usedPrefix);
    text.push_back('.');
    text.append(name);
    // The longest suffix, ".v4294967295", takes 12 characters plus the terminator.
    char versionText[16];
    snprintf(versionText, sizeof(versionText), ".v%u", version);
    text.append(versionText);
}

uint64_t AnalyticsEventLimits::NowMs() const
{
    const double seconds = m_Clock.GetElapsedSeconds();
    return seconds > 0.0 ? static_cast<uint64_t>(seconds * 1000.0) : 0;
}

AnalyticsLimitResult AnalyticsEventLimits::CheckEventLimits(const core::string& fullName, bool registerIfMissing)
{
    auto registered = m_Registered.find(fullName);
    if (registered == m_Registered.end())
    {
        if (!registerIfMissing)
            return kAnalyticsLimitNotRegistered;
        LimitEventConfig limits;
        limits.maxEventPerHour = 10000;
        limits.maxNumOfItems = 100;
        registered = m_Registered.emplace(fullName, limits).first;
    }
    const LimitEventConfig* limits = &registered->second;
    // A configured record only replaces a registered one; on its own it does not make a name
    // known.
    auto configured = m_Configured.find(fullName);
    if (configured != m_Configured.end())
        limits = &configured->second;
    if (!limits->enabled)
        return kAnalyticsLimitNotRegistered;
    if (fullName.size() > limits->limits)
        return kAnalyticsLimitSizeLimit;
    return ApplyHourlyLimit(limits->maxEventPerHour, m_Counters[fullName], fullName, false) ? kAnalyticsLimitAccepted : kAnalyticsLimitHourlyLimit;
}

bool AnalyticsEventLimits::ApplyHourlyLimit(uint32_t limit, AnalyticsLimiterState& state, const core::string& fullName, bool custom)
{
    const uint64_t now = NowMs();
    const uint64_t elapsed = now >= state.windowStartMs ? now - state.windowStartMs : 0;
    if (elapsed < kHourlyWindowMs)
    {
        // With a limit of 2, the first two events of a window are accepted and the third is
        // refused. Only that first refusal raises a notice; later ones just add to overflowCount.
        if (static_cast<uint64_t>(state.count) + 1 <= limit)
        {
            ++state.count;
            return true;
        }
        if (state.overflowCount == 0)
            m_Notices.LimitReached(limit, elapsed, kHourlyWindowMs - elapsed, fullName, custom);
        ++state.overflowCount;
        return false;
    }
    if (state.overflowCount != 0)
    {
        m_Notices.LimitResumed(state.overflowCount, fullName, custom);
        state.overflowCount = 0;
    }
    // The new window starts at this event, not on a fixed hour, and the event itself is the 1 in
    // the count.
    state.windowStartMs = now;
    state.count = 1;
    return true;
}

void AnalyticsEventLimits::SetEventLimits(const core::string& fullName, uint32_t perHour, uint32_t items)
{
    // An existing record keeps its other fields, and the name's running window keeps its count.
    LimitEventConfig& limits = m_Registered[fullName];
    limits.maxEventPerHour = perHour;
    limits.maxNumOfItems = items;
}

AnalyticsLimitResult AnalyticsEventLimits::RegisterEventLimits(core::string_ref name, uint32_t perHour, uint32_t items, core::string_ref vendorKey,
                                                               uint32_t version, core::string_ref prefix)
{
    if (!IsSending())
        return kAnalyticsLimitNotRegistered;
    const core::string fullName = FormatEventName(name, version, prefix);
    if (items == 0 || perHour == 0 || vendorKey.substr(0, sizeof(kVendorKeyPrefix) - 1) != kVendorKeyPrefix)
        return kAnalyticsLimitInvalidData;
    // The bounds are inclusive: 10000 events per hour pass and 10001 are refused.
    if (perHour > kMaxEventsPerHourRegistered)
        return kAnalyticsLimitSizeLimit;
    if (items > kMaxItemsRegistered)
        return kAnalyticsLimitTooManyItems;
    SetEventLimits(fullName, perHour, items);
    return kAnalyticsLimitAccepted;
}

void AnalyticsEventLimits::SetServiceEnabled(core::string_ref service, bool enabled)
{
    // The set does not count calls, so one disable undoes several enables.
    const uint32_t hash = HashServiceName(service);
    if (enabled)
        m_EnabledServices.insert(hash);
    else
        m_EnabledServices.erase(hash);
}

const AnalyticsLimiterState* AnalyticsEventLimits::FindLimiterState(const core::string& fullName) const
{
    auto found = m_Counters.find(fullName);
    return found != m_Counters.end() ? &found->second : nullptr;
}
