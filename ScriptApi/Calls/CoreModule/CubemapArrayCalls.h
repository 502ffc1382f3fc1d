#pragma once
// The internal calls of the script class NuvroEngine.CubemapArray.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_CUBEMAP_ARRAY_CALLS(X) \
    X(Internal_CreateImpl, "(NuvroEngine.CubemapArray,System.Int32,System.Int32,NuvroEngine.Experimental.Rendering.GraphicsFormat,NuvroEngine.Experimental.Rendering.TextureCreationFlags)", bool(ScriptRuntime::Object*, int32_t, int32_t, int32_t, int32_t), CubemapArray_Internal_CreateImpl) \
    X(get_isReadable, "()", bool(ScriptRuntime::Object*), CubemapArray_get_isReadable)

NUVRO_SCRIPT_CALLS(CubemapArrayCalls, "NuvroEngine.CubemapArray", NUVRO_CUBEMAP_ARRAY_CALLS)
