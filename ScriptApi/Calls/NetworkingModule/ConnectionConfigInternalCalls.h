#pragma once
// The internal calls of the script class NuvroEngine.Networking.ConnectionConfigInternal.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_CONNECTION_CONFIG_INTERNAL_CALLS(X) \
    X(InternalCreate, "", System::IntPtr(), ConnectionConfigInternal_InternalCreate) \
    X(InternalDestroy, "", void(System::IntPtr), ConnectionConfigInternal_InternalDestroy) \
    X(AddChannel, "", uint8_t(ScriptRuntime::Object*, int32_t), ConnectionConfigInternal_AddChannel) \
    X(SetPacketSize, "", bool(ScriptRuntime::Object*, uint16_t), ConnectionConfigInternal_SetPacketSize) \
    X(set_FragmentSize, "", void(ScriptRuntime::Object*, uint16_t), ConnectionConfigInternal_set_FragmentSize) \
    X(set_ResendTimeout, "", void(ScriptRuntime::Object*, uint32_t), ConnectionConfigInternal_set_ResendTimeout) \
    X(set_DisconnectTimeout, "", void(ScriptRuntime::Object*, uint32_t), ConnectionConfigInternal_set_DisconnectTimeout) \
    X(set_ConnectTimeout, "", void(ScriptRuntime::Object*, uint32_t), ConnectionConfigInternal_set_ConnectTimeout) \
    X(set_MinUpdateTimeout, "", void(ScriptRuntime::Object*, uint32_t), ConnectionConfigInternal_set_MinUpdateTimeout) \
    X(set_PingTimeout, "", void(ScriptRuntime::Object*, uint32_t), ConnectionConfigInternal_set_PingTimeout) \
    X(set_ReducedPingTimeout, "", void(ScriptRuntime::Object*, uint32_t), ConnectionConfigInternal_set_ReducedPingTimeout) \
    X(set_AllCostTimeout, "", void(ScriptRuntime::Object*, uint32_t), ConnectionConfigInternal_set_AllCostTimeout) \
    X(set_NetworkDropThreshold, "", void(ScriptRuntime::Object*, uint8_t), ConnectionConfigInternal_set_NetworkDropThreshold) \
    X(set_OverflowDropThreshold, "", void(ScriptRuntime::Object*, uint8_t), ConnectionConfigInternal_set_OverflowDropThreshold) \
    X(set_MaxConnectionAttempt, "", void(ScriptRuntime::Object*, uint8_t), ConnectionConfigInternal_set_MaxConnectionAttempt) \
    X(set_AckDelay, "", void(ScriptRuntime::Object*, uint32_t), ConnectionConfigInternal_set_AckDelay) \
    X(set_SendDelay, "", void(ScriptRuntime::Object*, uint32_t), ConnectionConfigInternal_set_SendDelay) \
    X(set_MaxCombinedReliableMessageSize, "", void(ScriptRuntime::Object*, uint16_t), ConnectionConfigInternal_set_MaxCombinedReliableMessageSize) \
    X(set_MaxCombinedReliableMessageCount, "", void(ScriptRuntime::Object*, uint16_t), ConnectionConfigInternal_set_MaxCombinedReliableMessageCount) \
    X(set_MaxSentMessageQueueSize, "", void(ScriptRuntime::Object*, uint16_t), ConnectionConfigInternal_set_MaxSentMessageQueueSize) \
    X(set_AcksType, "", void(ScriptRuntime::Object*, uint8_t), ConnectionConfigInternal_set_AcksType) \
    X(set_UsePlatformSpecificProtocols, "", void(ScriptRuntime::Object*, bool), ConnectionConfigInternal_set_UsePlatformSpecificProtocols) \
    X(set_InitialBandwidth, "", void(ScriptRuntime::Object*, uint32_t), ConnectionConfigInternal_set_InitialBandwidth) \
    X(set_BandwidthPeakFactor, "", void(ScriptRuntime::Object*, float), ConnectionConfigInternal_set_BandwidthPeakFactor) \
    X(set_WebSocketReceiveBufferMaxSize, "", void(ScriptRuntime::Object*, uint16_t), ConnectionConfigInternal_set_WebSocketReceiveBufferMaxSize) \
    X(set_UdpSocketReceiveBufferMaxSize, "", void(ScriptRuntime::Object*, uint32_t), ConnectionConfigInternal_set_UdpSocketReceiveBufferMaxSize) \
    X(SetSSLCertFilePath, "", int32_t(ScriptRuntime::Object*, ScriptRuntime::Ref<System::String>), ConnectionConfigInternal_SetSSLCertFilePath) \
    X(SetSSLPrivateKeyFilePath, "", int32_t(ScriptRuntime::Object*, ScriptRuntime::Ref<System::String>), ConnectionConfigInternal_SetSSLPrivateKeyFilePath) \
    X(SetSSLCAFilePath, "", int32_t(ScriptRuntime::Object*, ScriptRuntime::Ref<System::String>), ConnectionConfigInternal_SetSSLCAFilePath) \
    X(MakeChannelsSharedOrder, "", bool(ScriptRuntime::Object*, ScriptRuntime::Object*), ConnectionConfigInternal_MakeChannelsSharedOrder)

NUVRO_SCRIPT_CALLS(ConnectionConfigInternalCalls, "NuvroEngine.Networking.ConnectionConfigInternal", NUVRO_CONNECTION_CONFIG_INTERNAL_CALLS)
