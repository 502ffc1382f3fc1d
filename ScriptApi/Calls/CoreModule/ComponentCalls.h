#pragma once
// The internal calls of the script class NuvroEngine.Component.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function); each part is registered by the
// file that defines its functions.
// Runtime/Nova/GameObjectBindings.cpp
#define NUVRO_COMPONENT_GAME_OBJECT_CALLS(X) \
    X(get_transform, "()", ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::Object*), Component_CUSTOM_get_transform) \
    X(get_gameObject, "()", ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::Object*), Component_CUSTOM_get_gameObject)
// Runtime/Nova/NovaBindings.cpp
#define NUVRO_COMPONENT_NOVA_CALLS(X) \
    X(SendMessage, "(System.String,System.Object,NuvroEngine.SendMessageOptions)", void(ScriptRuntime::Object*, ScriptRuntime::Object*, ScriptRuntime::Object*, int32_t), Component_CUSTOM_SendMessage) \
    X(BroadcastMessage, "(System.String,System.Object,NuvroEngine.SendMessageOptions)", void(ScriptRuntime::Object*, ScriptRuntime::Object*, ScriptRuntime::Object*, int32_t), Component_CUSTOM_BroadcastMessage) \
    X(GetComponentsForListInternal, "(System.Type,System.Object)", void(ScriptRuntime::Object*, ScriptRuntime::Object*, ScriptRuntime::Object*), Component_CUSTOM_GetComponentsForListInternal) \
    X(GetComponentFastPath, "(System.Type,System.IntPtr)", void(ScriptRuntime::Object*, ScriptRuntime::Object*, ScriptRuntime::Ref<ScriptRuntime::Object>*), Component_CUSTOM_GetComponentFastPath)
#define NUVRO_COMPONENT_CALLS(X) NUVRO_COMPONENT_GAME_OBJECT_CALLS(X) NUVRO_COMPONENT_NOVA_CALLS(X)

NUVRO_SCRIPT_CALLS(ComponentCalls, "NuvroEngine.Component", NUVRO_COMPONENT_CALLS)
