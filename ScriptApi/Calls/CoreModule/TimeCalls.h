#pragma once
// The internal calls of the script class NuvroEngine.Time.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_TIME_CALLS(X) \
    X(get_time, "()", float(), (ReadTime<float, &CurrentTime>)) \
    X(get_deltaTime, "()", float(), (ReadTime<float, &DeltaTime>)) \
    X(get_unscaledTime, "()", float(), (ReadTime<float, &UnscaledTime>)) \
    X(get_unscaledDeltaTime, "()", float(), (ReadTime<float, &UnscaledDeltaTime>)) \
    X(get_fixedDeltaTime, "()", float(), (ReadTime<float, &FixedDeltaTime>)) \
    X(get_maximumDeltaTime, "()", float(), (ReadTime<float, &MaximumDeltaTime>)) \
    X(get_smoothDeltaTime, "()", float(), (ReadTime<float, &SmoothDeltaTime>)) \
    X(get_timeScale, "()", float(), (ReadTime<float, &TimeScale>)) \
    X(set_timeScale, "(System.Single)", void(float), Time_set_timeScale) \
    X(get_frameCount, "()", int32_t(), (ReadTime<int32_t, &FrameCount>)) \
    X(get_realtimeSinceStartup, "()", float(), (ReadTime<float, &RealtimeSinceStartup>))

NUVRO_SCRIPT_CALLS(TimeCalls, "NuvroEngine.Time", NUVRO_TIME_CALLS)
