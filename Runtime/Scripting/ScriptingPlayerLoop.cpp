#include "Runtime/Scripting/ScriptingPlayerLoop.h"

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Memory/ManagedTempMemScope.h"
#include "Runtime/Misc/PlayerLoop.h"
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
}

void InstallPlayerLoopScriptHooks()
{
    SetPlayerLoopScriptInvoker(&InvokePlayerLoopSystem);
    ManagedTempMemScopeHooks hooks;
    hooks.open = &OpenScriptMemory;
    hooks.close = &CloseScriptMemory;
    SetManagedTempMemScopeHooks(hooks);
}

void RemovePlayerLoopScriptHooks()
{
    SetPlayerLoopScriptInvoker(nullptr);
    SetManagedTempMemScopeHooks(ManagedTempMemScopeHooks());
}
} // namespace Scripting
