// The particle system joins the engine as the module "ParticleSystem": its classes, and
// what lives from the module's start-up to its shut-down: the manager of active systems,
// the force-field manager, the animation bindings (when the animation module is there),
// the module interface cameras call before they render, and the particles' lights offered
// to every camera's light culling.

#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/LightsModule.h"
#include "Runtime/ParticleSystem/ParticleSystemForceField.h"
#include "Runtime/ParticleSystem/ParticleSystemForceFieldPropertyBinding.h"
#include "Runtime/ParticleSystem/ParticleSystemManager.h"
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"

namespace
{
ModuleDescriptor s_ParticleSystemModule = {"ParticleSystem", false};
bool s_ParticleSystemStarted = false;

class ParticlesModule : public IParticleSystem
{
public:
    void CompleteAllPendingUpdates() override
    {
        if (ParticleSystemManager* manager = GetParticleSystemManager())
            manager->CompleteAllPendingUpdates();
    }
};
ParticlesModule* s_ParticlesModule = nullptr;

void StartParticleSystemModule()
{
    if (s_ParticleSystemStarted)
        return;
    s_ParticleSystemStarted = true;
    RegisterRenamedSerializedField("ParticleSystem", "speed", "simulationSpeed");
    InitializeParticleSystemForceFieldManager();
    InitializeParticleSystemManager();
    RegisterParticleSystemPropertyBinding();
    RegisterParticleSystemForceFieldPropertyBinding();
    s_ParticlesModule = NuvroNew<ParticlesModule>(kMemParticles);
    SetIParticleSystem(s_ParticlesModule);
    SetPlayerLoopCallback(kPlayerLoopPreLateUpdateParticleSystemBeginUpdateAll, &ParticleSystem::BeginUpdateAll);
    SetPlayerLoopCallback(kPlayerLoopPostLateUpdateParticleSystemEndUpdateAll, &ParticleSystem::EndUpdateAll);
    RegisterExtraLightProvider(&AddParticleSystemLights, nullptr);
    // Listed once, also when the module starts again.
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    if (!callbacks.moduleEvent65.Contains(&ParticleSystem::UpdateAllImmediate))
        callbacks.moduleEvent65.RegisterOnce(&ParticleSystem::UpdateAllImmediate);
}

void StopParticleSystemModule()
{
    if (!s_ParticleSystemStarted)
        return;
    UnregisterExtraLightProvider(&AddParticleSystemLights, nullptr);
    SetPlayerLoopCallback(kPlayerLoopPreLateUpdateParticleSystemBeginUpdateAll, nullptr);
    SetPlayerLoopCallback(kPlayerLoopPostLateUpdateParticleSystemEndUpdateAll, nullptr);
    SetIParticleSystem(nullptr);
    NuvroDelete(s_ParticlesModule, kMemParticles);
    s_ParticlesModule = nullptr;
    UnregisterParticleSystemForceFieldPropertyBinding();
    UnregisterParticleSystemPropertyBinding();
    CleanupParticleSystemManager();
    CleanupParticleSystemForceFieldManager();
    s_ParticleSystemStarted = false;
}

void RegisterParticleSystemModule(ModuleCallbackRegistry& registry)
{
    RegisterModuleCallbacks(registry, s_ParticleSystemModule);
    registry.moduleInitialize.Register(&StartParticleSystemModule);
    registry.moduleCleanup.Register(&StopParticleSystemModule);
    RegisterParticleSystemClass();
    RegisterParticleSystemForceFieldClass();
}

ModuleDeclaration s_ParticleSystemDeclaration("ParticleSystem", &RegisterParticleSystemModule);
} // namespace
