#pragma once
// The internal calls of the script class NuvroEngine.PropertyNameUtils.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_PROPERTY_NAME_UTILS_CALLS(X) \
    X(PropertyNameFromString_Injected, "(System.String,NuvroEngine.PropertyName&)", void(ScriptRuntime::Object*, int32_t*), PropertyNameUtils_PropertyNameFromString_Injected)

NUVRO_SCRIPT_CALLS(PropertyNameUtilsCalls, "NuvroEngine.PropertyNameUtils", NUVRO_PROPERTY_NAME_UTILS_CALLS)
