#pragma once
// The internal calls of the script class NuvroEngine.Handheld.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_HANDHELD_CALLS(X) \
    X(PlayFullScreenMovie_Bindings_Injected, "(System.String,NuvroEngine.Color&,NuvroEngine.FullScreenMovieControlMode,NuvroEngine.FullScreenMovieScalingMode)", bool(ScriptRuntime::Ref<System::String>, ColorRGBAf*, int32_t, int32_t), Handheld_PlayFullScreenMovie_Bindings_Injected) \
    X(StartActivityIndicator, "()", void(), Handheld_StartActivityIndicator) \
    X(StopActivityIndicator, "()", void(), Handheld_StopActivityIndicator) \
    X(SetActivityIndicatorStyleImpl_Bindings, "(System.Int32)", void(int32_t), Handheld_SetActivityIndicatorStyleImpl_Bindings)

NUVRO_SCRIPT_CALLS(HandheldCalls, "NuvroEngine.Handheld", NUVRO_HANDHELD_CALLS)
