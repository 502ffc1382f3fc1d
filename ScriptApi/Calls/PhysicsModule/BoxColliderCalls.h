#pragma once
// The internal calls of the script class NuvroEngine.BoxCollider.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_BOX_COLLIDER_CALLS(X) \
    X(get_center_Injected, "", void(ScriptRuntime::Object*, Vector3f*), BoxCollider_get_center_Injected) \
    X(set_center_Injected, "", void(ScriptRuntime::Object*, const Vector3f*), BoxCollider_set_center_Injected) \
    X(get_size_Injected, "", void(ScriptRuntime::Object*, Vector3f*), BoxCollider_get_size_Injected) \
    X(set_size_Injected, "", void(ScriptRuntime::Object*, const Vector3f*), BoxCollider_set_size_Injected)

NUVRO_SCRIPT_CALLS(BoxColliderCalls, "NuvroEngine.BoxCollider", NUVRO_BOX_COLLIDER_CALLS)
