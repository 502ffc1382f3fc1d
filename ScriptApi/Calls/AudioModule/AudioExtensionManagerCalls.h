#pragma once
// The internal calls of the script class NuvroEngine.AudioExtensionManager.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_AUDIO_EXTENSION_MANAGER_CALLS(X) \
    X(GetAudioListener, "()", ScriptRuntime::Object*(), AudioExtensionManager_GetAudioListener)

NUVRO_SCRIPT_CALLS_REGISTERED_WITH_PARAMETERS(AudioExtensionManagerCalls, "NuvroEngine.AudioExtensionManager", NUVRO_AUDIO_EXTENSION_MANAGER_CALLS)
