/*
 * Runs 2D queries against a scene that the script passes by reference as the first argument, which
 * the engine sees as a const int32_t pointer. The single raycast returns nothing and reports
 * through the RaycastHit2D pointer, so the caller has to look there for the outcome. The two
 * NonAlloc calls instead take the caller's array as their last argument and return an int32_t.
 */
#pragma once
// The internal calls of the script class NuvroEngine.PhysicsScene2D.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_PHYSICS_SCENE2_D_CALLS(X) \
    X(Raycast_Internal_Injected, "(NuvroEngine.PhysicsScene2D&,NuvroEngine.Vector2&,NuvroEngine.Vector2&,System.Single,NuvroEngine.ContactFilter2D&,NuvroEngine.RaycastHit2D&)", void(const int32_t*, const Vector2f*, const Vector2f*, float, const ContactFilter2D*, RaycastHit2D*), PhysicsScene2D_Raycast_Internal_Injected) \
    X(RaycastNonAlloc_Internal_Injected, "(NuvroEngine.PhysicsScene2D&,NuvroEngine.Vector2&,NuvroEngine.Vector2&,System.Single,NuvroEngine.ContactFilter2D&,NuvroEngine.RaycastHit2D[])", int32_t(const int32_t*, const Vector2f*, const Vector2f*, float, const ContactFilter2D*, ScriptRuntime::Object*), PhysicsScene2D_RaycastNonAlloc_Internal_Injected) \
    X(GetRayIntersectionNonAlloc_Internal_Injected, "(NuvroEngine.PhysicsScene2D&,NuvroEngine.Vector3&,NuvroEngine.Vector3&,System.Single,System.Int32,NuvroEngine.RaycastHit2D[])", int32_t(const int32_t*, const Vector3f*, const Vector3f*, float, int32_t, ScriptRuntime::Object*), PhysicsScene2D_GetRayIntersectionNonAlloc_Internal_Injected) \
    X(OverlapPoint_Internal_Injected, "(NuvroEngine.PhysicsScene2D&,NuvroEngine.Vector2&,NuvroEngine.ContactFilter2D&)", ScriptRuntime::Object*(const int32_t*, const Vector2f*, const ContactFilter2D*), PhysicsScene2D_OverlapPoint_Internal_Injected)

// Ray intersections pass a float and an int32_t where the other queries pass a ContactFilter2D
// pointer.
NUVRO_SCRIPT_CALLS(PhysicsScene2DCalls, "NuvroEngine.PhysicsScene2D", NUVRO_PHYSICS_SCENE2_D_CALLS)
