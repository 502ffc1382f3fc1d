/*
 * Checks and completes the settings a caller gives, then turns them into the forms a host runs
 * with. A ConnectionConfig collects channels and limits; HostTopology stores copies made by
 * CopyConnectionConfig, which settles the fields that depend on reliable channels.
 * RuntimeHostTopology then builds a RuntimeConnectionConfig from each copy, deriving bandwidth,
 * checksum and longest timeout, and sums up sizes over all of them. The order matters: the
 * checksum step clears the acks type when HasReliableChannel is 0, and AddChannel doesn't set that
 * flag, only the copy does.
 */
#include "Runtime/Networking/NNETConfiguration.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/Word.h"

namespace NNET
{
namespace
{
// Indexed by channel kind, so a row's position is its kind and the rows must stay in the order of
// the kQos constants. The flags decide which kinds count as reliable and which may share order.
const QosDescriptor kQosDescriptors[kQosTypeCount] = {
    {"Unreliable", 0x00, 3},
    {"UnreliableFragmented", 0x02, 6},
    {"UnreliableSequenced", 0x08, 4},
    {"Reliable", 0x01, 5},
    {"ReliableFragmented", 0x03, 8},
    {"ReliableSequenced", 0x09, 6},
    {"StateUpdate", 0x04, 4},
    {"ReliableStateUpdate", 0x05, 6},
    {"AllCostDelivery", 0x11, 5},
    {"UnreliableFragmentedSequenced", 0x0A, 6},
    {"ReliableFragmentedSequenced", 0x0B, 8},
};

// These two fill callback fields left null, so the library's config has something to call in both.
void NoEventAvailable(int) {}
void NoReadyForSend(int, int) {}

// Returns 0 on success and kPathCapacity when the text and its terminator don't fit; the longest
// path is therefore kPathCapacity - 1 characters. Null, empty or overlong text leaves the field as
// it was.
int32_t SetPath(char (&field)[kPathCapacity], const char* text)
{
    if (text == nullptr || *text == '\0')
        return 0;
    const size_t length = std::strlen(text);
    if (length + 1 > kPathCapacity)
        return int32_t(kPathCapacity);
    std::memcpy(field, text, length + 1);
    return 0;
}

// Reads the table directly instead of through GetQosDescriptor, so the check itself logs nothing.
bool IsReliable(uint8_t kind)
{
    // A kind outside the table is treated as Unreliable; looking it up logs that.
    return kind < kQosTypeCount && (kQosDescriptors[kind].flags & kQosFlagReliable) != 0;
}

// Writes the low size bytes of value, highest first, whatever the machine's byte order: 2000
// (0x07D0) with size 2 gives 0x07, then 0xD0. The shift must be signed, since the loop ends when
// it drops below 0.
void AppendBigEndian(std::vector<uint8_t>& bytes, uint32_t value, int size)
{
    for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
        bytes.push_back(uint8_t(value >> shift));
}

// Reverses the four bytes: 0x11223344 becomes 0x44332211.
uint32_t ByteSwap(uint32_t value)
{
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

uint32_t LargestTimeout(const ProtocolRequired& required)
{
    return std::max({required.m_ResendTimeout, required.m_DisconnectTimeout, required.m_ConnectTimeout, required.m_PingTimeout,
        required.m_ReducedPingTimeout, required.RelayConnectRetryInterval, required.RelayPingInterval, required.m_AllCostTimeout});
}
} // namespace

// The kind is an int so that negative values are caught too. Callers get a reference into the
// static table in every case and need no failure path.
const QosDescriptor& GetQosDescriptor(int kind)
{
    if (kind >= 0 && kind < kQosTypeCount)
        return kQosDescriptors[kind];
    ErrorString(FormatString("Error: wrong qos type: {%d} Unreliable will use instead", kind).c_str());
    return kQosDescriptors[kQosUnreliable];
}

GlobalConfig MakeLibraryGlobalConfig(const GlobalConfig& given)
{
    GlobalConfig config = given;
    if (config.eventAvailable == nullptr)
        config.eventAvailable = NoEventAvailable;
    if (config.readyForSend == nullptr)
        config.readyForSend = NoReadyForSend;
    // A size of 4 becomes 1, while 0 and 1 pass unchanged. Like the host limit below, an excessive
    // value is logged and cut, not refused.
    if (config.m_ThreadPoolSize > 1)
    {
        WarningString("Worker thread pool size can be > 1 only for server platforms: Win, OSX or Linux");
        config.m_ThreadPoolSize = 1;
    }
    if (config.m_MaxHosts > kMaxHostsLimit)
    {
        ErrorString(FormatString("maximum hosts should be <= %d", int(kMaxHostsLimit)).c_str());
        config.m_MaxHosts = kMaxHostsLimit;
    }
    return config;
}

// --- Connection configuration ---------------------------------------------------------------

bool ConnectionConfig::SetPacketSize(uint16_t size)
{
    // Only the lower bound is checked here; sizes above the library's largest are cut when a host
    // is added. A refused size leaves the earlier one in place.
    if (size < kMinPacketSize)
    {
        ErrorString(FormatString("Packet size {%d} is too small, min MTU {%d}", int(size), int(kMinPacketSize)).c_str());
        return false;
    }
    m_ProtocolRequired.PacketSize = size;
    return true;
}

uint8_t ConnectionConfig::AddChannel(uint8_t kind)
{
    if (channels.size() >= kMaxChannels)
    {
        ErrorString("exceeded channel limit, maximum allowed channels is 255");
        return kInvalidChannel;
    }
    channels.push_back({kind, 0});
    // The first reliable channel switches acks on with type 1. A type the caller has already
    // chosen is kept.
    if ((GetQosDescriptor(kind).flags & kQosFlagReliable) != 0 && m_ProtocolRequired.m_AcksType == 0)
        m_ProtocolRequired.m_AcksType = 1;
    return uint8_t(channels.size() - 1);
}

// Checks the whole list before marking anything, so a refused call leaves the channels and groups
// unchanged.
bool ConnectionConfig::MakeChannelsSharedOrder(const uint8_t* channelNumbers, size_t count)
{
    if (count == 0)
    {
        ErrorString("Empty channels list for order sharing channel");
        return false;
    }
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t number = channelNumbers[i];
        // With no channels added yet, every number is refused and the log shows -1 as the highest
        // channel.
        if (number >= channels.size())
        {
            ErrorString(FormatString("Channel num out of range max channel {%d} requested channel {%d}", int(channels.size()) - 1, int(number)).c_str());
            return false;
        }
        const uint8_t kind = channels[number].qos;
        const uint8_t flags = GetQosDescriptor(kind).flags;
        // The flags must be empty or exactly the reliable one, so UnreliableSequenced with 0x08 is
        // refused: sequenced, fragmented and state kinds can't join a group.
        if (flags != 0x00 && flags != kQosFlagReliable)
        {
            ErrorString(FormatString("Only reliable and unreliable channels are allowed to share order; but for channel {%d} qos is {%d}", int(number), int(kind)).c_str());
            return false;
        }
        // A channel marked by an earlier call already belongs to a group and can't join another.
        if (channels[number].inSharedGroup != 0)
        {
            ErrorString(FormatString("Channel {%d} has been already added", int(number)).c_str());
            return false;
        }
    }
    for (size_t i = 0; i < count; ++i)
        channels[channelNumbers[i]].inSharedGroup = 1;
    sharedOrderGroups.emplace_back(channelNumbers, channelNumbers + count);
    return true;
}

int32_t ConnectionConfig::SetCertificatePath(const char* text)
{
    return SetPath(certificatePath, text);
}

int32_t ConnectionConfig::SetPrivateKeyPath(const char* text)
{
    return SetPath(privateKeyPath, text);
}

int32_t ConnectionConfig::SetCertificateAuthorityPath(const char* text)
{
    return SetPath(certificateAuthorityPath, text);
}

// Works from the channel list as it stands now, so an acks type set back to 0 after AddChannel is
// raised to 1 again if a reliable channel is present.
ConnectionConfig CopyConnectionConfig(const ConnectionConfig& source)
{
    ConnectionConfig copy = source;
    const bool reliable = std::any_of(copy.channels.begin(), copy.channels.end(), [](const ChannelEntry& entry) { return IsReliable(entry.qos); });
    if (reliable)
    {
        copy.m_ProtocolRequired.HasReliableChannel = 1;
        if (copy.m_ProtocolRequired.m_AcksType == 0)
            copy.m_ProtocolRequired.m_AcksType = 1;
    }
    return copy;
}

// --- Host topology --------------------------------------------------------------------------

HostTopology::HostTopology(const ConnectionConfig& config, uint16_t maxDefault)
    : maxDefaultConnections(maxDefault), defaultConfig(CopyConnectionConfig(config))
{
}

// Returns a number that starts at 1, leaving 0 to mean refusal. The limit keeps the largest
// number, 65535, within uint16_t.
uint16_t HostTopology::AddSpecialConnectionConfig(const ConnectionConfig& config)
{
    if (specialConfigs.size() >= 0xFFFF)
    {
        ErrorString("exceeded special config limit, maximum allowed channels is 65535");
        return 0;
    }
    specialConfigs.push_back(CopyConnectionConfig(config));
    return uint16_t(specialConfigs.size());
}

// --- Runtime forms --------------------------------------------------------------------------

RuntimeConnectionConfig::RuntimeConnectionConfig(const ConnectionConfig& config)
    : m_ProtocolRequired(config.m_ProtocolRequired), m_ProtocolOptional(config.m_ProtocolOptional),
      channelCount(uint8_t(config.channels.size())), sharedOrderGroups(config.sharedOrderGroups)
{
    std::memcpy(certificatePath, config.certificatePath, kPathCapacity);
    std::memcpy(privateKeyPath, config.privateKeyPath, kPathCapacity);
    std::memcpy(certificateAuthorityPath, config.certificateAuthorityPath, kPathCapacity);
    // An unset bandwidth becomes one full packet per update timeout: a PacketSize of 1500 and a
    // timeout of 10 give 1500 * 1000 / 10 = 150000. A timeout of 0 leaves it at 0 and avoids the
    // division.
    if (m_ProtocolOptional.m_InitialBandwidth == 0)
    {
        const uint32_t update = m_ProtocolOptional.m_MinUpdateTimeout;
        m_ProtocolOptional.m_InitialBandwidth = update == 0 ? 0 : uint32_t(m_ProtocolRequired.PacketSize) * 1000u / update;
    }
    channelQos.reserve(config.channels.size());
    for (const ChannelEntry& entry : config.channels)
        channelQos.push_back(entry.qos);
    // Needs channelQos filled above, since the kinds are the first bytes summed. The call may also
    // clear this config's m_AcksType.
    ChannelConfigChecksum = ByteSwap(ComputeChannelConfigChecksum(*this));
    MaxTimeout = LargestTimeout(m_ProtocolRequired) + m_ProtocolOptional.m_MinUpdateTimeout;
}

// Lays the settings out as a fixed byte sequence and takes its CRC: one byte per channel, 2 + 2
// for the sizes, 32 for the eight timeouts and 3 single bytes, so two channels make 41. Changing
// the order or a width changes the checksum.
uint32_t ComputeChannelConfigChecksum(RuntimeConnectionConfig& config)
{
    ProtocolRequired& required = config.m_ProtocolRequired;
    std::vector<uint8_t> bytes(config.channelQos.begin(), config.channelQos.end());
    AppendBigEndian(bytes, required.PacketSize, 2);
    AppendBigEndian(bytes, required.m_FragmentSize, 2);
    for (uint32_t timeout : {required.m_ResendTimeout, required.m_DisconnectTimeout, required.m_ConnectTimeout, required.m_PingTimeout,
             required.m_ReducedPingTimeout, required.RelayConnectRetryInterval, required.RelayPingInterval, required.m_AllCostTimeout})
        AppendBigEndian(bytes, timeout, 4);
    bytes.push_back(required.HasReliableChannel != 0 ? required.m_AcksType : 0);
    // Reads the acks type before the reset below. Without a reliable channel, a type of 2 adds 0
    // and then 1; resetting first would make the second byte 0 and alter the checksum.
    bytes.push_back(required.m_AcksType == 2 ? 1 : 0);
    if (required.HasReliableChannel == 0)
        required.m_AcksType = 0;
    bytes.push_back(required.m_UsePlatformSpecificProtocols);
    return CRC32::Compute(bytes.data(), bytes.size());
}

RuntimeHostTopology::RuntimeHostTopology(const HostTopology& topology)
    : maxDefaultConnections(topology.maxDefaultConnections), m_ReceivedMessagePoolSize(topology.m_ReceivedMessagePoolSize),
      m_SentMessagePoolSize(topology.m_SentMessagePoolSize), m_MessagePoolSizeGrowthFactor(topology.m_MessagePoolSizeGrowthFactor),
      defaultConfig(topology.defaultConfig), specialConfigCount(uint16_t(topology.specialConfigs.size()))
{
    specialConfigs.reserve(topology.specialConfigs.size());
    for (const ConnectionConfig& config : topology.specialConfigs)
        specialConfigs.emplace_back(config);
    // One slot more than the connections: 2 default and 1 special give 4. The sum is narrowed to
    // 16 bits, so it has to stay within 65535.
    slotCount = uint16_t(maxDefaultConnections + specialConfigCount + 1);
    // The extra slot is counted with the default config's channels. Widening before the addition
    // keeps the product in 32 bits.
    totalChannelCount = (uint32_t(maxDefaultConnections) + 1) * defaultConfig.channelCount;
    largestMaxTimeout = defaultConfig.MaxTimeout;
    largestPacketSize = defaultConfig.m_ProtocolRequired.PacketSize;
    uint32_t smallestUpdate = defaultConfig.m_ProtocolOptional.m_MinUpdateTimeout;
    // Takes the extremes over all configs, so that one value covers each connection: a default
    // packet size of 1400 and a special one of 2000 give 2000, while the update timeout takes the
    // smallest.
    for (const RuntimeConnectionConfig& special : specialConfigs)
    {
        totalChannelCount += special.channelCount;
        largestMaxTimeout = std::max(largestMaxTimeout, special.MaxTimeout);
        largestPacketSize = std::max(largestPacketSize, special.m_ProtocolRequired.PacketSize);
        smallestUpdate = std::min(smallestUpdate, special.m_ProtocolOptional.m_MinUpdateTimeout);
    }
    smallestMinUpdateTimeout = uint16_t(smallestUpdate);
}
} // namespace NNET
