#include "Runtime/ScriptBindings/Core/TimeBindings.h"

#include <cstdint>

#include "Runtime/Input/TimeManager.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"

namespace
{
template<typename Value, Value (*Read)(const TimeManager&)>
Value ReadTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? Read(*time) : Value();
}

float CurrentTime(const TimeManager& time)
{
    return static_cast<float>(time.GetCurTime());
}
float DeltaTime(const TimeManager& time)
{
    return time.GetDeltaTime();
}
float UnscaledTime(const TimeManager& time)
{
    return static_cast<float>(time.GetUnscaledTime());
}
float UnscaledDeltaTime(const TimeManager& time)
{
    return time.GetUnscaledDeltaTime();
}
float FixedDeltaTime(const TimeManager& time)
{
    return time.GetFixedDeltaTime();
}
float MaximumDeltaTime(const TimeManager& time)
{
    return time.GetMaximumDeltaTime();
}
float SmoothDeltaTime(const TimeManager& time)
{
    return time.GetSmoothDeltaTime();
}
float TimeScale(const TimeManager& time)
{
    return time.GetTimeScale();
}
int32_t FrameCount(const TimeManager& time)
{
    return time.GetFrameCount();
}
float RealtimeSinceStartup(const TimeManager& time)
{
    return static_cast<float>(time.GetRealtimeSinceStartup());
}

void Time_set_timeScale(float scale)
{
    if (TimeManager* time = GetTimeManagerPtr())
        time->SetTimeScale(scale);
}

const InternalCallEntry kTimeCalls[] = {
    NUVRO_INTERNAL_CALL("NuvroEngine.Time::get_time", (ReadTime<float, &CurrentTime>)),
    NUVRO_INTERNAL_CALL("NuvroEngine.Time::get_deltaTime", (ReadTime<float, &DeltaTime>)),
    NUVRO_INTERNAL_CALL("NuvroEngine.Time::get_unscaledTime", (ReadTime<float, &UnscaledTime>)),
    NUVRO_INTERNAL_CALL("NuvroEngine.Time::get_unscaledDeltaTime", (ReadTime<float, &UnscaledDeltaTime>)),
    NUVRO_INTERNAL_CALL("NuvroEngine.Time::get_fixedDeltaTime", (ReadTime<float, &FixedDeltaTime>)),
    NUVRO_INTERNAL_CALL("NuvroEngine.Time::get_maximumDeltaTime", (ReadTime<float, &MaximumDeltaTime>)),
    NUVRO_INTERNAL_CALL("NuvroEngine.Time::get_smoothDeltaTime", (ReadTime<float, &SmoothDeltaTime>)),
    NUVRO_INTERNAL_CALL("NuvroEngine.Time::get_timeScale", (ReadTime<float, &TimeScale>)),
    NUVRO_INTERNAL_CALL("NuvroEngine.Time::set_timeScale", Time_set_timeScale),
    NUVRO_INTERNAL_CALL("NuvroEngine.Time::get_frameCount", (ReadTime<int32_t, &FrameCount>)),
    NUVRO_INTERNAL_CALL("NuvroEngine.Time::get_realtimeSinceStartup", (ReadTime<float, &RealtimeSinceStartup>)),
};
} // namespace

void RegisterTimeInternalCalls()
{
    RegisterInternalCalls(kTimeCalls, sizeof(kTimeCalls) / sizeof(kTimeCalls[0]));
}
