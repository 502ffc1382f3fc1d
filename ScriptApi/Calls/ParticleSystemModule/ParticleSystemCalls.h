/*
 * Lets scripts play, stop, clear, emit into and read back a particle system, by pairing script
 * methods with engine functions in one X-macro list. The script object leads each signature. Emit
 * parameters and a single particle arrive by const pointer, while SetParticles and GetParticles
 * take their particle buffer as a second script object.
 */
#pragma once
// The internal calls of the script class NuvroEngine.ParticleSystem.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_PARTICLE_SYSTEM_CALLS(X) \
    X(Play, "", void(ScriptRuntime::Object*, bool), ParticleSystem_Play) \
    X(Stop, "", void(ScriptRuntime::Object*, bool, int32_t), ParticleSystem_Stop) \
    X(Clear, "", void(ScriptRuntime::Object*, bool), ParticleSystem_Clear) \
    X(Emit_Internal, "", void(ScriptRuntime::Object*, int32_t), ParticleSystem_Emit_Internal) \
    X(Emit_Injected, "", void(ScriptRuntime::Object*, const ParticleEmitParams*, int32_t), ParticleSystem_Emit_Injected) \
    X(Internal_EmitOld, "", void(ScriptRuntime::Object*, const ScriptParticle*), ParticleSystem_Internal_EmitOld) \
    X(SetParticles, "", void(ScriptRuntime::Object*, ScriptRuntime::Object*, int32_t, int32_t), ParticleSystem_SetParticles) \
    X(GetParticles, "", int32_t(ScriptRuntime::Object*, ScriptRuntime::Object*, int32_t, int32_t), ParticleSystem_GetParticles) \
    X(get_particleCount, "", int32_t(ScriptRuntime::Object*), ParticleSystem_get_particleCount)

// The commas inside a signature such as void(ScriptRuntime::Object*, bool) are shielded by its
// parentheses, so X still receives four arguments.
NUVRO_SCRIPT_CALLS(ParticleSystemCalls, "NuvroEngine.ParticleSystem", NUVRO_PARTICLE_SYSTEM_CALLS)
