#include "Runtime/Misc/GlobalCallbacks.h"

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
} // namespace

GlobalCallbacks& GetGlobalCallbacks()
{
    static GlobalCallbacks s_Callbacks;
    return s_Callbacks;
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
    ModuleCallbackRegistry& registry = GetModuleCallbackRegistry();
    registry.modules.push_back(&s_CoreModule);
    registry.moduleInitialize.Register(&InitializeCoreModule);
    registry.moduleCleanup.Register(&CleanupCoreModule);
    registry.modulePerModule.Register(&CoreModuleNothing);
}
