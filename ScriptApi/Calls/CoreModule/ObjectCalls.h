#pragma once
// The internal calls of the script class NuvroEngine.Object.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_OBJECT_CALLS(X) \
    X(Destroy, "(NuvroEngine.Object,System.Single)", void(ScriptRuntime::Object*, float), Object_CUSTOM_Destroy) \
    X(DestroyImmediate, "(NuvroEngine.Object,System.Boolean)", void(ScriptRuntime::Object*, bool), Object_CUSTOM_DestroyImmediate) \
    X(FindObjectsOfType, "(System.Type)", ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::Object*), Object_CUSTOM_FindObjectsOfType) \
    X(get_hideFlags, "()", int32_t(ScriptRuntime::Object*), Object_CUSTOM_get_hideFlags) \
    X(set_hideFlags, "(NuvroEngine.HideFlags)", void(ScriptRuntime::Object*, int32_t), Object_CUSTOM_set_hideFlags) \
    X(GetOffsetOfInstanceIDInCPlusPlusObject, "()", int32_t(), Object_CUSTOM_GetOffsetOfInstanceIDInCPlusPlusObject) \
    X(GetInstanceIDOfNative, "(NuvroEngine.Object)", int32_t(ScriptRuntime::Object*), Object_CUSTOM_GetInstanceIDOfNative) \
    X(Internal_CloneSingle, "(NuvroEngine.Object)", ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::Object*), Object_CUSTOM_Internal_CloneSingle) \
    X(Internal_CloneSingleWithParent, "(NuvroEngine.Object,NuvroEngine.Transform,System.Boolean)", ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::Object*, ScriptRuntime::Object*, bool), Object_CUSTOM_Internal_CloneSingleWithParent) \
    X(Internal_InstantiateSingle_Injected, "(NuvroEngine.Object,NuvroEngine.Vector3&,NuvroEngine.Quaternion&)", ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::Object*, const float*, const float*), Object_CUSTOM_Internal_InstantiateSingle_Injected) \
    X(ToString, "(NuvroEngine.Object)", ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::Object*), Object_CUSTOM_ToString) \
    X(GetName, "(NuvroEngine.Object)", ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::Object*), Object_CUSTOM_GetName) \
    X(SetName, "(NuvroEngine.Object,System.String)", void(ScriptRuntime::Object*, ScriptRuntime::Object*), Object_CUSTOM_SetName) \
    X(FindObjectFromInstanceID, "(System.Int32)", ScriptRuntime::Ref<ScriptRuntime::Object>(int32_t), Object_CUSTOM_FindObjectFromInstanceID) \
    X(DontDestroyOnLoad, "(NuvroEngine.Object)", void(ScriptRuntime::Object*), Object_CUSTOM_DontDestroyOnLoad)

NUVRO_SCRIPT_CALLS(ObjectCalls, "NuvroEngine.Object", NUVRO_OBJECT_CALLS)
