#pragma once
// The internal calls of the script class NuvroEngine.Video.VideoPlayer.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_VIDEO_PLAYER_CALLS(X) \
    X(set_url, "(System.String)", void(ScriptRuntime::Object*, ScriptRuntime::Object*), VideoPlayer_set_url) \
    X(Play, "()", void(ScriptRuntime::Object*), VideoPlayer_Play) \
    X(Stop, "()", void(ScriptRuntime::Object*), VideoPlayer_Stop) \
    X(get_isPlaying, "()", bool(ScriptRuntime::Object*), VideoPlayer_get_isPlaying)

NUVRO_SCRIPT_CALLS_REGISTERED_WITH_PARAMETERS(VideoPlayerCalls, "NuvroEngine.Video.VideoPlayer", NUVRO_VIDEO_PLAYER_CALLS)
