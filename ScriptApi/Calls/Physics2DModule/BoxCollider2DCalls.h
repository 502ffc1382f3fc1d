#pragma once
// The internal calls of the script class NuvroEngine.BoxCollider2D.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_BOX_COLLIDER2_D_CALLS(X) \
    X(get_size_Injected, "(NuvroEngine.Vector2&)", void(ScriptRuntime::Object*, Vector2f*), BoxCollider2D_get_size_Injected) \
    X(set_size_Injected, "(NuvroEngine.Vector2&)", void(ScriptRuntime::Object*, const Vector2f*), BoxCollider2D_set_size_Injected)

NUVRO_SCRIPT_CALLS(BoxCollider2DCalls, "NuvroEngine.BoxCollider2D", NUVRO_BOX_COLLIDER2_D_CALLS)
