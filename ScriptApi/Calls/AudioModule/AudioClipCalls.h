#pragma once
// The internal calls of the script class NuvroEngine.AudioClip.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_AUDIO_CLIP_CALLS(X) \
    X(get_ambisonic, "()", bool(ScriptRuntime::Object*), AudioClip_get_ambisonic)

NUVRO_SCRIPT_CALLS_REGISTERED_WITH_PARAMETERS(AudioClipCalls, "NuvroEngine.AudioClip", NUVRO_AUDIO_CLIP_CALLS)
