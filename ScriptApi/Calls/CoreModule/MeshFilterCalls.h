#pragma once
// The internal calls of the script class NuvroEngine.MeshFilter.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_MESH_FILTER_CALLS(X) \
    X(get_sharedMesh, "()", ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::Object*), MeshFilter_get_sharedMesh) \
    X(set_sharedMesh, "(NuvroEngine.Mesh)", void(ScriptRuntime::Object*, ScriptRuntime::Object*), MeshFilter_set_sharedMesh) \
    X(get_mesh, "()", ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::Object*), MeshFilter_get_mesh) \
    X(set_mesh, "(NuvroEngine.Mesh)", void(ScriptRuntime::Object*, ScriptRuntime::Object*), MeshFilter_set_sharedMesh)

NUVRO_SCRIPT_CALLS(MeshFilterCalls, "NuvroEngine.MeshFilter", NUVRO_MESH_FILTER_CALLS)
