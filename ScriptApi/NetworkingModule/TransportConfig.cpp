/*
 * Holds the settings scripts choose before networking starts and registers those types with the
 * script runtime. A ConnectionConfig starts from fixed defaults, gains channels through
 * AddChannel, and is checked by Validate when a HostTopology is built from it. The topology then
 * keeps its own copy, and that copy step also derives a bandwidth if none was given. Bad input is
 * reported by raising .NET exceptions into script code, through small helpers that do not return.
 * The registration blocks at the end bind script-visible names to these members, so a change to a
 * field or method usually needs a matching change there.
 */
#include "ScriptApi/NetworkingModule/TransportConfig.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Application.h"

namespace NuvroEngine::Networking
{
namespace
{
using System::Collections::Generic::List;

// Validate subtracts this from PacketSize and requires FragmentSize to be smaller than what
// remains.
constexpr uint16_t kPacketHeaderReserve = 128;
// A channel id travels as a uint8_t, so the count has to stay close to that type's range.
constexpr int32_t kMaxChannelCount = 255;

// The noreturn mark matters to the callers: they go straight on to use the checked value with no
// else branch or return after the call.
[[noreturn]] void RaiseOutOfRange(const std::string& message)
{
    ScriptRuntime::RaiseCorlibException("System", "ArgumentOutOfRangeException", message);
}

// Null arguments surface as NullReferenceException, not ArgumentNullException, so script code that
// catches by type depends on this choice.
[[noreturn]] void RaiseConfigIsNull()
{
    ScriptRuntime::RaiseCorlibException("System", "NullReferenceException", kConfigIsNullMessage);
}

[[noreturn]] void RaiseChannelIsNull()
{
    ScriptRuntime::RaiseCorlibException("System", "NullReferenceException", "channel is not defined");
}

// A script can cast an arbitrary integer to the enum, so the number itself is tested. The test
// covers one unbroken range, which means a kind added after ReliableFragmentedSequenced is refused
// until the upper bound here is moved.
bool IsDefinedQosKind(QosKind kind)
{
    return int32_t(kind) >= int32_t(QosKind::Unreliable) && int32_t(kind) <= int32_t(QosKind::ReliableFragmentedSequenced);
}
} // namespace

// Copies the kind by value, so the new channel keeps no link to the source.
void ChannelConfig::ctor(Ref<ChannelConfig> channel)
{
    if (channel.Get() == nullptr)
        RaiseChannelIsNull();
    m_Type = channel->m_Type;
}

// Sets the defaults for a config with no channels and no shared-order groups. They satisfy
// Validate as they stand: 1440 - 128 leaves 1312, well above the fragment size of 500. A setting
// changed here should be checked against those same limits.
void ConnectionConfig::ctor()
{
    m_PacketSize = 1440;
    m_FragmentSize = 500;
    m_ResendTimeout = 1200;
    m_DisconnectTimeout = 2000;
    m_ConnectTimeout = 2000;
    m_MinUpdateTimeout = 10;
    m_PingTimeout = 500;
    m_ReducedPingTimeout = 100;
    m_AllCostTimeout = 20;
    m_NetworkDropThreshold = 5;
    m_OverflowDropThreshold = 5;
    m_MaxConnectionAttempt = 10;
    m_AckDelay = 33;
    m_SendDelay = 10;
    m_MaxCombinedReliableMessageSize = 100;
    m_MaxCombinedReliableMessageCount = 10;
    m_MaxSentMessageQueueSize = 512;
    m_AcksType = AcksKind::Acks32;
    m_UsePlatformSpecificProtocols = false;
    // Zero means "not given". The copying constructor replaces it with a value worked out from
    // packet size and update interval, so a config built here reads 0 until it is copied.
    m_InitialBandwidth = 0;
    m_BandwidthPeakFactor = 2.0f;
    m_WebSocketReceiveBufferMaxSize = 0;
    m_UdpSocketReceiveBufferMaxSize = 0;
    m_SSLCertFilePath = nullptr;
    m_SSLPrivateKeyFilePath = nullptr;
    m_SSLCAFilePath = nullptr;
    // Both lists are created up front, because AddChannel adds to m_Channels without creating it.
    m_Channels = ScriptRuntime::New<ChannelList>();
    m_SharedOrderChannels = ScriptRuntime::New<SharedOrderList>();
}

// Builds an independent config from another one. HostTopology relies on this to keep settings that
// later changes to the caller's scalar values or channel list do not reach.
void ConnectionConfig::ctor(Ref<ConnectionConfig> config)
{
    // The new config gets lists of its own; taking over the source's lists would make AddChannel
    // on one config show up in the other.
    m_Channels = ScriptRuntime::New<ChannelList>();
    m_SharedOrderChannels = ScriptRuntime::New<SharedOrderList>();
    if (config.Get() == nullptr)
        RaiseConfigIsNull();
    // Settings are copied one by one. A new setting needs a line here as well as a default and a
    // registration; without the line, the copy held by a HostTopology would lose the value the
    // caller chose.
    m_PacketSize = config->m_PacketSize;
    m_FragmentSize = config->m_FragmentSize;
    m_ResendTimeout = config->m_ResendTimeout;
    m_DisconnectTimeout = config->m_DisconnectTimeout;
    m_ConnectTimeout = config->m_ConnectTimeout;
    m_MinUpdateTimeout = config->m_MinUpdateTimeout;
    m_PingTimeout = config->m_PingTimeout;
    m_ReducedPingTimeout = config->m_ReducedPingTimeout;
    m_AllCostTimeout = config->m_AllCostTimeout;
    m_NetworkDropThreshold = config->m_NetworkDropThreshold;
    m_OverflowDropThreshold = config->m_OverflowDropThreshold;
    m_MaxConnectionAttempt = config->m_MaxConnectionAttempt;
    m_AckDelay = config->m_AckDelay;
    m_SendDelay = config->m_SendDelay;
    m_MaxCombinedReliableMessageSize = config->m_MaxCombinedReliableMessageSize;
    m_MaxCombinedReliableMessageCount = config->m_MaxCombinedReliableMessageCount;
    m_MaxSentMessageQueueSize = config->m_MaxSentMessageQueueSize;
    m_AcksType = config->m_AcksType;
    m_UsePlatformSpecificProtocols = config->m_UsePlatformSpecificProtocols;
    // No bandwidth given: one full packet per update interval.
    m_InitialBandwidth = config->m_InitialBandwidth;
    // Uses the packet size and update interval copied above, so those lines must stay ahead of
    // this one. With the defaults, 1440 * 1000 / 10 gives 144000. A nonzero source value is kept
    // unchanged, and an interval of 0 yields 0 instead of a division by zero.
    if (m_InitialBandwidth == 0)
        m_InitialBandwidth = m_MinUpdateTimeout != 0 ? uint32_t(m_PacketSize) * 1000u / m_MinUpdateTimeout : 0;
    m_BandwidthPeakFactor = config->m_BandwidthPeakFactor;
    m_WebSocketReceiveBufferMaxSize = config->m_WebSocketReceiveBufferMaxSize;
    m_UdpSocketReceiveBufferMaxSize = config->m_UdpSocketReceiveBufferMaxSize;
    m_SSLCertFilePath = config->m_SSLCertFilePath;
    m_SSLPrivateKeyFilePath = config->m_SSLPrivateKeyFilePath;
    m_SSLCAFilePath = config->m_SSLCAFilePath;
    // Each channel is a new one of the source channel's kind, read in place: a copy of
    // every counted reference on the way would cost more than the channel itself.
    const int32_t channelCount = config->ChannelCount();
    // Reserving the full size once avoids regrowing the list while channels are added.
    m_Channels->set_Capacity(channelCount);
    for (int32_t i = 0; i < channelCount; ++i)
    {
        // The source list stays alive through config, so a plain pointer is enough for reading the
        // kind. An empty entry raises instead of being skipped, since skipping it would shift the
        // ids of the channels after it.
        const ChannelConfig* channel = (*config->m_Channels)[i].Get();
        if (channel == nullptr)
            RaiseChannelIsNull();
        // Adding in source order keeps each channel's id, which is its position in the list.
        m_Channels->Add(ScriptRuntime::New<ChannelConfig>(channel->m_Type));
    }
    // The groups are shared with the source, not copied.
    const int32_t groupCount = config->SharedOrderChannelCount();
    // Only the outer list is new. Adding a group to one config leaves the other alone, but editing
    // the ids inside an existing group shows in both. An empty entry is carried over as it is, and
    // GetSharedOrderChannels copes with it.
    m_SharedOrderChannels->set_Capacity(groupCount);
    for (int32_t i = 0; i < groupCount; ++i)
        m_SharedOrderChannels->Add((*config->m_SharedOrderChannels)[i]);
}

// Raises on the first broken rule and changes nothing in the config. The HostTopology constructor
// calls it before copying, so a rejected config is never stored there.
void ConnectionConfig::Validate(Ref<ConnectionConfig> config)
{
    if (config.Get() == nullptr)
        RaiseConfigIsNull();
    if (config->m_PacketSize < kPacketHeaderReserve)
        RaiseOutOfRange("PacketSize should be > " + std::to_string(kPacketHeaderReserve));
    // Both sides are widened to signed 32 bits before the comparison. A packet size of 500 leaves
    // 372, so a fragment size of 371 passes and 372 raises. A packet size of exactly 128 gets past
    // the previous check but fails here, because 0 is left even for a fragment size of 0.
    if (int32_t(config->m_PacketSize) - int32_t(kPacketHeaderReserve) <= int32_t(config->m_FragmentSize))
        RaiseOutOfRange("FragmentSize should be < PacketSize - " + std::to_string(kPacketHeaderReserve));
    if (config->ChannelCount() > kMaxChannelCount)
        RaiseOutOfRange("Channels number should be less than 256");
}

// Appends a channel and returns its id, which is the value GetChannel takes. Both checks come
// before the list is touched, so a refused call leaves the config unchanged.
uint8_t ConnectionConfig::AddChannel(QosKind value)
{
    if (ChannelCount() > kMaxChannelCount)
        RaiseOutOfRange("Channels Count should be less than 256");
    if (!IsDefinedQosKind(value))
        RaiseOutOfRange("requested qos type doesn't exist: " + std::to_string(int32_t(value)));
    m_Channels->Add(ScriptRuntime::New<ChannelConfig>(value));
    // The id is the new last position: the first channel gets 0, the second 1. The count check
    // above keeps this position at 255 or below, so the narrowing cast loses nothing.
    return uint8_t(m_Channels->Count() - 1);
}

// Ids run from 0 to the channel count minus one, so with three channels 2 is accepted and 3
// raises. The unsigned parameter rules out negative ids, which is why only the upper end is
// tested.
QosKind ConnectionConfig::GetChannel(uint8_t index)
{
    if (index >= ChannelCount())
        RaiseOutOfRange("requested index greater than maximum channels count");
    return (*m_Channels)[index]->m_Type;
}

// Returns the channel ids of one group as a newly made array, so a script that writes to the
// result does not alter the group.
Ref<ScriptRuntime::Array<uint8_t>> ConnectionConfig::GetSharedOrderChannels(uint8_t index)
{
    if (index >= SharedOrderChannelCount())
        RaiseOutOfRange("requested index greater than maximum shared order channels count");
    Ref<ChannelIdList> group = (*m_SharedOrderChannels)[index];
    // An empty group entry is treated as a group with no ids and gives a zero-length array, not an
    // exception.
    const int32_t count = group.Get() != nullptr ? group->Count() : 0;
    Ref<ScriptRuntime::Array<uint8_t>> ids = ScriptRuntime::NewArray<uint8_t>(count);
    for (int32_t i = 0; i < count; ++i)
        (*ids.Get())[i] = (*group)[i];
    return ids;
}

// Zero is refused because the copying constructor divides by this value when it derives the
// bandwidth. On refusal the previous value stays in place.
void ConnectionConfig::set_MinUpdateTimeout(uint32_t value)
{
    if (value == 0)
        RaiseOutOfRange("Minimal update timeout should be > 0");
    m_MinUpdateTimeout = value;
}

void ConnectionConfig::set_UsePlatformSpecificProtocols(bool value)
{
    // Switching the option off is accepted on every platform; only switching it on needs the
    // matching one. The platform is not even queried when value is false.
    if (value && int32_t(Application::platform()) != kPlatformWithSpecificProtocols)
        RaiseOutOfRange("Platform specific protocols are not supported on this platform");
    m_UsePlatformSpecificProtocols = value;
}

// Reports the references held by the two callback members. They are not in the field table
// registered for this class, so this hook is where they are made known to the visitor; another
// member of that sort needs its own line here. The cast is unchecked, so the function must be
// registered for GlobalConfig alone.
void GlobalConfig::Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* self = static_cast<GlobalConfig*>(object);
    self->m_ConnectionReadyForSend.VisitReferences(visitor);
    self->m_NetworkEventAvailable.VisitReferences(visitor);
}

// Sets the numeric defaults and the reactor model; the two callback members are not touched. The
// awake timeout starts at 1, the smallest value its setter accepts.
void GlobalConfig::ctor()
{
    m_ThreadAwakeTimeout = 1;
    m_ReactorModel = ReactorModel::Select;
    m_ReactorMaximumReceivedMessages = 1024;
    m_ReactorMaximumSentMessages = 1024;
    m_MaxPacketSize = 2000;
    m_MaxHosts = 16;
    m_ThreadPoolSize = 1;
    m_MinTimerTimeout = 1;
    m_MaxTimerTimeout = 12000;
    m_MinNetSimulatorTimeout = 1;
    m_MaxNetSimulatorTimeout = 12000;
}

// Raises before storing, so a refused zero leaves the earlier timeout in force.
void GlobalConfig::set_ThreadAwakeTimeout(uint32_t value)
{
    if (value == 0)
        RaiseOutOfRange("Minimal thread awake timeout should be > 0");
    m_ThreadAwakeTimeout = value;
}

// Prepares the list of special configs and the pool defaults, but sets neither the default config
// nor the connection limit. Those come from the two-argument constructor, which runs this one
// first.
void HostTopology::ctor()
{
    m_SpecialConnections = ScriptRuntime::New<ConfigList>();
    m_ReceivedMessagePoolSize = 1024;
    m_SentMessagePoolSize = 1024;
    m_MessagePoolSizeGrowthFactor = 0.75f;
}

// Checks its arguments in order and stores them only after every check has passed. If one raises,
// the list and pool defaults are already set but the default config and the limit are not.
void HostTopology::ctor(Ref<ConnectionConfig> defaultConfig, int32_t maxDefaultConnections)
{
    ctor();
    if (defaultConfig.Get() == nullptr)
        RaiseConfigIsNull();
    // Together with the next check this accepts 1 to 65534. The parameter name is put in the
    // message text because the exception is raised with a single string.
    if (maxDefaultConnections <= 0)
        ScriptRuntime::RaiseCorlibException("System", "ArgumentOutOfRangeException", "maxDefaultConnections: Number of connections should be > 0");
    if (maxDefaultConnections >= 65535)
        ScriptRuntime::RaiseCorlibException("System", "ArgumentOutOfRangeException", "maxDefaultConnections: Number of connections should be < 65535");
    ConnectionConfig::Validate(defaultConfig);
    // Stores a copy, so changing a setting on the caller's config afterwards has no effect on this
    // topology. The copy can also differ from what was passed in: an initial bandwidth of 0
    // arrives here as the derived value, 144000 for the default settings.
    m_DefConfig = ScriptRuntime::New<ConnectionConfig>(defaultConfig);
    m_MaxDefConnections = maxDefaultConnections;
}

// Special configs are numbered from 1, so 1 returns the first list entry and a count of 3 makes 3
// the last usable number. Zero raises, as it does not name a special config.
Ref<ConnectionConfig> HostTopology::GetSpecialConnectionConfig(int32_t i)
{
    if (i == 0 || i > SpecialConnectionConfigsCount())
        ScriptRuntime::RaiseCorlibException("System", "ArgumentException", "special configuration index is out of valid range");
    return (*m_SpecialConnections)[i - 1];
}

// Stores the values as given, with no clamping or comparison. The four delays share one type and
// go in as a minimum and maximum for the first pair, then for the second, so arguments passed in
// the wrong order still compile.
void ConnectionSimulatorConfig::ctor(int32_t minDelay1, int32_t maxDelay1, int32_t minDelay2, int32_t maxDelay2, float packetLossPercentage)
{
    MinDelay1 = minDelay1;
    MaxDelay1 = maxDelay1;
    MinDelay2 = minDelay2;
    MaxDelay2 = maxDelay2;
    PacketLossPercentage = packetLossPercentage;
}
} // namespace NuvroEngine::Networking

using namespace NuvroEngine::Networking;

NUVRO_SCRIPT_STRUCT(QosKind, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking", "QosKind")
{
    // Names are matched to values by position: "Reliable" is at index 3 and is registered as 3.
    // The order must follow the enum's numbering, since a misplaced name would compile and give
    // scripts the wrong kind.
    const char* names[] = {"Unreliable", "UnreliableFragmented", "UnreliableSequenced", "Reliable", "ReliableFragmented", "ReliableSequenced",
                           "StateUpdate", "ReliableStateUpdate", "AllCostDelivery", "UnreliableFragmentedSequenced", "ReliableFragmentedSequenced"};
    // The bound has to equal the number of names; a larger one would read past the array and a
    // smaller one would leave the last kinds without a name. A new kind also needs the range in
    // IsDefinedQosKind extended.
    for (int32_t code = 0; code < 11; ++code)
        c.EnumValue(names[code], QosKind(code));
}

// Each name is tied to its enumerator directly, so the order of these lines carries no meaning,
// unlike the position-based table for QosKind.
NUVRO_SCRIPT_STRUCT(AcksKind, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking", "AcksKind")
{
    c.EnumValue("Acks32", AcksKind::Acks32);
    c.EnumValue("Acks64", AcksKind::Acks64);
    c.EnumValue("Acks96", AcksKind::Acks96);
    c.EnumValue("Acks128", AcksKind::Acks128);
}

NUVRO_SCRIPT_STRUCT(ReactorModel, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking", "ReactorModel")
{
    c.EnumValue("Select", ReactorModel::Select);
    c.EnumValue("Poll", ReactorModel::Poll);
}

NUVRO_SCRIPT_CLASS(ChannelConfig, ScriptRuntime::Object, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking", "ChannelConfig")
{
    // The script-side name "Qos" differs from the member name, so renaming m_Type in C++ leaves
    // scripts unaffected while changing the string does not.
    c.Field("Qos", &ChannelConfig::m_Type, ScriptRuntime::kFieldPrivate);
    // The constructors are overloads of one function name, and the cast is what selects the
    // overload. Without it, taking the address would be ambiguous.
    c.Method(".ctor", static_cast<void (ChannelConfig::*)()>(&ChannelConfig::ctor));
    c.Method(".ctor", static_cast<void (ChannelConfig::*)(QosKind)>(&ChannelConfig::ctor));
    c.Method(".ctor", static_cast<void (ChannelConfig::*)(Ref<ChannelConfig>)>(&ChannelConfig::ctor));
    c.Method("get_Qos", &ChannelConfig::Qos);
}

NUVRO_SCRIPT_CLASS(ConnectionConfig, ScriptRuntime::Object, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking", "ConnectionConfig")
{
    // Fields are registered as private, so scripts are meant to go through the get_ and set_
    // methods below, where the range checks sit.
    constexpr uint32_t kept = ScriptRuntime::kFieldPrivate;
    c.Field("m_PacketSize", &ConnectionConfig::m_PacketSize, kept);
    c.Field("m_FragmentSize", &ConnectionConfig::m_FragmentSize, kept);
    c.Field("m_ResendTimeout", &ConnectionConfig::m_ResendTimeout, kept);
    c.Field("m_DisconnectTimeout", &ConnectionConfig::m_DisconnectTimeout, kept);
    c.Field("m_ConnectTimeout", &ConnectionConfig::m_ConnectTimeout, kept);
    c.Field("m_MinUpdateTimeout", &ConnectionConfig::m_MinUpdateTimeout, kept);
    c.Field("m_PingTimeout", &ConnectionConfig::m_PingTimeout, kept);
    c.Field("m_ReducedPingTimeout", &ConnectionConfig::m_ReducedPingTimeout, kept);
    c.Field("m_AllCostTimeout", &ConnectionConfig::m_AllCostTimeout, kept);
    c.Field("m_NetworkDropThreshold", &ConnectionConfig::m_NetworkDropThreshold, kept);
    c.Field("m_OverflowDropThreshold", &ConnectionConfig::m_OverflowDropThreshold, kept);
    c.Field("m_MaxConnectionAttempt", &ConnectionConfig::m_MaxConnectionAttempt, kept);
    c.Field("m_AckDelay", &ConnectionConfig::m_AckDelay, kept);
    c.Field("m_SendDelay", &ConnectionConfig::m_SendDelay, kept);
    c.Field("m_MaxCombinedReliableMessageSize", &ConnectionConfig::m_MaxCombinedReliableMessageSize, kept);
    c.Field("m_MaxCombinedReliableMessageCount", &ConnectionConfig::m_MaxCombinedReliableMessageCount, kept);
    c.Field("m_MaxSentMessageQueueSize", &ConnectionConfig::m_MaxSentMessageQueueSize, kept);
    c.Field("m_AcksType", &ConnectionConfig::m_AcksType, kept);
    c.Field("m_UsePlatformSpecificProtocols", &ConnectionConfig::m_UsePlatformSpecificProtocols, kept);
    c.Field("m_InitialBandwidth", &ConnectionConfig::m_InitialBandwidth, kept);
    c.Field("m_BandwidthPeakFactor", &ConnectionConfig::m_BandwidthPeakFactor, kept);
    c.Field("m_WebSocketReceiveBufferMaxSize", &ConnectionConfig::m_WebSocketReceiveBufferMaxSize, kept);
    c.Field("m_UdpSocketReceiveBufferMaxSize", &ConnectionConfig::m_UdpSocketReceiveBufferMaxSize, kept);
    c.Field("m_SSLCertFilePath", &ConnectionConfig::m_SSLCertFilePath, kept);
    c.Field("m_SSLPrivateKeyFilePath", &ConnectionConfig::m_SSLPrivateKeyFilePath, kept);
    c.Field("m_SSLCAFilePath", &ConnectionConfig::m_SSLCAFilePath, kept);
    c.Field("m_Channels", &ConnectionConfig::m_Channels, kept);
    c.Field("m_SharedOrderChannels", &ConnectionConfig::m_SharedOrderChannels, kept);
    // ".ctor" is the .NET name for a constructor, and get_ and set_ are its prefixes for property
    // accessors, so these strings follow that convention and are not free to be restyled.
    c.Method(".ctor", static_cast<void (ConnectionConfig::*)()>(&ConnectionConfig::ctor));
    c.Method(".ctor", static_cast<void (ConnectionConfig::*)(Ref<ConnectionConfig>)>(&ConnectionConfig::ctor));
    // Validate is static and takes the config as its argument, so unlike its neighbours it is
    // registered through a plain function pointer.
    c.Method("Validate", &ConnectionConfig::Validate);
    c.Method("AddChannel", &ConnectionConfig::AddChannel);
    c.Method("GetChannel", &ConnectionConfig::GetChannel);
    c.Method("GetSharedOrderChannels", &ConnectionConfig::GetSharedOrderChannels);
    c.Method("get_ChannelCount", &ConnectionConfig::ChannelCount);
    c.Method("get_SharedOrderChannelCount", &ConnectionConfig::SharedOrderChannelCount);
    c.Method("get_Channels", &ConnectionConfig::Channels);
    // SettingValue takes the member as a template argument, which gives each setting its own
    // getter without a handwritten function. The name and the member are paired by hand on each
    // line, so check both when adding or copying one.
    c.Method("get_PacketSize", &ConnectionConfig::SettingValue<&ConnectionConfig::m_PacketSize>);
    c.Method("get_FragmentSize", &ConnectionConfig::SettingValue<&ConnectionConfig::m_FragmentSize>);
    c.Method("get_ResendTimeout", &ConnectionConfig::SettingValue<&ConnectionConfig::m_ResendTimeout>);
    c.Method("get_DisconnectTimeout", &ConnectionConfig::SettingValue<&ConnectionConfig::m_DisconnectTimeout>);
    c.Method("get_ConnectTimeout", &ConnectionConfig::SettingValue<&ConnectionConfig::m_ConnectTimeout>);
    c.Method("get_PingTimeout", &ConnectionConfig::SettingValue<&ConnectionConfig::m_PingTimeout>);
    c.Method("get_ReducedPingTimeout", &ConnectionConfig::SettingValue<&ConnectionConfig::m_ReducedPingTimeout>);
    c.Method("get_AllCostTimeout", &ConnectionConfig::SettingValue<&ConnectionConfig::m_AllCostTimeout>);
    c.Method("get_NetworkDropThreshold", &ConnectionConfig::SettingValue<&ConnectionConfig::m_NetworkDropThreshold>);
    c.Method("get_OverflowDropThreshold", &ConnectionConfig::SettingValue<&ConnectionConfig::m_OverflowDropThreshold>);
    c.Method("get_MaxConnectionAttempt", &ConnectionConfig::SettingValue<&ConnectionConfig::m_MaxConnectionAttempt>);
    c.Method("get_AckDelay", &ConnectionConfig::SettingValue<&ConnectionConfig::m_AckDelay>);
    c.Method("get_SendDelay", &ConnectionConfig::SettingValue<&ConnectionConfig::m_SendDelay>);
    c.Method("get_MaxCombinedReliableMessageSize", &ConnectionConfig::SettingValue<&ConnectionConfig::m_MaxCombinedReliableMessageSize>);
    c.Method("get_MaxCombinedReliableMessageCount", &ConnectionConfig::SettingValue<&ConnectionConfig::m_MaxCombinedReliableMessageCount>);
    c.Method("get_MaxSentMessageQueueSize", &ConnectionConfig::SettingValue<&ConnectionConfig::m_MaxSentMessageQueueSize>);
    c.Method("get_AcksType", &ConnectionConfig::SettingValue<&ConnectionConfig::m_AcksType>);
    c.Method("get_InitialBandwidth", &ConnectionConfig::SettingValue<&ConnectionConfig::m_InitialBandwidth>);
    c.Method("get_BandwidthPeakFactor", &ConnectionConfig::SettingValue<&ConnectionConfig::m_BandwidthPeakFactor>);
    c.Method("get_WebSocketReceiveBufferMaxSize", &ConnectionConfig::SettingValue<&ConnectionConfig::m_WebSocketReceiveBufferMaxSize>);
    c.Method("get_UdpSocketReceiveBufferMaxSize", &ConnectionConfig::SettingValue<&ConnectionConfig::m_UdpSocketReceiveBufferMaxSize>);
    c.Method("get_SSLCertFilePath", &ConnectionConfig::SettingValue<&ConnectionConfig::m_SSLCertFilePath>);
    c.Method("get_SSLPrivateKeyFilePath", &ConnectionConfig::SettingValue<&ConnectionConfig::m_SSLPrivateKeyFilePath>);
    c.Method("get_SSLCAFilePath", &ConnectionConfig::SettingValue<&ConnectionConfig::m_SSLCAFilePath>);
    // These two settings have named accessors because they can also be set, and their setters
    // check the value first. The other settings are registered here with a getter only.
    c.Method("get_MinUpdateTimeout", &ConnectionConfig::MinUpdateTimeout);
    c.Method("set_MinUpdateTimeout", &ConnectionConfig::set_MinUpdateTimeout);
    c.Method("get_UsePlatformSpecificProtocols", &ConnectionConfig::UsePlatformSpecificProtocols);
    c.Method("set_UsePlatformSpecificProtocols", &ConnectionConfig::set_UsePlatformSpecificProtocols);
}

NUVRO_SCRIPT_CLASS(GlobalConfig, ScriptRuntime::Object, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking", "GlobalConfig")
{
    constexpr uint32_t kept = ScriptRuntime::kFieldPrivate;
    c.Field("m_ThreadAwakeTimeout", &GlobalConfig::m_ThreadAwakeTimeout, kept);
    c.Field("m_ReactorModel", &GlobalConfig::m_ReactorModel, kept);
    c.Field("m_ReactorMaximumReceivedMessages", &GlobalConfig::m_ReactorMaximumReceivedMessages, kept);
    c.Field("m_ReactorMaximumSentMessages", &GlobalConfig::m_ReactorMaximumSentMessages, kept);
    c.Field("m_MaxPacketSize", &GlobalConfig::m_MaxPacketSize, kept);
    c.Field("m_MaxHosts", &GlobalConfig::m_MaxHosts, kept);
    c.Field("m_ThreadPoolSize", &GlobalConfig::m_ThreadPoolSize, kept);
    c.Field("m_MinTimerTimeout", &GlobalConfig::m_MinTimerTimeout, kept);
    c.Field("m_MaxTimerTimeout", &GlobalConfig::m_MaxTimerTimeout, kept);
    c.Field("m_MinNetSimulatorTimeout", &GlobalConfig::m_MinNetSimulatorTimeout, kept);
    c.Field("m_MaxNetSimulatorTimeout", &GlobalConfig::m_MaxNetSimulatorTimeout, kept);
    // Needed because the two callbacks have getters below but no Field entry above, so the field
    // table says nothing about the references they hold.
    c.Traverse(&GlobalConfig::Traverse);
    c.Method(".ctor", &GlobalConfig::ctor);
    c.Method("get_ThreadAwakeTimeout", &GlobalConfig::ThreadAwakeTimeout);
    c.Method("set_ThreadAwakeTimeout", &GlobalConfig::set_ThreadAwakeTimeout);
    c.Method("get_ReactorModel", &GlobalConfig::SettingValue<&GlobalConfig::m_ReactorModel>);
    c.Method("get_ReactorMaximumReceivedMessages", &GlobalConfig::SettingValue<&GlobalConfig::m_ReactorMaximumReceivedMessages>);
    c.Method("get_ReactorMaximumSentMessages", &GlobalConfig::SettingValue<&GlobalConfig::m_ReactorMaximumSentMessages>);
    c.Method("get_MaxPacketSize", &GlobalConfig::SettingValue<&GlobalConfig::m_MaxPacketSize>);
    c.Method("get_MaxHosts", &GlobalConfig::SettingValue<&GlobalConfig::m_MaxHosts>);
    c.Method("get_ThreadPoolSize", &GlobalConfig::SettingValue<&GlobalConfig::m_ThreadPoolSize>);
    c.Method("get_MinTimerTimeout", &GlobalConfig::SettingValue<&GlobalConfig::m_MinTimerTimeout>);
    c.Method("get_MaxTimerTimeout", &GlobalConfig::SettingValue<&GlobalConfig::m_MaxTimerTimeout>);
    c.Method("get_MinNetSimulatorTimeout", &GlobalConfig::SettingValue<&GlobalConfig::m_MinNetSimulatorTimeout>);
    c.Method("get_MaxNetSimulatorTimeout", &GlobalConfig::SettingValue<&GlobalConfig::m_MaxNetSimulatorTimeout>);
    c.Method("get_ConnectionReadyForSend", &GlobalConfig::SettingValue<&GlobalConfig::m_ConnectionReadyForSend>);
    c.Method("get_NetworkEventAvailable", &GlobalConfig::SettingValue<&GlobalConfig::m_NetworkEventAvailable>);
}

NUVRO_SCRIPT_CLASS(HostTopology, ScriptRuntime::Object, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking", "HostTopology")
{
    constexpr uint32_t kept = ScriptRuntime::kFieldPrivate;
    c.Field("m_DefConfig", &HostTopology::m_DefConfig, kept);
    c.Field("m_MaxDefConnections", &HostTopology::m_MaxDefConnections, kept);
    c.Field("m_SpecialConnections", &HostTopology::m_SpecialConnections, kept);
    c.Field("m_ReceivedMessagePoolSize", &HostTopology::m_ReceivedMessagePoolSize, kept);
    c.Field("m_SentMessagePoolSize", &HostTopology::m_SentMessagePoolSize, kept);
    c.Field("m_MessagePoolSizeGrowthFactor", &HostTopology::m_MessagePoolSizeGrowthFactor, kept);
    // As with the other configs, the cast picks one of the overloaded constructors.
    c.Method(".ctor", static_cast<void (HostTopology::*)()>(&HostTopology::ctor));
    c.Method(".ctor", static_cast<void (HostTopology::*)(Ref<ConnectionConfig>, int32_t)>(&HostTopology::ctor));
    c.Method("get_DefaultConfig", &HostTopology::DefaultConfig);
    c.Method("get_MaxDefaultConnections", &HostTopology::MaxDefaultConnections);
    // A script looping over special configs with this count must run from 1 up to and including
    // it, because GetSpecialConnectionConfig numbers them from 1.
    c.Method("get_SpecialConnectionConfigsCount", &HostTopology::SpecialConnectionConfigsCount);
    c.Method("get_SpecialConnectionConfigs", &HostTopology::SpecialConnectionConfigs);
    c.Method("GetSpecialConnectionConfig", &HostTopology::GetSpecialConnectionConfig);
    c.Method("get_ReceivedMessagePoolSize", &HostTopology::ReceivedMessagePoolSize);
    c.Method("get_SentMessagePoolSize", &HostTopology::SentMessagePoolSize);
    c.Method("get_MessagePoolSizeGrowthFactor", &HostTopology::MessagePoolSizeGrowthFactor);
}

NUVRO_SCRIPT_CLASS(ConnectionSimulatorConfig, ScriptRuntime::Object, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking", "ConnectionSimulatorConfig")
{
    // Registered without the private flag and without getters, so scripts work with these fields
    // by name and the strings are part of the script-facing interface.
    c.Field("MinDelay1", &ConnectionSimulatorConfig::MinDelay1);
    c.Field("MaxDelay1", &ConnectionSimulatorConfig::MaxDelay1);
    c.Field("MinDelay2", &ConnectionSimulatorConfig::MinDelay2);
    c.Field("MaxDelay2", &ConnectionSimulatorConfig::MaxDelay2);
    c.Field("PacketLossPercentage", &ConnectionSimulatorConfig::PacketLossPercentage);
    c.Method(".ctor", &ConnectionSimulatorConfig::ctor);
    c.Method("Dispose", &ConnectionSimulatorConfig::Dispose);
}
