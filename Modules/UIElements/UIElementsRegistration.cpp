// What this folder adds to the engine: the module's descriptor and its load callback,
// which routes the layout library's memory through the engine once per process. Unload
// only clears the loaded flag; the memory functions stay in force for nodes still alive.

#include "Modules/UIElements/LayoutNodeMemory.h"
#include "Modules/UIElements/UIElementsRegistration.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
ModuleDescriptor s_UIElementsModule = {"UIElements", false};

ModuleDeclaration s_UIElementsDeclaration("UIElements", &RegisterUIElementsModule);
} // namespace

void RegisterUIElementsModule(ModuleCallbackRegistry& registry)
{
    RegisterModuleCallbacks(registry, s_UIElementsModule);
    registry.moduleInitialize.Register(&InstallLayoutMemoryFunctions);
}
