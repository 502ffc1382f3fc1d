#pragma once
// The internal calls of the script class NuvroEngine.AudioListener.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_AUDIO_LISTENER_CALLS(X) \
    X(get_volume, "()", float(), AudioListener_get_volume) \
    X(GetSpectrumDataHelper, "(System.Single[],System.Int32,NuvroEngine.FFTWindow)", void(ScriptRuntime::Object*, int32_t, NuvroEngine::FFTWindow), AudioListener_GetSpectrumDataHelper) \
    X(GetNumExtensionProperties, "()", int32_t(ScriptRuntime::Object*), Engine_GetNumExtensionProperties<AudioListener>) \
    X(INTERNAL_CALL_ReadExtensionName, "(NuvroEngine.AudioListener,System.Int32,NuvroEngine.PropertyName&)", void(ScriptRuntime::Object*, int32_t, NuvroEngine::PropertyName*), ReadExtensionName<AudioListener>) \
    X(INTERNAL_CALL_ReadExtensionPropertyName, "(NuvroEngine.AudioListener,System.Int32,NuvroEngine.PropertyName&)", void(ScriptRuntime::Object*, int32_t, NuvroEngine::PropertyName*), ReadExtensionPropertyName<AudioListener>) \
    X(ReadExtensionPropertyValue, "(System.Int32)", float(ScriptRuntime::Object*, int32_t), Engine_ReadExtensionPropertyValue<AudioListener>) \
    X(INTERNAL_CALL_ClearExtensionProperties, "(NuvroEngine.AudioListener,NuvroEngine.PropertyName&)", void(ScriptRuntime::Object*, NuvroEngine::PropertyName*), ClearExtensionProperties<AudioListener>)

NUVRO_SCRIPT_CALLS_REGISTERED_WITH_PARAMETERS(AudioListenerCalls, "NuvroEngine.AudioListener", NUVRO_AUDIO_LISTENER_CALLS)
