#pragma once
// The internal calls of the script class NuvroEngine.Bounds.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_BOUNDS_CALLS(X) \
    X(Contains_Injected, "(NuvroEngine.Bounds&,NuvroEngine.Vector3&)", bool(const AABB*, const Vector3f*), Bounds_Contains_Injected) \
    X(IntersectRayAABB_Injected, "(NuvroEngine.Ray&,NuvroEngine.Bounds&,System.Single&)", bool(const Ray*, const AABB*, float*), Bounds_IntersectRayAABB_Injected)

NUVRO_SCRIPT_CALLS(BoundsCalls, "NuvroEngine.Bounds", NUVRO_BOUNDS_CALLS)
