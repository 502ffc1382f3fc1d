#include "Runtime/ParticleSystem/Bindings/ParticleSystemBindings.h"

#include <algorithm>
#include <cstdint>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleSet.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The system of a component wrapper; a destroyed or missing one raises the null
// reference every instance call raises.
ParticleSystem& SystemOf(ScriptingObjectPtr self)
{
    Object* native = self != nullptr ? static_cast<Object*>(Scripting::GetCachedPtr(self)) : nullptr;
    if (native == nullptr || !native->Is<ParticleSystem>())
        Scripting::RaiseNullReference();
    return *static_cast<ParticleSystem*>(native);
}

// The system a module view was made from; a view made by hand has none.
ParticleSystem& SystemOfModule(ScriptingObjectPtr system)
{
    if (system == nullptr)
        Scripting::RaiseNullReferenceException("Do not create your own module instances, get them from a ParticleSystem instance");
    return SystemOf(system);
}

// The view's system, its pending update complete, for a read.
const ParticleSystem& ReadSystemOfModule(ScriptingObjectPtr system)
{
    return *ParticleSystem::CompletePendingUpdate(&SystemOfModule(system), false);
}

Transform& TransformOf(ParticleSystem& system)
{
    GameObject* gameObject = system.GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        Scripting::RaiseNullReference();
    return *transform;
}

ScriptParticle* RecordsOf(ScriptingArrayPtr particles, int32_t& length)
{
    if (particles == nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentNullException("particles"));
    length = Scripting::GetArrayLength(particles);
    return length > 0 ? static_cast<ScriptParticle*>(Scripting::GetArrayElementAddress(particles, 0, sizeof(ScriptParticle)))
                      : nullptr;
}

void ParticleSystem_Stop(ScriptingObjectPtr self, bool withChildren, int32_t stopBehavior)
{
    ParticleSystem& system = SystemOf(self);
    ParticleSystem::StopWithChildren(TransformOf(system), withChildren, stopBehavior);
}

void ParticleSystem_Clear(ScriptingObjectPtr self, bool withChildren)
{
    ParticleSystem& system = SystemOf(self);
    ParticleSystem::ClearWithChildren(TransformOf(system), withChildren);
}

void ParticleSystem_Internal_EmitOld(ScriptingObjectPtr self, const ScriptParticle* particle)
{
    ParticleSystem& system = *ParticleSystem::CompletePendingUpdate(&SystemOf(self), true);
    if (particle == nullptr)
        Scripting::RaiseNullReference();
    system.EmitParticle(*particle);
}

// Sizes beyond the array are cut to what it holds.
void ParticleSystem_SetParticles(ScriptingObjectPtr self, ScriptingArrayPtr particles, int32_t size, int32_t offset)
{
    ParticleSystem& system = *ParticleSystem::CompletePendingUpdate(&SystemOf(self), true);
    int32_t length = 0;
    const ScriptParticle* records = RecordsOf(particles, length);
    if (size < 0 || offset < 0)
        return;
    system.SetParticles(records, std::min(size, length), offset);
}

int32_t ParticleSystem_GetParticles(ScriptingObjectPtr self, ScriptingArrayPtr particles, int32_t size, int32_t offset)
{
    ParticleSystem& system = *ParticleSystem::CompletePendingUpdate(&SystemOf(self), false);
    int32_t length = 0;
    ScriptParticle* records = RecordsOf(particles, length);
    return system.GetParticles(records, length, size, offset);
}

int32_t ParticleSystem_get_particleCount(ScriptingObjectPtr self)
{
    return ParticleSystem::CompletePendingUpdate(&SystemOf(self), false)->GetParticleCount();
}

float MainModule_GetDuration(ScriptingObjectPtr system)
{
    return ReadSystemOfModule(system).GetDuration();
}

float MainModule_GetSimulationSpeed(ScriptingObjectPtr system)
{
    return ReadSystemOfModule(system).GetReadOnlyState().simulationSpeed;
}

void MainModule_SetSimulationSpeed(ScriptingObjectPtr system, float speed)
{
    SystemOfModule(system).SetSimulationSpeed(speed);
}

int32_t MainModule_GetSimulationSpace(ScriptingObjectPtr system)
{
    return ReadSystemOfModule(system).GetSimulationSpace();
}

int32_t MainModule_GetMaxParticles(ScriptingObjectPtr system)
{
    return ReadSystemOfModule(system).GetModules().initial.GetMaxNumParticles();
}

void MainModule_SetMaxParticles(ScriptingObjectPtr system, int32_t count)
{
    SystemOfModule(system).SetMaxNumParticles(count);
}

float MainModule_GetStartLifetimeMultiplier(ScriptingObjectPtr system)
{
    return ReadSystemOfModule(system).GetStartLifetimeMultiplier();
}

const InternalCallEntry kParticleSystemCalls[] = {
    NUVRO_INTERNAL_CALL("NuvroEngine.ParticleSystem::Stop", ParticleSystem_Stop),
    NUVRO_INTERNAL_CALL("NuvroEngine.ParticleSystem::Clear", ParticleSystem_Clear),
    NUVRO_INTERNAL_CALL("NuvroEngine.ParticleSystem::Internal_EmitOld", ParticleSystem_Internal_EmitOld),
    NUVRO_INTERNAL_CALL("NuvroEngine.ParticleSystem::SetParticles", ParticleSystem_SetParticles),
    NUVRO_INTERNAL_CALL("NuvroEngine.ParticleSystem::GetParticles", ParticleSystem_GetParticles),
    NUVRO_INTERNAL_CALL("NuvroEngine.ParticleSystem::get_particleCount", ParticleSystem_get_particleCount),
    NUVRO_INTERNAL_CALL("NuvroEngine.ParticleSystem/MainModule::GetDuration", MainModule_GetDuration),
    NUVRO_INTERNAL_CALL("NuvroEngine.ParticleSystem/MainModule::GetSimulationSpeed", MainModule_GetSimulationSpeed),
    NUVRO_INTERNAL_CALL("NuvroEngine.ParticleSystem/MainModule::SetSimulationSpeed", MainModule_SetSimulationSpeed),
    NUVRO_INTERNAL_CALL("NuvroEngine.ParticleSystem/MainModule::GetSimulationSpace", MainModule_GetSimulationSpace),
    NUVRO_INTERNAL_CALL("NuvroEngine.ParticleSystem/MainModule::GetMaxParticles", MainModule_GetMaxParticles),
    NUVRO_INTERNAL_CALL("NuvroEngine.ParticleSystem/MainModule::SetMaxParticles", MainModule_SetMaxParticles),
    NUVRO_INTERNAL_CALL("NuvroEngine.ParticleSystem/MainModule::GetStartLifetimeMultiplier", MainModule_GetStartLifetimeMultiplier),
};

struct ParticleSystemCallsRegistrar
{
    ParticleSystemCallsRegistrar() { AddInternalCallRegistrar(&RegisterParticleSystemInternalCalls); }
} s_ParticleSystemCallsRegistrar;
} // namespace

void RegisterParticleSystemInternalCalls()
{
    RegisterInternalCalls(kParticleSystemCalls, sizeof(kParticleSystemCalls) / sizeof(kParticleSystemCalls[0]));
}
