#pragma once
// The internal calls of the script class NuvroEngine.Transform.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_TRANSFORM_CALLS(X) \
    X(get_position_Injected, "(NuvroEngine.Vector3&)", void(ScriptRuntime::Object*, float*), Transform_CUSTOM_get_position_Injected) \
    X(set_position_Injected, "(NuvroEngine.Vector3&)", void(ScriptRuntime::Object*, const float*), Transform_CUSTOM_set_position_Injected) \
    X(get_localPosition_Injected, "(NuvroEngine.Vector3&)", void(ScriptRuntime::Object*, float*), Transform_CUSTOM_get_localPosition_Injected) \
    X(set_localPosition_Injected, "(NuvroEngine.Vector3&)", void(ScriptRuntime::Object*, const float*), Transform_CUSTOM_set_localPosition_Injected) \
    X(get_rotation_Injected, "(NuvroEngine.Quaternion&)", void(ScriptRuntime::Object*, float*), Transform_CUSTOM_get_rotation_Injected) \
    X(set_rotation_Injected, "(NuvroEngine.Quaternion&)", void(ScriptRuntime::Object*, const float*), Transform_CUSTOM_set_rotation_Injected) \
    X(get_localRotation_Injected, "(NuvroEngine.Quaternion&)", void(ScriptRuntime::Object*, float*), Transform_CUSTOM_get_localRotation_Injected) \
    X(set_localRotation_Injected, "(NuvroEngine.Quaternion&)", void(ScriptRuntime::Object*, const float*), Transform_CUSTOM_set_localRotation_Injected) \
    X(get_localScale_Injected, "(NuvroEngine.Vector3&)", void(ScriptRuntime::Object*, float*), Transform_CUSTOM_get_localScale_Injected) \
    X(set_localScale_Injected, "(NuvroEngine.Vector3&)", void(ScriptRuntime::Object*, const float*), Transform_CUSTOM_set_localScale_Injected) \
    X(GetParent, "()", ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::Object*), Transform_CUSTOM_GetParent) \
    X(SetParent, "(NuvroEngine.Transform,System.Boolean)", void(ScriptRuntime::Object*, ScriptRuntime::Object*, bool), Transform_CUSTOM_SetParent) \
    X(get_worldToLocalMatrix_Injected, "(NuvroEngine.Matrix4x4&)", void(ScriptRuntime::Object*, float*), Transform_CUSTOM_get_worldToLocalMatrix_Injected) \
    X(get_localToWorldMatrix_Injected, "(NuvroEngine.Matrix4x4&)", void(ScriptRuntime::Object*, float*), Transform_CUSTOM_get_localToWorldMatrix_Injected) \
    X(RotateAroundInternal_Injected, "(NuvroEngine.Vector3&,System.Single)", void(ScriptRuntime::Object*, const float*, float), Transform_CUSTOM_RotateAroundInternal_Injected) \
    X(Internal_LookAt_Injected, "(NuvroEngine.Vector3&,NuvroEngine.Vector3&)", void(ScriptRuntime::Object*, const float*, const float*), Transform_CUSTOM_Internal_LookAt_Injected) \
    X(TransformDirection_Injected, "(NuvroEngine.Vector3&,NuvroEngine.Vector3&)", void(ScriptRuntime::Object*, const float*, float*), Transform_CUSTOM_TransformDirection_Injected) \
    X(InverseTransformDirection_Injected, "(NuvroEngine.Vector3&,NuvroEngine.Vector3&)", void(ScriptRuntime::Object*, const float*, float*), Transform_CUSTOM_InverseTransformDirection_Injected) \
    X(TransformPoint_Injected, "(NuvroEngine.Vector3&,NuvroEngine.Vector3&)", void(ScriptRuntime::Object*, const float*, float*), Transform_CUSTOM_TransformPoint_Injected) \
    X(InverseTransformPoint_Injected, "(NuvroEngine.Vector3&,NuvroEngine.Vector3&)", void(ScriptRuntime::Object*, const float*, float*), Transform_CUSTOM_InverseTransformPoint_Injected) \
    X(GetRoot, "()", ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::Object*), Transform_CUSTOM_GetRoot) \
    X(get_childCount, "()", int32_t(ScriptRuntime::Object*), Transform_CUSTOM_get_childCount) \
    X(DetachChildren, "()", void(ScriptRuntime::Object*), Transform_CUSTOM_DetachChildren) \
    X(SetAsFirstSibling, "()", void(ScriptRuntime::Object*), Transform_CUSTOM_SetAsFirstSibling) \
    X(SetAsLastSibling, "()", void(ScriptRuntime::Object*), Transform_CUSTOM_SetAsLastSibling) \
    X(SetSiblingIndex, "(System.Int32)", void(ScriptRuntime::Object*, int32_t), Transform_CUSTOM_SetSiblingIndex) \
    X(GetSiblingIndex, "()", int32_t(ScriptRuntime::Object*), Transform_CUSTOM_GetSiblingIndex) \
    X(FindRelativeTransformWithPath, "(NuvroEngine.Transform,System.String,System.Boolean)", ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::Object*, ScriptRuntime::Object*, bool), Transform_CUSTOM_FindRelativeTransformWithPath) \
    X(get_lossyScale_Injected, "(NuvroEngine.Vector3&)", void(ScriptRuntime::Object*, float*), Transform_CUSTOM_get_lossyScale_Injected) \
    X(IsChildOf, "(NuvroEngine.Transform)", bool(ScriptRuntime::Object*, ScriptRuntime::Object*), Transform_CUSTOM_IsChildOf) \
    X(get_hasChanged, "()", bool(ScriptRuntime::Object*), Transform_CUSTOM_get_hasChanged) \
    X(set_hasChanged, "(System.Boolean)", void(ScriptRuntime::Object*, bool), Transform_CUSTOM_set_hasChanged) \
    X(GetChild, "(System.Int32)", ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::Object*, int32_t), Transform_CUSTOM_GetChild)

NUVRO_SCRIPT_CALLS(TransformCalls, "NuvroEngine.Transform", NUVRO_TRANSFORM_CALLS)
