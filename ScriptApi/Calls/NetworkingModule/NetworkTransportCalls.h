#pragma once
// The internal calls of the script class NuvroEngine.Networking.NetworkTransport.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_NETWORK_TRANSPORT_CALLS(X) \
    X(InitializeClass, "", void(), NetworkTransport_InitializeClass) \
    X(InitializeClassWithConfig, "", void(ScriptRuntime::Object*), NetworkTransport_InitializeClassWithConfig) \
    X(IsStartedInternal, "", bool(), NetworkTransport_IsStartedInternal) \
    X(SetNetworkEventAvailableCallback, "", void(ScriptRuntime::Delegate<void(int32_t)>), NetworkTransport_SetNetworkEventAvailableCallback) \
    X(SetConnectionReadyForSendCallback, "", void(ScriptRuntime::Delegate<void(int32_t, int32_t)>), NetworkTransport_SetConnectionReadyForSendCallback) \
    X(AddHostInternal, "", int32_t(ScriptRuntime::Object*, ScriptRuntime::Ref<System::String>, int32_t, int32_t, int32_t), NetworkTransport_AddHostInternal) \
    X(AddWsHostInternal, "", int32_t(ScriptRuntime::Object*, ScriptRuntime::Ref<System::String>, int32_t), NetworkTransport_AddWsHostInternal) \
    X(RemoveHost, "", bool(int32_t), NetworkTransport_RemoveHost) \
    X(GetMaxPacketSize, "", int32_t(), NetworkTransport_GetMaxPacketSize) \
    X(Connect, "", int32_t(int32_t, ScriptRuntime::Ref<System::String>, int32_t, int32_t, uint8_t*), NetworkTransport_Connect) \
    X(Internal_ConnectEndPoint, "", int32_t(int32_t, ScriptRuntime::Object*, int32_t, int32_t, uint8_t*), NetworkTransport_Internal_ConnectEndPoint) \
    X(ConnectWithSimulatorInternal, "", int32_t(int32_t, ScriptRuntime::Ref<System::String>, int32_t, int32_t, uint8_t*, ScriptRuntime::Object*), NetworkTransport_ConnectWithSimulatorInternal) \
    X(Disconnect, "", bool(int32_t, int32_t, uint8_t*), NetworkTransport_Disconnect) \
    X(SendWrapper, "", bool(int32_t, int32_t, int32_t, ScriptRuntime::Object*, int32_t, uint8_t*), NetworkTransport_SendWrapper) \
    X(PopDataFromHost, "", int32_t(int32_t, int32_t*, int32_t*, ScriptRuntime::Object*, int32_t, int32_t*, uint8_t*), NetworkTransport_PopDataFromHost) \
    X(GetConnectionInfo, "", ScriptRuntime::Ref<System::String>(int32_t, int32_t, int32_t*, uint64_t*, uint16_t*, uint8_t*), NetworkTransport_GetConnectionInfo) \
    X(ConnectAsNetworkHostInternal, "", void(int32_t, ScriptRuntime::Ref<System::String>, int32_t, uint64_t, uint64_t, int32_t, uint8_t*), NetworkTransport_ConnectAsNetworkHostInternal) \
    X(ConnectToNetworkPeerInternal, "", int32_t(int32_t, ScriptRuntime::Ref<System::String>, int32_t, int32_t, int32_t, uint64_t, uint64_t, int32_t, int32_t, float, uint8_t*), NetworkTransport_ConnectToNetworkPeerInternal) \
    X(ReceiveRelayEventFromHostInternal, "", int32_t(int32_t, uint8_t*), NetworkTransport_ReceiveRelayEventFromHostInternal) \
    X(StartBroadcastDiscoveryWithData, "", bool(int32_t, int32_t, int32_t, int32_t, int32_t, ScriptRuntime::Object*, int32_t, int32_t, uint8_t*), NetworkTransport_StartBroadcastDiscoveryWithData) \
    X(StartBroadcastDiscoveryWithoutData, "", bool(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint8_t*), NetworkTransport_StartBroadcastDiscoveryWithoutData) \
    X(StopBroadcastDiscovery, "", void(), NetworkTransport_StopBroadcastDiscovery) \
    X(SetBroadcastCredentials, "", void(int32_t, int32_t, int32_t, int32_t, uint8_t*), NetworkTransport_SetBroadcastCredentials) \
    X(GetBroadcastConnectionInfo, "", ScriptRuntime::Ref<System::String>(int32_t, int32_t*, uint8_t*), NetworkTransport_GetBroadcastConnectionInfo) \
    X(GetBroadcastConnectionMessageInternal, "", void(int32_t, ScriptRuntime::Object*, int32_t, int32_t*, uint8_t*), NetworkTransport_GetBroadcastConnectionMessageInternal)

NUVRO_SCRIPT_CALLS(NetworkTransportCalls, "NuvroEngine.Networking.NetworkTransport", NUVRO_NETWORK_TRANSPORT_CALLS)
