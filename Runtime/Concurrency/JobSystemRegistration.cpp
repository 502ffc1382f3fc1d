// The job system declares itself to the module registry as the core module does: its
// descriptor, a no-op in the per-module list, and the flag set at module start and
// cleared at module cleanup.

#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
ModuleDescriptor s_JobSystemModule = {"JobSystem", false};

void JobSystemModuleNothing() {}

void RegisterJobSystemModule(ModuleCallbackRegistry& registry)
{
    RegisterModuleCallbacks(registry, s_JobSystemModule, &JobSystemModuleNothing);
}

ModuleDeclaration s_JobSystemDeclaration("JobSystem", &RegisterJobSystemModule);
}

ModuleDescriptor& GetJobSystemModuleDescriptor()
{
    return s_JobSystemModule;
}
