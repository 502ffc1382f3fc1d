#pragma once
// The internal calls of the script class NuvroEngine.Experimental.Audio.AudioSampleProvider.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_AUDIO_SAMPLE_PROVIDER_CALLS(X) \
    X(InternalSetScriptingPtr, "(System.UInt32,NuvroEngine.Experimental.Audio.AudioSampleProvider)", void(uint32_t, ScriptRuntime::Object*), AudioSampleProvider_InternalSetScriptingPtr)

NUVRO_SCRIPT_CALLS_REGISTERED_WITH_PARAMETERS(AudioSampleProviderCalls, "NuvroEngine.Experimental.Audio.AudioSampleProvider", NUVRO_AUDIO_SAMPLE_PROVIDER_CALLS)
