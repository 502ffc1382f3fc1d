/*
 * Carries emission settings between scripts and a particle system: the enabled flag, the burst
 * count, single bursts and the rate curve. The particle system is itself the first entry of each
 * parameter text, so SetBurstCount lists two parameters and its C++ signature also has two. Curves
 * and bursts cross by pointer, const when the engine reads them and non-const when it fills them
 * in.
 */
#pragma once
// The internal calls of the script class NuvroEngine.ParticleSystem.EmissionModule.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_PARTICLE_SYSTEM_EMISSION_MODULE_CALLS(X) \
    X(SetEnabled, "(NuvroEngine.ParticleSystem,System.Boolean)", void(ScriptRuntime::Object*, bool), EmissionModule_SetEnabled) \
    X(SetBurstCount, "(NuvroEngine.ParticleSystem,System.Int32)", void(ScriptRuntime::Object*, int32_t), EmissionModule_SetBurstCount) \
    X(SetRateOverTime, "(NuvroEngine.ParticleSystem,NuvroEngine.ParticleSystem/MinMaxCurve&)", void(ScriptRuntime::Object*, const NuvroEngine::ParticleMinMaxCurve*), EmissionModule_SetRateOverTime) \
    X(GetRateOverTime, "(NuvroEngine.ParticleSystem,NuvroEngine.ParticleSystem/MinMaxCurve&)", void(ScriptRuntime::Object*, NuvroEngine::ParticleMinMaxCurve*), EmissionModule_GetRateOverTime) \
    X(INTERNAL_CALL_SetBurst, "(NuvroEngine.ParticleSystem,System.Int32,NuvroEngine.ParticleSystem/Burst&)", void(ScriptRuntime::Object*, int32_t, const NuvroEngine::ParticleBurst*), EmissionModule_SetBurst) \
    X(INTERNAL_CALL_GetBurst, "(NuvroEngine.ParticleSystem,System.Int32,NuvroEngine.ParticleSystem/Burst&)", void(ScriptRuntime::Object*, int32_t, NuvroEngine::ParticleBurst*), EmissionModule_GetBurst)

// The slash in the class name marks a nested type, as in the MinMaxCurve and Burst parameter
// texts.
NUVRO_SCRIPT_CALLS(ParticleSystemEmissionModuleCalls, "NuvroEngine.ParticleSystem/EmissionModule", NUVRO_PARTICLE_SYSTEM_EMISSION_MODULE_CALLS)
