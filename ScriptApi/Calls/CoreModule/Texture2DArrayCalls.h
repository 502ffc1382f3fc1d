#pragma once
// The internal calls of the script class NuvroEngine.Texture2DArray.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_TEXTURE2_D_ARRAY_CALLS(X) \
    X(Internal_CreateImpl, "(NuvroEngine.Texture2DArray,System.Int32,System.Int32,System.Int32,NuvroEngine.Experimental.Rendering.GraphicsFormat,NuvroEngine.Experimental.Rendering.TextureCreationFlags)", bool(ScriptRuntime::Object*, int32_t, int32_t, int32_t, int32_t, int32_t), Texture2DArray_Internal_CreateImpl) \
    X(get_isReadable, "()", bool(ScriptRuntime::Object*), Texture2DArray_get_isReadable)

NUVRO_SCRIPT_CALLS(Texture2DArrayCalls, "NuvroEngine.Texture2DArray", NUVRO_TEXTURE2_D_ARRAY_CALLS)
