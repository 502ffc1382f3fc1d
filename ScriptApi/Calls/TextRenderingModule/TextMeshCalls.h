#pragma once
// The internal calls of the script class NuvroEngine.TextMesh.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_TEXT_MESH_CALLS(X) \
    X(set_text, "(System.String)", void(ScriptRuntime::Object*, ScriptRuntime::Object*), TextMesh_set_text)

NUVRO_SCRIPT_CALLS(TextMeshCalls, "NuvroEngine.TextMesh", NUVRO_TEXT_MESH_CALLS)
