/*
 * Reads and writes the main settings of a particle system on behalf of scripts. Plain numbers are
 * returned or passed by value, whereas the start colour is a structure and goes in through a const
 * pointer. Duration, simulation space and the lifetime multiplier have a getter in this list but
 * no setter.
 */
#pragma once
// The internal calls of the script class NuvroEngine.ParticleSystem.MainModule.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_PARTICLE_SYSTEM_MAIN_MODULE_CALLS(X) \
    X(GetDuration, "", float(ScriptRuntime::Object*), MainModule_GetDuration) \
    X(GetSimulationSpeed, "", float(ScriptRuntime::Object*), MainModule_GetSimulationSpeed) \
    X(SetSimulationSpeed, "", void(ScriptRuntime::Object*, float), MainModule_SetSimulationSpeed) \
    X(GetSimulationSpace, "", int32_t(ScriptRuntime::Object*), MainModule_GetSimulationSpace) \
    X(GetMaxParticles, "", int32_t(ScriptRuntime::Object*), MainModule_GetMaxParticles) \
    X(SetMaxParticles, "", void(ScriptRuntime::Object*, int32_t), MainModule_SetMaxParticles) \
    X(GetStartLifetimeMultiplier, "", float(ScriptRuntime::Object*), MainModule_GetStartLifetimeMultiplier) \
    X(SetStartColor, "", void(ScriptRuntime::Object*, const ScriptMinMaxGradient*), MainModule_SetStartColor)

// The simulation space travels as a plain int32_t.
NUVRO_SCRIPT_CALLS(ParticleSystemMainModuleCalls, "NuvroEngine.ParticleSystem/MainModule", NUVRO_PARTICLE_SYSTEM_MAIN_MODULE_CALLS)
