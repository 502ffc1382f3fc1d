/*
 * Connects the probe manager and the engine's callback lists with the script side's reflection
 * system. RegisterCallbacks hooks up the installation, the cache refresh, the tick and the probe
 * events; UnregisterCallbacks takes them out again. The tick goes through GetInstance, which
 * reuses one cached wrapper until it is marked dirty or the script domain or runtime generation
 * changes. Script entry points are checked for null before they are called, so a runtime without
 * these classes makes the calls do nothing.
 */
#include "Runtime/Camera/Bindings/ScriptableRuntimeReflectionSystem.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/ScriptBindings/CoreModuleScriptClasses.h"
#include "Runtime/ScriptBindings/CoreModuleScriptInvokers.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace
{
namespace Rendering = Scripting::NuvroEngine::Experimental::Rendering;

// The wrapper lives as long as the script runtime that made it: a cache from another
// domain or runtime start is never handed out.
struct InstanceCache
{
    ScriptingObjectPtr wrapper = nullptr;
    ScriptingDomainPtr domain = nullptr;
    uint64_t runtimeGeneration = 0;
    bool valid = false;
};
// One cache for the process, shared by GetInstance, RefreshInstanceCache and UnregisterCallbacks
// without a lock.
InstanceCache s_Instance;

bool ScriptRuntimeIsUp() { return GetNovaManagerPtr() != nullptr && Scripting::GetDomain() != nullptr; }

bool CacheIsCurrent()
{
    // The generation is compared as well as the domain, because a restarted runtime could hand out
    // a domain at the same address as the old one.
    return s_Instance.valid && !IsScriptableReflectionSystemDirty() && s_Instance.domain == Scripting::GetDomain() &&
           s_Instance.runtimeGeneration == ScriptRuntime::RuntimeGeneration();
}
} // namespace

namespace ScriptableRuntimeReflectionSystem
{
void InstallBuiltinSystem()
{
    if (!ScriptRuntimeIsUp())
        return;
    const CoreModuleScriptClasses& classes = GetCoreModuleScriptClasses();
    // Both entry points are needed: without the setter, a system that was just created would have
    // nowhere to go.
    if (classes.builtinRuntimeReflectionSystem_Internal_BuiltinRuntimeReflectionSystem_New == nullptr ||
        classes.scriptableRuntimeReflectionSystemSettings_set_Internal_ScriptableRuntimeReflectionSystemSettings_system == nullptr)
        return;
    ScriptingObjectPtr system = Rendering::BuiltinRuntimeReflectionSystemProxy::Internal_BuiltinRuntimeReflectionSystem_New();
    Rendering::ScriptableRuntimeReflectionSystemSettingsProxy::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(system);
}

void RefreshInstanceCache()
{
    // The mark is cleared before the fetch, so one set while the script getter runs survives and
    // causes another fetch at the next GetInstance.
    SetScriptableReflectionSystemDirty(false);
    s_Instance = InstanceCache();
    // Valid even when nothing can be fetched. The null domain recorded here stops matching as soon
    // as a domain exists, which forces a new fetch then.
    s_Instance.valid = true;
    if (!ScriptRuntimeIsUp())
        return;
    s_Instance.domain = Scripting::GetDomain();
    s_Instance.runtimeGeneration = ScriptRuntime::RuntimeGeneration();
    if (GetCoreModuleScriptClasses().scriptableRuntimeReflectionSystemSettings_get_Internal_ScriptableRuntimeReflectionSystemSettings_instance != nullptr)
        s_Instance.wrapper = Rendering::ScriptableRuntimeReflectionSystemSettingsProxy::get_Internal_ScriptableRuntimeReflectionSystemSettings_instance();
}

ScriptingObjectPtr GetInstance()
{
    if (!CacheIsCurrent())
        RefreshInstanceCache();
    return s_Instance.wrapper;
}

void MarkInstanceDirty() { SetScriptableReflectionSystemDirty(true); }

bool TickRealtimeProbes()
{
    ScriptingObjectPtr wrapper = GetInstance();
    if (wrapper == nullptr ||
        GetCoreModuleScriptClasses().scriptableRuntimeReflectionSystemWrapper_Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes == nullptr)
        return false;
    // The script receives this variable's address and writes its answer there. It stays false when
    // the script writes nothing.
    bool changed = false;
    Rendering::ScriptableRuntimeReflectionSystemWrapperProxy::Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(
        wrapper, reinterpret_cast<intptr_t>(&changed));
    return changed;
}

void SendProbeEvent(int32_t probeInstanceID, int32_t probeEvent)
{
    if (!ScriptRuntimeIsUp() || GetCoreModuleScriptClasses().reflectionProbe_CallReflectionProbeEvent == nullptr)
        return;
    ScriptingObjectPtr probe = Scripting::GetScriptingWrapperForInstanceID(probeInstanceID);
    Scripting::NuvroEngine::ReflectionProbeProxy::CallReflectionProbeEvent(probe, probeEvent);
}

void RegisterCallbacks()
{
    // Removing first keeps a repeated registration from listing the same function twice. It also
    // empties the cached wrapper.
    UnregisterCallbacks();
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.playerStart.Register(&InstallBuiltinSystem);
    callbacks.didLoadScripts.Register(&InstallBuiltinSystem);
    callbacks.domainReady.Register(&RefreshInstanceCache);
    ScriptReflectionSystemFunctions functions;
    functions.tickRealtimeProbes = &TickRealtimeProbes;
    functions.sendProbeEvent = &SendProbeEvent;
    SetScriptReflectionSystemFunctions(functions);
}

void UnregisterCallbacks()
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.playerStart.Unregister(&InstallBuiltinSystem);
    callbacks.didLoadScripts.Unregister(&InstallBuiltinSystem);
    callbacks.domainReady.Unregister(&RefreshInstanceCache);
    // An empty record replaces the tick and event functions, so the probe manager no longer holds
    // pointers into this code.
    SetScriptReflectionSystemFunctions(ScriptReflectionSystemFunctions());
    s_Instance = InstanceCache();
}
} // namespace ScriptableRuntimeReflectionSystem
