/*
 * Connects the script runtime to the engine through tables of function pointers, most of them
 * small adapters over the engine's memory, log and object functions. Installing fills the tables
 * and adds a callback for internal calls; removing puts default-constructed tables back. The
 * temporary-memory hooks are separate state that neither step touches, so whoever sets them must
 * also clear them.
 */
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ScriptObjectHandle.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Scripting/ScriptingEngineHooks.h"
#include "Runtime/Utilities/VelkorCompilerService.h"

namespace Scripting
{
namespace
{
TempMemoryScopeHooks s_TempMemoryScopeHooks;

void* AllocateScriptHeap(size_t size)
{
    // With this option an allocation that fails comes back to the runtime as null.
    return AllocateLabeledWithOptions(size, 16, kMemGarbageCollector, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

void FreeScriptHeap(void* block)
{
    // The label has to be the one used in AllocateScriptHeap, since the two functions are a pair.
    FreeLabeled(block, kMemGarbageCollector);
}

void LogRuntimeMessage(const char* message)
{
    ErrorString(message);
}

void ReportFatal(const char* message)
{
    FatalErrorString(message);
}

// Compiled jobs call the engine's internal calls by name.
void FileWithJobCompiler(const char* name, const void* function)
{
    // The registry takes a plain pointer, so the const is cast away; the function itself is not
    // written to.
    RegisterVelkorNativeFunction(name, const_cast<void*>(function));
}

// The runtime is about to free every object and handle: engine objects that outlive
// it must not keep pointers to their wrappers.
void ForgetEngineWrappers()
{
    Object::ForgetAllScriptWrappers();
}
}

void InstallRuntimeHooks()
{
    ScriptRuntime::Hooks hooks;
    hooks.allocate = &AllocateScriptHeap;
    hooks.free = &FreeScriptHeap;
    hooks.log = &LogRuntimeMessage;
    hooks.isMainThread = &CurrentThreadIsMainThread;
    hooks.fatal = &ReportFatal;
    hooks.beforeShutdown = &ForgetEngineWrappers;
    ScriptRuntime::SetHooks(hooks);

    // From here on handle records go through the runtime's handle table instead of the backend's
    // defaults.
    g_ScriptHandleBackend.newStrong = &ScriptRuntime::NewStrongHandle;
    g_ScriptHandleBackend.newWeak = &ScriptRuntime::NewWeakHandle;
    g_ScriptHandleBackend.target = &ScriptRuntime::GetHandleTarget;
    g_ScriptHandleBackend.free = &ScriptRuntime::FreeHandle;
    // Added and removed by the same function address, which is how RemoveRuntimeHooks names it.
    ScriptRuntime::AddInternalCallRegistrationCallback(&FileWithJobCompiler);
    InstallEngineHooks();
}

void RemoveRuntimeHooks()
{
    // The engine hooks were installed last and are taken out first.
    RemoveEngineHooks();
    ScriptRuntime::RemoveInternalCallRegistrationCallback(&FileWithJobCompiler);
    ScriptRuntime::SetHooks(ScriptRuntime::Hooks());
    // Records used after this point meet the default backend again, as in a program that never
    // starts scripts.
    g_ScriptHandleBackend = ScriptHandleBackend();
}

void SetTempMemoryScopeHooks(const TempMemoryScopeHooks& hooks)
{
    // Replaces both functions together; a default-constructed value turns the scope off.
    s_TempMemoryScopeHooks = hooks;
}

const TempMemoryScopeHooks& GetTempMemoryScopeHooks()
{
    // Refers to the shared value itself, so a later SetTempMemoryScopeHooks shows through a
    // reference that is still held.
    return s_TempMemoryScopeHooks;
}
} // namespace Scripting
