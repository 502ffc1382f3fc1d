#pragma once
// The internal calls of the script class NuvroEngine.Networking.HostTopologyInternal.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_HOST_TOPOLOGY_INTERNAL_CALLS(X) \
    X(InternalCreate, "", System::IntPtr(ScriptRuntime::Object*, int32_t), HostTopologyInternal_InternalCreate) \
    X(InternalDestroy, "", void(System::IntPtr), HostTopologyInternal_InternalDestroy) \
    X(AddSpecialConnectionConfig, "", uint16_t(ScriptRuntime::Object*, ScriptRuntime::Object*), HostTopologyInternal_AddSpecialConnectionConfig) \
    X(set_ReceivedMessagePoolSize, "", void(ScriptRuntime::Object*, uint16_t), HostTopologyInternal_set_ReceivedMessagePoolSize) \
    X(set_SentMessagePoolSize, "", void(ScriptRuntime::Object*, uint16_t), HostTopologyInternal_set_SentMessagePoolSize) \
    X(set_MessagePoolSizeGrowthFactor, "", void(ScriptRuntime::Object*, float), HostTopologyInternal_set_MessagePoolSizeGrowthFactor)

NUVRO_SCRIPT_CALLS(HostTopologyInternalCalls, "NuvroEngine.Networking.HostTopologyInternal", NUVRO_HOST_TOPOLOGY_INTERNAL_CALLS)
