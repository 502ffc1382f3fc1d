/*
 * Joins script render textures to the engine functions that create, describe, activate and pool
 * them. Some entries work on one texture, others on the active texture or on temporary ones and
 * have no instance. Whole descriptors cross as RenderTextureDesc pointers, const where the engine
 * reads them and non-const in GetDescriptor_Injected, which fills one in.
 */
#pragma once
// The internal calls of the script class NuvroEngine.RenderTexture.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_RENDER_TEXTURE_CALLS(X) \
    X(Internal_Create, "(NuvroEngine.RenderTexture)", void(ScriptRuntime::Object*), RenderTexture_Internal_Create) \
    X(Create, "()", bool(ScriptRuntime::Object*), RenderTexture_Create) \
    X(DiscardContents, "(System.Boolean,System.Boolean)", void(ScriptRuntime::Object*, bool, bool), RenderTexture_DiscardContents) \
    X(SetSRGBReadWrite, "(System.Boolean)", void(ScriptRuntime::Object*, bool), RenderTexture_SetSRGBReadWrite) \
    X(get_width, "()", int32_t(ScriptRuntime::Object*), RenderTexture_get_width) \
    X(get_height, "()", int32_t(ScriptRuntime::Object*), RenderTexture_get_height) \
    X(GetDescriptor_Injected, "(NuvroEngine.RenderTextureDescriptor&)", void(ScriptRuntime::Object*, RenderTextureDesc*), RenderTexture_GetDescriptor_Injected) \
    X(set_width, "(System.Int32)", void(ScriptRuntime::Object*, int32_t), RenderTexture_set_width) \
    X(set_height, "(System.Int32)", void(ScriptRuntime::Object*, int32_t), RenderTexture_set_height) \
    X(set_format, "(NuvroEngine.RenderTextureFormat)", void(ScriptRuntime::Object*, int32_t), RenderTexture_set_format) \
    X(set_useMipMap, "(System.Boolean)", void(ScriptRuntime::Object*, bool), RenderTexture_set_useMipMap) \
    X(set_depth, "(System.Int32)", void(ScriptRuntime::Object*, int32_t), RenderTexture_set_depth) \
    X(SetRenderTextureDescriptor_Injected, "(NuvroEngine.RenderTextureDescriptor&)", void(ScriptRuntime::Object*, const RenderTextureDesc*), RenderTexture_SetRenderTextureDescriptor_Injected) \
    X(GetActive, "()", ScriptRuntime::Object*(), RenderTexture_GetActive) \
    X(SetActive, "(NuvroEngine.RenderTexture)", void(ScriptRuntime::Object*), RenderTexture_SetActive) \
    X(GetTemporary_Internal_Injected, "(NuvroEngine.RenderTextureDescriptor&)", ScriptRuntime::Object*(const RenderTextureDesc*), RenderTexture_GetTemporary_Internal_Injected) \
    X(ReleaseTemporary, "(NuvroEngine.RenderTexture)", void(ScriptRuntime::Object*), RenderTexture_ReleaseTemporary)

// Compare the two middle columns to see whether a call has an instance. Create lists no script
// parameters but takes one object, which is the instance; Internal_Create also takes one object,
// but its string names it as an ordinary argument. A texture obtained from
// GetTemporary_Internal_Injected has its counterpart call in ReleaseTemporary.
NUVRO_SCRIPT_CALLS(RenderTextureCalls, "NuvroEngine.RenderTexture", NUVRO_RENDER_TEXTURE_CALLS)
