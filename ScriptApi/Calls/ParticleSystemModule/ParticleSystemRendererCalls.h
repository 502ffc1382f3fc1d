#pragma once
// The internal calls of the script class NuvroEngine.ParticleSystemRenderer.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_PARTICLE_SYSTEM_RENDERER_CALLS(X) \
    X(Internal_GetMeshCount, "()", int32_t(ScriptRuntime::Object*), ParticleSystemRenderer_Internal_GetMeshCount)

NUVRO_SCRIPT_CALLS(ParticleSystemRendererCalls, "NuvroEngine.ParticleSystemRenderer", NUVRO_PARTICLE_SYSTEM_RENDERER_CALLS)
