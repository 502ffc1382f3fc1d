#pragma once
// The internal calls of the script class NuvroEngine.GeometryUtility.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_GEOMETRY_UTILITY_CALLS(X) \
    X(TestPlanesAABB_Injected, "(NuvroEngine.Plane[],NuvroEngine.Bounds&)", bool(ScriptRuntime::Object*, const AABB*), GeometryUtility_TestPlanesAABB_Injected) \
    X(Internal_ExtractPlanes_Injected, "(NuvroEngine.Plane[],NuvroEngine.Matrix4x4&)", void(ScriptRuntime::Object*, const Matrix4x4f*), GeometryUtility_Internal_ExtractPlanes_Injected)

NUVRO_SCRIPT_CALLS(GeometryUtilityCalls, "NuvroEngine.GeometryUtility", NUVRO_GEOMETRY_UTILITY_CALLS)
