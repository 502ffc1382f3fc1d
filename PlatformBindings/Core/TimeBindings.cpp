/*
 * Serves the script class Time from the time manager that is current at the moment of each call,
 * so no time value is held here. Small readers pick one value each, and a shared template turns
 * them into the parameterless functions that scripts call. Registration then describes seven of
 * those values by slot address and field offset, so that script code can fetch them directly. The
 * function and the description of a value have to agree, since a script may get its answer from
 * either.
 */
#include "PlatformBindings/Core/TimeBindings.h"

#include <cstdint>
#include <type_traits>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "ScriptApi/Calls/CoreModule/TimeCalls.h"

namespace
{
// The reader is a template argument, so each value gets a plain function of its own whose address
// can serve as the call. The manager is looked up every time; without one, Value() gives 0.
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

// The check for negative values lies in SetTimeScale. Without a manager the new scale is dropped
// silently.
void Time_set_timeScale(float scale)
{
    if (TimeManager* time = GetTimeManagerPtr())
        time->SetTimeScale(scale);
}

template<typename Call, typename Value>
void MarkReadInPlace(Value (*function)(), const ScriptRuntime::InternalCallReadInPlace& read)
{
    // The cast below erases the function's type, so this is the last point where a read of the
    // wrong type, such as a float for the int32_t frame count, stops the build.
    static_assert(std::is_same_v<typename Call::Signature, Value()>);
    ScriptRuntime::MarkInternalCallReadInPlace(Call::kEngineName, reinterpret_cast<const void*>(function), &read);
}

} // namespace

void RegisterTimeInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(TimeCalls, NUVRO_TIME_CALLS);
    // The reads of a value the manager keeps as scripts see it are read by script code in
    // place, from the time manager's slot (the manager is its own first base's object, so
    // the slot's address is the manager's); the others narrow or compute.
    const TimeManager::FieldOffsets offsets = TimeManager::GetFieldOffsets();
    // This is the address of the slot, not of the manager in it, so a manager set, replaced or
    // removed after registration is still followed.
    const void* holder = &GetManagerContext().managers[kTimeManager];
    // The descriptions are static because their addresses are handed out below and must stay valid
    // after this function returns.
    static const ScriptRuntime::InternalCallReadInPlace s_DeltaTime{holder, offsets.deltaTime};
    static const ScriptRuntime::InternalCallReadInPlace s_UnscaledDeltaTime{holder, offsets.unscaledDeltaTime};
    static const ScriptRuntime::InternalCallReadInPlace s_SmoothDeltaTime{holder, offsets.smoothDeltaTime};
    static const ScriptRuntime::InternalCallReadInPlace s_FixedDeltaTime{holder, offsets.fixedDeltaTime};
    static const ScriptRuntime::InternalCallReadInPlace s_MaximumDeltaTime{holder, offsets.maximumDeltaTime};
    static const ScriptRuntime::InternalCallReadInPlace s_TimeScale{holder, offsets.timeScale};
    static const ScriptRuntime::InternalCallReadInPlace s_FrameCount{holder, offsets.frameCount};
    // The call, the reader and the description must name the same value on every line. The
    // compiler catches a wrong type but not two float values exchanged.
    MarkReadInPlace<TimeCalls::get_deltaTime>(&ReadTime<float, &DeltaTime>, s_DeltaTime);
    MarkReadInPlace<TimeCalls::get_unscaledDeltaTime>(&ReadTime<float, &UnscaledDeltaTime>, s_UnscaledDeltaTime);
    MarkReadInPlace<TimeCalls::get_smoothDeltaTime>(&ReadTime<float, &SmoothDeltaTime>, s_SmoothDeltaTime);
    MarkReadInPlace<TimeCalls::get_fixedDeltaTime>(&ReadTime<float, &FixedDeltaTime>, s_FixedDeltaTime);
    MarkReadInPlace<TimeCalls::get_maximumDeltaTime>(&ReadTime<float, &MaximumDeltaTime>, s_MaximumDeltaTime);
    MarkReadInPlace<TimeCalls::get_timeScale>(&ReadTime<float, &TimeScale>, s_TimeScale);
    MarkReadInPlace<TimeCalls::get_frameCount>(&ReadTime<int32_t, &FrameCount>, s_FrameCount);
}
