/*
 * Exposes what 3D colliders share to scripts: enabled and trigger state, attached body, bounds,
 * material and a raycast against one collider. That raycast returns void and has two outputs, a
 * bool and a hit, both written through pointers.
 */
#pragma once
// The internal calls of the script class NuvroEngine.Collider.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_COLLIDER_CALLS(X) \
    X(get_enabled, "()", bool(ScriptRuntime::Object*), Collider_get_enabled) \
    X(set_enabled, "(System.Boolean)", void(ScriptRuntime::Object*, bool), Collider_set_enabled) \
    X(get_isTrigger, "()", bool(ScriptRuntime::Object*), Collider_get_isTrigger) \
    X(get_attachedRigidbody, "()", ScriptRuntime::Object*(ScriptRuntime::Object*), Collider_get_attachedRigidbody) \
    X(get_bounds_Injected, "", void(ScriptRuntime::Object*, AABB*), Collider_get_bounds_Injected) \
    X(set_sharedMaterial, "(NuvroEngine.PhysicMaterial)", void(ScriptRuntime::Object*, ScriptRuntime::Object*), Collider_set_sharedMaterial) \
    X(Raycast_Injected, "(NuvroEngine.Ray&,System.Single,System.Boolean&,NuvroEngine.RaycastHit&)", void(ScriptRuntime::Object*, const Ray*, float, bool*, PhysicsQueryHit*), Collider_Raycast_Injected)

// RaycastHit is written as a PhysicsQueryHit and Bounds as an AABB, so each pair needs matching
// layouts.
NUVRO_SCRIPT_CALLS(ColliderCalls, "NuvroEngine.Collider", NUVRO_COLLIDER_CALLS)
