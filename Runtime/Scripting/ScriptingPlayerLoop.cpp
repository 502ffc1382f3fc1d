#include "Runtime/Scripting/ScriptingPlayerLoop.h"

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Memory/ManagedTempMemScope.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"

namespace Scripting
{
namespace
{
// A script system runs its method on its target without arguments; an exception is
// logged here and the loop goes on with the next system.
void InvokePlayerLoopSystem(ScriptingObjectPtr target, ScriptingMethodPtr method)
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptRuntime::Invoke(method, target, nullptr, &exception);
    if (exception != nullptr)
        LogException(exception, 0, nullptr, true);
}

// The core's scope reaches the script bindings' allocator through the scripting
// layer's own scope hooks, so there is one place that installs it.
void* OpenScriptMemory()
{
    const TempMemoryScopeHooks& hooks = GetTempMemoryScopeHooks();
    return hooks.open != nullptr ? hooks.open() : nullptr;
}

void CloseScriptMemory(void* scope)
{
    const TempMemoryScopeHooks& hooks = GetTempMemoryScopeHooks();
    if (hooks.close != nullptr)
        hooks.close(scope);
}

// Static methods of the core script module that systems of the default loop call.
struct CoreModuleMethods
{
    ScriptingMethodPtr doSendMouseEvents = nullptr;
    ScriptingMethodPtr executeTasks = nullptr;
    ScriptingMethodPtr invokeOnBeforeRender = nullptr;
};
CoreModuleMethods s_Methods;
bool s_SendMouseEventsUsed = false;

ScriptingMethodPtr FindCoreModuleMethod(const char* className, const char* methodName, int parameterCount)
{
    const ScriptRuntime::Image* image = ScriptRuntime::FindImage("NuvroEngine.CoreModule.dll");
    const ScriptRuntime::Class* klass = image != nullptr ? ScriptRuntime::FindClass(image, "NuvroEngine", className) : nullptr;
    return klass != nullptr ? ScriptRuntime::FindMethod(klass, methodName, parameterCount) : nullptr;
}

void CallStatic(ScriptingMethodPtr method, void** arguments)
{
    if (method == nullptr)
        return;
    ManagedTempMemScope scriptMemory;
    ScriptingExceptionPtr exception = nullptr;
    ScriptRuntime::Invoke(method, nullptr, arguments, &exception);
    if (exception != nullptr)
        LogException(exception, 0, nullptr, true);
}

void SendMouseEvents()
{
    if (!s_SendMouseEventsUsed || !IsPlayModeActiveThisFrame())
        return;
    int32_t mouseUsed = 1;
    void* arguments[] = {&mouseUsed};
    CallStatic(s_Methods.doSendMouseEvents, arguments);
}

void ExecuteSynchronizationContextTasks()
{
    CallStatic(s_Methods.executeTasks, nullptr);
}

void SendFrameStarted()
{
    GetFrameStartedHooks().Invoke();
    CallStatic(s_Methods.invokeOnBeforeRender, nullptr);
}

// The script-side types of the loop's phases and systems: classes of the player-loop
// namespace named like the phase, or nested in it under the system's name.
ScriptingClassPtr FindPlayerLoopType(const char* name)
{
    const ScriptRuntime::Image* image = ScriptRuntime::FindImage("NuvroEngine.CoreModule.dll");
    return image != nullptr ? ScriptRuntime::FindClass(image, "NuvroEngine.Experimental.PlayerLoop", name) : nullptr;
}
ScriptingClassPtr PhaseType(int phase)
{
    return FindPlayerLoopType(kPlayerLoopPhaseNames[phase]);
}
ScriptingClassPtr SystemType(int system)
{
    return FindPlayerLoopType(kPlayerLoopSystemNames[system]);
}
}

void SetSendMouseEventsUsed(bool used)
{
    s_SendMouseEventsUsed = used;
}

void InstallPlayerLoopScriptHooks()
{
    SetPlayerLoopScriptInvoker(&InvokePlayerLoopSystem);
    ManagedTempMemScopeHooks hooks;
    hooks.open = &OpenScriptMemory;
    hooks.close = &CloseScriptMemory;
    SetManagedTempMemScopeHooks(hooks);

    s_Methods.doSendMouseEvents = FindCoreModuleMethod("SendMouseEvents", "DoSendMouseEvents", 1);
    s_Methods.executeTasks = FindCoreModuleMethod("NuvroSynchronizationContext", "ExecuteTasks", 0);
    s_Methods.invokeOnBeforeRender = FindCoreModuleMethod("Application", "InvokeOnBeforeRender", 0);
    SetPlayerLoopCallback(kPlayerLoopPreUpdateSendMouseEvents, &SendMouseEvents);
    SetPlayerLoopCallback(kPlayerLoopUpdateScriptRunDelayedTasks, &ExecuteSynchronizationContextTasks);
    SetPlayerLoopCallback(kPlayerLoopPostLateUpdatePlayerSendFrameStarted, &SendFrameStarted);
    PlayerLoopScriptTypes types;
    types.phaseType = &PhaseType;
    types.systemType = &SystemType;
    SetPlayerLoopScriptTypes(types);
}

void RemovePlayerLoopScriptHooks()
{
    SetPlayerLoopScriptInvoker(nullptr);
    SetManagedTempMemScopeHooks(ManagedTempMemScopeHooks());
    SetPlayerLoopCallback(kPlayerLoopPreUpdateSendMouseEvents, nullptr);
    SetPlayerLoopCallback(kPlayerLoopUpdateScriptRunDelayedTasks, nullptr);
    SetPlayerLoopCallback(kPlayerLoopPostLateUpdatePlayerSendFrameStarted, nullptr);
    s_Methods = CoreModuleMethods();
    SetPlayerLoopScriptTypes(PlayerLoopScriptTypes());
}
} // namespace Scripting
