#pragma once
// The internal calls of the script class NuvroEngine.Texture.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_TEXTURE_CALLS(X) \
    X(GetDataWidth, "()", int32_t(ScriptRuntime::Object*), Texture_GetDataWidth) \
    X(GetDataHeight, "()", int32_t(ScriptRuntime::Object*), Texture_GetDataHeight) \
    X(get_isReadable, "()", bool(ScriptRuntime::Object*), Texture_get_isReadable) \
    X(get_wrapMode, "()", int32_t(ScriptRuntime::Object*), Texture_get_wrapMode) \
    X(set_wrapMode, "(NuvroEngine.TextureWrapMode)", void(ScriptRuntime::Object*, int32_t), Texture_set_wrapMode) \
    X(set_filterMode, "(NuvroEngine.FilterMode)", void(ScriptRuntime::Object*, int32_t), Texture_set_filterMode) \
    X(get_texelSize_Injected, "(NuvroEngine.Vector2&)", void(ScriptRuntime::Object*, Vector2f*), Texture_get_texelSize_Injected)

NUVRO_SCRIPT_CALLS(TextureCalls, "NuvroEngine.Texture", NUVRO_TEXTURE_CALLS)
