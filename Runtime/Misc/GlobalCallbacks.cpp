#include "Runtime/Misc/GlobalCallbacks.h"

#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
ModuleDescriptor s_CoreModule = {"Core", false};

void InitializeCoreModule()
{
    if (!s_CoreModule.initialized)
        s_CoreModule.initialized = true;
}

void CleanupCoreModule()
{
    if (s_CoreModule.initialized)
        s_CoreModule.initialized = false;
}

void CoreModuleNothing() {}

void ForwardLogToListeners(const LogRecord& record, LogType type, bool isMainThread)
{
    GetGlobalCallbacks().logMessage.Invoke(record, type, isMainThread);
}

GlobalCallbacks& MakeGlobalCallbacks()
{
    static GlobalCallbacks s_Callbacks;
    // Records logged with forwardToListeners reach the log callback list from now on.
    SetLogListenersHook(&ForwardLogToListeners);
    return s_Callbacks;
}
} // namespace

GlobalCallbacks& global_callbacks_detail::CreateGlobalCallbacks()
{
    // The function-local initialisation lets one thread make the lists when several ask
    // first at once; the pointer is published after it.
    static GlobalCallbacks& s_Made = MakeGlobalCallbacks();
    s_Callbacks.store(&s_Made, std::memory_order_release);
    return s_Made;
}

ModuleCallbackRegistry& GetModuleCallbackRegistry()
{
    static ModuleCallbackRegistry s_Registry;
    return s_Registry;
}

ModuleDescriptor& GetCoreModuleDescriptor()
{
    return s_CoreModule;
}

void RegisterCoreGlobalCallbacks()
{
    RegisterCoreGlobalCallbacks(GetModuleCallbackRegistry());
}

void RegisterCoreGlobalCallbacks(ModuleCallbackRegistry& registry)
{
    registry.modules.push_back(&s_CoreModule);
    registry.moduleInitialize.Register(&InitializeCoreModule);
    registry.moduleCleanup.Register(&CleanupCoreModule);
    registry.modulePerModule.Register(&CoreModuleNothing);
}
