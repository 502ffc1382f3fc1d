#pragma once
// The internal calls of the script class NuvroEngine.GameObject.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function); each part is registered by the
// file that defines its functions.
// Runtime/Nova/GameObjectBindings.cpp
#define NUVRO_GAME_OBJECT_GAME_OBJECT_CALLS(X) \
    X(Internal_CreateGameObject, "(NuvroEngine.GameObject,System.String)", void(ScriptRuntime::Object*, ScriptRuntime::Object*), GameObject_CUSTOM_Internal_CreateGameObject) \
    X(CreatePrimitive, "(NuvroEngine.PrimitiveType)", ScriptRuntime::Ref<ScriptRuntime::Object>(int32_t), GameObject_CUSTOM_CreatePrimitive) \
    X(get_transform, "()", ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::Object*), GameObject_CUSTOM_get_transform) \
    X(get_layer, "()", int32_t(ScriptRuntime::Object*), GameObject_CUSTOM_get_layer) \
    X(set_layer, "(System.Int32)", void(ScriptRuntime::Object*, int32_t), GameObject_CUSTOM_set_layer) \
    X(SetActive, "(System.Boolean)", void(ScriptRuntime::Object*, bool), GameObject_CUSTOM_SetActive) \
    X(get_activeSelf, "()", bool(ScriptRuntime::Object*), GameObject_CUSTOM_get_activeSelf) \
    X(get_activeInHierarchy, "()", bool(ScriptRuntime::Object*), GameObject_CUSTOM_get_activeInHierarchy) \
    X(Internal_GetStructureChangeCount, "()", uint64_t(), GameObject_CUSTOM_Internal_GetStructureChangeCount) \
    X(get_tag, "()", ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::Object*), GameObject_CUSTOM_get_tag) \
    X(CompareTag, "(System.String)", bool(ScriptRuntime::Object*, ScriptRuntime::Object*), GameObject_CUSTOM_CompareTag) \
    X(FindGameObjectWithTag, "(System.String)", ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::Object*), GameObject_CUSTOM_FindGameObjectWithTag) \
    X(Find, "(System.String)", ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::Object*), GameObject_CUSTOM_Find) \
    X(Internal_AddComponentWithType, "(System.Type)", ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::Object*, ScriptRuntime::Object*), GameObject_CUSTOM_Internal_AddComponentWithType)
// Runtime/Nova/NovaBindings.cpp
#define NUVRO_GAME_OBJECT_NOVA_CALLS(X) \
    X(SendMessage, "(System.String,System.Object,NuvroEngine.SendMessageOptions)", void(ScriptRuntime::Object*, ScriptRuntime::Object*, ScriptRuntime::Object*, int32_t), GameObject_CUSTOM_SendMessage) \
    X(BroadcastMessage, "(System.String,System.Object,NuvroEngine.SendMessageOptions)", void(ScriptRuntime::Object*, ScriptRuntime::Object*, ScriptRuntime::Object*, int32_t), GameObject_CUSTOM_BroadcastMessage) \
    X(GetComponent, "(System.Type)", ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::Object*, ScriptRuntime::Object*), GameObject_CUSTOM_GetComponent) \
    X(GetComponentInChildren, "(System.Type,System.Boolean)", ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::Object*, ScriptRuntime::Object*, bool), GameObject_CUSTOM_GetComponentInChildren) \
    X(GetComponentInParent, "(System.Type)", ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::Object*, ScriptRuntime::Object*), GameObject_CUSTOM_GetComponentInParent) \
    X(GetComponentsInternal, "(System.Type,System.Boolean,System.Boolean,System.Boolean,System.Boolean,System.Object)", ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::Object*, ScriptRuntime::Object*, bool, bool, bool, bool, ScriptRuntime::Object*), GameObject_CUSTOM_GetComponentsInternal) \
    X(GetComponentFastPath, "(System.Type,System.IntPtr)", void(ScriptRuntime::Object*, ScriptRuntime::Object*, ScriptRuntime::Ref<ScriptRuntime::Object>*), GameObject_CUSTOM_GetComponentFastPath)
#define NUVRO_GAME_OBJECT_CALLS(X) NUVRO_GAME_OBJECT_GAME_OBJECT_CALLS(X) NUVRO_GAME_OBJECT_NOVA_CALLS(X)

NUVRO_SCRIPT_CALLS(GameObjectCalls, "NuvroEngine.GameObject", NUVRO_GAME_OBJECT_CALLS)
