/*
 * Answers 3D queries that are made on the static physics class, and exposes gravity, the default
 * scene and layer collision switches. The three queries that return a script object hand back
 * their results that way, while OverlapBoxNonAlloc_Internal_Injected takes the caller's array as
 * its fourth argument and returns an int32_t. Gravity and layer switches take no scene.
 */
#pragma once
// The internal calls of the script class NuvroEngine.Physics.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_PHYSICS_CALLS(X) \
    X(Internal_RaycastAll_Injected, "(NuvroEngine.PhysicsScene&,NuvroEngine.Ray&,System.Single,System.Int32,NuvroEngine.QueryTriggerInteraction)", ScriptRuntime::Object*(const int32_t*, const Ray*, float, int32_t, int32_t), Physics_Internal_RaycastAll_Injected) \
    X(Query_SphereCastAll_Injected, "(NuvroEngine.PhysicsScene&,NuvroEngine.Vector3&,System.Single,NuvroEngine.Vector3&,System.Single,System.Int32,NuvroEngine.QueryTriggerInteraction)", ScriptRuntime::Object*(const int32_t*, const Vector3f*, float, const Vector3f*, float, int32_t, int32_t), Physics_Query_SphereCastAll_Injected) \
    X(OverlapSphere_Internal_Injected, "(NuvroEngine.PhysicsScene&,NuvroEngine.Vector3&,System.Single,System.Int32,NuvroEngine.QueryTriggerInteraction)", ScriptRuntime::Object*(const int32_t*, const Vector3f*, float, int32_t, int32_t), Physics_OverlapSphere_Internal_Injected) \
    X(OverlapBoxNonAlloc_Internal_Injected, "(NuvroEngine.PhysicsScene&,NuvroEngine.Vector3&,NuvroEngine.Vector3&,NuvroEngine.Collider[],NuvroEngine.Quaternion&,System.Int32,NuvroEngine.QueryTriggerInteraction)", int32_t(const int32_t*, const Vector3f*, const Vector3f*, ScriptRuntime::Object*, const Quaternionf*, int32_t, int32_t), Physics_OverlapBoxNonAlloc_Internal_Injected) \
    X(get_gravity_Injected, "(NuvroEngine.Vector3&)", void(Vector3f*), Physics_get_gravity_Injected) \
    X(get_defaultPhysicsScene_Injected, "(NuvroEngine.PhysicsScene&)", void(int32_t*), Physics_get_defaultPhysicsScene_Injected) \
    X(IgnoreLayerCollision, "(System.Int32,System.Int32,System.Boolean)", void(int32_t, int32_t, bool), Physics_IgnoreLayerCollision)

// Queries end in two int32_t values, first the System.Int32 and then QueryTriggerInteraction.
// Swapping them would still compile, so the parameter text is the guide to their order.
NUVRO_SCRIPT_CALLS(PhysicsCalls, "NuvroEngine.Physics", NUVRO_PHYSICS_CALLS)
