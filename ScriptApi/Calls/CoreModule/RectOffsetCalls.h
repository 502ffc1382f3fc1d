/*
 * Links the script rectangle offset to engine functions in two ways: creation and destruction deal
 * in an int64_t, while the property calls and Remove_Injected take the script object. The value
 * returned by InternalCreate has the type that InternalDestroy takes back.
 */
#pragma once
// The internal calls of the script class NuvroEngine.RectOffset.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_RECT_OFFSET_CALLS(X) \
    X(InternalCreate, "", int64_t(), RectOffset_CUSTOM_InternalCreate) \
    X(InternalDestroy, "", void(int64_t), RectOffset_CUSTOM_InternalDestroy) \
    X(get_left, "", int32_t(ScriptRuntime::Object*), RectOffset_Get_Custom_PropLeft) \
    X(set_left, "", void(ScriptRuntime::Object*, int32_t), RectOffset_Set_Custom_PropLeft) \
    X(get_right, "", int32_t(ScriptRuntime::Object*), RectOffset_Get_Custom_PropRight) \
    X(set_right, "", void(ScriptRuntime::Object*, int32_t), RectOffset_Set_Custom_PropRight) \
    X(get_top, "", int32_t(ScriptRuntime::Object*), RectOffset_Get_Custom_PropTop) \
    X(set_top, "", void(ScriptRuntime::Object*, int32_t), RectOffset_Set_Custom_PropTop) \
    X(get_bottom, "", int32_t(ScriptRuntime::Object*), RectOffset_Get_Custom_PropBottom) \
    X(set_bottom, "", void(ScriptRuntime::Object*, int32_t), RectOffset_Set_Custom_PropBottom) \
    X(get_horizontal, "", int32_t(ScriptRuntime::Object*), RectOffset_Get_Custom_PropHorizontal) \
    X(get_vertical, "", int32_t(ScriptRuntime::Object*), RectOffset_Get_Custom_PropVertical) \
    X(Remove_Injected, "", void(ScriptRuntime::Object*, const float*, float*), RectOffset_CUSTOM_Remove_Injected)

// The four sides have a getter and a setter, but get_horizontal and get_vertical are read-only
// here. Remove_Injected reads its const float pointer and writes its answer through the last one.
NUVRO_SCRIPT_CALLS(RectOffsetCalls, "NuvroEngine.RectOffset", NUVRO_RECT_OFFSET_CALLS)
