#pragma once
// The internal calls of the script class NuvroEngine.WheelCollider.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_WHEEL_COLLIDER_CALLS(X) \
    X(set_center_Injected, "(NuvroEngine.Vector3&)", void(ScriptRuntime::Object*, const Vector3f*), WheelCollider_set_center_Injected) \
    X(set_radius, "(System.Single)", void(ScriptRuntime::Object*, float), WheelCollider_set_radius)

NUVRO_SCRIPT_CALLS(WheelColliderCalls, "NuvroEngine.WheelCollider", NUVRO_WHEEL_COLLIDER_CALLS)
