/*
 * Lists the script methods of Animator that engine functions serve, one macro row for each, and
 * hands the list to NUVRO_SCRIPT_CALLS with the name of the script class. Each row describes the
 * same call twice: as script type names in a string and as a C++ function type. The two have to be
 * kept in step by hand, since the string is plain text to the C++ compiler. Float, bool, integer
 * and trigger setters come in pairs, one taking the parameter's name and one an integer ID;
 * StringToHash turns a string into an integer.
 */
#pragma once
// The internal calls of the script class NuvroEngine.Animator.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_ANIMATOR_CALLS(X) \
    X(StringToHash, "(System.String)", int32_t(System::String*), Animator_CUSTOM_StringToHash) \
    X(GetFloatID, "(System.Int32)", float(ScriptRuntime::Object*, int32_t), Animator_CUSTOM_GetFloatID) \
    X(GetFloatString, "(System.String)", float(ScriptRuntime::Object*, System::String*), Animator_CUSTOM_GetFloatString) \
    X(SetFloatString, "(System.String,System.Single)", void(ScriptRuntime::Object*, System::String*, float), Animator_CUSTOM_SetFloatString) \
    X(SetFloatID, "(System.Int32,System.Single)", void(ScriptRuntime::Object*, int32_t, float), Animator_CUSTOM_SetFloatID) \
    X(GetBoolID, "(System.Int32)", bool(ScriptRuntime::Object*, int32_t), Animator_CUSTOM_GetBoolID) \
    X(GetBoolString, "(System.String)", bool(ScriptRuntime::Object*, System::String*), Animator_CUSTOM_GetBoolString) \
    X(SetBoolString, "(System.String,System.Boolean)", void(ScriptRuntime::Object*, System::String*, bool), Animator_CUSTOM_SetBoolString) \
    X(SetBoolID, "(System.Int32,System.Boolean)", void(ScriptRuntime::Object*, int32_t, bool), Animator_CUSTOM_SetBoolID) \
    X(GetIntegerID, "(System.Int32)", int32_t(ScriptRuntime::Object*, int32_t), Animator_CUSTOM_GetIntegerID) \
    X(GetIntegerString, "(System.String)", int32_t(ScriptRuntime::Object*, System::String*), Animator_CUSTOM_GetIntegerString) \
    X(SetIntegerString, "(System.String,System.Int32)", void(ScriptRuntime::Object*, System::String*, int32_t), Animator_CUSTOM_SetIntegerString) \
    X(SetIntegerID, "(System.Int32,System.Int32)", void(ScriptRuntime::Object*, int32_t, int32_t), Animator_CUSTOM_SetIntegerID) \
    X(SetTriggerString, "(System.String)", void(ScriptRuntime::Object*, System::String*), Animator_CUSTOM_SetTriggerString) \
    X(SetTriggerID, "(System.Int32)", void(ScriptRuntime::Object*, int32_t), Animator_CUSTOM_SetTriggerID) \
    X(ResetTriggerString, "(System.String)", void(ScriptRuntime::Object*, System::String*), Animator_CUSTOM_ResetTriggerString) \
    X(GetLayerIndex, "(System.String)", int32_t(ScriptRuntime::Object*, System::String*), Animator_CUSTOM_GetLayerIndex) \
    X(GetLayerWeight, "(System.Int32)", float(ScriptRuntime::Object*, int32_t), Animator_CUSTOM_GetLayerWeight) \
    X(SetLayerWeight, "(System.Int32,System.Single)", void(ScriptRuntime::Object*, int32_t, float), Animator_CUSTOM_SetLayerWeight) \
    X(HasState, "(System.Int32,System.Int32)", bool(ScriptRuntime::Object*, int32_t, int32_t), Animator_CUSTOM_HasState) \
    X(set_speed, "(System.Single)", void(ScriptRuntime::Object*, float), Animator_CUSTOM_set_speed) \
    X(StopPlayback, "()", void(ScriptRuntime::Object*), Animator_CUSTOM_StopPlayback) \
    X(Update, "(System.Single)", void(ScriptRuntime::Object*, float), Animator_CUSTOM_Update) \
    X(get_applyRootMotion, "()", bool(ScriptRuntime::Object*), Animator_CUSTOM_get_applyRootMotion) \
    X(set_applyRootMotion, "(System.Boolean)", void(ScriptRuntime::Object*, bool), Animator_CUSTOM_set_applyRootMotion) \
    X(get_hasBoundPlayables, "()", bool(ScriptRuntime::Object*), Animator_CUSTOM_get_hasBoundPlayables) \
    X(get_runtimeAnimatorController, "()", ScriptRuntime::Object*(ScriptRuntime::Object*), Animator_CUSTOM_get_runtimeAnimatorController) \
    X(set_runtimeAnimatorController, "(NuvroEngine.RuntimeAnimatorController)", void(ScriptRuntime::Object*, ScriptRuntime::Object*), Animator_CUSTOM_set_runtimeAnimatorController) \
    X(set_avatar, "(NuvroEngine.Avatar)", void(ScriptRuntime::Object*, ScriptRuntime::Object*), Animator_CUSTOM_set_avatar) \
    X(GetAnimatorStateInfo, "(System.Int32,NuvroEngine.StateInfoIndex,NuvroEngine.AnimatorStateInfo&)", bool(ScriptRuntime::Object*, int32_t, NuvroEngine::StateInfoIndex, NuvroEngine::AnimatorStateInfo*), Animator_CUSTOM_GetAnimatorStateInfo) \
    X(GetAnimatorTransitionInfo, "(System.Int32,NuvroEngine.AnimatorTransitionInfo&)", bool(ScriptRuntime::Object*, int32_t, NuvroEngine::AnimatorTransitionInfo*), Animator_CUSTOM_GetAnimatorTransitionInfo) \
    X(IsInTransition, "(System.Int32)", bool(ScriptRuntime::Object*, int32_t), Animator_CUSTOM_IsInTransition) \
    X(Play, "(System.Int32,System.Int32,System.Single)", void(ScriptRuntime::Object*, int32_t, int32_t, float), Animator_CUSTOM_Play) \
    X(CrossFade, "(System.Int32,System.Single,System.Int32,System.Single,System.Single)", void(ScriptRuntime::Object*, int32_t, float, int32_t, float, float), Animator_CUSTOM_CrossFade) \
    X(GetCurrentAnimatorClipInfo, "(System.Int32)", ScriptRuntime::Object*(ScriptRuntime::Object*, int32_t), Animator_CUSTOM_GetCurrentAnimatorClipInfo) \
    X(get_parameters, "()", ScriptRuntime::Object*(ScriptRuntime::Object*), Animator_CUSTOM_get_parameters)

// When changing a row, keep the mapping used throughout the list: System.Int32 is int32_t,
// System.Single is float, System.Boolean is bool, System.String is System::String*, and a type
// with an ampersand is a pointer to the struct. The signatures start with the object itself, which
// the parameter text omits; StringToHash is the exception and takes just its string. SetFloatID,
// for example, has two script parameters but three in C++. Each row but the last needs its
// trailing backslash, and a line comment inside the macro would swallow the rows after it.
NUVRO_SCRIPT_CALLS(AnimatorCalls, "NuvroEngine.Animator", NUVRO_ANIMATOR_CALLS)
