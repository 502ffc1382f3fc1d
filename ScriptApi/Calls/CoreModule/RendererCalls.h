/*
 * Carries a renderer's materials, visibility, shadow and sorting settings between script and
 * engine. All the signatures start with the renderer object, which the parameter strings leave
 * out: SetMaterial lists one Material but takes two object pointers, the renderer and then the
 * material. Enum values such as ShadowCastingMode travel as int32_t.
 */
#pragma once
// The internal calls of the script class NuvroEngine.Renderer.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_RENDERER_CALLS(X) \
    X(get_bounds_Injected, "(NuvroEngine.Bounds&)", void(ScriptRuntime::Object*, AABB*), Renderer_get_bounds_Injected) \
    X(GetMaterial, "()", ScriptRuntime::Object*(ScriptRuntime::Object*), Renderer_GetMaterial) \
    X(GetSharedMaterial, "()", ScriptRuntime::Object*(ScriptRuntime::Object*), Renderer_GetSharedMaterial) \
    X(SetMaterial, "(NuvroEngine.Material)", void(ScriptRuntime::Object*, ScriptRuntime::Object*), Renderer_SetMaterial) \
    X(GetMaterialArray, "()", ScriptRuntime::Object*(ScriptRuntime::Object*), Renderer_GetMaterialArray) \
    X(SetMaterialArray, "(NuvroEngine.Material[])", void(ScriptRuntime::Object*, ScriptRuntime::Object*), Renderer_SetMaterialArray) \
    X(GetSharedMaterialArray, "()", ScriptRuntime::Object*(ScriptRuntime::Object*), Renderer_GetSharedMaterialArray) \
    X(get_enabled, "()", bool(ScriptRuntime::Object*), Renderer_get_enabled) \
    X(set_enabled, "(System.Boolean)", void(ScriptRuntime::Object*, bool), Renderer_set_enabled) \
    X(set_shadowCastingMode, "(NuvroEngine.Rendering.ShadowCastingMode)", void(ScriptRuntime::Object*, int32_t), Renderer_set_shadowCastingMode) \
    X(set_receiveShadows, "(System.Boolean)", void(ScriptRuntime::Object*, bool), Renderer_set_receiveShadows) \
    X(set_sortingLayerName, "(System.String)", void(ScriptRuntime::Object*, ScriptRuntime::Object*), Renderer_set_sortingLayerName) \
    X(get_sortingLayerID, "()", int32_t(ScriptRuntime::Object*), Renderer_get_sortingLayerID) \
    X(set_sortingLayerID, "(System.Int32)", void(ScriptRuntime::Object*, int32_t), Renderer_set_sortingLayerID) \
    X(get_sortingOrder, "()", int32_t(ScriptRuntime::Object*), Renderer_get_sortingOrder) \
    X(set_sortingOrder, "(System.Int32)", void(ScriptRuntime::Object*, int32_t), Renderer_set_sortingOrder) \
    X(get_isPartOfStaticBatch, "()", bool(ScriptRuntime::Object*), Renderer_get_isPartOfStaticBatch)

// Material and shared material are separate getters with separate engine functions, for the single
// value and for the array, whereas the setters have no shared form in this list. Material arrays
// are typed as plain object pointers, so only the string "(NuvroEngine.Material[])" sets
// SetMaterialArray apart from SetMaterial.
NUVRO_SCRIPT_CALLS(RendererCalls, "NuvroEngine.Renderer", NUVRO_RENDERER_CALLS)
