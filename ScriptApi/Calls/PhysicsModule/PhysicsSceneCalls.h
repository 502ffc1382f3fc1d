/*
 * Casts rays in a given 3D scene in three forms: a bare yes or no, one hit written through a
 * pointer, and many hits placed in the caller's array.
 */
#pragma once
// The internal calls of the script class NuvroEngine.PhysicsScene.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_PHYSICS_SCENE_CALLS(X) \
    X(Internal_RaycastTest_Injected, "(NuvroEngine.PhysicsScene&,NuvroEngine.Ray&,System.Single,System.Int32,NuvroEngine.QueryTriggerInteraction)", bool(const int32_t*, const Ray*, float, int32_t, int32_t), PhysicsScene_Internal_RaycastTest_Injected) \
    X(Internal_Raycast_Injected, "(NuvroEngine.PhysicsScene&,NuvroEngine.Ray&,System.Single,NuvroEngine.RaycastHit&,System.Int32,NuvroEngine.QueryTriggerInteraction)", bool(const int32_t*, const Ray*, float, PhysicsQueryHit*, int32_t, int32_t), PhysicsScene_Internal_Raycast_Injected) \
    X(Internal_RaycastNonAlloc_Injected, "(NuvroEngine.PhysicsScene&,NuvroEngine.Ray&,NuvroEngine.RaycastHit[],System.Single,System.Int32,NuvroEngine.QueryTriggerInteraction)", int32_t(const int32_t*, const Ray*, ScriptRuntime::Object*, float, int32_t, int32_t), PhysicsScene_Internal_RaycastNonAlloc_Injected)

// Argument order differs between the forms: the single hit follows the float, but the array comes
// before it.
NUVRO_SCRIPT_CALLS(PhysicsSceneCalls, "NuvroEngine.PhysicsScene", NUVRO_PHYSICS_SCENE_CALLS)
