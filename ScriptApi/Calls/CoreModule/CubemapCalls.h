#pragma once
// The internal calls of the script class NuvroEngine.Cubemap.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_CUBEMAP_CALLS(X) \
    X(Internal_CreateImpl, "(NuvroEngine.Cubemap,System.Int32,NuvroEngine.Experimental.Rendering.GraphicsFormat,NuvroEngine.Experimental.Rendering.TextureCreationFlags,System.IntPtr)", bool(ScriptRuntime::Object*, int32_t, int32_t, int32_t, int64_t), Cubemap_Internal_CreateImpl) \
    X(get_isReadable, "()", bool(ScriptRuntime::Object*), Cubemap_get_isReadable)

NUVRO_SCRIPT_CALLS(CubemapCalls, "NuvroEngine.Cubemap", NUVRO_CUBEMAP_CALLS)
