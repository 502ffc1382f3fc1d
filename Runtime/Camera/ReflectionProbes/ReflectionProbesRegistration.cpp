// What this folder adds to the engine: the probe anchor tracking, started with the
// modules and stopped with them.

#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
void RegisterReflectionProbesModule(ModuleCallbackRegistry& registry)
{
    registry.moduleInitialize.Register(&ReflectionProbes::StaticInitialize);
    registry.moduleCleanup.Register(&ReflectionProbes::StaticDestroy);
}

ModuleDeclaration s_ReflectionProbesModule("ReflectionProbes", &RegisterReflectionProbesModule);
} // namespace
