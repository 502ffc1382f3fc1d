#pragma once
// The internal calls of the script class NuvroEngine.AnimatorClipInfo.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_ANIMATOR_CLIP_INFO_CALLS(X) \
    X(InstanceIDToAnimationClipPPtr, "(System.Int32)", ScriptRuntime::Object*(int32_t), AnimatorClipInfo_CUSTOM_InstanceIDToAnimationClipPPtr)

NUVRO_SCRIPT_CALLS(AnimatorClipInfoCalls, "NuvroEngine.AnimatorClipInfo", NUVRO_ANIMATOR_CLIP_INFO_CALLS)
