/*
 * Copies parsed JSON into plain configuration and persistence records, and writes the persistent
 * ones back as text. The readers walk the nodes from the outside in, and small helpers look up one
 * member by name and touch the field only when it is there. As the lookup answers null for a node
 * that is no object, a reader of named members can be handed another kind of node and changes
 * nothing. The records own their data, so the document may go once a reader returns. Write and
 * Read must agree on the member names and on the pair form of the map.
 */
#include "Modules/NuvroAnalytics/AnalyticsConfigRecords.h"

#include <cmath>
#include <cstring>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Counts positions in the list, not entries taken: twenty zeros followed by a 5 give nothing,
// because the 5 is never looked at.
const size_t kMaxListEntriesRead = 20;

// Answers null for a missing member and for a node that is no object, so callers need no kind
// check of their own. The pointer leads into the document and lives no longer than it. Lengths are
// compared before the bytes, so a JSON name with an embedded zero does not match its shorter
// beginning.
const AnalyticsRecordJson* FindRecordMember(const AnalyticsRecordJson& object, const char* name)
{
    if (!object.IsObject())
        return nullptr;
    const size_t length = std::strlen(name);
    const AnalyticsRecordJson* found = nullptr;
    // The last of equal names wins, as a parsed object keeps them all.
    for (AnalyticsRecordJson::ConstMemberIterator it = object.MemberBegin(); it != object.MemberEnd(); ++it)
        if (it->name.GetStringLength() == length && std::memcmp(it->name.GetString(), name, length) == 0)
            found = &it->value;
    return found;
}

// The bounds come before the cast because converting a double outside the target range is
// undefined in C++. 2.9 gives 2, -3.0 gives 0 and 5000000000.0 gives 4294967295.
uint32_t SaturatedUInt32(double value)
{
    // Written as a negated comparison so that NaN, which the parse flags in FromText let through,
    // also ends as 0.
    if (!(value > 0.0))
        return 0;
    if (value >= 4294967295.0)
        return 4294967295u;
    return static_cast<uint32_t>(value);
}

// Numbers read as the engine's JSON reader reads them: integers as they are, other numbers
// saturated into the unsigned 32-bit range, strings parsed, anything else 0.
int32_t RecordInt(const AnalyticsRecordJson& value)
{
    if (value.IsInt())
        return value.GetInt();
    if (value.IsNumber())
        return static_cast<int32_t>(SaturatedUInt32(value.GetDouble()));
    if (value.IsString())
        return ParseInt(core::string_ref(value.GetString(), value.GetStringLength()));
    return 0;
}

// A negative integer is no Uint but still a number, so -1 goes through the double and becomes 0,
// while 4000000000 is taken exactly by the first test.
uint32_t RecordUInt(const AnalyticsRecordJson& value)
{
    if (value.IsUint())
        return value.GetUint();
    if (value.IsNumber())
        return SaturatedUInt32(value.GetDouble());
    if (value.IsString())
        return ParseUInt(core::string_ref(value.GetString(), value.GetStringLength()));
    return 0;
}

// A member of another kind is ignored and the field keeps its value, as in ReadString; the number
// readers below set the field to 0 instead when a present member is, say, null or true.
void ReadBool(const AnalyticsRecordJson& object, const char* name, bool& field)
{
    if (const AnalyticsRecordJson* value = FindRecordMember(object, name))
        if (value->IsBool())
            field = value->GetBool();
}

void ReadString(const AnalyticsRecordJson& object, const char* name, core::string& field)
{
    if (const AnalyticsRecordJson* value = FindRecordMember(object, name))
        if (value->IsString())
            field.assign(value->GetString(), value->GetStringLength());
}

void ReadInt(const AnalyticsRecordJson& object, const char* name, int32_t& field)
{
    if (const AnalyticsRecordJson* value = FindRecordMember(object, name))
        field = RecordInt(*value);
}

void ReadUInt(const AnalyticsRecordJson& object, const char* name, uint32_t& field)
{
    if (const AnalyticsRecordJson* value = FindRecordMember(object, name))
        field = RecordUInt(*value);
}

// A number or a string holding a decimal number.
void ReadFloat(const AnalyticsRecordJson& object, const char* name, float& field)
{
    const AnalyticsRecordJson* value = FindRecordMember(object, name);
    if (value == nullptr)
        return;
    if (value->IsNumber())
        field = static_cast<float>(value->GetDouble());
    else if (value->IsString())
        field = ParseFloat(core::string_ref(value->GetString(), value->GetStringLength()));
    else
        field = 0.0f;
}

// Reads into a local text first, so that a refused URL cannot overwrite the endpoint already held.
// A missing or non-string member leaves the local text empty, which IsAcceptedEndPoint refuses as
// well.
void ReadEndPoint(const AnalyticsRecordJson& object, const char* name, core::string& field)
{
    core::string url;
    ReadString(object, name, url);
    if (IsAcceptedEndPoint(url))
        field = url;
}

// Replaces the list as a whole, never entry by entry. With [0, 60, true, 30] the 0 is skipped, 60
// clears the old list and is added, true reads as 0 and is skipped, and 30 is added, which leaves
// {60, 30}.
void ReadNumberList(const AnalyticsRecordJson& object, const char* name, std::vector<int32_t>& field)
{
    const AnalyticsRecordJson* value = FindRecordMember(object, name);
    if (value == nullptr || !value->IsArray())
        return;
    bool replaced = false;
    const size_t count = value->Size() < kMaxListEntriesRead ? value->Size() : kMaxListEntriesRead;
    for (size_t i = 0; i < count; ++i)
    {
        const int32_t entry = RecordInt((*value)[static_cast<rapidjson::SizeType>(i)]);
        if (entry == 0)
            continue;
        // The old list is cleared only when the first usable entry turns up; clearing it before
        // the loop would lose the defaults for a list such as [0, 0].
        if (!replaced)
        {
            field.clear();
            replaced = true;
        }
        field.push_back(entry);
    }
}

void ReadEventDataConfig(const AnalyticsRecordJson& object, EventDataConfig& config)
{
    ReadString(object, "collector_name", config.collectorName);
    ReadFloat(object, "interval", config.interval);
    ReadFloat(object, "period", config.period);
    ReadBool(object, "custom", config.custom);
    ReadString(object, "histogram_thresholds", config.histogramThresholds);
}

void ReadLimitEventConfig(const AnalyticsRecordJson& object, LimitEventConfig& config)
{
    ReadBool(object, "enabled", config.enabled);
    ReadUInt(object, "limits", config.limits);
    ReadUInt(object, "max_event_per_hour", config.maxEventPerHour);
    ReadUInt(object, "max_num_of_items", config.maxNumOfItems);
    ReadUInt(object, "max_total_items_size", config.maxTotalItemsSize);
    // The nested record is read in place, so its members follow the same rule and those left out
    // keep what config already holds.
    if (const AnalyticsRecordJson* continuous = FindRecordMember(object, "continuous_event_config"))
        ReadEventDataConfig(*continuous, config.continuousEventConfig);
}

void ReadGroupingConfig(const AnalyticsRecordJson& object, GroupingConfig& grouping)
{
    ReadUInt(object, "max_num_in_queue", grouping.maxNumInQueue);
    ReadUInt(object, "max_num_in_group", grouping.maxNumInGroup);
    ReadUInt(object, "max_kbytes_in_group", grouping.maxKbytesInGroup);
    ReadUInt(object, "max_timeout_in_sec", grouping.maxTimeoutInSec);
    ReadUInt(object, "archived_session_expiry_time_in_sec", grouping.archivedSessionExpiryTimeInSec);
    ReadUInt(object, "max_continuous_request", grouping.maxContinuousRequest);
    ReadUInt(object, "max_continuous_request_timeout_in_sec", grouping.maxContinuousRequestTimeoutInSec);
}

void ReadSessionConfig(const AnalyticsRecordJson& object, SessionConfig& session)
{
    // A missing member and an explicit 0 both leave this local at 0, so neither replaces the
    // timeout in force.
    int32_t resumeTimeout = 0;
    ReadInt(object, "resume_timeout_in_sec", resumeTimeout);
    if (resumeTimeout != 0)
        session.resumeTimeoutInSec = resumeTimeout;
    ReadNumberList(object, "dispatch_retry_in_sec", session.dispatchRetryInSec);
    if (const AnalyticsRecordJson* grouping = FindRecordMember(object, "grouping"))
        ReadGroupingConfig(*grouping, session.grouping);
}

// The map forms shared by the registered events and the limits: answers false (after
// logging) for a node of another kind, which keeps the map.
template<typename Value, typename ReadValue>
bool ReadPairMap(std::map<core::string, Value>& map, const AnalyticsRecordJson& node, ReadValue&& readValue)
{
    // Null and an array both empty the map first, so an empty array has the same effect as null.
    // Entries from an earlier document are not merged with the new ones.
    if (node.IsNull())
    {
        map.clear();
        return true;
    }
    // The map has not been touched yet, and both callers log the message when they get this false.
    if (!node.IsArray())
        return false;
    map.clear();
    for (const AnalyticsRecordJson& element : node.GetArray())
    {
        core::string key;
        ReadString(element, "first", key);
        // Value-initialized, so an element without "second" still gets an entry: 0 for a number,
        // the member defaults for a limit record. An element without a string "first" is filed
        // under the empty key.
        Value value{};
        if (const AnalyticsRecordJson* second = FindRecordMember(element, "second"))
            readValue(*second, value);
        // try_emplace does nothing when the key exists, so a later pair with the same key is
        // dropped.
        map.try_emplace(key, value);
    }
    return true;
}
} // namespace

void ReadLimitEventRecord(LimitEventConfig& config, const AnalyticsRecordJson& node)
{
    if (node.IsObject())
        ReadLimitEventConfig(node, config);
}

bool IsAcceptedEndPoint(core::string_ref url)
{
    const char kScheme[] = "https://";
    const size_t schemeLength = sizeof(kScheme) - 1;
    if (url.size() <= schemeLength)
        return false;
    for (size_t i = 0; i < schemeLength; ++i)
    {
        // Only A to Z are folded, by hand, so the result does not depend on the locale.
        const char c = url[i] >= 'A' && url[i] <= 'Z' ? static_cast<char>(url[i] - 'A' + 'a') : url[i];
        if (c != kScheme[i])
            return false;
    }
    const char first = url[schemeLength];
    return first != '/' && first != '?' && first != '#' && first != ':';
}

// The object form is handled here because ReadPairMap knows only null and arrays and would refuse
// it.
void ReadNamedLimitEventConfig(NamedLimitEventConfig& limits, const AnalyticsRecordJson& node)
{
    if (node.IsObject())
    {
        limits.clear();
        for (AnalyticsRecordJson::ConstMemberIterator it = node.MemberBegin(); it != node.MemberEnd(); ++it)
        {
            // Each record starts from the defaults, not from the entry of that name in the old
            // map. If "a" had maxEventPerHour 5 and the new object gives only "limits" for it,
            // maxEventPerHour is 100 again.
            LimitEventConfig config;
            ReadLimitEventConfig(it->value, config);
            // Assignment through the index lets a later member of the same name replace the
            // earlier one, unlike the pair form.
            limits[core::string(it->name.GetString(), it->name.GetStringLength())] = config;
        }
        return;
    }
    if (!ReadPairMap(limits, node, [](const AnalyticsRecordJson& value, LimitEventConfig& config) { ReadLimitEventConfig(value, config); }))
        ErrorString("Unexpected node type.");
}

void ReadConnectConfig(ConfigValue& config, const char* section, const AnalyticsRecordJson& current)
{
    const AnalyticsRecordJson* node = FindRecordMember(current, section);
    if (node == nullptr)
        return;
    const AnalyticsRecordJson& object = *node;
    ReadBool(object, "enabled", config.enabled);
    ReadBool(object, "limit_user_tracking", config.limitUserTracking);
    ReadBool(object, "player_opted_out", config.playerOptedOut);
    ReadEndPoint(object, "config_end_point", config.configEndPoint);
    ReadEndPoint(object, "events_end_point", config.eventsEndPoint);
    ReadEndPoint(object, "events_new_end_point", config.eventsNewEndPoint);
    ReadInt(object, "protocol_version", config.protocolVersion);
    ReadNumberList(object, "app_running_timeout_in_sec", config.appRunningTimeoutInSec);
    if (const AnalyticsRecordJson* session = FindRecordMember(object, "session"))
        ReadSessionConfig(*session, config.session);
    if (const AnalyticsRecordJson* events = FindRecordMember(object, "events"))
        if (const AnalyticsRecordJson* limits = FindRecordMember(*events, "limits"))
            ReadNamedLimitEventConfig(config.events.limits, *limits);
}

void BasePersistentValues::Reset()
{
    configEtag.clear();
    appInfoHash = 0;
    appInstalled = false;
}

// Overwrites only the members found, so values missing from the node survive. For the map, a null
// node empties it, while an object is refused, as ReadPairMap takes no named form.
void BasePersistentValues::Read(const AnalyticsRecordJson& node)
{
    ReadString(node, "config_etag", configEtag);
    ReadUInt(node, "app_info_hash", appInfoHash);
    ReadBool(node, "app_installed", appInstalled);
    ReadString(node, "engine_ver", engineVersion);
    ReadString(node, "app_ver", appVersion);
    if (const AnalyticsRecordJson* events = FindRecordMember(node, "registered_events"))
        if (!ReadPairMap(registeredEvents, *events, [](const AnalyticsRecordJson& value, uint32_t& number) { number = RecordUInt(value); }))
            ErrorString("Unexpected node type.");
}

core::string BasePersistentValues::Write() const
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("config_etag");
    // Passing the size keeps a text with an embedded zero whole; the writer does the escaping.
    writer.String(configEtag.c_str(), static_cast<rapidjson::SizeType>(configEtag.size()));
    writer.Key("app_info_hash");
    writer.Uint(appInfoHash);
    writer.Key("app_installed");
    writer.Bool(appInstalled);
    writer.Key("engine_ver");
    writer.String(engineVersion.c_str(), static_cast<rapidjson::SizeType>(engineVersion.size()));
    writer.Key("app_ver");
    writer.String(appVersion.c_str(), static_cast<rapidjson::SizeType>(appVersion.size()));
    writer.Key("registered_events");
    writer.StartArray();
    // The std::map iterates in key order, so equal contents give equal text whatever the order of
    // insertion. The pairs have the shape that ReadPairMap reads back.
    for (const auto& [name, number] : registeredEvents)
    {
        writer.StartObject();
        writer.Key("first");
        writer.String(name.c_str(), static_cast<rapidjson::SizeType>(name.size()));
        writer.Key("second");
        writer.Uint(number);
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    return core::string(buffer.GetString(), buffer.GetSize());
}

// The answer tells only whether there was text: it is true for broken JSON too, so it cannot serve
// as a sign that values were read.
bool BasePersistentValues::FromText(core::string_ref text)
{
    if (text.empty())
        return false;
    rapidjson::Document document;
    // Iterative parsing keeps the call stack flat however deeply the text is nested.
    document.Parse<rapidjson::kParseNanAndInfFlag | rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (!document.HasParseError())
        Read(document);
    return true;
}
