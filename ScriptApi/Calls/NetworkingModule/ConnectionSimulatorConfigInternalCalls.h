#pragma once
// The internal calls of the script class NuvroEngine.Networking.ConnectionSimulatorConfigInternal.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_CONNECTION_SIMULATOR_CONFIG_INTERNAL_CALLS(X) \
    X(InternalCreate, "", System::IntPtr(int32_t, int32_t, int32_t, int32_t, float), ConnectionSimulatorConfigInternal_InternalCreate) \
    X(InternalDestroy, "", void(System::IntPtr), ConnectionSimulatorConfigInternal_InternalDestroy)

NUVRO_SCRIPT_CALLS(ConnectionSimulatorConfigInternalCalls, "NuvroEngine.Networking.ConnectionSimulatorConfigInternal", NUVRO_CONNECTION_SIMULATOR_CONFIG_INTERNAL_CALLS)
