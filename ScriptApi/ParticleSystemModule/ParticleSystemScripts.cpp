/*
 * Carries script calls on particle systems to the engine and registers the script types that
 * expose them. A call from a script reaches a method here, which passes the system and its
 * arguments to one of the ScriptCall objects. The main, emission and shape views hold nothing but
 * a reference to their system, so a value set through one view is what another view, or the
 * component's older properties, reads next. Values wider than a number cross by address: setters
 * pass their own copy and getters a local that starts zeroed. The registration blocks at the end
 * tie script names and signatures to these methods, so both have to change together.
 */
#include "ScriptApi/ParticleSystemModule/ParticleSystemScripts.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/ParticleSystemModule/ParticleSystemCalls.h"
#include "ScriptApi/Calls/ParticleSystemModule/ParticleSystemEmissionModuleCalls.h"
#include "ScriptApi/Calls/ParticleSystemModule/ParticleSystemMainModuleCalls.h"
#include "ScriptApi/Calls/ParticleSystemModule/ParticleSystemRendererCalls.h"
#include "ScriptApi/Calls/ParticleSystemModule/ParticleSystemShapeModuleCalls.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;
using ObjectPointer = ScriptRuntime::Object*;

// One object for each engine entry, typed by its declaration in the Calls headers. Views and
// component share them: s_GetDuration serves both MainModule::duration and
// ParticleSystem::duration, so the two cannot drift apart.
ScriptCall<ParticleSystemCalls::Play> s_Play;
ScriptCall<ParticleSystemCalls::Stop> s_Stop;
ScriptCall<ParticleSystemCalls::Clear> s_Clear;
ScriptCall<ParticleSystemCalls::Emit_Internal> s_Emit;
ScriptCall<ParticleSystemCalls::Emit_Injected> s_EmitWithParams;
ScriptCall<ParticleSystemCalls::SetParticles> s_SetParticles;
ScriptCall<ParticleSystemCalls::GetParticles> s_GetParticles;
ScriptCall<ParticleSystemCalls::get_particleCount> s_GetParticleCount;
ScriptCall<ParticleSystemMainModuleCalls::GetDuration> s_GetDuration;
ScriptCall<ParticleSystemMainModuleCalls::GetSimulationSpeed> s_GetSimulationSpeed;
ScriptCall<ParticleSystemMainModuleCalls::SetSimulationSpeed> s_SetSimulationSpeed;
ScriptCall<ParticleSystemMainModuleCalls::GetSimulationSpace> s_GetSimulationSpace;
ScriptCall<ParticleSystemMainModuleCalls::GetMaxParticles> s_GetMaxParticles;
ScriptCall<ParticleSystemMainModuleCalls::SetMaxParticles> s_SetMaxParticles;
ScriptCall<ParticleSystemMainModuleCalls::GetStartLifetimeMultiplier> s_GetStartLifetimeMultiplier;
ScriptCall<ParticleSystemMainModuleCalls::SetStartColor> s_SetStartColor;
// Takes a complete particle record, unlike s_Emit, which takes a count, and s_EmitWithParams,
// which takes parameters and a count.
ScriptCall<ParticleSystemCalls::Internal_EmitOld> s_EmitOld;
ScriptCall<ParticleSystemEmissionModuleCalls::SetEnabled> s_SetEmissionEnabled;
ScriptCall<ParticleSystemEmissionModuleCalls::GetRateOverTime> s_GetRateOverTime;
ScriptCall<ParticleSystemEmissionModuleCalls::SetRateOverTime> s_SetRateOverTime;
ScriptCall<ParticleSystemEmissionModuleCalls::SetBurstCount> s_SetBurstCount;
ScriptCall<ParticleSystemEmissionModuleCalls::INTERNAL_CALL_GetBurst> s_GetBurst;
ScriptCall<ParticleSystemEmissionModuleCalls::INTERNAL_CALL_SetBurst> s_SetBurst;
ScriptCall<ParticleSystemShapeModuleCalls::INTERNAL_CALL_GetScale> s_GetShapeScale;
ScriptCall<ParticleSystemShapeModuleCalls::INTERNAL_CALL_SetScale> s_SetShapeScale;
ScriptCall<ParticleSystemRendererCalls::Internal_GetMeshCount> s_GetMeshCount;
} // namespace

// The pointer is null for a view that came from no system. It is passed on as it is, and the
// engine call raises the script exception.
void ParticleSystem::EmissionModule::set_enabled(bool value)
{
    s_SetEmissionEnabled(m_ParticleSystem.Get(), value);
}

ParticleMinMaxCurve ParticleSystem::EmissionModule::rateOverTime() const
{
    // Zeroed first, so the fields the call does not fill have a defined value.
    ParticleMinMaxCurve curve{};
    s_GetRateOverTime(m_ParticleSystem.Get(), &curve);
    return curve;
}

// The curve is taken by value and its address handed over, so the pointer is valid just for the
// length of the call. The engine limits the constants: -3 is stored as 0.
void ParticleSystem::EmissionModule::set_rateOverTime(ParticleMinMaxCurve value)
{
    s_SetRateOverTime(m_ParticleSystem.Get(), &value);
}

// The engine limits the count to 0 through 8, so 12 is stored as 8 and -3 as 0.
void ParticleSystem::EmissionModule::set_burstCount(int32_t value)
{
    s_SetBurstCount(m_ParticleSystem.Get(), value);
}

// Sets the whole array. It needs its own null check, because the length is read before the other
// overload can look at the array.
void ParticleSystem::EmissionModule::SetBursts(Ref<ScriptRuntime::Array<ParticleBurst>> bursts)
{
    if (bursts.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    // Read into a local before the move. Within one call expression the move could happen first
    // and leave bursts empty when its length is asked for.
    const int32_t size = bursts->Length();
    SetBursts(std::move(bursts), size);
}

void ParticleSystem::EmissionModule::SetBursts(Ref<ScriptRuntime::Array<ParticleBurst>> bursts, int32_t size)
{
    // Checked first, so a bad array leaves the engine's bursts as they were instead of a
    // new count over bursts that were never handed over.
    if (bursts.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    // A size below the length is allowed and leaves the rest of the array unused. A negative size
    // passes as well: the engine stores a count of 0 and the loop does not run.
    if (size > bursts->Length())
        ScriptRuntime::ArrayObject::RaiseIndexOutOfRange();
    // The count has to come before the bursts, because the engine ignores a write to a slot
    // outside the current count. With ten bursts the count becomes 8, slots 0 to 7 are written,
    // and the writes to 8 and 9 have no effect.
    set_burstCount(size);
    for (int32_t index = 0; index < size; ++index)
        SetBurst(m_ParticleSystem.Get(), index, (*bursts)[index]);
}

// Index rules are left to the engine: with four bursts, index 7 reads the last one and index -1
// reads a zero burst.
ParticleBurst ParticleSystem::EmissionModule::GetBurst(int32_t index)
{
    return GetBurst(m_ParticleSystem.Get(), index);
}

// Static, with the system passed in, so scripts can call it without a view. A null system or a
// slot outside the count changes nothing and raises nothing.
void ParticleSystem::EmissionModule::SetBurst(ParticleSystem* system, int32_t index, ParticleBurst burst)
{
    s_SetBurst(system, index, &burst);
}

ParticleBurst ParticleSystem::EmissionModule::GetBurst(ParticleSystem* system, int32_t index)
{
    // The zero start defines the answer when the call writes nothing into the record.
    ParticleBurst burst{};
    s_GetBurst(system, index, &burst);
    return burst;
}

// A null system gives a zero scale here, while SetScale raises for it.
Vector3 ParticleSystem::ShapeModule::GetScale(ParticleSystem* system)
{
    Vector3 scale{};
    s_GetShapeScale(system, &scale);
    return scale;
}

// Components are passed on without any check on sign or size; a negative scale such as -1 is
// stored as given.
void ParticleSystem::ShapeModule::SetScale(ParticleSystem* system, Vector3 value)
{
    s_SetShapeScale(system, &value);
}

// Builds a new view at each call. Views are cheap and interchangeable, since the settings live in
// the engine and not in the view.
ParticleSystem::EmissionModule ParticleSystem::emission()
{
    return EmissionModule{Ref<ParticleSystem>(this)};
}

ParticleSystem::ShapeModule ParticleSystem::shape()
{
    return ShapeModule{Ref<ParticleSystem>(this)};
}

// Adds one particle exactly as the record describes it, with the engine reading this method's own
// copy.
void ParticleSystem::Emit(ScriptParticle particle)
{
    s_EmitOld(this, &particle);
}

// Builds a full record from the loose values and hands it to the overload above, so both forms go
// through s_EmitOld.
void ParticleSystem::Emit(Vector3 position, Vector3 velocity, float size, float lifetime, Color32 color)
{
    // Fields not assigned below stay zero.
    ScriptParticle particle{};
    // Script and engine vectors are different types, so they are converted one component at a
    // time.
    particle.position = Vector3f(position.x, position.y, position.z);
    particle.velocity = Vector3f(velocity.x, velocity.y, velocity.z);
    ParticleRecords::SetRotation3D(particle, Vector3{0.0f, 0.0f, 0.0f});
    ParticleRecords::SetAngularVelocity3D(particle, Vector3{0.0f, 0.0f, 0.0f});
    ParticleRecords::SetStartSize(particle, size);
    ParticleRecords::SetStartColor(particle, color);
    particle.randomSeed = 5;
    // Both lifetimes get the same value, so the particle starts unaged: a lifetime of 2 means 2
    // seconds left out of 2.
    particle.remainingLifetime = lifetime;
    particle.startLifetime = lifetime;
    Emit(particle);
}

float ParticleSystem::duration()
{
    return s_GetDuration(this);
}

// Reads what the engine stored, which can differ from what was last set.
float ParticleSystem::simulationSpeed()
{
    return s_GetSimulationSpeed(this);
}

// The engine caps the speed, so 250 is stored as 100.
void ParticleSystem::set_simulationSpeed(float value)
{
    s_SetSimulationSpeed(this, value);
}

void ParticleSystem::set_emissionEnabled(bool value)
{
    s_SetEmissionEnabled(this, value);
}

// Wraps the number in a constant curve, because the engine entry takes curves alone. Any curve set
// earlier is replaced.
void ParticleSystem::set_emissionRateOverTime(float value)
{
    const ParticleMinMaxCurve curve = ParticleMinMaxCurve::Constant(value);
    s_SetRateOverTime(this, &curve);
}

float ParticleSystem::startLifetimeMultiplier()
{
    return s_GetStartLifetimeMultiplier(this);
}

int32_t ParticleSystem::maxParticles()
{
    return s_GetMaxParticles(this);
}

// A negative limit is stored as 0.
void ParticleSystem::set_maxParticles(int32_t value)
{
    s_SetMaxParticles(this, value);
}

// Returned as the engine's plain integer, with no script enum around it.
int32_t ParticleSystem::simulationSpace()
{
    return s_GetSimulationSpace(this);
}

// The engine finds its renderer through the wrapper. A wrapper that holds no object, or one of
// another kind, raises a script exception.
int32_t ParticleSystemRenderer::Internal_GetMeshCount()
{
    return s_GetMeshCount(this);
}

// A view without a system passes null, and the call raises instead of returning a default.
float ParticleSystem::MainModule::duration() const
{
    return s_GetDuration(m_ParticleSystem.Get());
}

float ParticleSystem::MainModule::simulationSpeed() const
{
    return s_GetSimulationSpeed(m_ParticleSystem.Get());
}

// Does the same as the component's setter, through the same engine entry, so the same cap applies.
void ParticleSystem::MainModule::set_simulationSpeed(float speed)
{
    s_SetSimulationSpeed(m_ParticleSystem.Get(), speed);
}

int32_t ParticleSystem::MainModule::simulationSpace() const
{
    return s_GetSimulationSpace(m_ParticleSystem.Get());
}

int32_t ParticleSystem::MainModule::maxParticles() const
{
    return s_GetMaxParticles(m_ParticleSystem.Get());
}

void ParticleSystem::MainModule::set_maxParticles(int32_t count)
{
    s_SetMaxParticles(m_ParticleSystem.Get(), count);
}

float ParticleSystem::MainModule::startLifetimeMultiplier() const
{
    return s_GetStartLifetimeMultiplier(m_ParticleSystem.Get());
}

// The mode inside the value decides which of its colours or gradients count. An unknown mode
// raises and leaves the stored colour as it was.
void ParticleSystem::MainModule::set_startColor(ScriptMinMaxGradient color)
{
    s_SetStartColor(m_ParticleSystem.Get(), &color);
}

ParticleSystem::MainModule ParticleSystem::main()
{
    return MainModule{Ref<ParticleSystem>(this)};
}

// Asked of the engine at each call, so it follows an Emit or a clearing Stop at once.
int32_t ParticleSystem::particleCount()
{
    return s_GetParticleCount(this);
}

void ParticleSystem::Play(bool withChildren)
{
    s_Play(this, withChildren);
}

// The enum crosses as its number, so its values must stay in step with what the engine entry
// expects: StopEmittingAndClear goes over as 0 and StopEmitting as 1.
void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior stopBehavior)
{
    s_Stop(this, withChildren, static_cast<int32_t>(stopBehavior));
}

void ParticleSystem::Clear(bool withChildren)
{
    s_Clear(this, withChildren);
}

// A count of 0 is allowed and adds nothing.
void ParticleSystem::Emit(int32_t count)
{
    s_Emit(this, count);
}

// The parameters carry flags that tell which of their values were set, such as positionSet for the
// position.
void ParticleSystem::Emit(ParticleEmitParams emitParams, int32_t count)
{
    s_EmitWithParams(this, &emitParams, count);
}

// The array is passed on as it is, null included, and size and offset go with it unchecked on this
// side.
void ParticleSystem::SetParticles(Ref<ScriptRuntime::Array<ScriptParticle>> particles, int32_t size, int32_t offset)
{
    s_SetParticles(this, particles.Get(), size, offset);
}

// Returns the engine's own result. The shorter overloads in the header end up here with offset 0.
int32_t ParticleSystem::GetParticles(Ref<ScriptRuntime::Array<ScriptParticle>> particles, int32_t size, int32_t offset)
{
    return s_GetParticles(this, particles.Get(), size, offset);
}
} // namespace NuvroEngine

using NuvroEngine::ParticleSystem;

// Fixes the assembly and namespace for the module's value types. A nested type is named with a
// slash, as in ParticleSystem/Particle.
#define NUVRO_PARTICLE_SCRIPT_STRUCT(Type, name) NUVRO_SCRIPT_STRUCT(Type, "NuvroEngine.ParticleSystemModule.dll", "NuvroEngine", name)

// An empty body registers the type by name, with no fields or methods listed.
NUVRO_PARTICLE_SCRIPT_STRUCT(NuvroEngine::ParticleSystemStopBehavior, "ParticleSystemStopBehavior") {}
NUVRO_PARTICLE_SCRIPT_STRUCT(ScriptParticle, "ParticleSystem/Particle") {}
NUVRO_PARTICLE_SCRIPT_STRUCT(ParticleEmitParams, "ParticleSystem/EmitParams") {}
NUVRO_PARTICLE_SCRIPT_STRUCT(ScriptMinMaxGradient, "ParticleSystem/MinMaxGradient")
{
    c.Field("m_Mode", &ScriptMinMaxGradient::m_Mode);
    c.Field("m_GradientMin", &ScriptMinMaxGradient::m_GradientMin);
    c.Field("m_GradientMax", &ScriptMinMaxGradient::m_GradientMax);
}
// Script properties are methods named with get_ and set_, which is why the names here differ from
// the C++ ones.
NUVRO_PARTICLE_SCRIPT_STRUCT(ParticleSystem::MainModule, "ParticleSystem/MainModule")
{
    using MainModule = ParticleSystem::MainModule;
    c.Field("m_ParticleSystem", &MainModule::m_ParticleSystem);
    c.Method("get_duration", &MainModule::duration);
    c.Method("get_simulationSpeed", &MainModule::simulationSpeed);
    c.Method("set_simulationSpeed", &MainModule::set_simulationSpeed);
    c.Method("get_simulationSpace", &MainModule::simulationSpace);
    c.Method("get_maxParticles", &MainModule::maxParticles);
    c.Method("set_maxParticles", &MainModule::set_maxParticles);
    c.Method("get_startLifetimeMultiplier", &MainModule::startLifetimeMultiplier);
    c.Method("set_startColor", &MainModule::set_startColor);
}
NUVRO_PARTICLE_SCRIPT_STRUCT(ParticleSystem::EmissionModule, "ParticleSystem/EmissionModule")
{
    using EmissionModule = ParticleSystem::EmissionModule;
    using Bursts = ScriptRuntime::Ref<ScriptRuntime::Array<NuvroEngine::ParticleBurst>>;
    c.Field("m_ParticleSystem", &EmissionModule::m_ParticleSystem);
    c.Method("set_enabled", &EmissionModule::set_enabled);
    c.Method("get_rateOverTime", &EmissionModule::rateOverTime);
    c.Method("set_rateOverTime", &EmissionModule::set_rateOverTime);
    // The older property name, bound to the same methods as rateOverTime.
    c.Method("get_rate", &EmissionModule::rateOverTime);
    c.Method("set_rate", &EmissionModule::set_rateOverTime);
    c.Method("set_burstCount", &EmissionModule::set_burstCount);
    // An overloaded method has no single address, so the cast picks the one meant. A static
    // method, as in the second GetBurst below, needs a plain function pointer type instead of a
    // member pointer.
    c.Method("SetBursts", static_cast<void (EmissionModule::*)(Bursts)>(&EmissionModule::SetBursts));
    c.Method("SetBursts", static_cast<void (EmissionModule::*)(Bursts, int32_t)>(&EmissionModule::SetBursts));
    c.Method("GetBurst", static_cast<NuvroEngine::ParticleBurst (EmissionModule::*)(int32_t)>(&EmissionModule::GetBurst));
    c.Method("GetBurst", static_cast<NuvroEngine::ParticleBurst (*)(ParticleSystem*, int32_t)>(&EmissionModule::GetBurst));
    c.Method("SetBurst", &EmissionModule::SetBurst);
}
NUVRO_PARTICLE_SCRIPT_STRUCT(ParticleSystem::ShapeModule, "ParticleSystem/ShapeModule")
{
    using ShapeModule = ParticleSystem::ShapeModule;
    c.Field("m_ParticleSystem", &ShapeModule::m_ParticleSystem);
    // These two are the header's inline methods, which go through GetScale and SetScale with the
    // view's system.
    c.Method("get_scale", &ShapeModule::scale);
    c.Method("set_scale", &ShapeModule::set_scale);
    c.Method("GetScale", &ShapeModule::GetScale);
    c.Method("SetScale", &ShapeModule::SetScale);
}
// Each shorter overload has its own entry beside the full one, because a member pointer carries no
// default arguments. An overload added to the class stays out of this table until it is listed
// too.
NUVRO_SCRIPT_CLASS(ParticleSystem, NuvroEngine::Component, "NuvroEngine.ParticleSystemModule.dll", "NuvroEngine", "ParticleSystem")
{
    using Particles = ScriptRuntime::Ref<ScriptRuntime::Array<ScriptParticle>>;
    c.Method("get_main", &ParticleSystem::main);
    c.Method("get_emission", &ParticleSystem::emission);
    c.Method("get_shape", &ParticleSystem::shape);
    c.Method("get_particleCount", &ParticleSystem::particleCount);
    c.Method("Play", static_cast<void (ParticleSystem::*)(bool)>(&ParticleSystem::Play));
    c.Method("Play", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Play));
    c.Method("Stop", static_cast<void (ParticleSystem::*)(bool, NuvroEngine::ParticleSystemStopBehavior)>(&ParticleSystem::Stop));
    c.Method("Stop", static_cast<void (ParticleSystem::*)(bool)>(&ParticleSystem::Stop));
    c.Method("Stop", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Stop));
    c.Method("Clear", static_cast<void (ParticleSystem::*)(bool)>(&ParticleSystem::Clear));
    c.Method("Clear", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Clear));
    c.Method("Emit", static_cast<void (ParticleSystem::*)(int32_t)>(&ParticleSystem::Emit));
    c.Method("Emit", static_cast<void (ParticleSystem::*)(ParticleEmitParams, int32_t)>(&ParticleSystem::Emit));
    c.Method("Emit", static_cast<void (ParticleSystem::*)(ScriptParticle)>(&ParticleSystem::Emit));
    c.Method("Emit", static_cast<void (ParticleSystem::*)(NuvroEngine::Vector3, NuvroEngine::Vector3, float, float, NuvroEngine::Color32)>(&ParticleSystem::Emit));
    c.Method("SetParticles", static_cast<void (ParticleSystem::*)(Particles, int32_t, int32_t)>(&ParticleSystem::SetParticles));
    c.Method("SetParticles", static_cast<void (ParticleSystem::*)(Particles, int32_t)>(&ParticleSystem::SetParticles));
    c.Method("GetParticles", static_cast<int32_t (ParticleSystem::*)(Particles, int32_t, int32_t)>(&ParticleSystem::GetParticles));
    c.Method("GetParticles", static_cast<int32_t (ParticleSystem::*)(Particles, int32_t)>(&ParticleSystem::GetParticles));
    c.Method("GetParticles", static_cast<int32_t (ParticleSystem::*)(Particles)>(&ParticleSystem::GetParticles));
    // The older properties are bound on the component itself, so scripts reach these settings
    // without taking a view.
    c.Method("get_duration", &ParticleSystem::duration);
    c.Method("get_simulationSpeed", &ParticleSystem::simulationSpeed);
    c.Method("set_simulationSpeed", &ParticleSystem::set_simulationSpeed);
    c.Method("set_emissionEnabled", &ParticleSystem::set_emissionEnabled);
    c.Method("set_emissionRateOverTime", &ParticleSystem::set_emissionRateOverTime);
    c.Method("get_startLifetimeMultiplier", &ParticleSystem::startLifetimeMultiplier);
    c.Method("get_maxParticles", &ParticleSystem::maxParticles);
    c.Method("set_maxParticles", &ParticleSystem::set_maxParticles);
    c.Method("get_simulationSpace", &ParticleSystem::simulationSpace);
}
NUVRO_SCRIPT_CLASS(NuvroEngine::ParticleSystemRenderer, NuvroEngine::Renderer, "NuvroEngine.ParticleSystemModule.dll", "NuvroEngine", "ParticleSystemRenderer")
{
    c.Method("Internal_GetMeshCount", &NuvroEngine::ParticleSystemRenderer::Internal_GetMeshCount);
}
