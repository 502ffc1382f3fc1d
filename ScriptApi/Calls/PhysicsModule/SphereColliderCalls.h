#pragma once
// The internal calls of the script class NuvroEngine.SphereCollider.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_SPHERE_COLLIDER_CALLS(X) \
    X(set_center_Injected, "", void(ScriptRuntime::Object*, const Vector3f*), SphereCollider_set_center_Injected) \
    X(set_radius, "(System.Single)", void(ScriptRuntime::Object*, float), SphereCollider_set_radius)

NUVRO_SCRIPT_CALLS(SphereColliderCalls, "NuvroEngine.SphereCollider", NUVRO_SPHERE_COLLIDER_CALLS)
