#pragma once
// The internal calls of the script class NuvroEngine.Event.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function); each part is registered by the
// file that defines its functions.
// PlatformBindings/IMGUI/GUIEventBindings.cpp
#define NUVRO_EVENT_GUI_EVENT_CALLS(X) \
    X(get_rawType, "", int32_t(ScriptRuntime::Object*), Event_get_rawType) \
    X(get_mousePosition_Injected, "", void(ScriptRuntime::Object*, Vector2f*), Event_get_mousePosition_Injected) \
    X(get_delta_Injected, "", void(ScriptRuntime::Object*, Vector2f*), Event_get_delta_Injected) \
    X(get_modifiers, "", int32_t(ScriptRuntime::Object*), Event_get_modifiers) \
    X(set_modifiers, "", void(ScriptRuntime::Object*, int32_t), Event_set_modifiers) \
    X(get_clickCount, "", int32_t(ScriptRuntime::Object*), Event_get_clickCount) \
    X(get_character, "", int16_t(ScriptRuntime::Object*), Event_get_character) \
    X(set_character, "", void(ScriptRuntime::Object*, char16_t), Event_set_character) \
    X(get_keyCode, "", int32_t(ScriptRuntime::Object*), Event_get_keyCode) \
    X(set_keyCode, "", void(ScriptRuntime::Object*, int32_t), Event_set_keyCode) \
    X(set_displayIndex, "", void(ScriptRuntime::Object*, int32_t), Event_set_displayIndex) \
    X(get_type, "", int32_t(ScriptRuntime::Object*), Event_get_type) \
    X(set_type, "", void(ScriptRuntime::Object*, int32_t), Event_set_type) \
    X(get_commandName, "", System::String*(ScriptRuntime::Object*), Event_get_commandName) \
    X(Internal_Use, "", void(ScriptRuntime::Object*), Event_Internal_Use) \
    X(Internal_Create, "", System::IntPtr(int32_t), Event_Internal_Create) \
    X(Internal_Destroy, "", void(System::IntPtr), Event_Internal_Destroy) \
    X(GetTypeForControl, "", int32_t(ScriptRuntime::Object*, int32_t), Event_GetTypeForControl) \
    X(Internal_SetNativeEvent, "", void(System::IntPtr), Event_Internal_SetNativeEvent)
// PlatformBindings/IMGUI/GUIUtilityBindings.cpp
#define NUVRO_EVENT_GUI_UTILITY_CALLS(X) \
    X(PopEvent, "", bool(ScriptRuntime::Object*), Event_PopEvent)
#define NUVRO_EVENT_CALLS(X) NUVRO_EVENT_GUI_EVENT_CALLS(X) NUVRO_EVENT_GUI_UTILITY_CALLS(X)

NUVRO_SCRIPT_CALLS(EventCalls, "NuvroEngine.Event", NUVRO_EVENT_CALLS)
