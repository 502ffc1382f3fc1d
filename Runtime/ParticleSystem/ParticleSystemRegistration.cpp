// The particle system joins the engine as the module "ParticleSystem": its classes, and
// the force-field manager that lives from the module's start-up to its shut-down.

#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/ParticleSystem/ParticleSystemForceField.h"

namespace
{
ModuleDescriptor s_ParticleSystemModule = {"ParticleSystem", false};
bool s_ParticleSystemStarted = false;

void ParticleSystemModuleHook() {}

void StartParticleSystemModule()
{
    if (s_ParticleSystemStarted)
        return;
    s_ParticleSystemStarted = true;
    InitializeParticleSystemForceFieldManager();
}

void StopParticleSystemModule()
{
    if (!s_ParticleSystemStarted)
        return;
    CleanupParticleSystemForceFieldManager();
    s_ParticleSystemStarted = false;
}

void RegisterParticleSystemModule(ModuleCallbackRegistry& registry)
{
    RegisterModuleCallbacks(registry, s_ParticleSystemModule, &ParticleSystemModuleHook);
    registry.moduleInitialize.Register(&StartParticleSystemModule);
    registry.moduleCleanup.Register(&StopParticleSystemModule);
    RegisterParticleSystemForceFieldClass();
}

ModuleDeclaration s_ParticleSystemDeclaration("ParticleSystem", &RegisterParticleSystemModule);
} // namespace
