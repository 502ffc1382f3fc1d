#pragma once
// The internal calls of the script class NuvroEngine.SocialPlatforms.GameCenter.GcLeaderboard.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_GC_LEADERBOARD_CALLS(X) \
    X(GcLeaderboard_LoadScores, "(System.Object,System.String,System.Int32,System.Int32,System.String[],System.Int32,System.Int32,System.Object)", int64_t(ScriptRuntime::Object*, System::String*, int32_t, int32_t, ScriptRuntime::Object*, int32_t, int32_t, ScriptRuntime::Object*), GcLeaderboard_CUSTOM_LoadScores) \
    X(GcLeaderboard_Loading, "(System.IntPtr)", bool(int64_t), GcLeaderboard_CUSTOM_Loading) \
    X(GcLeaderboard_Dispose, "(System.IntPtr)", void(int64_t), GcLeaderboard_CUSTOM_Dispose)

NUVRO_SCRIPT_CALLS(GcLeaderboardCalls, "NuvroEngine.SocialPlatforms.GameCenter.GcLeaderboard", NUVRO_GC_LEADERBOARD_CALLS)
