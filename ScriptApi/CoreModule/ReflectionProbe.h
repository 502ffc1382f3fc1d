#pragma once
// The script class ReflectionProbe as far as the engine calls it: the engine reports a
// probe's events and the default reflection it sets through two static methods, which
// pass them on to the handlers game code added, and do nothing without any.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/Cubemap.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace NuvroEngine
{
class ReflectionProbe : public Behaviour
{
public:
    enum class ReflectionProbeEvent : int32_t
    {
        ReflectionProbeAdded = 0,
        ReflectionProbeRemoved = 1,
    };
    using ProbeEventHandler = ScriptRuntime::Delegate<void(Ref<ReflectionProbe>, ReflectionProbeEvent)>;
    using DefaultReflectionHandler = ScriptRuntime::Delegate<void(Ref<Cubemap>)>;

    static void add_reflectionProbeChanged(const ProbeEventHandler& handler);
    static void remove_reflectionProbeChanged(const ProbeEventHandler& handler);
    static void add_defaultReflectionSet(const DefaultReflectionHandler& handler);
    static void remove_defaultReflectionSet(const DefaultReflectionHandler& handler);
    // Drops both handler lists, as a restart of the script runtime does.
    static void ResetHandlers();

    // Called by the engine by name.
    static void CallReflectionProbeEvent(Ref<ReflectionProbe> probe, int32_t probeEvent);
    static void CallSetDefaultReflection(Ref<Cubemap> defaultReflectionCubemap);
};
} // namespace NuvroEngine
