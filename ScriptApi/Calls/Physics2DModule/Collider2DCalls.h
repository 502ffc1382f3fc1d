/*
 * Gives scripts access to a 2D collider's offset, bounds, material and attached body, and to a
 * point test. The leading script object is the instance and is left out of the parameter text, so
 * OverlapPoint_Injected lists one parameter but takes two C++ arguments.
 */
#pragma once
// The internal calls of the script class NuvroEngine.Collider2D.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_COLLIDER2_D_CALLS(X) \
    X(set_offset_Injected, "(NuvroEngine.Vector2&)", void(ScriptRuntime::Object*, const Vector2f*), Collider2D_set_offset_Injected) \
    X(get_attachedRigidbody, "()", ScriptRuntime::Object*(ScriptRuntime::Object*), Collider2D_get_attachedRigidbody) \
    X(get_bounds_Injected, "(NuvroEngine.Bounds&)", void(ScriptRuntime::Object*, AABB*), Collider2D_get_bounds_Injected) \
    X(set_sharedMaterial, "(NuvroEngine.PhysicsMaterial2D)", void(ScriptRuntime::Object*, ScriptRuntime::Object*), Collider2D_set_sharedMaterial) \
    X(OverlapPoint_Injected, "(NuvroEngine.Vector2&)", bool(ScriptRuntime::Object*, const Vector2f*), Collider2D_OverlapPoint_Injected)

// The script's Bounds is filled in through an AABB pointer, so the two layouts must agree.
NUVRO_SCRIPT_CALLS(Collider2DCalls, "NuvroEngine.Collider2D", NUVRO_COLLIDER2_D_CALLS)
