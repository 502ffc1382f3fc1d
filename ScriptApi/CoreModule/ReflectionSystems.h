#pragma once
// The real-time reflection-probe system the engine ticks through a script object: the
// implementations' base, the built-in one over the engine's probe update, the wrapper
// holding the current implementation and the settings class that owns the wrapper.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace NuvroEngine::Experimental::Rendering
{
using ScriptRuntime::Ref;

// What an implementation of the probe system does: tick the real-time probes (true when
// something changed) and let go of what it holds.
class ScriptableRuntimeReflectionSystem : public ScriptRuntime::Object
{
public:
    virtual bool TickRealtimeProbes() { return false; }
    virtual void Dispose() {}
};

class BuiltinRuntimeReflectionSystem : public ScriptableRuntimeReflectionSystem
{
public:
    bool TickRealtimeProbes() override;
    // Called by the engine by name.
    static Ref<BuiltinRuntimeReflectionSystem> Internal_BuiltinRuntimeReflectionSystem_New();
};

class ScriptableRuntimeReflectionSystemWrapper : public ScriptRuntime::Object
{
public:
    // Called by the engine by name with the address of its result byte: false without an
    // implementation.
    void Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(intptr_t result);

    Ref<ScriptableRuntimeReflectionSystem> implementation;
};

class ScriptableRuntimeReflectionSystemSettings : public ScriptRuntime::Object
{
public:
    // Called by the engine by name: a different implementation replaces the current one,
    // which is disposed first; the same one is kept as it is. An object that is no
    // implementation raises InvalidCastException.
    static void set_Internal_ScriptableRuntimeReflectionSystemSettings_system(Ref<ScriptRuntime::Object> system);
    // One wrapper per start of the script runtime.
    static Ref<ScriptableRuntimeReflectionSystemWrapper> get_Internal_ScriptableRuntimeReflectionSystemSettings_instance();
    // Makes the engine fetch the instance again.
    static void ScriptingDirtyReflectionSystemInstance();
};
} // namespace NuvroEngine::Experimental::Rendering
