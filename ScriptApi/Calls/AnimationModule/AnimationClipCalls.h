#pragma once
// The internal calls of the script class NuvroEngine.AnimationClip.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_ANIMATION_CLIP_CALLS(X) \
    X(Internal_CreateAnimationClip, "(NuvroEngine.AnimationClip)", void(ScriptRuntime::Object*), AnimationClip_CUSTOM_Internal_CreateAnimationClip) \
    X(get_length, "()", float(ScriptRuntime::Object*), AnimationClip_CUSTOM_get_length)

NUVRO_SCRIPT_CALLS(AnimationClipCalls, "NuvroEngine.AnimationClip", NUVRO_ANIMATION_CLIP_CALLS)
