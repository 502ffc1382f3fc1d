#pragma once
// The script-side description of how the transport is set up (namespace
// NuvroEngine.Networking): one connection's settings with its channels, the transport's
// global settings, the shape of one host and the parameters of a simulated link. Plain
// script objects: they hold defaults, guard a few values, validate a connection's settings
// as a whole and copy themselves; the mirrors hand them to the transport.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"

namespace NuvroEngine::Networking
{
using ScriptRuntime::Ref;

// The delivery kinds of a channel; the transport gives each its properties.
enum class QosKind : int32_t
{
    Unreliable = 0,
    UnreliableFragmented = 1,
    UnreliableSequenced = 2,
    Reliable = 3,
    ReliableFragmented = 4,
    ReliableSequenced = 5,
    StateUpdate = 6,
    ReliableStateUpdate = 7,
    AllCostDelivery = 8,
    UnreliableFragmentedSequenced = 9,
    ReliableFragmentedSequenced = 10,
};

// The acknowledgement windows of 32, 64, 96 and 128 messages.
enum class AcksKind : int32_t
{
    Acks32 = 1,
    Acks64 = 2,
    Acks96 = 3,
    Acks128 = 4,
};

// The transport's reactor: 0 waits on the sockets, 1 polls them at a fixed rate.
enum class ReactorModel : int32_t
{
    Select = 0,
    Poll = 1,
};

// The message of the null-reference errors of the copies and the mirrors.
inline constexpr char kConfigIsNullMessage[] = "config is not defined";

class ChannelConfig : public ScriptRuntime::Object
{
public:
    void ctor() { m_Type = QosKind::Unreliable; }
    void ctor(QosKind value) { m_Type = value; }
    void ctor(Ref<ChannelConfig> channel);
    QosKind Qos() const { return m_Type; }

    QosKind m_Type;
};

class ConnectionConfig : public ScriptRuntime::Object
{
public:
    using ChannelList = System::Collections::Generic::List<Ref<ChannelConfig>>;
    using ChannelIdList = System::Collections::Generic::List<uint8_t>;
    using SharedOrderList = System::Collections::Generic::List<Ref<ChannelIdList>>;

    void ctor();
    void ctor(Ref<ConnectionConfig> config);

    // The getter of a setting that only the constructors set.
    template<auto Setting>
    auto SettingValue() const
    {
        return this->*Setting;
    }

    static void Validate(Ref<ConnectionConfig> config);
    uint8_t AddChannel(QosKind value);
    QosKind GetChannel(uint8_t index);
    // The group's ids; a copy, so the caller cannot change the group.
    Ref<ScriptRuntime::Array<uint8_t>> GetSharedOrderChannels(uint8_t index);
    int32_t ChannelCount() const { return m_Channels.Get() != nullptr ? m_Channels->Count() : 0; }
    int32_t SharedOrderChannelCount() const { return m_SharedOrderChannels.Get() != nullptr ? m_SharedOrderChannels->Count() : 0; }
    Ref<ChannelList> Channels() { return m_Channels; }
    // The group list itself; the mirror reads it.
    Ref<SharedOrderList> SharedOrderChannels() { return m_SharedOrderChannels; }

    uint32_t MinUpdateTimeout() const { return m_MinUpdateTimeout; }
    void set_MinUpdateTimeout(uint32_t value);
    bool UsePlatformSpecificProtocols() const { return m_UsePlatformSpecificProtocols; }
    void set_UsePlatformSpecificProtocols(bool value);

    uint16_t m_PacketSize;
    uint16_t m_FragmentSize;
    uint32_t m_ResendTimeout;
    uint32_t m_DisconnectTimeout;
    uint32_t m_ConnectTimeout;
    uint32_t m_MinUpdateTimeout;
    uint32_t m_PingTimeout;
    uint32_t m_ReducedPingTimeout;
    uint32_t m_AllCostTimeout;
    uint8_t m_NetworkDropThreshold;
    uint8_t m_OverflowDropThreshold;
    uint8_t m_MaxConnectionAttempt;
    uint32_t m_AckDelay;
    uint32_t m_SendDelay;
    uint16_t m_MaxCombinedReliableMessageSize;
    uint16_t m_MaxCombinedReliableMessageCount;
    uint16_t m_MaxSentMessageQueueSize;
    AcksKind m_AcksType;
    bool m_UsePlatformSpecificProtocols;
    uint32_t m_InitialBandwidth;
    float m_BandwidthPeakFactor;
    uint16_t m_WebSocketReceiveBufferMaxSize;
    uint32_t m_UdpSocketReceiveBufferMaxSize;
    Ref<System::String> m_SSLCertFilePath;
    Ref<System::String> m_SSLPrivateKeyFilePath;
    Ref<System::String> m_SSLCAFilePath;
    Ref<ChannelList> m_Channels;
    Ref<SharedOrderList> m_SharedOrderChannels;
};

class GlobalConfig : public ScriptRuntime::Object
{
public:
    using ReadyForSendCallback = ScriptRuntime::Delegate<void(int32_t, int32_t)>;
    using EventAvailableCallback = ScriptRuntime::Delegate<void(int32_t)>;

    static void Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);
    void ctor();
    // The getter of a setting that only the constructor sets.
    template<auto Setting>
    auto SettingValue() const
    {
        return this->*Setting;
    }
    uint32_t ThreadAwakeTimeout() const { return m_ThreadAwakeTimeout; }
    void set_ThreadAwakeTimeout(uint32_t value);

    uint32_t m_ThreadAwakeTimeout;
    ReactorModel m_ReactorModel;
    uint16_t m_ReactorMaximumReceivedMessages;
    uint16_t m_ReactorMaximumSentMessages;
    uint16_t m_MaxPacketSize;
    uint16_t m_MaxHosts;
    uint8_t m_ThreadPoolSize;
    uint32_t m_MinTimerTimeout;
    uint32_t m_MaxTimerTimeout;
    uint32_t m_MinNetSimulatorTimeout;
    uint32_t m_MaxNetSimulatorTimeout;
    ReadyForSendCallback m_ConnectionReadyForSend;
    EventAvailableCallback m_NetworkEventAvailable;
};

class HostTopology : public ScriptRuntime::Object
{
public:
    using ConfigList = System::Collections::Generic::List<Ref<ConnectionConfig>>;

    void ctor();
    void ctor(Ref<ConnectionConfig> defaultConfig, int32_t maxDefaultConnections);

    Ref<ConnectionConfig> DefaultConfig() { return m_DefConfig; }
    int32_t MaxDefaultConnections() const { return m_MaxDefConnections; }
    int32_t SpecialConnectionConfigsCount() const { return m_SpecialConnections.Get() != nullptr ? m_SpecialConnections->Count() : 0; }
    Ref<ConfigList> SpecialConnectionConfigs() { return m_SpecialConnections; }
    // Numbered from 1; 0 stands for the default configuration.
    Ref<ConnectionConfig> GetSpecialConnectionConfig(int32_t i);
    uint16_t ReceivedMessagePoolSize() const { return m_ReceivedMessagePoolSize; }
    uint16_t SentMessagePoolSize() const { return m_SentMessagePoolSize; }
    float MessagePoolSizeGrowthFactor() const { return m_MessagePoolSizeGrowthFactor; }

    Ref<ConnectionConfig> m_DefConfig;
    int32_t m_MaxDefConnections;
    Ref<ConfigList> m_SpecialConnections;
    uint16_t m_ReceivedMessagePoolSize;
    uint16_t m_SentMessagePoolSize;
    float m_MessagePoolSizeGrowthFactor;
};

class ConnectionSimulatorConfig : public ScriptRuntime::Object
{
public:
    void ctor(int32_t minDelay1, int32_t maxDelay1, int32_t minDelay2, int32_t maxDelay2, float packetLossPercentage);
    void Dispose() {}

    // Two ranges of delay and a loss rate, read by the mirror as they are.
    int32_t MinDelay1;
    int32_t MaxDelay1;
    int32_t MinDelay2;
    int32_t MaxDelay2;
    float PacketLossPercentage;
};

// The platform code on which platform-specific protocols may be asked for.
inline constexpr int32_t kPlatformWithSpecificProtocols = 25;
} // namespace NuvroEngine::Networking
