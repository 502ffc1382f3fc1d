#include "ScriptApi/ParticleSystemModule/ParticleSystemScripts.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::InternalCall;
using ObjectPointer = ScriptRuntime::Object*;

InternalCall<void(ObjectPointer, bool)> s_Play("NuvroEngine.ParticleSystem::Play");
InternalCall<void(ObjectPointer, bool, int32_t)> s_Stop("NuvroEngine.ParticleSystem::Stop");
InternalCall<void(ObjectPointer, bool)> s_Clear("NuvroEngine.ParticleSystem::Clear");
InternalCall<void(ObjectPointer, int32_t)> s_Emit("NuvroEngine.ParticleSystem::Emit_Internal");
InternalCall<void(ObjectPointer, const ParticleEmitParams*, int32_t)> s_EmitWithParams("NuvroEngine.ParticleSystem::Emit_Injected");
InternalCall<void(ObjectPointer, ObjectPointer, int32_t, int32_t)> s_SetParticles("NuvroEngine.ParticleSystem::SetParticles");
InternalCall<int32_t(ObjectPointer, ObjectPointer, int32_t, int32_t)> s_GetParticles("NuvroEngine.ParticleSystem::GetParticles");
InternalCall<int32_t(ObjectPointer)> s_GetParticleCount("NuvroEngine.ParticleSystem::get_particleCount");
InternalCall<float(ObjectPointer)> s_GetDuration("NuvroEngine.ParticleSystem/MainModule::GetDuration");
InternalCall<float(ObjectPointer)> s_GetSimulationSpeed("NuvroEngine.ParticleSystem/MainModule::GetSimulationSpeed");
InternalCall<void(ObjectPointer, float)> s_SetSimulationSpeed("NuvroEngine.ParticleSystem/MainModule::SetSimulationSpeed");
InternalCall<int32_t(ObjectPointer)> s_GetSimulationSpace("NuvroEngine.ParticleSystem/MainModule::GetSimulationSpace");
InternalCall<int32_t(ObjectPointer)> s_GetMaxParticles("NuvroEngine.ParticleSystem/MainModule::GetMaxParticles");
InternalCall<void(ObjectPointer, int32_t)> s_SetMaxParticles("NuvroEngine.ParticleSystem/MainModule::SetMaxParticles");
InternalCall<float(ObjectPointer)> s_GetStartLifetimeMultiplier("NuvroEngine.ParticleSystem/MainModule::GetStartLifetimeMultiplier");
InternalCall<void(ObjectPointer, const ScriptMinMaxGradient*)> s_SetStartColor("NuvroEngine.ParticleSystem/MainModule::SetStartColor");
} // namespace

float ParticleSystem::MainModule::duration() const
{
    return s_GetDuration(m_ParticleSystem.Get());
}

float ParticleSystem::MainModule::simulationSpeed() const
{
    return s_GetSimulationSpeed(m_ParticleSystem.Get());
}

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

void ParticleSystem::MainModule::set_startColor(ScriptMinMaxGradient color)
{
    s_SetStartColor(m_ParticleSystem.Get(), &color);
}

ParticleSystem::MainModule ParticleSystem::main()
{
    return MainModule{Ref<ParticleSystem>(this)};
}

int32_t ParticleSystem::particleCount()
{
    return s_GetParticleCount(this);
}

void ParticleSystem::Play(bool withChildren)
{
    s_Play(this, withChildren);
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior stopBehavior)
{
    s_Stop(this, withChildren, static_cast<int32_t>(stopBehavior));
}

void ParticleSystem::Clear(bool withChildren)
{
    s_Clear(this, withChildren);
}

void ParticleSystem::Emit(int32_t count)
{
    s_Emit(this, count);
}

void ParticleSystem::Emit(ParticleEmitParams emitParams, int32_t count)
{
    s_EmitWithParams(this, &emitParams, count);
}

void ParticleSystem::SetParticles(Ref<ScriptRuntime::Array<ScriptParticle>> particles, int32_t size, int32_t offset)
{
    s_SetParticles(this, particles.Get(), size, offset);
}

int32_t ParticleSystem::GetParticles(Ref<ScriptRuntime::Array<ScriptParticle>> particles, int32_t size, int32_t offset)
{
    return s_GetParticles(this, particles.Get(), size, offset);
}
} // namespace NuvroEngine

using NuvroEngine::ParticleSystem;

#define NUVRO_PARTICLE_SCRIPT_STRUCT(Type, name) NUVRO_SCRIPT_STRUCT(Type, "NuvroEngine.ParticleSystemModule.dll", "NuvroEngine", name)

NUVRO_PARTICLE_SCRIPT_STRUCT(NuvroEngine::ParticleSystemStopBehavior, "ParticleSystemStopBehavior") {}
NUVRO_PARTICLE_SCRIPT_STRUCT(ScriptParticle, "ParticleSystem/Particle") {}
NUVRO_PARTICLE_SCRIPT_STRUCT(ParticleEmitParams, "ParticleSystem/EmitParams") {}
NUVRO_PARTICLE_SCRIPT_STRUCT(ScriptMinMaxGradient, "ParticleSystem/MinMaxGradient")
{
    c.Field("m_Mode", &ScriptMinMaxGradient::m_Mode);
    c.Field("m_GradientMin", &ScriptMinMaxGradient::m_GradientMin);
    c.Field("m_GradientMax", &ScriptMinMaxGradient::m_GradientMax);
}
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
NUVRO_SCRIPT_CLASS(ParticleSystem, NuvroEngine::Component, "NuvroEngine.ParticleSystemModule.dll", "NuvroEngine", "ParticleSystem")
{
    c.Method("get_main", &ParticleSystem::main);
    c.Method("get_particleCount", &ParticleSystem::particleCount);
    c.Method("Play", &ParticleSystem::Play);
    c.Method("Stop", &ParticleSystem::Stop);
    c.Method("Clear", &ParticleSystem::Clear);
    c.Method("Emit", static_cast<void (ParticleSystem::*)(int32_t)>(&ParticleSystem::Emit));
    c.Method("Emit", static_cast<void (ParticleSystem::*)(ParticleEmitParams, int32_t)>(&ParticleSystem::Emit));
    c.Method("SetParticles", &ParticleSystem::SetParticles);
    c.Method("GetParticles", &ParticleSystem::GetParticles);
}
