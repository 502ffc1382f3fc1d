#pragma once
// The internal calls of the script class NuvroEngine.Experimental.VFX.VFXManager.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_VFX_MANAGER_CALLS(X) \
    X(ProcessCamera, "(NuvroEngine.Camera)", void(ScriptRuntime::Object*), VFXManager_ProcessCamera)

NUVRO_SCRIPT_CALLS(VFXManagerCalls, "NuvroEngine.Experimental.VFX.VFXManager", NUVRO_VFX_MANAGER_CALLS)
