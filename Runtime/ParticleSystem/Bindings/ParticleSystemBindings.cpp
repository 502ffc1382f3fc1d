#include "Runtime/ParticleSystem/Bindings/ParticleSystemBindings.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/ParticleSystem/Bindings/ParticleSystemScriptValues.h"
#include "Runtime/ParticleSystem/MinMaxGradient.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleSet.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptValueConversions.h"
#include "Runtime/Transform/Transform.h"

// The scripts' vector: three floats, as the native one.
namespace NuvroEngine
{
struct Vector3;
}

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

// Each visited system completes its own pending update.
void ParticleSystem_Play(ScriptingObjectPtr self, bool withChildren)
{
    ParticleSystem& system = SystemOf(self);
    ParticleSystem::PlayWithChildren(TransformOf(system), withChildren);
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

void ParticleSystem_Emit_Internal(ScriptingObjectPtr self, int32_t count)
{
    ParticleSystem::CompletePendingUpdate(&SystemOf(self), true)->Emit(count);
}

void ParticleSystem_Emit_Injected(ScriptingObjectPtr self, const ParticleEmitParams* params, int32_t count)
{
    ParticleSystem& system = *ParticleSystem::CompletePendingUpdate(&SystemOf(self), true);
    if (params == nullptr)
        Scripting::RaiseNullReference();
    system.EmitFromParams(*params, count);
}

void ParticleSystem_Internal_EmitOld(ScriptingObjectPtr self, const ScriptParticle* particle)
{
    ParticleSystem& system = *ParticleSystem::CompletePendingUpdate(&SystemOf(self), true);
    if (particle == nullptr)
        Scripting::RaiseNullReference();
    system.EmitParticle(*particle);
}

// The live count becomes offset + n, n being the size cut to the array (the whole array
// for a negative size); a null array gives n = 0, so the live count becomes the offset.
void ParticleSystem_SetParticles(ScriptingObjectPtr self, ScriptingArrayPtr particles, int32_t size, int32_t offset)
{
    ParticleSystem& system = SystemOf(self);
    const int32_t length = particles != nullptr ? Scripting::GetArrayLength(particles) : 0;
    const ScriptParticle* records =
        length > 0 ? static_cast<const ScriptParticle*>(Scripting::GetArrayElementAddress(particles, 0, sizeof(ScriptParticle))) : nullptr;
    const int32_t count = size < 0 ? length : std::min(size, length);
    ParticleSystem::CompletePendingUpdate(&system, true)->SetParticles(records, count, offset);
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

// A gradient the value does not carry keeps the system's own.
void CopyScriptGradient(ScriptingObjectPtr source, MinMaxGradient& target, bool max)
{
    if (const Gradient* gradient = ScriptValueConversions::GetWrappedValue<Gradient>(source))
        (max ? target.GetOrCreateMaxGradient() : target.GetOrCreateMinGradient()) = *gradient;
}

void MainModule_SetStartColor(ScriptingObjectPtr system, const ScriptMinMaxGradient* color)
{
    ParticleSystem& target = *ParticleSystem::CompletePendingUpdate(&SystemOfModule(system), false);
    if (color == nullptr)
        Scripting::RaiseNullReference();
    if (color->m_Mode < kMMGColor || color->m_Mode > kMMGRandomColor)
        Scripting::RaiseArgumentException("Unknown gradient mode %d", color->m_Mode);
    MinMaxGradient value(target.GetModules().initial.startColor);
    value.SetState(static_cast<MinMaxGradientState>(color->m_Mode));
    value.minColor = color->m_ColorMin;
    value.maxColor = color->m_ColorMax;
    CopyScriptGradient(color->m_GradientMin.Get(), value, false);
    CopyScriptGradient(color->m_GradientMax.Get(), value, true);
    target.SetStartColor(value);
}

// The view's system with its pending update complete, for a write.
ParticleSystem& WriteSystemOfModule(ScriptingObjectPtr system)
{
    return *ParticleSystem::CompletePendingUpdate(&SystemOfModule(system), false);
}

void EmissionModule_SetEnabled(ScriptingObjectPtr system, bool enabled)
{
    ParticleSystem& target = WriteSystemOfModule(system);
    target.GetModules().emission.SetEnabled(enabled);
    target.GetState().proceduralInvalid = true;
}

void EmissionModule_SetBurstCount(ScriptingObjectPtr system, int32_t count)
{
    ParticleSystem& target = WriteSystemOfModule(system);
    target.GetModules().emission.GetData().burstCount = std::clamp(count, 0, ParticleSystemEmissionData::kMaxBursts);
    target.GetState().proceduralInvalid = true;
}

void ShapeModule_SetScale(ScriptingObjectPtr system, const NuvroEngine::Vector3* scale)
{
    ParticleSystem& target = WriteSystemOfModule(system);
    if (scale == nullptr)
        Scripting::RaiseNullReference();
    float values[3];
    std::memcpy(values, scale, sizeof(values));
    target.GetModules().shape.m_Scale = Vector3f(values[0], values[1], values[2]);
    target.GetState().proceduralInvalid = true;
}

// A view without a live system leaves the caller's zeroed vector as it is.
void ShapeModule_GetScale(ScriptingObjectPtr system, NuvroEngine::Vector3* scale)
{
    Object* native = system != nullptr ? static_cast<Object*>(Scripting::GetCachedPtr(system)) : nullptr;
    if (native == nullptr || !native->Is<ParticleSystem>() || scale == nullptr)
        return;
    const ParticleSystem& source = *ParticleSystem::CompletePendingUpdate(static_cast<ParticleSystem*>(native), false);
    const Vector3f& value = source.GetModules().shape.m_Scale;
    const float values[3] = {value.x, value.y, value.z};
    std::memcpy(scale, values, sizeof(values));
}

int32_t ParticleSystemRenderer_Internal_GetMeshCount(ScriptingObjectPtr self)
{
    Object* native = self != nullptr ? static_cast<Object*>(Scripting::GetCachedPtr(self)) : nullptr;
    if (native == nullptr || !native->Is<ParticleSystemRenderer>())
        Scripting::RaiseNullReference();
    return static_cast<ParticleSystemRenderer*>(native)->GetMeshCount();
}

const InternalCallEntry kParticleSystemCalls[] = {
    NUVRO_INTERNAL_CALL("NuvroEngine.ParticleSystem::Play", ParticleSystem_Play),
    NUVRO_INTERNAL_CALL("NuvroEngine.ParticleSystem::Stop", ParticleSystem_Stop),
    NUVRO_INTERNAL_CALL("NuvroEngine.ParticleSystem::Clear", ParticleSystem_Clear),
    NUVRO_INTERNAL_CALL("NuvroEngine.ParticleSystem::Emit_Internal", ParticleSystem_Emit_Internal),
    NUVRO_INTERNAL_CALL("NuvroEngine.ParticleSystem::Emit_Injected", ParticleSystem_Emit_Injected),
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
    NUVRO_INTERNAL_CALL("NuvroEngine.ParticleSystem/MainModule::SetStartColor", MainModule_SetStartColor),
    NUVRO_INTERNAL_CALL("NuvroEngine.ParticleSystem/EmissionModule::SetEnabled", EmissionModule_SetEnabled),
    NUVRO_INTERNAL_CALL("NuvroEngine.ParticleSystem/EmissionModule::SetBurstCount", EmissionModule_SetBurstCount),
    NUVRO_INTERNAL_CALL("NuvroEngine.ParticleSystem/ShapeModule::INTERNAL_CALL_SetScale", ShapeModule_SetScale),
    NUVRO_INTERNAL_CALL("NuvroEngine.ParticleSystem/ShapeModule::INTERNAL_CALL_GetScale", ShapeModule_GetScale),
    NUVRO_INTERNAL_CALL("NuvroEngine.ParticleSystemRenderer::Internal_GetMeshCount", ParticleSystemRenderer_Internal_GetMeshCount),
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
