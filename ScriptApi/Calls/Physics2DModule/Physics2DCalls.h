/*
 * Serves the static side of 2D physics: the default scene, one global query setting and the
 * queries that return their results as a script object. No instance leads these signatures, so
 * parameter text and C++ arguments match one to one; OverlapCircleAll_Internal_Injected has four
 * of each.
 */
#pragma once
// The internal calls of the script class NuvroEngine.Physics2D.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_PHYSICS2_D_CALLS(X) \
    X(get_defaultPhysicsScene_Injected, "(NuvroEngine.PhysicsScene2D&)", void(int32_t*), Physics2D_get_defaultPhysicsScene_Injected) \
    X(get_queriesHitTriggers, "()", bool(), Physics2D_get_queriesHitTriggers) \
    X(GetRayIntersectionAll_Internal_Injected, "(NuvroEngine.PhysicsScene2D&,NuvroEngine.Vector3&,NuvroEngine.Vector3&,System.Single,System.Int32)", ScriptRuntime::Object*(const int32_t*, const Vector3f*, const Vector3f*, float, int32_t), Physics2D_GetRayIntersectionAll_Internal_Injected) \
    X(OverlapPointAll_Internal_Injected, "(NuvroEngine.PhysicsScene2D&,NuvroEngine.Vector2&,NuvroEngine.ContactFilter2D&)", ScriptRuntime::Object*(const int32_t*, const Vector2f*, const ContactFilter2D*), Physics2D_OverlapPointAll_Internal_Injected) \
    X(OverlapCircleAll_Internal_Injected, "(NuvroEngine.PhysicsScene2D&,NuvroEngine.Vector2&,System.Single,NuvroEngine.ContactFilter2D&)", ScriptRuntime::Object*(const int32_t*, const Vector2f*, float, const ContactFilter2D*), Physics2D_OverlapCircleAll_Internal_Injected)

// The script's PhysicsScene2D is handled as a pointer to int32_t, const for queries and writable
// only where the default scene is handed back.
NUVRO_SCRIPT_CALLS(Physics2DCalls, "NuvroEngine.Physics2D", NUVRO_PHYSICS2_D_CALLS)
