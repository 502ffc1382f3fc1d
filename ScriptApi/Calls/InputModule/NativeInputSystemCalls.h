#pragma once
// The internal calls of the script class NuvroEngineInternal.Input.NativeInputSystem.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_NATIVE_INPUT_SYSTEM_CALLS(X) \
    X(set_hasDeviceDiscoveredCallback, "(System.Boolean)", void(bool), NativeInputSystem_Set_Custom_PropHasDeviceDiscoveredCallback)

NUVRO_SCRIPT_CALLS(NativeInputSystemCalls, "NuvroEngineInternal.Input.NativeInputSystem", NUVRO_NATIVE_INPUT_SYSTEM_CALLS)
