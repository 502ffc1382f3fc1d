#pragma once
// The internal calls of the script class NuvroEngine.AudioSettings.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_AUDIO_SETTINGS_CALLS(X) \
    X(GetSpatializerPluginName, "()", ScriptRuntime::Object*(), AudioSettings_GetSpatializerPluginName) \
    X(GetAmbisonicDecoderPluginName, "()", ScriptRuntime::Object*(), AudioSettings_GetAmbisonicDecoderPluginName)

NUVRO_SCRIPT_CALLS_REGISTERED_WITH_PARAMETERS(AudioSettingsCalls, "NuvroEngine.AudioSettings", NUVRO_AUDIO_SETTINGS_CALLS)
