#pragma once
// The internal calls of the script class NuvroEngine.Input.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_INPUT_CALLS(X) \
    X(GetKeyInt, "(NuvroEngine.KeyCode)", bool(int32_t), Input_GetKeyInt) \
    X(GetKeyDownInt, "(NuvroEngine.KeyCode)", bool(int32_t), Input_GetKeyDownInt) \
    X(GetMouseButton, "(System.Int32)", bool(int32_t), Input_GetMouseButton) \
    X(GetMouseButtonDown, "(System.Int32)", bool(int32_t), Input_GetMouseButtonDown) \
    X(GetMouseButtonUp, "(System.Int32)", bool(int32_t), Input_GetMouseButtonUp) \
    X(GetAxis, "(System.String)", float(ScriptRuntime::Ref<System::String>), Input_GetAxis) \
    X(GetAxisRaw, "(System.String)", float(ScriptRuntime::Ref<System::String>), Input_GetAxisRaw) \
    X(GetButton, "(System.String)", bool(ScriptRuntime::Ref<System::String>), Input_GetButton) \
    X(GetButtonDown, "(System.String)", bool(ScriptRuntime::Ref<System::String>), Input_GetButtonDown) \
    X(GetButtonUp, "(System.String)", bool(ScriptRuntime::Ref<System::String>), Input_GetButtonUp) \
    X(get_inputString, "()", ScriptRuntime::Ref<System::String>(), Input_get_inputString) \
    X(get_compositionString, "()", ScriptRuntime::Ref<System::String>(), Input_get_compositionString) \
    X(get_mousePosition_Injected, "(NuvroEngine.Vector3&)", void(Vector3f*), Input_get_mousePosition_Injected) \
    X(get_mouseScrollDelta_Injected, "(NuvroEngine.Vector2&)", void(Vector2f*), Input_get_mouseScrollDelta_Injected) \
    X(get_compositionCursorPos_Injected, "(NuvroEngine.Vector2&)", void(Vector2f*), Input_get_compositionCursorPos_Injected) \
    X(set_compositionCursorPos_Injected, "(NuvroEngine.Vector2&)", void(const Vector2f*), Input_set_compositionCursorPos_Injected) \
    X(get_imeCompositionMode, "()", int32_t(), Input_get_imeCompositionMode) \
    X(set_imeCompositionMode, "(NuvroEngine.IMECompositionMode)", void(int32_t), Input_set_imeCompositionMode) \
    X(GetTouch_Injected, "(System.Int32,NuvroEngine.Touch&)", void(int32_t, Touch*), Input_GetTouch_Injected) \
    X(get_touchCount, "()", int32_t(), Input_get_touchCount) \
    X(get_touchSupported, "()", bool(), Input_get_touchSupported) \
    X(get_mousePresent, "()", bool(), Input_get_mousePresent) \
    X(get_multiTouchEnabled, "()", bool(), Input_get_multiTouchEnabled) \
    X(set_multiTouchEnabled, "(System.Boolean)", void(bool), Input_set_multiTouchEnabled) \
    X(get_deviceOrientation, "()", int32_t(), Input_get_deviceOrientation) \
    X(get_acceleration_Injected, "(NuvroEngine.Vector3&)", void(Vector3f*), Input_get_acceleration_Injected)

NUVRO_SCRIPT_CALLS(InputCalls, "NuvroEngine.Input", NUVRO_INPUT_CALLS)
