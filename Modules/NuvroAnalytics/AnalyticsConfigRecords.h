#pragma once
// The analytics core's JSON records: the persistent values it remembers across runs, and
// the section "connect" of the downloaded configuration with the defaults of the whole
// service (sessions, grouping of queued events, event limits). The same limit records
// describe the custom-event limits of the section "analytics".
//
// Reading: a missing member leaves its field as it was, so a value given by an earlier
// document stays when a later one omits it. Number lists take the non-zero entries among
// their first 20, and only when there is one. Maps read from null (emptied), from an array
// of {"first", "second"} objects (the first of equal keys stays) or, for limits, from an
// object of named records (the last of equal names stays); any other node logs
// "Unexpected node type." and keeps the map. Endpoints are taken only as https URLs.
//
// Persistent values are written compactly: "config_etag", "app_info_hash", "app_installed",
// "engine_ver", "app_ver", "registered_events" (an array of {"first", "second"} in name
// order).

#include <cstdint>
#include <map>
#include <vector>

#include <rapidjson/document.h>

#include "Modules/NuvroAnalytics/ContinuousEventData.h"
#include "Runtime/Utilities/CoreString.h"

typedef rapidjson::Value AnalyticsRecordJson;
typedef NuvroEngine::Analytics::ContinuousEvent::EventDataConfig EventDataConfig;

struct LimitEventConfig
{
    bool enabled = true;
    uint32_t limits = 100; // the longest accepted event name, in bytes
    uint32_t maxEventPerHour = 100;
    uint32_t maxNumOfItems = 10;
    uint32_t maxTotalItemsSize = 500;
    EventDataConfig continuousEventConfig;
};

typedef std::map<core::string, LimitEventConfig> NamedLimitEventConfig;

struct GroupingConfig
{
    uint32_t maxNumInQueue = 300;
    uint32_t maxNumInGroup = 30;
    uint32_t maxKbytesInGroup = 300;
    uint32_t maxTimeoutInSec = 300;
    uint32_t archivedSessionExpiryTimeInSec = 2592000;
    uint32_t maxContinuousRequest = 20;
    uint32_t maxContinuousRequestTimeoutInSec = 60;
};

struct SessionConfig
{
    int32_t resumeTimeoutInSec = 1800;
    std::vector<int32_t> dispatchRetryInSec{1, 2, 30, 60, 120, 300};
    GroupingConfig grouping;
};

struct EventsConfig
{
    NamedLimitEventConfig limits;
};

struct ConfigValue
{
    bool enabled = true;
    bool limitUserTracking = false;
    bool playerOptedOut = false;
    core::string configEndPoint;
    core::string eventsEndPoint;
    core::string eventsNewEndPoint;
    int32_t protocolVersion = -1;
    std::vector<int32_t> appRunningTimeoutInSec{60, 120, 120, 300, 600, 900};
    SessionConfig session;
    EventsConfig events;
};

// Reads the member named section of the current node as the connect record; nothing
// happens when the node is no object or the member is missing.
void ReadConnectConfig(ConfigValue& config, const char* section, const AnalyticsRecordJson& current);
// Reads one limit record from its object: members present replace, missing ones stay.
void ReadLimitEventRecord(LimitEventConfig& config, const AnalyticsRecordJson& node);
// Reads a map of named limit records from its node (null, array or object).
void ReadNamedLimitEventConfig(NamedLimitEventConfig& limits, const AnalyticsRecordJson& node);
// Whether an endpoint text is an https URL with a host.
bool IsAcceptedEndPoint(core::string_ref url);

class BasePersistentValues
{
public:
    virtual ~BasePersistentValues() = default;
    // Forgets the entity tag, the device hash and the install; the versions and the map stay.
    virtual void Reset();
    virtual void Read(const AnalyticsRecordJson& node);
    virtual core::string Write() const;

    core::string ToText() const { return Write(); }
    // False without effect for an empty text; a text that does not parse changes nothing.
    bool FromText(core::string_ref text);

    core::string configEtag;
    uint32_t appInfoHash = 0;
    bool appInstalled = false;
    core::string engineVersion;
    core::string appVersion;
    std::map<core::string, uint32_t> registeredEvents;
};

class PersistentValues final : public BasePersistentValues
{
};
