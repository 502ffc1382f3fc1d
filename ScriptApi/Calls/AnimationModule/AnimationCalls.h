/*
 * Lists the Animation methods served by engine functions as one macro, whose rows
 * NUVRO_SCRIPT_CALLS receives together with the script class name.
 */
#pragma once
// The internal calls of the script class NuvroEngine.Animation.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_ANIMATION_CALLS(X) \
    X(INTERNAL_CALL_Stop, "(NuvroEngine.Animation)", void(ScriptRuntime::Object*), Animation_CUSTOM_INTERNAL_CALL_Stop) \
    X(PlayDefaultAnimation, "(NuvroEngine.PlayMode)", bool(ScriptRuntime::Object*, NuvroEngine::PlayMode), Animation_CUSTOM_PlayDefaultAnimation) \
    X(GetStateCount, "()", int32_t(ScriptRuntime::Object*), Animation_CUSTOM_GetStateCount) \
    X(GetStateAtIndex, "(System.Int32)", ScriptRuntime::Object*(ScriptRuntime::Object*, int32_t), Animation_CUSTOM_GetStateAtIndex)

// INTERNAL_CALL_Stop names its object in the parameter text; the other rows leave it out there,
// though their signatures start with it.
NUVRO_SCRIPT_CALLS(AnimationCalls, "NuvroEngine.Animation", NUVRO_ANIMATION_CALLS)
