#pragma once
// The internal calls of the script class NuvroEngine.NovaBehaviour.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_NOVA_BEHAVIOUR_CALLS(X) \
    X(StartCoroutineManaged, "(System.String,System.Object)", ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::Object*, ScriptRuntime::Object*, ScriptRuntime::Object*), NovaBehaviour_CUSTOM_StartCoroutineManaged) \
    X(StartCoroutineManaged2, "(System.Collections.IEnumerator)", ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::Object*, ScriptRuntime::Object*), NovaBehaviour_CUSTOM_StartCoroutineManaged2) \
    X(StopCoroutine, "(System.String)", void(ScriptRuntime::Object*, ScriptRuntime::Object*), NovaBehaviour_CUSTOM_StopCoroutine) \
    X(StopCoroutineManaged, "(NuvroEngine.Coroutine)", void(ScriptRuntime::Object*, ScriptRuntime::Object*), NovaBehaviour_CUSTOM_StopCoroutineManaged) \
    X(StopCoroutineFromEnumeratorManaged, "(System.Collections.IEnumerator)", void(ScriptRuntime::Object*, ScriptRuntime::Object*), NovaBehaviour_CUSTOM_StopCoroutineFromEnumeratorManaged) \
    X(StopAllCoroutines, "()", void(ScriptRuntime::Object*), NovaBehaviour_CUSTOM_StopAllCoroutines) \
    X(InvokeDelayed, "(NuvroEngine.NovaBehaviour,System.String,System.Single,System.Single)", void(ScriptRuntime::Object*, ScriptRuntime::Object*, float, float), NovaBehaviour_CUSTOM_InvokeDelayed) \
    X(CancelInvoke, "(NuvroEngine.NovaBehaviour,System.String)", void(ScriptRuntime::Object*, ScriptRuntime::Object*), NovaBehaviour_CUSTOM_CancelInvoke) \
    X(Internal_CancelInvokeAll, "(NuvroEngine.NovaBehaviour)", void(ScriptRuntime::Object*), NovaBehaviour_CUSTOM_Internal_CancelInvokeAll) \
    X(IsInvoking, "(NuvroEngine.NovaBehaviour,System.String)", bool(ScriptRuntime::Object*, ScriptRuntime::Object*), NovaBehaviour_CUSTOM_IsInvoking) \
    X(Internal_IsInvokingAll, "(NuvroEngine.NovaBehaviour)", bool(ScriptRuntime::Object*), NovaBehaviour_CUSTOM_Internal_IsInvokingAll) \
    X(get_useGUILayout, "()", bool(ScriptRuntime::Object*), NovaBehaviour_CUSTOM_get_useGUILayout) \
    X(set_useGUILayout, "(System.Boolean)", void(ScriptRuntime::Object*, bool), NovaBehaviour_CUSTOM_set_useGUILayout) \
    X(GetScriptClassName, "()", ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::Object*), NovaBehaviour_CUSTOM_GetScriptClassName) \
    X(IsObjectNovaBehaviour, "(NuvroEngine.Object)", bool(ScriptRuntime::Object*), NovaBehaviour_CUSTOM_IsObjectNovaBehaviour)

NUVRO_SCRIPT_CALLS(NovaBehaviourCalls, "NuvroEngine.NovaBehaviour", NUVRO_NOVA_BEHAVIOUR_CALLS)
