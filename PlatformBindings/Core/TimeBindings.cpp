#include "PlatformBindings/Core/TimeBindings.h"

#include <cstdint>

#include "Runtime/Input/TimeManager.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "ScriptApi/Calls/CoreModule/TimeCalls.h"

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

} // namespace

void RegisterTimeInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(TimeCalls, NUVRO_TIME_CALLS);
}
