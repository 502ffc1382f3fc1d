/*
 * Exposes the layout values of a rectangle transform to script, with the object first and the
 * value passed by pointer. Five properties come as a getter and setter pair, and rect has a getter
 * only. Getters fill a float pointer and setters read a const one.
 */
#pragma once
// The internal calls of the script class NuvroEngine.RectTransform.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_RECT_TRANSFORM_CALLS(X) \
    X(get_rect_Injected, "(NuvroEngine.Rect&)", void(ScriptRuntime::Object*, float*), RectTransform_get_rect_Injected) \
    X(get_anchorMin_Injected, "(NuvroEngine.Vector2&)", void(ScriptRuntime::Object*, float*), RectTransform_get_anchorMin_Injected) \
    X(set_anchorMin_Injected, "(NuvroEngine.Vector2&)", void(ScriptRuntime::Object*, const float*), RectTransform_set_anchorMin_Injected) \
    X(get_anchorMax_Injected, "(NuvroEngine.Vector2&)", void(ScriptRuntime::Object*, float*), RectTransform_get_anchorMax_Injected) \
    X(set_anchorMax_Injected, "(NuvroEngine.Vector2&)", void(ScriptRuntime::Object*, const float*), RectTransform_set_anchorMax_Injected) \
    X(get_anchoredPosition_Injected, "(NuvroEngine.Vector2&)", void(ScriptRuntime::Object*, float*), RectTransform_get_anchoredPosition_Injected) \
    X(set_anchoredPosition_Injected, "(NuvroEngine.Vector2&)", void(ScriptRuntime::Object*, const float*), RectTransform_set_anchoredPosition_Injected) \
    X(get_sizeDelta_Injected, "(NuvroEngine.Vector2&)", void(ScriptRuntime::Object*, float*), RectTransform_get_sizeDelta_Injected) \
    X(set_sizeDelta_Injected, "(NuvroEngine.Vector2&)", void(ScriptRuntime::Object*, const float*), RectTransform_set_sizeDelta_Injected) \
    X(get_pivot_Injected, "(NuvroEngine.Vector2&)", void(ScriptRuntime::Object*, float*), RectTransform_get_pivot_Injected) \
    X(set_pivot_Injected, "(NuvroEngine.Vector2&)", void(ScriptRuntime::Object*, const float*), RectTransform_set_pivot_Injected)

// The C++ type does not tell a Rect from a Vector2: get_rect_Injected and get_pivot_Injected are
// both void(ScriptRuntime::Object*, float*). Swapping their functions would still fit the
// signatures, so check the parameter string when editing a row.
NUVRO_SCRIPT_CALLS(RectTransformCalls, "NuvroEngine.RectTransform", NUVRO_RECT_TRANSFORM_CALLS)
