#pragma once
// The internal calls of the script class NuvroEngine.AudioLowPassFilter.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_AUDIO_LOW_PASS_FILTER_CALLS(X) \
    X(set_cutoffFrequency, "(System.Single)", void(ScriptRuntime::Object*, float), AudioLowPassFilter_set_cutoffFrequency)

NUVRO_SCRIPT_CALLS_REGISTERED_WITH_PARAMETERS(AudioLowPassFilterCalls, "NuvroEngine.AudioLowPassFilter", NUVRO_AUDIO_LOW_PASS_FILTER_CALLS)
