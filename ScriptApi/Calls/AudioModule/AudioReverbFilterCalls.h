#pragma once
// The internal calls of the script class NuvroEngine.AudioReverbFilter.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_AUDIO_REVERB_FILTER_CALLS(X) \
    X(set_reverbPreset, "(NuvroEngine.AudioReverbPreset)", void(ScriptRuntime::Object*, NuvroEngine::AudioReverbPreset), AudioReverbFilter_set_reverbPreset)

NUVRO_SCRIPT_CALLS_REGISTERED_WITH_PARAMETERS(AudioReverbFilterCalls, "NuvroEngine.AudioReverbFilter", NUVRO_AUDIO_REVERB_FILTER_CALLS)
