#pragma once
// The internal calls of the script class NuvroEngine.PolygonCollider2D.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_POLYGON_COLLIDER2_D_CALLS(X) \
    X(set_points, "(NuvroEngine.Vector2[])", void(ScriptRuntime::Object*, ScriptRuntime::Object*), PolygonCollider2D_set_points)

NUVRO_SCRIPT_CALLS(PolygonCollider2DCalls, "NuvroEngine.PolygonCollider2D", NUVRO_POLYGON_COLLIDER2_D_CALLS)
