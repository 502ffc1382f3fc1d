#pragma once
// The internal calls of the script class NuvroEngine.Networking.GlobalConfigInternal.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_GLOBAL_CONFIG_INTERNAL_CALLS(X) \
    X(InternalCreate, "", System::IntPtr(), GlobalConfigInternal_InternalCreate) \
    X(InternalDestroy, "", void(System::IntPtr), GlobalConfigInternal_InternalDestroy) \
    X(set_ThreadAwakeTimeout, "", void(ScriptRuntime::Object*, uint32_t), GlobalConfigInternal_set_ThreadAwakeTimeout) \
    X(set_ReactorModel, "", void(ScriptRuntime::Object*, uint8_t), GlobalConfigInternal_set_ReactorModel) \
    X(set_ReactorMaximumReceivedMessages, "", void(ScriptRuntime::Object*, uint16_t), GlobalConfigInternal_set_ReactorMaximumReceivedMessages) \
    X(set_ReactorMaximumSentMessages, "", void(ScriptRuntime::Object*, uint16_t), GlobalConfigInternal_set_ReactorMaximumSentMessages) \
    X(set_MaxPacketSize, "", void(ScriptRuntime::Object*, uint16_t), GlobalConfigInternal_set_MaxPacketSize) \
    X(set_MaxHosts, "", void(ScriptRuntime::Object*, uint16_t), GlobalConfigInternal_set_MaxHosts) \
    X(set_ThreadPoolSize, "", void(ScriptRuntime::Object*, uint8_t), GlobalConfigInternal_set_ThreadPoolSize) \
    X(set_MinTimerTimeout, "", void(ScriptRuntime::Object*, uint32_t), GlobalConfigInternal_set_MinTimerTimeout) \
    X(set_MaxTimerTimeout, "", void(ScriptRuntime::Object*, uint32_t), GlobalConfigInternal_set_MaxTimerTimeout) \
    X(set_MinNetSimulatorTimeout, "", void(ScriptRuntime::Object*, uint32_t), GlobalConfigInternal_set_MinNetSimulatorTimeout) \
    X(set_MaxNetSimulatorTimeout, "", void(ScriptRuntime::Object*, uint32_t), GlobalConfigInternal_set_MaxNetSimulatorTimeout)

NUVRO_SCRIPT_CALLS(GlobalConfigInternalCalls, "NuvroEngine.Networking.GlobalConfigInternal", NUVRO_GLOBAL_CONFIG_INTERNAL_CALLS)
