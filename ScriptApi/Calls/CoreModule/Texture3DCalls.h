#pragma once
// The internal calls of the script class NuvroEngine.Texture3D.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_TEXTURE3_D_CALLS(X) \
    X(Internal_CreateImpl, "(NuvroEngine.Texture3D,System.Int32,System.Int32,System.Int32,NuvroEngine.Experimental.Rendering.GraphicsFormat,NuvroEngine.Experimental.Rendering.TextureCreationFlags)", bool(ScriptRuntime::Object*, int32_t, int32_t, int32_t, int32_t, int32_t), Texture3D_Internal_CreateImpl) \
    X(get_isReadable, "()", bool(ScriptRuntime::Object*), Texture3D_get_isReadable)

NUVRO_SCRIPT_CALLS(Texture3DCalls, "NuvroEngine.Texture3D", NUVRO_TEXTURE3_D_CALLS)
