#pragma once
// Ties the script runtime to the engine: its heap allocates under the
// GarbageCollector label, its messages go to the central log, the engine's main
// thread is its main thread, and ScriptObjectHandle records use its handles.
// Every internal call registered is also filed with the job compiler's registry of
// native functions, and the engine hooks of ScriptingEngineHooks.h are installed.
// Installed before the runtime starts; removed after it stops.

namespace Scripting
{
void InstallRuntimeHooks();
void RemoveRuntimeHooks();

// The managed temporary-memory scope that ScriptingThreadAttachScope opens; the
// script bindings install it. Without one the scope opens nothing.
struct TempMemoryScopeHooks
{
    void* (*open)() = nullptr;
    void (*close)(void* scope) = nullptr;
};
void SetTempMemoryScopeHooks(const TempMemoryScopeHooks& hooks);
const TempMemoryScopeHooks& GetTempMemoryScopeHooks();
} // namespace Scripting
