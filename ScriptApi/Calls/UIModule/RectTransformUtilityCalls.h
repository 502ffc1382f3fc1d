/*
 * Lists three static calls that fit points and rectangles to a canvas or test a point against a
 * rectangle. Both points of PixelAdjustPoint_Injected read as Vector2& in the script text, but the
 * const first one is input and the last is output. PointInRectangle_Injected answers through its
 * bool.
 */
#pragma once
// The internal calls of the script class NuvroEngine.RectTransformUtility.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_RECT_TRANSFORM_UTILITY_CALLS(X) \
    X(PixelAdjustPoint_Injected, "(NuvroEngine.Vector2&,NuvroEngine.Transform,NuvroEngine.Canvas,NuvroEngine.Vector2&)", void(const Vector2f*, ScriptRuntime::Object*, ScriptRuntime::Object*, Vector2f*), RectTransformUtility_PixelAdjustPoint_Injected) \
    X(PixelAdjustRect_Injected, "(NuvroEngine.RectTransform,NuvroEngine.Canvas,NuvroEngine.Rect&)", void(ScriptRuntime::Object*, ScriptRuntime::Object*, RectT<float>*), RectTransformUtility_PixelAdjustRect_Injected) \
    X(PointInRectangle_Injected, "(NuvroEngine.Vector2&,NuvroEngine.RectTransform,NuvroEngine.Camera)", bool(const Vector2f*, ScriptRuntime::Object*, ScriptRuntime::Object*), RectTransformUtility_PointInRectangle_Injected)

NUVRO_SCRIPT_CALLS(RectTransformUtilityCalls, "NuvroEngine.RectTransformUtility", NUVRO_RECT_TRANSFORM_UTILITY_CALLS)
