#pragma once
// The internal calls of the script class NuvroEngine.AudioSource.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_AUDIO_SOURCE_CALLS(X) \
    X(get_volume, "()", float(ScriptRuntime::Object*), AudioSource_get_volume) \
    X(set_volume, "(System.Single)", void(ScriptRuntime::Object*, float), AudioSource_set_volume) \
    X(get_pitch, "()", float(ScriptRuntime::Object*), AudioSource_get_pitch) \
    X(set_pitch, "(System.Single)", void(ScriptRuntime::Object*, float), AudioSource_set_pitch) \
    X(get_clip, "()", ScriptRuntime::Object*(ScriptRuntime::Object*), AudioSource_get_clip) \
    X(set_clip, "(NuvroEngine.AudioClip)", void(ScriptRuntime::Object*, ScriptRuntime::Object*), AudioSource_set_clip) \
    X(Play, "(System.UInt64)", void(ScriptRuntime::Object*, uint64_t), AudioSource_Play) \
    X(PlayDelayed, "(System.Single)", void(ScriptRuntime::Object*, float), AudioSource_PlayDelayed) \
    X(Stop, "()", void(ScriptRuntime::Object*), AudioSource_Stop) \
    X(INTERNAL_CALL_Pause, "(NuvroEngine.AudioSource)", void(ScriptRuntime::Object*), AudioSource_Pause) \
    X(INTERNAL_CALL_UnPause, "(NuvroEngine.AudioSource)", void(ScriptRuntime::Object*), AudioSource_UnPause) \
    X(get_isPlaying, "()", bool(ScriptRuntime::Object*), AudioSource_get_isPlaying) \
    X(PlayOneShotHelper, "(NuvroEngine.AudioClip,System.Single)", void(ScriptRuntime::Object*, ScriptRuntime::Object*, float), AudioSource_PlayOneShotHelper) \
    X(set_loop, "(System.Boolean)", void(ScriptRuntime::Object*, bool), AudioSource_set_loop) \
    X(set_playOnAwake, "(System.Boolean)", void(ScriptRuntime::Object*, bool), AudioSource_set_playOnAwake) \
    X(set_panStereo, "(System.Single)", void(ScriptRuntime::Object*, float), AudioSource_set_panStereo) \
    X(get_spatializeInternal, "()", bool(ScriptRuntime::Object*), AudioSource_get_spatializeInternal) \
    X(set_priority, "(System.Int32)", void(ScriptRuntime::Object*, int32_t), AudioSource_set_priority) \
    X(set_mute, "(System.Boolean)", void(ScriptRuntime::Object*, bool), AudioSource_set_mute) \
    X(get_maxDistance, "()", float(ScriptRuntime::Object*), AudioSource_get_maxDistance) \
    X(set_rolloffMode, "(NuvroEngine.AudioRolloffMode)", void(ScriptRuntime::Object*, NuvroEngine::AudioRolloffMode), AudioSource_set_rolloffMode) \
    X(GetNumExtensionProperties, "()", int32_t(ScriptRuntime::Object*), Engine_GetNumExtensionProperties<AudioSource>) \
    X(INTERNAL_CALL_ReadExtensionName, "(NuvroEngine.AudioSource,System.Int32,NuvroEngine.PropertyName&)", void(ScriptRuntime::Object*, int32_t, NuvroEngine::PropertyName*), ReadExtensionName<AudioSource>) \
    X(INTERNAL_CALL_ReadExtensionPropertyName, "(NuvroEngine.AudioSource,System.Int32,NuvroEngine.PropertyName&)", void(ScriptRuntime::Object*, int32_t, NuvroEngine::PropertyName*), ReadExtensionPropertyName<AudioSource>) \
    X(ReadExtensionPropertyValue, "(System.Int32)", float(ScriptRuntime::Object*, int32_t), Engine_ReadExtensionPropertyValue<AudioSource>) \
    X(INTERNAL_CALL_ClearExtensionProperties, "(NuvroEngine.AudioSource,NuvroEngine.PropertyName&)", void(ScriptRuntime::Object*, NuvroEngine::PropertyName*), ClearExtensionProperties<AudioSource>)

NUVRO_SCRIPT_CALLS_REGISTERED_WITH_PARAMETERS(AudioSourceCalls, "NuvroEngine.AudioSource", NUVRO_AUDIO_SOURCE_CALLS)
