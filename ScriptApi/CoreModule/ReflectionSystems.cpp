/*
 * Connects the engine to an exchangeable reflection system through one wrapper object. The wrapper
 * is created on first request and kept by a strong handle; its implementation field holds the
 * current system, and a tick on the wrapper goes on to that system. Setting a system swaps the
 * field and disposes the system that was there. The wrapper belongs to one generation of the
 * script runtime, so the first request after a restart creates a new one.
 */
#include "ScriptApi/CoreModule/ReflectionSystems.h"

#include <mutex>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Calls/CoreModule/BuiltinRuntimeReflectionSystemCalls.h"
#include "ScriptApi/Calls/CoreModule/ScriptableRuntimeReflectionSystemSettingsCalls.h"

namespace NuvroEngine::Experimental::Rendering
{
namespace
{
ScriptRuntime::ScriptCall<BuiltinRuntimeReflectionSystemCalls::BuiltinUpdate> s_ReflectionBuiltinUpdate;
ScriptRuntime::ScriptCall<ScriptableRuntimeReflectionSystemSettingsCalls::ScriptingDirtyReflectionSystemInstance> s_ReflectionDirtyInstance;

// Guards the handle and the generation below, which are valid only as a pair.
std::mutex s_ReflectionWrapperLock;
// Zero means that no wrapper has been created yet.
uint32_t s_ReflectionWrapperHandle = 0;
uint64_t s_ReflectionWrapperGeneration = 0;
} // namespace

bool BuiltinRuntimeReflectionSystem::TickRealtimeProbes() { return s_ReflectionBuiltinUpdate(); }

Ref<BuiltinRuntimeReflectionSystem> BuiltinRuntimeReflectionSystem::Internal_BuiltinRuntimeReflectionSystem_New()
{
    return ScriptRuntime::New<BuiltinRuntimeReflectionSystem>();
}

void ScriptableRuntimeReflectionSystemWrapper::Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(intptr_t result)
{
    // Without an implementation the result is false; the null test comes first so that the tick is
    // not called through a null reference.
    const bool changed = implementation.Get() != nullptr && implementation->TickRealtimeProbes();
    // The integer is the address of a bool supplied by the caller. With 0 the tick still runs and
    // its answer is dropped.
    if (result != 0)
        *reinterpret_cast<bool*>(result) = changed;
}

Ref<ScriptableRuntimeReflectionSystemWrapper> ScriptableRuntimeReflectionSystemSettings::get_Internal_ScriptableRuntimeReflectionSystemSettings_instance()
{
    // Held over both the check and the creation, so two threads asking for the first time cannot
    // create two wrappers.
    std::lock_guard<std::mutex> lock(s_ReflectionWrapperLock);
    const uint64_t generation = ScriptRuntime::RuntimeGeneration();
    // A handle from an earlier generation is not looked up again. If the wrapper was made in
    // generation 1 and the runtime is now in 2, a new one is created although the handle is not 0.
    if (s_ReflectionWrapperHandle == 0 || s_ReflectionWrapperGeneration != generation)
    {
        Ref<ScriptableRuntimeReflectionSystemWrapper> created = ScriptRuntime::New<ScriptableRuntimeReflectionSystemWrapper>();
        // The strong handle keeps the wrapper alive between calls, when no caller may be holding a
        // reference to it.
        s_ReflectionWrapperHandle = ScriptRuntime::NewStrongHandle(created.Get());
        s_ReflectionWrapperGeneration = generation;
        return created;
    }
    return Ref<ScriptableRuntimeReflectionSystemWrapper>(static_cast<ScriptableRuntimeReflectionSystemWrapper*>(ScriptRuntime::GetHandleTarget(s_ReflectionWrapperHandle)));
}

void ScriptableRuntimeReflectionSystemSettings::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(Ref<ScriptRuntime::Object> system)
{
    // Null is accepted and leaves the wrapper without a system. An object of another class is
    // refused before the wrapper is touched, so the current system stays in place, and the
    // static_cast below relies on this check.
    if (system.Get() != nullptr && !ScriptRuntime::IsSubclassOf(ScriptRuntime::GetObjectClass(system.Get()), ScriptRuntime::ClassOf<ScriptableRuntimeReflectionSystem>()))
        ScriptRuntime::RaiseCorlibException("System", "InvalidCastException", "The object is not a reflection system.");
    // The getter takes and releases the lock itself. Calling it with s_ReflectionWrapperLock
    // already held would lock a non-recursive mutex twice.
    Ref<ScriptableRuntimeReflectionSystemWrapper> wrapper = get_Internal_ScriptableRuntimeReflectionSystemSettings_instance();
    Ref<ScriptableRuntimeReflectionSystem> next(static_cast<ScriptableRuntimeReflectionSystem*>(system.Get()));
    // Setting the system that is already in place must not dispose it, because it stays in use. A
    // different one is disposed before its reference is overwritten.
    if (wrapper->implementation.Get() != next.Get() && wrapper->implementation.Get() != nullptr)
        wrapper->implementation->Dispose();
    wrapper->implementation = next;
}

void ScriptableRuntimeReflectionSystemSettings::ScriptingDirtyReflectionSystemInstance() { s_ReflectionDirtyInstance(); }
} // namespace NuvroEngine::Experimental::Rendering

using NuvroEngine::Experimental::Rendering::BuiltinRuntimeReflectionSystem;
using NuvroEngine::Experimental::Rendering::ScriptableRuntimeReflectionSystem;
using NuvroEngine::Experimental::Rendering::ScriptableRuntimeReflectionSystemSettings;
using NuvroEngine::Experimental::Rendering::ScriptableRuntimeReflectionSystemWrapper;

// The class name in the script runtime is the macro argument turned into text, so the argument has
// to be the bare name. The using declarations above make that possible outside the namespace.
#define NUVRO_RENDERING_CLASS(Type, Parent) NUVRO_SCRIPT_CLASS(Type, Parent, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.Rendering", #Type)

NUVRO_RENDERING_CLASS(ScriptableRuntimeReflectionSystem, ScriptRuntime::Object)
{
    c.Method("TickRealtimeProbes", &ScriptableRuntimeReflectionSystem::TickRealtimeProbes).Virtual();
    c.Method("Dispose", &ScriptableRuntimeReflectionSystem::Dispose).Virtual();
}
NUVRO_RENDERING_CLASS(BuiltinRuntimeReflectionSystem, ScriptableRuntimeReflectionSystem)
{
    // Registers its own version of the virtual tick declared by the parent class. Dispose has no
    // entry here, so the parent's registration is the one that covers it.
    c.Method("TickRealtimeProbes", &BuiltinRuntimeReflectionSystem::TickRealtimeProbes).Virtual();
    c.Method("Internal_BuiltinRuntimeReflectionSystem_New", &BuiltinRuntimeReflectionSystem::Internal_BuiltinRuntimeReflectionSystem_New);
}
NUVRO_RENDERING_CLASS(ScriptableRuntimeReflectionSystemWrapper, ScriptRuntime::Object)
{
    c.Field("implementation", &ScriptableRuntimeReflectionSystemWrapper::implementation);
    // The registered names repeat the long C++ names in full, and a lookup by name depends on the
    // exact text.
    c.Method("Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes",
             &ScriptableRuntimeReflectionSystemWrapper::Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes);
}
NUVRO_RENDERING_CLASS(ScriptableRuntimeReflectionSystemSettings, ScriptRuntime::Object)
{
    c.Method("set_Internal_ScriptableRuntimeReflectionSystemSettings_system",
             &ScriptableRuntimeReflectionSystemSettings::set_Internal_ScriptableRuntimeReflectionSystemSettings_system);
    c.Method("get_Internal_ScriptableRuntimeReflectionSystemSettings_instance",
             &ScriptableRuntimeReflectionSystemSettings::get_Internal_ScriptableRuntimeReflectionSystemSettings_instance);
}
#undef NUVRO_RENDERING_CLASS
