/*
 * Lists the canvas calls, mostly property reads and writes on one canvas, which is passed as the
 * first object. ForceUpdateCanvases and the two material getters are static and take nothing. Enum
 * properties such as the render mode and the additional shader channels cross as int32_t, so the
 * script's enum and the engine must agree on the numbers. The pixel rectangle is not returned but
 * written through a RectT<float> pointer.
 */
#pragma once
// The internal calls of the script class NuvroEngine.Canvas.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_CANVAS_CALLS(X) \
    X(get_renderMode, "()", int32_t(ScriptRuntime::Object*), Canvas_get_renderMode) \
    X(get_isRootCanvas, "()", bool(ScriptRuntime::Object*), Canvas_get_isRootCanvas) \
    X(get_pixelRect_Injected, "(NuvroEngine.Rect&)", void(ScriptRuntime::Object*, RectT<float>*), Canvas_get_pixelRect_Injected) \
    X(get_scaleFactor, "()", float(ScriptRuntime::Object*), Canvas_get_scaleFactor) \
    X(set_scaleFactor, "(System.Single)", void(ScriptRuntime::Object*, float), Canvas_set_scaleFactor) \
    X(get_referencePixelsPerUnit, "()", float(ScriptRuntime::Object*), Canvas_get_referencePixelsPerUnit) \
    X(set_referencePixelsPerUnit, "(System.Single)", void(ScriptRuntime::Object*, float), Canvas_set_referencePixelsPerUnit) \
    X(get_pixelPerfect, "()", bool(ScriptRuntime::Object*), Canvas_get_pixelPerfect) \
    X(get_renderOrder, "()", int32_t(ScriptRuntime::Object*), Canvas_get_renderOrder) \
    X(get_overrideSorting, "()", bool(ScriptRuntime::Object*), Canvas_get_overrideSorting) \
    X(set_overrideSorting, "(System.Boolean)", void(ScriptRuntime::Object*, bool), Canvas_set_overrideSorting) \
    X(get_sortingOrder, "()", int32_t(ScriptRuntime::Object*), Canvas_get_sortingOrder) \
    X(set_sortingOrder, "(System.Int32)", void(ScriptRuntime::Object*, int32_t), Canvas_set_sortingOrder) \
    X(get_targetDisplay, "()", int32_t(ScriptRuntime::Object*), Canvas_get_targetDisplay) \
    X(get_sortingLayerID, "()", int32_t(ScriptRuntime::Object*), Canvas_get_sortingLayerID) \
    X(set_sortingLayerID, "(System.Int32)", void(ScriptRuntime::Object*, int32_t), Canvas_set_sortingLayerID) \
    X(get_additionalShaderChannels, "()", int32_t(ScriptRuntime::Object*), Canvas_get_additionalShaderChannels) \
    X(set_additionalShaderChannels, "(NuvroEngine.AdditionalCanvasShaderChannels)", void(ScriptRuntime::Object*, int32_t), Canvas_set_additionalShaderChannels) \
    X(get_rootCanvas, "()", ScriptRuntime::Object*(ScriptRuntime::Object*), Canvas_get_rootCanvas) \
    X(get_worldCamera, "()", ScriptRuntime::Object*(ScriptRuntime::Object*), Canvas_get_worldCamera) \
    X(ForceUpdateCanvases, "()", void(), Canvas_ForceUpdateCanvases) \
    X(GetDefaultCanvasMaterial, "()", ScriptRuntime::Object*(), Canvas_GetDefaultCanvasMaterial) \
    X(GetETC1SupportedCanvasMaterial, "()", ScriptRuntime::Object*(), Canvas_GetETC1SupportedCanvasMaterial)

// Six properties have both a getter and a setter row: scale factor, reference pixels per unit,
// override sorting, sorting order, sorting layer and shader channels. The others can only be read
// through this list. The list is a single macro, so a row added at the end needs a backslash on
// the row before it, or the macro stops there.
NUVRO_SCRIPT_CALLS(CanvasCalls, "NuvroEngine.Canvas", NUVRO_CANVAS_CALLS)
