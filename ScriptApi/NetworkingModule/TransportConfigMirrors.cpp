#include "ScriptApi/NetworkingModule/TransportConfigMirrors.h"

#include <string>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/NetworkingModule/ConnectionConfigInternalCalls.h"
#include "ScriptApi/Calls/NetworkingModule/ConnectionSimulatorConfigInternalCalls.h"
#include "ScriptApi/Calls/NetworkingModule/GlobalConfigInternalCalls.h"
#include "ScriptApi/Calls/NetworkingModule/HostTopologyInternalCalls.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace NuvroEngine::Networking
{
namespace
{
using ScriptRuntime::ScriptCall;
namespace Connection = ConnectionConfigInternalCalls;
namespace Global = GlobalConfigInternalCalls;
namespace Topology = HostTopologyInternalCalls;
namespace Simulator = ConnectionSimulatorConfigInternalCalls;

// The transport's answer to a channel it has no room for.
constexpr uint8_t kRefusedChannel = 0xFF;

[[noreturn]] void RaiseOutOfRange(const std::string& message)
{
    ScriptRuntime::RaiseCorlibException("System", "ArgumentOutOfRangeException", message);
}

[[noreturn]] void RaiseNullReference(const char* message)
{
    ScriptRuntime::RaiseCorlibException("System", "NullReferenceException", message);
}

template<typename DestroyCall>
void Release(System::IntPtr& handle)
{
    if (handle.m_value == nullptr)
        return;
    static ScriptCall<DestroyCall> s_Destroy;
    System::IntPtr released = handle;
    handle.m_value = nullptr;
    s_Destroy(released);
}

// A dying mirror releases its record; nothing may leave a destructor, so a release the
// runtime cannot make any more (its calls forgotten at shutdown) is given up.
template<typename DestroyCall>
void ReleaseWhileDying(System::IntPtr& handle) noexcept
{
    try
    {
        Release<DestroyCall>(handle);
    }
    catch (...)
    {
    }
}

template<typename Call>
void SetPath(ScriptCall<Call>& set, ScriptRuntime::Object* self, const Ref<System::String>& path, const char* message)
{
    if (path.Get() == nullptr)
        return;
    const int32_t refused = set(self, path);
    if (refused != 0)
        RaiseOutOfRange(message + std::to_string(refused));
}
} // namespace

ConnectionConfigInternal::~ConnectionConfigInternal()
{
    ReleaseWhileDying<Connection::InternalDestroy>(m_Ptr);
}

void ConnectionConfigInternal::Dispose()
{
    Release<Connection::InternalDestroy>(m_Ptr);
}

void ConnectionConfigInternal::Dispose(bool)
{
    Release<Connection::InternalDestroy>(m_Ptr);
}

void ConnectionConfigInternal::ctor(Ref<ConnectionConfig> config)
{
    static ScriptCall<Connection::InternalCreate> s_Create;
    static ScriptCall<Connection::SetPacketSize> s_SetPacketSize;
    static ScriptCall<Connection::set_FragmentSize> s_FragmentSize;
    static ScriptCall<Connection::set_ResendTimeout> s_ResendTimeout;
    static ScriptCall<Connection::set_DisconnectTimeout> s_DisconnectTimeout;
    static ScriptCall<Connection::set_ConnectTimeout> s_ConnectTimeout;
    static ScriptCall<Connection::set_MinUpdateTimeout> s_MinUpdateTimeout;
    static ScriptCall<Connection::set_PingTimeout> s_PingTimeout;
    static ScriptCall<Connection::set_ReducedPingTimeout> s_ReducedPingTimeout;
    static ScriptCall<Connection::set_AllCostTimeout> s_AllCostTimeout;
    static ScriptCall<Connection::set_NetworkDropThreshold> s_NetworkDropThreshold;
    static ScriptCall<Connection::set_OverflowDropThreshold> s_OverflowDropThreshold;
    static ScriptCall<Connection::set_MaxConnectionAttempt> s_MaxConnectionAttempt;
    static ScriptCall<Connection::set_AckDelay> s_AckDelay;
    static ScriptCall<Connection::set_SendDelay> s_SendDelay;
    static ScriptCall<Connection::set_MaxCombinedReliableMessageSize> s_MaxCombinedReliableMessageSize;
    static ScriptCall<Connection::set_MaxCombinedReliableMessageCount> s_MaxCombinedReliableMessageCount;
    static ScriptCall<Connection::set_MaxSentMessageQueueSize> s_MaxSentMessageQueueSize;
    static ScriptCall<Connection::set_AcksType> s_AcksType;
    static ScriptCall<Connection::set_UsePlatformSpecificProtocols> s_UsePlatformSpecificProtocols;
    static ScriptCall<Connection::set_InitialBandwidth> s_InitialBandwidth;
    static ScriptCall<Connection::set_BandwidthPeakFactor> s_BandwidthPeakFactor;
    static ScriptCall<Connection::set_WebSocketReceiveBufferMaxSize> s_WebSocketReceiveBufferMaxSize;
    static ScriptCall<Connection::set_UdpSocketReceiveBufferMaxSize> s_UdpSocketReceiveBufferMaxSize;
    static ScriptCall<Connection::SetSSLCertFilePath> s_SetCertPath;
    static ScriptCall<Connection::SetSSLPrivateKeyFilePath> s_SetPrivateKeyPath;
    static ScriptCall<Connection::SetSSLCAFilePath> s_SetCAPath;
    static ScriptCall<Connection::AddChannel> s_AddChannel;
    static ScriptCall<Connection::MakeChannelsSharedOrder> s_MakeChannelsSharedOrder;

    if (config.Get() == nullptr)
        RaiseNullReference(kConfigIsNullMessage);
    m_Ptr = s_Create();
    if (!s_SetPacketSize(this, config->m_PacketSize))
        RaiseOutOfRange("PacketSize is too small");
    s_FragmentSize(this, config->m_FragmentSize);
    s_ResendTimeout(this, config->m_ResendTimeout);
    s_DisconnectTimeout(this, config->m_DisconnectTimeout);
    s_ConnectTimeout(this, config->m_ConnectTimeout);
    s_MinUpdateTimeout(this, config->m_MinUpdateTimeout);
    s_PingTimeout(this, config->m_PingTimeout);
    s_ReducedPingTimeout(this, config->m_ReducedPingTimeout);
    s_AllCostTimeout(this, config->m_AllCostTimeout);
    s_NetworkDropThreshold(this, config->m_NetworkDropThreshold);
    s_OverflowDropThreshold(this, config->m_OverflowDropThreshold);
    s_MaxConnectionAttempt(this, config->m_MaxConnectionAttempt);
    s_AckDelay(this, config->m_AckDelay);
    s_SendDelay(this, config->m_SendDelay);
    s_MaxCombinedReliableMessageSize(this, config->m_MaxCombinedReliableMessageSize);
    s_MaxCombinedReliableMessageCount(this, config->m_MaxCombinedReliableMessageCount);
    s_MaxSentMessageQueueSize(this, config->m_MaxSentMessageQueueSize);
    s_AcksType(this, uint8_t(int32_t(config->m_AcksType)));
    s_UsePlatformSpecificProtocols(this, config->m_UsePlatformSpecificProtocols);
    s_InitialBandwidth(this, config->m_InitialBandwidth);
    s_BandwidthPeakFactor(this, config->m_BandwidthPeakFactor);
    s_WebSocketReceiveBufferMaxSize(this, config->m_WebSocketReceiveBufferMaxSize);
    s_UdpSocketReceiveBufferMaxSize(this, config->m_UdpSocketReceiveBufferMaxSize);
    SetPath(s_SetCertPath, this, config->m_SSLCertFilePath, "SSLCertFilePath cannot be longer than ");
    SetPath(s_SetPrivateKeyPath, this, config->m_SSLPrivateKeyFilePath, "SSLPrivateKeyFilePath cannot be longer than ");
    SetPath(s_SetCAPath, this, config->m_SSLCAFilePath, "SSLCAFilePath cannot be longer than ");
    // The transport has room for fewer channels than a script configuration may hold: a
    // channel it refuses is reported here instead of being left out unnoticed.
    for (int32_t channel = 0; channel < config->ChannelCount(); ++channel)
        if (s_AddChannel(this, int32_t(uint8_t(int32_t(config->GetChannel(uint8_t(channel)))))) == kRefusedChannel)
            RaiseOutOfRange("the transport refused channel " + std::to_string(channel));
    for (int32_t group = 0; group < config->SharedOrderChannelCount(); ++group)
    {
        Ref<ConnectionConfig::ChannelIdList> ids = (*config->m_SharedOrderChannels)[group];
        Ref<ScriptRuntime::Array<uint8_t>> bytes = ScriptRuntime::NewArray<uint8_t>(ids->Count());
        for (int32_t i = 0; i < ids->Count(); ++i)
            (*bytes.Get())[i] = (*ids)[i];
        s_MakeChannelsSharedOrder(this, bytes.Get());
    }
}

GlobalConfigInternal::~GlobalConfigInternal()
{
    ReleaseWhileDying<Global::InternalDestroy>(m_Ptr);
}

void GlobalConfigInternal::Dispose()
{
    Release<Global::InternalDestroy>(m_Ptr);
}

void GlobalConfigInternal::Dispose(bool)
{
    Release<Global::InternalDestroy>(m_Ptr);
}

void GlobalConfigInternal::ctor(Ref<GlobalConfig> config)
{
    static ScriptCall<Global::InternalCreate> s_Create;
    static ScriptCall<Global::set_ThreadAwakeTimeout> s_ThreadAwakeTimeout;
    static ScriptCall<Global::set_ReactorModel> s_ReactorModel;
    static ScriptCall<Global::set_ReactorMaximumReceivedMessages> s_ReactorMaximumReceivedMessages;
    static ScriptCall<Global::set_ReactorMaximumSentMessages> s_ReactorMaximumSentMessages;
    static ScriptCall<Global::set_MaxPacketSize> s_MaxPacketSize;
    static ScriptCall<Global::set_MaxHosts> s_MaxHosts;
    static ScriptCall<Global::set_ThreadPoolSize> s_ThreadPoolSize;
    static ScriptCall<Global::set_MinTimerTimeout> s_MinTimerTimeout;
    static ScriptCall<Global::set_MaxTimerTimeout> s_MaxTimerTimeout;
    static ScriptCall<Global::set_MinNetSimulatorTimeout> s_MinNetSimulatorTimeout;
    static ScriptCall<Global::set_MaxNetSimulatorTimeout> s_MaxNetSimulatorTimeout;

    if (config.Get() == nullptr)
        RaiseNullReference(kConfigIsNullMessage);
    m_Ptr = s_Create();
    s_ThreadAwakeTimeout(this, config->m_ThreadAwakeTimeout);
    s_ReactorModel(this, uint8_t(int32_t(config->m_ReactorModel)));
    s_ReactorMaximumReceivedMessages(this, config->m_ReactorMaximumReceivedMessages);
    s_ReactorMaximumSentMessages(this, config->m_ReactorMaximumSentMessages);
    s_MaxPacketSize(this, config->m_MaxPacketSize);
    s_MaxHosts(this, config->m_MaxHosts);
    if (config->m_ThreadPoolSize == 0 || config->m_ThreadPoolSize == 0xFF)
        RaiseOutOfRange("Worker thread pool size should be >= 1 && < 254 (for server only)");
    if (config->m_ThreadPoolSize > 1)
        Debug::LogWarning(System::String::New("Worker thread pool size can be > 1 only for server platforms: Win, OSX or Linux"));
    // The transport always runs one worker thread.
    s_ThreadPoolSize(this, 1);
    s_MinTimerTimeout(this, config->m_MinTimerTimeout);
    s_MaxTimerTimeout(this, config->m_MaxTimerTimeout);
    s_MinNetSimulatorTimeout(this, config->m_MinNetSimulatorTimeout);
    s_MaxNetSimulatorTimeout(this, config->m_MaxNetSimulatorTimeout);
}

HostTopologyInternal::~HostTopologyInternal()
{
    ReleaseWhileDying<Topology::InternalDestroy>(m_Ptr);
}

void HostTopologyInternal::Dispose()
{
    Release<Topology::InternalDestroy>(m_Ptr);
}

void HostTopologyInternal::Dispose(bool)
{
    Release<Topology::InternalDestroy>(m_Ptr);
}

void HostTopologyInternal::ctor(Ref<HostTopology> topology)
{
    static ScriptCall<Topology::InternalCreate> s_Create;
    static ScriptCall<Topology::AddSpecialConnectionConfig> s_AddSpecial;
    static ScriptCall<Topology::set_ReceivedMessagePoolSize> s_ReceivedMessagePoolSize;
    static ScriptCall<Topology::set_SentMessagePoolSize> s_SentMessagePoolSize;
    static ScriptCall<Topology::set_MessagePoolSizeGrowthFactor> s_MessagePoolSizeGrowthFactor;

    if (topology.Get() == nullptr)
        RaiseNullReference("");
    // The native topology copies the configurations' contents: their mirrors go at once.
    {
        Ref<ConnectionConfigInternal> defaultConfig = ScriptRuntime::New<ConnectionConfigInternal>(topology->DefaultConfig());
        m_Ptr = s_Create(defaultConfig.Get(), topology->MaxDefaultConnections());
        defaultConfig->Dispose();
    }
    for (int32_t number = 1; number <= topology->SpecialConnectionConfigsCount(); ++number)
    {
        Ref<ConnectionConfigInternal> special = ScriptRuntime::New<ConnectionConfigInternal>(topology->GetSpecialConnectionConfig(number));
        s_AddSpecial(this, special.Get());
        special->Dispose();
    }
    s_ReceivedMessagePoolSize(this, topology->ReceivedMessagePoolSize());
    s_SentMessagePoolSize(this, topology->SentMessagePoolSize());
    s_MessagePoolSizeGrowthFactor(this, topology->MessagePoolSizeGrowthFactor());
}

ConnectionSimulatorConfigInternal::~ConnectionSimulatorConfigInternal()
{
    ReleaseWhileDying<Simulator::InternalDestroy>(m_Ptr);
}

void ConnectionSimulatorConfigInternal::Dispose()
{
    Release<Simulator::InternalDestroy>(m_Ptr);
    ScriptRuntime::SuppressFinalize(this);
}

void ConnectionSimulatorConfigInternal::Dispose(bool)
{
    Release<Simulator::InternalDestroy>(m_Ptr);
}

void ConnectionSimulatorConfigInternal::ctor(Ref<ConnectionSimulatorConfig> config)
{
    static ScriptCall<Simulator::InternalCreate> s_Create;
    if (config.Get() == nullptr)
        RaiseNullReference("");
    m_Ptr = s_Create(config->MinDelay1, config->MaxDelay1, config->MinDelay2, config->MaxDelay2, config->PacketLossPercentage);
}
} // namespace NuvroEngine::Networking

using namespace NuvroEngine::Networking;

NUVRO_SCRIPT_CLASS(TransportRecordMirror, ScriptRuntime::Object, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking", "TransportRecordMirror")
{
    c.Field("m_Ptr", &TransportRecordMirror::m_Ptr, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
}

NUVRO_SCRIPT_CLASS(ConnectionConfigInternal, TransportRecordMirror, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking", "ConnectionConfigInternal")
{
    c.Method(".ctor", &ConnectionConfigInternal::ctor);
    c.Method("Dispose", static_cast<void (ConnectionConfigInternal::*)()>(&ConnectionConfigInternal::Dispose));
    c.Method("Dispose", static_cast<void (ConnectionConfigInternal::*)(bool)>(&ConnectionConfigInternal::Dispose));
}

NUVRO_SCRIPT_CLASS(GlobalConfigInternal, TransportRecordMirror, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking", "GlobalConfigInternal")
{
    c.Method(".ctor", &GlobalConfigInternal::ctor);
    c.Method("Dispose", static_cast<void (GlobalConfigInternal::*)()>(&GlobalConfigInternal::Dispose));
    c.Method("Dispose", static_cast<void (GlobalConfigInternal::*)(bool)>(&GlobalConfigInternal::Dispose));
}

NUVRO_SCRIPT_CLASS(HostTopologyInternal, TransportRecordMirror, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking", "HostTopologyInternal")
{
    c.Method(".ctor", &HostTopologyInternal::ctor);
    c.Method("Dispose", static_cast<void (HostTopologyInternal::*)()>(&HostTopologyInternal::Dispose));
    c.Method("Dispose", static_cast<void (HostTopologyInternal::*)(bool)>(&HostTopologyInternal::Dispose));
}

NUVRO_SCRIPT_CLASS(ConnectionSimulatorConfigInternal, TransportRecordMirror, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking", "ConnectionSimulatorConfigInternal")
{
    c.Method(".ctor", &ConnectionSimulatorConfigInternal::ctor);
    c.Method("Dispose", static_cast<void (ConnectionSimulatorConfigInternal::*)()>(&ConnectionSimulatorConfigInternal::Dispose));
    c.Method("Dispose", static_cast<void (ConnectionSimulatorConfigInternal::*)(bool)>(&ConnectionSimulatorConfigInternal::Dispose));
}
