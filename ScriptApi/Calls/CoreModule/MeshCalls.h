#pragma once
// The internal calls of the script class NuvroEngine.Mesh.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_MESH_CALLS(X) \
    X(Internal_Create, "(NuvroEngine.Mesh)", void(ScriptRuntime::Object*), Mesh_Internal_Create) \
    X(get_indexFormat, "()", int32_t(ScriptRuntime::Object*), Mesh_get_indexFormat) \
    X(GetTrianglesImpl, "(System.Int32,System.Boolean)", ScriptRuntime::Object*(ScriptRuntime::Object*, int32_t, bool), Mesh_GetTrianglesImpl) \
    X(GetIndicesImpl, "(System.Int32,System.Boolean)", ScriptRuntime::Object*(ScriptRuntime::Object*, int32_t, bool), Mesh_GetIndicesImpl) \
    X(SetIndicesImpl, "(System.Int32,NuvroEngine.MeshTopology,System.Array,System.Int32,System.Boolean,System.Int32)", void(ScriptRuntime::Object*, int32_t, int32_t, ScriptRuntime::Object*, int32_t, bool, int32_t), Mesh_SetIndicesImpl) \
    X(PrintErrorCantAccessChannel, "(NuvroEngine.Rendering.VertexAttribute)", void(ScriptRuntime::Object*, int32_t), Mesh_PrintErrorCantAccessChannel) \
    X(HasChannel, "(NuvroEngine.Rendering.VertexAttribute)", bool(ScriptRuntime::Object*, int32_t), Mesh_HasChannel) \
    X(SetArrayForChannelImpl, "(NuvroEngine.Rendering.VertexAttribute,NuvroEngine.Mesh/InternalVertexChannelType,System.Int32,System.Array,System.Int32)", void(ScriptRuntime::Object*, int32_t, int32_t, int32_t, ScriptRuntime::Object*, int32_t), Mesh_SetArrayForChannelImpl) \
    X(GetAllocArrayFromChannelImpl, "(NuvroEngine.Rendering.VertexAttribute,NuvroEngine.Mesh/InternalVertexChannelType,System.Int32)", ScriptRuntime::Object*(ScriptRuntime::Object*, int32_t, int32_t, int32_t), Mesh_GetAllocArrayFromChannelImpl) \
    X(GetArrayFromChannelImpl, "(NuvroEngine.Rendering.VertexAttribute,NuvroEngine.Mesh/InternalVertexChannelType,System.Int32,System.Array)", void(ScriptRuntime::Object*, int32_t, int32_t, int32_t, ScriptRuntime::Object*), Mesh_GetArrayFromChannelImpl) \
    X(get_vertexBufferCount, "()", int32_t(ScriptRuntime::Object*), Mesh_get_vertexBufferCount) \
    X(GetNativeIndexBufferPtr, "()", void*(ScriptRuntime::Object*), Mesh_GetNativeIndexBufferPtr) \
    X(get_blendShapeCount, "()", int32_t(ScriptRuntime::Object*), Mesh_get_blendShapeCount) \
    X(ClearBlendShapes, "()", void(ScriptRuntime::Object*), Mesh_ClearBlendShapes) \
    X(GetBoneWeightCount, "()", int32_t(ScriptRuntime::Object*), Mesh_GetBoneWeightCount) \
    X(get_boneWeights, "()", ScriptRuntime::Object*(ScriptRuntime::Object*), Mesh_get_boneWeights) \
    X(GetBindposeCount, "()", int32_t(ScriptRuntime::Object*), Mesh_GetBindposeCount) \
    X(get_bindposes, "()", ScriptRuntime::Object*(ScriptRuntime::Object*), Mesh_get_bindposes) \
    X(get_isReadable, "()", bool(ScriptRuntime::Object*), Mesh_get_isReadable) \
    X(get_canAccess, "()", bool(ScriptRuntime::Object*), Mesh_get_canAccess) \
    X(get_vertexCount, "()", int32_t(ScriptRuntime::Object*), Mesh_get_vertexCount) \
    X(get_subMeshCount, "()", int32_t(ScriptRuntime::Object*), Mesh_get_subMeshCount) \
    X(set_subMeshCount, "(System.Int32)", void(ScriptRuntime::Object*, int32_t), Mesh_set_subMeshCount) \
    X(get_bounds_Injected, "(NuvroEngine.Bounds&)", void(ScriptRuntime::Object*, AABB*), Mesh_get_bounds_Injected) \
    X(set_bounds_Injected, "(NuvroEngine.Bounds&)", void(ScriptRuntime::Object*, const AABB*), Mesh_set_bounds_Injected) \
    X(ClearImpl, "(System.Boolean)", void(ScriptRuntime::Object*, bool), Mesh_ClearImpl) \
    X(RecalculateBoundsImpl, "()", void(ScriptRuntime::Object*), Mesh_RecalculateBoundsImpl) \
    X(RecalculateNormalsImpl, "()", void(ScriptRuntime::Object*), Mesh_RecalculateNormalsImpl) \
    X(RecalculateTangentsImpl, "()", void(ScriptRuntime::Object*), Mesh_RecalculateTangentsImpl) \
    X(MarkDynamicImpl, "()", void(ScriptRuntime::Object*), Mesh_MarkDynamicImpl)

NUVRO_SCRIPT_CALLS(MeshCalls, "NuvroEngine.Mesh", NUVRO_MESH_CALLS)
