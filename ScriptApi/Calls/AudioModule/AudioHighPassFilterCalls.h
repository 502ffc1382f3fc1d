#pragma once
// The internal calls of the script class NuvroEngine.AudioHighPassFilter.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_AUDIO_HIGH_PASS_FILTER_CALLS(X) \
    X(set_cutoffFrequency, "(System.Single)", void(ScriptRuntime::Object*, float), AudioHighPassFilter_set_cutoffFrequency)

NUVRO_SCRIPT_CALLS_REGISTERED_WITH_PARAMETERS(AudioHighPassFilterCalls, "NuvroEngine.AudioHighPassFilter", NUVRO_AUDIO_HIGH_PASS_FILTER_CALLS)
