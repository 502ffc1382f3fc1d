/*
 * Keeps two static handler lists, one for probe events and one for the default reflection, and
 * passes the engine's calls on to them. Game code changes the lists through the add and remove
 * methods, while the engine enters through the two Call methods registered by name at the end. A
 * single lock guards both lists and is released before handlers run.
 */
#include "ScriptApi/CoreModule/ReflectionProbe.h"

#include <mutex>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace NuvroEngine
{
namespace
{
// Handlers are added and removed under the lock; the engine's calls run a copy, so a
// handler may change the lists while it runs.
std::mutex s_ProbeHandlersLock;
ScriptRuntime::Event<Ref<ReflectionProbe>, ReflectionProbe::ReflectionProbeEvent> s_ProbeChanged;
ScriptRuntime::Event<Ref<Cubemap>> s_DefaultReflectionSet;
} // namespace

void ReflectionProbe::add_reflectionProbeChanged(const ProbeEventHandler& handler)
{
    std::lock_guard<std::mutex> hold(s_ProbeHandlersLock);
    s_ProbeChanged.Add(handler);
}

void ReflectionProbe::remove_reflectionProbeChanged(const ProbeEventHandler& handler)
{
    std::lock_guard<std::mutex> hold(s_ProbeHandlersLock);
    s_ProbeChanged.Remove(handler);
}

void ReflectionProbe::add_defaultReflectionSet(const DefaultReflectionHandler& handler)
{
    std::lock_guard<std::mutex> hold(s_ProbeHandlersLock);
    s_DefaultReflectionSet.Add(handler);
}

void ReflectionProbe::remove_defaultReflectionSet(const DefaultReflectionHandler& handler)
{
    std::lock_guard<std::mutex> hold(s_ProbeHandlersLock);
    s_DefaultReflectionSet.Remove(handler);
}

void ReflectionProbe::ResetHandlers()
{
    std::lock_guard<std::mutex> hold(s_ProbeHandlersLock);
    // Both lists are emptied under one hold of the lock, so no other thread can see one cleared
    // and the other still filled.
    s_ProbeChanged.Clear();
    s_DefaultReflectionSet.Clear();
}

void ReflectionProbe::CallReflectionProbeEvent(Ref<ReflectionProbe> probe, int32_t probeEvent)
{
    // The copy fixes who is called: a handler added or removed after it was taken affects later
    // events, not this one.
    ScriptRuntime::Event<Ref<ReflectionProbe>, ReflectionProbeEvent> handlers;
    {
        std::lock_guard<std::mutex> hold(s_ProbeHandlersLock);
        handlers = s_ProbeChanged;
    }
    // The engine's plain integer is cast to the enum unchanged, so 1 arrives as
    // ReflectionProbeRemoved.
    if (!handlers.IsEmpty())
        handlers.Invoke(std::move(probe), ReflectionProbeEvent(probeEvent));
}

void ReflectionProbe::CallSetDefaultReflection(Ref<Cubemap> defaultReflectionCubemap)
{
    ScriptRuntime::Event<Ref<Cubemap>> handlers;
    {
        std::lock_guard<std::mutex> hold(s_ProbeHandlersLock);
        handlers = s_DefaultReflectionSet;
    }
    // A null cubemap is passed on like any other value, so handlers have to expect one.
    if (!handlers.IsEmpty())
        handlers.Invoke(std::move(defaultReflectionCubemap));
}
} // namespace NuvroEngine

NUVRO_SCRIPT_STRUCT(NuvroEngine::ReflectionProbe::ReflectionProbeEvent, "NuvroEngine.CoreModule.dll", "NuvroEngine", "ReflectionProbeEvent") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::ReflectionProbe, NuvroEngine::Behaviour, "NuvroEngine.CoreModule.dll", "NuvroEngine", "ReflectionProbe")
{
    // The engine finds these methods by their registered names, so the strings have to stay as
    // they are even if the C++ methods are renamed.
    c.Method("CallReflectionProbeEvent", &NuvroEngine::ReflectionProbe::CallReflectionProbeEvent);
    c.Method("CallSetDefaultReflection", &NuvroEngine::ReflectionProbe::CallSetDefaultReflection);
}
