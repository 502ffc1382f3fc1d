#pragma once
// The internal calls of the script class NuvroEngine.EdgeCollider2D.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_EDGE_COLLIDER2_D_CALLS(X) \
    X(set_points, "(NuvroEngine.Vector2[])", void(ScriptRuntime::Object*, ScriptRuntime::Object*), EdgeCollider2D_set_points)

NUVRO_SCRIPT_CALLS(EdgeCollider2DCalls, "NuvroEngine.EdgeCollider2D", NUVRO_EDGE_COLLIDER2_D_CALLS)
