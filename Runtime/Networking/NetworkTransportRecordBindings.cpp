#include "Runtime/Networking/NetworkTransportBindings.h"

#include <cstring>
#include <string>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Runtime/Networking/NNETConfiguration.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "ScriptApi/Calls/NetworkingModule/ConnectionConfigInternalCalls.h"
#include "ScriptApi/Calls/NetworkingModule/ConnectionSimulatorConfigInternalCalls.h"
#include "ScriptApi/Calls/NetworkingModule/GlobalConfigInternalCalls.h"
#include "ScriptApi/Calls/NetworkingModule/HostTopologyInternalCalls.h"

namespace NNET
{
// Read by layout, not through a cast: the script classes are C++ classes of their own
// that share only the layout (the record in the first field after the object header).
void* NativeRecordOf(ScriptingObjectPtr object)
{
    if (object == nullptr)
        return nullptr;
    void* record = nullptr;
    std::memcpy(&record, reinterpret_cast<const char*>(object) + sizeof(ScriptRuntime::Object), sizeof(record));
    return record;
}
} // namespace NNET

namespace
{
using NNET::ConnectionConfig;
using NNET::GlobalConfig;
using NNET::HostTopology;
using ScriptRuntime::Ref;

template<typename Native>
Native& RecordOf(ScriptingObjectPtr self)
{
    void* record = NNET::NativeRecordOf(self);
    if (record == nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentNullException("_nuvro_self"));
    return *static_cast<Native*>(record);
}

std::string RecordTextOf(const Ref<System::String>& text)
{
    return System::String::Utf8Of(text.Get());
}

// --- ConnectionConfigInternal -----------------------------------------------------------

System::IntPtr ConnectionConfigInternal_InternalCreate()
{
    return System::IntPtr{new ConnectionConfig()};
}

void ConnectionConfigInternal_InternalDestroy(System::IntPtr record)
{
    delete static_cast<ConnectionConfig*>(record.m_value);
}

uint8_t ConnectionConfigInternal_AddChannel(ScriptingObjectPtr self, int32_t kind)
{
    return RecordOf<ConnectionConfig>(self).AddChannel(uint8_t(kind));
}

bool ConnectionConfigInternal_SetPacketSize(ScriptingObjectPtr self, uint16_t size)
{
    return RecordOf<ConnectionConfig>(self).SetPacketSize(size);
}

int32_t ConnectionConfigInternal_SetSSLCertFilePath(ScriptingObjectPtr self, Ref<System::String> path)
{
    ConnectionConfig& config = RecordOf<ConnectionConfig>(self);
    return config.SetCertificatePath(path.Get() != nullptr ? RecordTextOf(path).c_str() : nullptr);
}

int32_t ConnectionConfigInternal_SetSSLPrivateKeyFilePath(ScriptingObjectPtr self, Ref<System::String> path)
{
    ConnectionConfig& config = RecordOf<ConnectionConfig>(self);
    return config.SetPrivateKeyPath(path.Get() != nullptr ? RecordTextOf(path).c_str() : nullptr);
}

int32_t ConnectionConfigInternal_SetSSLCAFilePath(ScriptingObjectPtr self, Ref<System::String> path)
{
    ConnectionConfig& config = RecordOf<ConnectionConfig>(self);
    return config.SetCertificateAuthorityPath(path.Get() != nullptr ? RecordTextOf(path).c_str() : nullptr);
}

bool ConnectionConfigInternal_MakeChannelsSharedOrder(ScriptingObjectPtr self, ScriptingArrayPtr channels)
{
    ConnectionConfig& config = RecordOf<ConnectionConfig>(self);
    const int32_t count = Scripting::GetArrayLength(channels);
    const uint8_t* numbers = count > 0 ? static_cast<const uint8_t*>(Scripting::GetArrayElementAddress(channels, 0, 1)) : nullptr;
    return config.MakeChannelsSharedOrder(numbers, size_t(count));
}

void ConnectionConfigInternal_set_UsePlatformSpecificProtocols(ScriptingObjectPtr self, bool use)
{
    RecordOf<ConnectionConfig>(self).SetUsePlatformSpecificProtocols(use);
}

// A setter of one field: the value narrowed to the field's type.
#define NUVRO_RECORD_SETTER(Record, Native, Property, Type, field)                        \
    void Record##_set_##Property(ScriptingObjectPtr self, Type value)                      \
    {                                                                                      \
        Native& record = RecordOf<Native>(self);                                           \
        record.field = static_cast<decltype(record.field)>(value);                         \
    }

NUVRO_RECORD_SETTER(ConnectionConfigInternal, ConnectionConfig, FragmentSize, uint16_t, m_ProtocolRequired.m_FragmentSize)
NUVRO_RECORD_SETTER(ConnectionConfigInternal, ConnectionConfig, ResendTimeout, uint32_t, m_ProtocolRequired.m_ResendTimeout)
NUVRO_RECORD_SETTER(ConnectionConfigInternal, ConnectionConfig, DisconnectTimeout, uint32_t, m_ProtocolRequired.m_DisconnectTimeout)
NUVRO_RECORD_SETTER(ConnectionConfigInternal, ConnectionConfig, ConnectTimeout, uint32_t, m_ProtocolRequired.m_ConnectTimeout)
NUVRO_RECORD_SETTER(ConnectionConfigInternal, ConnectionConfig, MinUpdateTimeout, uint32_t, m_ProtocolOptional.m_MinUpdateTimeout)
NUVRO_RECORD_SETTER(ConnectionConfigInternal, ConnectionConfig, PingTimeout, uint32_t, m_ProtocolRequired.m_PingTimeout)
NUVRO_RECORD_SETTER(ConnectionConfigInternal, ConnectionConfig, ReducedPingTimeout, uint32_t, m_ProtocolRequired.m_ReducedPingTimeout)
NUVRO_RECORD_SETTER(ConnectionConfigInternal, ConnectionConfig, AllCostTimeout, uint32_t, m_ProtocolRequired.m_AllCostTimeout)
NUVRO_RECORD_SETTER(ConnectionConfigInternal, ConnectionConfig, NetworkDropThreshold, uint8_t, m_ProtocolOptional.m_NetworkDropThreshold)
NUVRO_RECORD_SETTER(ConnectionConfigInternal, ConnectionConfig, OverflowDropThreshold, uint8_t, m_ProtocolOptional.m_OverflowDropThreshold)
NUVRO_RECORD_SETTER(ConnectionConfigInternal, ConnectionConfig, MaxConnectionAttempt, uint8_t, m_ProtocolOptional.m_MaxConnectionAttempt)
NUVRO_RECORD_SETTER(ConnectionConfigInternal, ConnectionConfig, AckDelay, uint32_t, m_ProtocolOptional.m_AckDelay)
NUVRO_RECORD_SETTER(ConnectionConfigInternal, ConnectionConfig, SendDelay, uint32_t, m_ProtocolOptional.m_SendDelay)
NUVRO_RECORD_SETTER(ConnectionConfigInternal, ConnectionConfig, MaxCombinedReliableMessageSize, uint16_t, m_ProtocolOptional.m_MaxCombinedReliableMessageSize)
NUVRO_RECORD_SETTER(ConnectionConfigInternal, ConnectionConfig, MaxCombinedReliableMessageCount, uint16_t, m_ProtocolOptional.m_MaxCombinedReliableMessageAmount)
NUVRO_RECORD_SETTER(ConnectionConfigInternal, ConnectionConfig, MaxSentMessageQueueSize, uint16_t, m_ProtocolOptional.m_MaxSentMessageQueueSize)
NUVRO_RECORD_SETTER(ConnectionConfigInternal, ConnectionConfig, AcksType, uint8_t, m_ProtocolRequired.m_AcksType)
NUVRO_RECORD_SETTER(ConnectionConfigInternal, ConnectionConfig, InitialBandwidth, uint32_t, m_ProtocolOptional.m_InitialBandwidth)
NUVRO_RECORD_SETTER(ConnectionConfigInternal, ConnectionConfig, BandwidthPeakFactor, float, m_ProtocolOptional.m_BandwidthPeakFactor)
NUVRO_RECORD_SETTER(ConnectionConfigInternal, ConnectionConfig, WebSocketReceiveBufferMaxSize, uint16_t, m_ProtocolOptional.m_WebSocketReceiveBufferMaxSize)
NUVRO_RECORD_SETTER(ConnectionConfigInternal, ConnectionConfig, UdpSocketReceiveBufferMaxSize, uint32_t, m_ProtocolOptional.m_UdpSocketReceiveBufferMaxSize)

// --- HostTopologyInternal ---------------------------------------------------------------

System::IntPtr HostTopologyInternal_InternalCreate(ScriptingObjectPtr config, int32_t maxDefaultConnections)
{
    return System::IntPtr{new HostTopology(RecordOf<ConnectionConfig>(config), uint16_t(maxDefaultConnections))};
}

void HostTopologyInternal_InternalDestroy(System::IntPtr record)
{
    delete static_cast<HostTopology*>(record.m_value);
}

uint16_t HostTopologyInternal_AddSpecialConnectionConfig(ScriptingObjectPtr self, ScriptingObjectPtr config)
{
    HostTopology& topology = RecordOf<HostTopology>(self);
    return topology.AddSpecialConnectionConfig(RecordOf<ConnectionConfig>(config));
}

NUVRO_RECORD_SETTER(HostTopologyInternal, HostTopology, ReceivedMessagePoolSize, uint16_t, m_ReceivedMessagePoolSize)
NUVRO_RECORD_SETTER(HostTopologyInternal, HostTopology, SentMessagePoolSize, uint16_t, m_SentMessagePoolSize)
NUVRO_RECORD_SETTER(HostTopologyInternal, HostTopology, MessagePoolSizeGrowthFactor, float, m_MessagePoolSizeGrowthFactor)

// --- ConnectionSimulatorConfigInternal --------------------------------------------------

System::IntPtr ConnectionSimulatorConfigInternal_InternalCreate(int32_t outMinDelay, int32_t outAverageDelay, int32_t inMinDelay,
                                                               int32_t inAverageDelay, float packetLossPercentage)
{
    NNET::ConnectionSimulatorConfig* config = new NNET::ConnectionSimulatorConfig();
    config->m_OutMinDelay = outMinDelay;
    config->m_OutAvgDelay = outAverageDelay;
    config->m_InMinDelay = inMinDelay;
    config->m_InAvgDelay = inAverageDelay;
    config->m_PacketLossPercentage = packetLossPercentage;
    return System::IntPtr{config};
}

void ConnectionSimulatorConfigInternal_InternalDestroy(System::IntPtr record)
{
    delete static_cast<NNET::ConnectionSimulatorConfig*>(record.m_value);
}

// --- GlobalConfigInternal ---------------------------------------------------------------

System::IntPtr GlobalConfigInternal_InternalCreate()
{
    return System::IntPtr{new GlobalConfig()};
}

void GlobalConfigInternal_InternalDestroy(System::IntPtr record)
{
    delete static_cast<GlobalConfig*>(record.m_value);
}

NUVRO_RECORD_SETTER(GlobalConfigInternal, GlobalConfig, ThreadAwakeTimeout, uint32_t, m_ThreadAwakeTimeout)
NUVRO_RECORD_SETTER(GlobalConfigInternal, GlobalConfig, ReactorModel, uint8_t, m_ReactorModel)
NUVRO_RECORD_SETTER(GlobalConfigInternal, GlobalConfig, ReactorMaximumReceivedMessages, uint16_t, m_ReactorMaximumReceivedMessages)
NUVRO_RECORD_SETTER(GlobalConfigInternal, GlobalConfig, ReactorMaximumSentMessages, uint16_t, m_ReactorMaximumSentMessages)
NUVRO_RECORD_SETTER(GlobalConfigInternal, GlobalConfig, MaxPacketSize, uint16_t, m_MaxPacketSize)
NUVRO_RECORD_SETTER(GlobalConfigInternal, GlobalConfig, MaxHosts, uint16_t, m_MaxHosts)
NUVRO_RECORD_SETTER(GlobalConfigInternal, GlobalConfig, ThreadPoolSize, uint8_t, m_ThreadPoolSize)
NUVRO_RECORD_SETTER(GlobalConfigInternal, GlobalConfig, MinTimerTimeout, uint32_t, m_MinTimerTimeout)
NUVRO_RECORD_SETTER(GlobalConfigInternal, GlobalConfig, MaxTimerTimeout, uint32_t, m_MaxTimerTimeout)
NUVRO_RECORD_SETTER(GlobalConfigInternal, GlobalConfig, MinNetSimulatorTimeout, uint32_t, m_MinNetSimulatorTimeout)
NUVRO_RECORD_SETTER(GlobalConfigInternal, GlobalConfig, MaxNetSimulatorTimeout, uint32_t, m_MaxNetSimulatorTimeout)

#undef NUVRO_RECORD_SETTER


} // namespace

void RegisterTransportRecordInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(ConnectionConfigInternalCalls, NUVRO_CONNECTION_CONFIG_INTERNAL_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(HostTopologyInternalCalls, NUVRO_HOST_TOPOLOGY_INTERNAL_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(ConnectionSimulatorConfigInternalCalls, NUVRO_CONNECTION_SIMULATOR_CONFIG_INTERNAL_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(GlobalConfigInternalCalls, NUVRO_GLOBAL_CONFIG_INTERNAL_CALLS);
}
