#pragma once
// The internal calls of the script class NuvroEngine.ParticleSystem.ShapeModule.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_PARTICLE_SYSTEM_SHAPE_MODULE_CALLS(X) \
    X(INTERNAL_CALL_SetScale, "(NuvroEngine.ParticleSystem,NuvroEngine.Vector3&)", void(ScriptRuntime::Object*, const NuvroEngine::Vector3*), ShapeModule_SetScale) \
    X(INTERNAL_CALL_GetScale, "(NuvroEngine.ParticleSystem,NuvroEngine.Vector3&)", void(ScriptRuntime::Object*, NuvroEngine::Vector3*), ShapeModule_GetScale)

NUVRO_SCRIPT_CALLS(ParticleSystemShapeModuleCalls, "NuvroEngine.ParticleSystem/ShapeModule", NUVRO_PARTICLE_SYSTEM_SHAPE_MODULE_CALLS)
