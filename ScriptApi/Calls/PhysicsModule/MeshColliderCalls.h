#pragma once
// The internal calls of the script class NuvroEngine.MeshCollider.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_MESH_COLLIDER_CALLS(X) \
    X(get_sharedMesh, "()", ScriptRuntime::Object*(ScriptRuntime::Object*), MeshCollider_get_sharedMesh) \
    X(set_sharedMesh, "(NuvroEngine.Mesh)", void(ScriptRuntime::Object*, ScriptRuntime::Object*), MeshCollider_set_sharedMesh) \
    X(set_convex, "(System.Boolean)", void(ScriptRuntime::Object*, bool), MeshCollider_set_convex)

NUVRO_SCRIPT_CALLS(MeshColliderCalls, "NuvroEngine.MeshCollider", NUVRO_MESH_COLLIDER_CALLS)
