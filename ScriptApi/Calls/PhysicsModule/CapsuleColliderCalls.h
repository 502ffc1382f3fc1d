#pragma once
// The internal calls of the script class NuvroEngine.CapsuleCollider.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_CAPSULE_COLLIDER_CALLS(X) \
    X(set_center_Injected, "", void(ScriptRuntime::Object*, const Vector3f*), CapsuleCollider_set_center_Injected) \
    X(set_radius, "(System.Single)", void(ScriptRuntime::Object*, float), CapsuleCollider_set_radius) \
    X(set_height, "(System.Single)", void(ScriptRuntime::Object*, float), CapsuleCollider_set_height)

NUVRO_SCRIPT_CALLS(CapsuleColliderCalls, "NuvroEngine.CapsuleCollider", NUVRO_CAPSULE_COLLIDER_CALLS)
