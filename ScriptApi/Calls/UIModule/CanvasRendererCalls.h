/*
 * Lists the calls that hand a canvas element's mesh, materials, textures, colour and clipping to
 * the engine, and the helpers that split and join vertex streams. Most rows work on one renderer,
 * passed as the first object. The three stream helpers are static: SplitIndicesStreamsInternal
 * passes two objects, SplitUIVertexStreamsInternal nine and CreateUIVertexStreamInternal ten,
 * exactly as many as their script parameters.
 */
#pragma once
// The internal calls of the script class NuvroEngine.CanvasRenderer.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_CANVAS_RENDERER_CALLS(X) \
    X(set_hasPopInstruction, "(System.Boolean)", void(ScriptRuntime::Object*, bool), CanvasRenderer_set_hasPopInstruction) \
    X(get_materialCount, "()", int32_t(ScriptRuntime::Object*), CanvasRenderer_get_materialCount) \
    X(set_materialCount, "(System.Int32)", void(ScriptRuntime::Object*, int32_t), CanvasRenderer_set_materialCount) \
    X(set_popMaterialCount, "(System.Int32)", void(ScriptRuntime::Object*, int32_t), CanvasRenderer_set_popMaterialCount) \
    X(get_absoluteDepth, "()", int32_t(ScriptRuntime::Object*), CanvasRenderer_get_absoluteDepth) \
    X(get_hasMoved, "()", bool(ScriptRuntime::Object*), CanvasRenderer_get_hasMoved) \
    X(get_cull, "()", bool(ScriptRuntime::Object*), CanvasRenderer_get_cull) \
    X(set_cull, "(System.Boolean)", void(ScriptRuntime::Object*, bool), CanvasRenderer_set_cull) \
    X(SetColor_Injected, "(NuvroEngine.Color&)", void(ScriptRuntime::Object*, const ColorRGBAf*), CanvasRenderer_SetColor_Injected) \
    X(GetColor_Injected, "(NuvroEngine.Color&)", void(ScriptRuntime::Object*, ColorRGBAf*), CanvasRenderer_GetColor_Injected) \
    X(EnableRectClipping_Injected, "(NuvroEngine.Rect&)", void(ScriptRuntime::Object*, const RectT<float>*), CanvasRenderer_EnableRectClipping_Injected) \
    X(DisableRectClipping, "()", void(ScriptRuntime::Object*), CanvasRenderer_DisableRectClipping) \
    X(SetMaterial, "(NuvroEngine.Material,System.Int32)", void(ScriptRuntime::Object*, ScriptRuntime::Object*, int32_t), CanvasRenderer_SetMaterial) \
    X(SetPopMaterial, "(NuvroEngine.Material,System.Int32)", void(ScriptRuntime::Object*, ScriptRuntime::Object*, int32_t), CanvasRenderer_SetPopMaterial) \
    X(GetMaterial, "(System.Int32)", ScriptRuntime::Object*(ScriptRuntime::Object*, int32_t), CanvasRenderer_GetMaterial) \
    X(SetTexture, "(NuvroEngine.Texture)", void(ScriptRuntime::Object*, ScriptRuntime::Object*), CanvasRenderer_SetTexture) \
    X(SetAlphaTexture, "(NuvroEngine.Texture)", void(ScriptRuntime::Object*, ScriptRuntime::Object*), CanvasRenderer_SetAlphaTexture) \
    X(SetMesh, "(NuvroEngine.Mesh)", void(ScriptRuntime::Object*, ScriptRuntime::Object*), CanvasRenderer_SetMesh) \
    X(Clear, "()", void(ScriptRuntime::Object*), CanvasRenderer_Clear) \
    X(SplitIndicesStreamsInternal, "(System.Object,System.Object)", void(ScriptRuntime::Object*, ScriptRuntime::Object*), CanvasRenderer_SplitIndicesStreamsInternal) \
    X(SplitUIVertexStreamsInternal, "(System.Object,System.Object,System.Object,System.Object,System.Object,System.Object,System.Object,System.Object,System.Object)", void(ScriptRuntime::Object*, ScriptRuntime::Object*, ScriptRuntime::Object*, ScriptRuntime::Object*, ScriptRuntime::Object*, ScriptRuntime::Object*, ScriptRuntime::Object*, ScriptRuntime::Object*, ScriptRuntime::Object*), CanvasRenderer_SplitUIVertexStreamsInternal) \
    X(CreateUIVertexStreamInternal, "(System.Object,System.Object,System.Object,System.Object,System.Object,System.Object,System.Object,System.Object,System.Object,System.Object)", void(ScriptRuntime::Object*, ScriptRuntime::Object*, ScriptRuntime::Object*, ScriptRuntime::Object*, ScriptRuntime::Object*, ScriptRuntime::Object*, ScriptRuntime::Object*, ScriptRuntime::Object*, ScriptRuntime::Object*, ScriptRuntime::Object*), CanvasRenderer_CreateUIVertexStreamInternal)

// SetColor_Injected and GetColor_Injected have the same parameter text, a Color by reference; only
// the C++ side tells the direction, with a const pointer for input and a plain one for output.
// EnableRectClipping_Injected follows the input form. In the stream helpers all parameters are
// script objects of one C++ type, so the compiler cannot notice two streams passed in the wrong
// order. Materials and pop materials have separate counts and separate setters, each setter taking
// the material and then an int32_t.
NUVRO_SCRIPT_CALLS(CanvasRendererCalls, "NuvroEngine.CanvasRenderer", NUVRO_CANVAS_RENDERER_CALLS)
