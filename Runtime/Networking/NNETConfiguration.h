#pragma once
// The transport's configuration records, filled by scripts before the transport starts or
// a host is added: the global configuration, the connection configuration with its
// channels, the host topology and the connection simulator settings; and the runtime
// forms a host keeps, with the checksum by which two peers compare their channels.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace NNET
{
// Quality-of-service kinds: the number scripts pass to AddChannel.
enum QosType : uint8_t
{
    kQosUnreliable = 0,
    kQosUnreliableFragmented = 1,
    kQosUnreliableSequenced = 2,
    kQosReliable = 3,
    kQosReliableFragmented = 4,
    kQosReliableSequenced = 5,
    kQosStateUpdate = 6,
    kQosReliableStateUpdate = 7,
    kQosAllCostDelivery = 8,
    kQosUnreliableFragmentedSequenced = 9,
    kQosReliableFragmentedSequenced = 10,
    kQosTypeCount = 11,
};

enum QosFlags : uint8_t
{
    kQosFlagReliable = 0x01,
    kQosFlagFragmented = 0x02,
    kQosFlagLatestOnly = 0x04,
    kQosFlagSequenced = 0x08,
    kQosFlagAllCost = 0x10,
};

struct QosDescriptor
{
    const char* name;
    uint8_t flags;
    uint8_t headerOverhead;  // bytes per message
};

// A kind's row; an unknown number logs an error and gives Unreliable's.
const QosDescriptor& GetQosDescriptor(int kind);

// A failed AddChannel returns this, never a real channel's number.
inline constexpr uint8_t kInvalidChannel = 0xFF;
// Channels are numbered 0 to 253.
inline constexpr size_t kMaxChannels = 254;
inline constexpr uint16_t kMinPacketSize = 38;
inline constexpr uint16_t kMaxHostsLimit = 255;
inline constexpr size_t kPathCapacity = 1024;

typedef void (*EventAvailableCallback)(int hostId);
typedef void (*ReadyForSendCallback)(int hostId, int connectionId);

struct GlobalConfig
{
    uint32_t m_ThreadAwakeTimeout = 10;
    uint8_t m_ReactorModel = 0;  // 0 select, 1 poll, 2 no reactor thread
    uint16_t m_ReactorMaximumReceivedMessages = 1024;
    uint16_t m_ReactorMaximumSentMessages = 1024;
    uint16_t m_MaxPacketSize = 2000;
    uint16_t m_MaxHosts = 16;
    uint8_t m_ThreadPoolSize = 1;
    uint32_t m_MinTimerTimeout = 1;
    uint32_t m_MaxTimerTimeout = 12000;
    uint32_t m_MinNetSimulatorTimeout = 1;
    uint32_t m_MaxNetSimulatorTimeout = 12000;
    EventAvailableCallback eventAvailable = nullptr;
    ReadyForSendCallback readyForSend = nullptr;
};

// The library's copy of a global configuration: missing callbacks become no-ops, one
// worker thread (with a warning when more were asked for), at most 255 hosts.
GlobalConfig MakeLibraryGlobalConfig(const GlobalConfig& given);

// The block both peers must agree on; the checksum covers it.
struct ProtocolRequired
{
    uint16_t PacketSize = 1500;
    uint16_t m_FragmentSize = 500;
    uint32_t m_ResendTimeout = 1200;
    uint32_t m_DisconnectTimeout = 2000;
    uint32_t m_ConnectTimeout = 2000;
    uint32_t m_PingTimeout = 500;
    uint32_t m_ReducedPingTimeout = 100;
    uint32_t RelayConnectRetryInterval = 5000;
    uint32_t RelayPingInterval = 5000;
    uint32_t m_AllCostTimeout = 20;
    uint8_t m_AcksType = 0;
    uint8_t HasReliableChannel = 0;
    uint8_t m_UsePlatformSpecificProtocols = 0;
};

struct ProtocolOptional
{
    uint8_t m_NetworkDropThreshold = 5;
    uint8_t m_OverflowDropThreshold = 5;
    uint8_t m_MaxConnectionAttempt = 10;
    uint32_t m_AckDelay = 33;
    uint32_t m_SendDelay = 10;
    uint32_t m_MinUpdateTimeout = 10;
    uint16_t m_MaxCombinedReliableMessageSize = 100;
    uint16_t m_MaxCombinedReliableMessageAmount = 10;
    uint16_t m_MaxSentMessageQueueSize = 1024;
    uint32_t m_InitialBandwidth = 150000;
    float m_BandwidthPeakFactor = 2.0f;
    uint16_t m_WebSocketReceiveBufferMaxSize = 0;
    uint32_t m_UdpSocketReceiveBufferMaxSize = 0;
};

struct ChannelEntry
{
    uint8_t qos;
    uint8_t inSharedGroup;
};

struct ConnectionConfig
{
    ProtocolRequired m_ProtocolRequired;
    ProtocolOptional m_ProtocolOptional;
    char certificatePath[kPathCapacity] = {};
    char privateKeyPath[kPathCapacity] = {};
    char certificateAuthorityPath[kPathCapacity] = {};
    std::vector<ChannelEntry> channels;
    std::vector<std::vector<uint8_t>> sharedOrderGroups;

    // False, with an error, for sizes below 38; nothing is stored then.
    bool SetPacketSize(uint16_t size);
    void SetUsePlatformSpecificProtocols(bool use) { m_ProtocolRequired.m_UsePlatformSpecificProtocols = use ? 1 : 0; }
    // The new channel's number, or kInvalidChannel when 254 channels are there.
    uint8_t AddChannel(uint8_t kind);
    // Groups plain reliable and unreliable channels that share one message order.
    bool MakeChannelsSharedOrder(const uint8_t* channelNumbers, size_t count);
    // 0 when stored, also for an empty text (nothing stored); 1,024 when too long.
    int32_t SetCertificatePath(const char* text);
    int32_t SetPrivateKeyPath(const char* text);
    int32_t SetCertificateAuthorityPath(const char* text);
};

// The copy a topology keeps: also notes whether a reliable channel is there.
ConnectionConfig CopyConnectionConfig(const ConnectionConfig& source);

struct HostTopology
{
    HostTopology(const ConnectionConfig& defaultConfig, uint16_t maxDefaultConnections);

    // The number of special configurations afterwards (the new one's, counting from 1);
    // 0 with an error when the 16-bit count is full.
    uint16_t AddSpecialConnectionConfig(const ConnectionConfig& config);

    uint16_t maxDefaultConnections;
    uint16_t m_ReceivedMessagePoolSize = 1024;
    uint16_t m_SentMessagePoolSize = 1024;
    float m_MessagePoolSizeGrowthFactor = 0.75f;
    ConnectionConfig defaultConfig;
    std::vector<ConnectionConfig> specialConfigs;
};

// Handed only to the connect call that refuses to simulate.
struct ConnectionSimulatorConfig
{
    int32_t m_OutMinDelay = 0;
    int32_t m_OutAvgDelay = 0;
    int32_t m_InMinDelay = 0;
    int32_t m_InAvgDelay = 0;
    float m_PacketLossPercentage = 0.0f;
};

// What a host keeps of a connection configuration.
struct RuntimeConnectionConfig
{
    explicit RuntimeConnectionConfig(const ConnectionConfig& config);

    ProtocolRequired m_ProtocolRequired;
    ProtocolOptional m_ProtocolOptional;
    char certificatePath[kPathCapacity];
    char privateKeyPath[kPathCapacity];
    char certificateAuthorityPath[kPathCapacity];
    std::vector<uint8_t> channelQos;
    uint8_t channelCount;
    std::vector<std::vector<uint8_t>> sharedOrderGroups;
    uint32_t ChannelConfigChecksum;  // byte-swapped, as connect requests carry it
    uint32_t MaxTimeout;
};

// The checksum's CRC-32 over the channel kinds and the required block; clears the runtime
// copy's acknowledgement type when it has no reliable channel.
uint32_t ComputeChannelConfigChecksum(RuntimeConnectionConfig& config);

struct RuntimeHostTopology
{
    explicit RuntimeHostTopology(const HostTopology& topology);

    uint16_t maxDefaultConnections;
    uint16_t m_ReceivedMessagePoolSize;
    uint16_t m_SentMessagePoolSize;
    float m_MessagePoolSizeGrowthFactor;
    RuntimeConnectionConfig defaultConfig;
    uint16_t specialConfigCount;
    std::vector<RuntimeConnectionConfig> specialConfigs;
    uint16_t slotCount;
    uint32_t totalChannelCount;
    uint32_t largestMaxTimeout;
    uint16_t largestPacketSize;
    uint16_t smallestMinUpdateTimeout;
};
} // namespace NNET
