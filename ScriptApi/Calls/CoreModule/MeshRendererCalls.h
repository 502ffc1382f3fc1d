#pragma once
// The internal calls of the script class NuvroEngine.MeshRenderer.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_MESH_RENDERER_CALLS(X) \
    X(get_additionalVertexStreams, "()", ScriptRuntime::Object*(ScriptRuntime::Object*), MeshRenderer_get_additionalVertexStreams)

NUVRO_SCRIPT_CALLS(MeshRendererCalls, "NuvroEngine.MeshRenderer", NUVRO_MESH_RENDERER_CALLS)
