#pragma once
// The internal calls of the script class NuvroEngine.LayerMask.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_LAYER_MASK_CALLS(X) \
    X(LayerToName, "(System.Int32)", ScriptRuntime::Ref<System::String>(int32_t), LayerMask_LayerToName) \
    X(NameToLayer, "(System.String)", int32_t(ScriptRuntime::Object*), LayerMask_NameToLayer)

NUVRO_SCRIPT_CALLS(LayerMaskCalls, "NuvroEngine.LayerMask", NUVRO_LAYER_MASK_CALLS)
