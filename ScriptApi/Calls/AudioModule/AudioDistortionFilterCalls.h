#pragma once
// The internal calls of the script class NuvroEngine.AudioDistortionFilter.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_AUDIO_DISTORTION_FILTER_CALLS(X) \
    X(set_distortionLevel, "(System.Single)", void(ScriptRuntime::Object*, float), AudioDistortionFilter_set_distortionLevel)

NUVRO_SCRIPT_CALLS_REGISTERED_WITH_PARAMETERS(AudioDistortionFilterCalls, "NuvroEngine.AudioDistortionFilter", NUVRO_AUDIO_DISTORTION_FILTER_CALLS)
