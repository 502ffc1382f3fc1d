#pragma once
// The internal calls of the script class NuvroEngine.Experimental.VFX.VFXEventAttribute.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_VFX_EVENT_ATTRIBUTE_CALLS(X) \
    X(Internal_Destroy, "(System.IntPtr)", void(int64_t), VFXEventAttribute_Internal_Destroy)

NUVRO_SCRIPT_CALLS(VFXEventAttributeCalls, "NuvroEngine.Experimental.VFX.VFXEventAttribute", NUVRO_VFX_EVENT_ATTRIBUTE_CALLS)
