#include "Runtime/Camera/Bindings/ImmediateDrawBindings.h"

#include <algorithm>
#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderNodeDraw.h"
#include "Runtime/Graphics/Mesh/MeshRenderNodes.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Shaders/Material/Material.h"
#include "ScriptApi/Calls/CoreModule/GLCalls.h"
#include "ScriptApi/Calls/CoreModule/GizmosCalls.h"
#include "ScriptApi/Calls/CoreModule/GraphicsCalls.h"

namespace
{
// The most instances one instanced draw takes.
constexpr int32_t kMaxDrawMeshInstanceCount = 1023;

int32_t Graphics_Internal_GetMaxDrawMeshInstanceCount()
{
    return kMaxDrawMeshInstanceCount;
}

Mesh& MeshArgument(ScriptingObjectPtr wrapper)
{
    Object* native = wrapper != nullptr ? static_cast<Object*>(Scripting::GetCachedPtr(wrapper)) : nullptr;
    if (native == nullptr || !native->Is<Mesh>())
        Scripting::RaiseNullReference();
    return *static_cast<Mesh*>(native);
}

// One sub-mesh with the device's current pass; a sub-mesh past the last draws the last.
void DrawSubMesh(Mesh& mesh, int32_t subMesh)
{
    // Changed data is uploaded first, as for a renderer's mesh.
    if (mesh.HasFlag(Mesh::kVerticesDirty) || mesh.HasFlag(Mesh::kIndicesDirty))
        mesh.CreateMeshBuffers();
    MeshRenderingData data;
    data.sharedData = mesh.AcquireSharedMeshData();
    data.buffers = mesh.AcquireMeshBuffers();
    PreparedMeshBuffers buffers;
    if (data.sharedData != nullptr && !data.sharedData->subMeshes.empty() && PrepareMeshRenderingBuffers(data, ~0u, buffers) && buffers.indexBuffer != nullptr)
    {
        const std::vector<SharedMeshSubMesh>& subMeshes = data.sharedData->subMeshes;
        const SharedMeshSubMesh& sub = subMeshes[std::min<size_t>(size_t(std::max(subMesh, 0)), subMeshes.size() - 1)];
        const DrawBuffersRange range = GetSubMeshDrawRange(sub, false);
        if (range.indexCount != 0)
            GetGfxDevice().DrawBuffersWithIndexFormat(buffers.indexBuffer, buffers.streams, buffers.streamCount, &range, 1, buffers.declaration);
    }
    ReleaseMeshRenderingReferences(data);
}

void DrawMeshNow(Mesh& mesh, int32_t subMesh, const Matrix4x4f& matrix)
{
    const LastSetPassState& pass = GetLastSetPassState();
    if (pass.materialInstanceID == 0 || Object::IDToPointer(pass.materialInstanceID) == nullptr)
    {
        ErrorString("DrawMesh requires material.SetPass before!");
        return;
    }
    if (pass.result == -1)
    {
        ErrorString("DrawMesh requires a successful material.SetPass before!");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f saved = device.GetWorldMatrix();
    device.SetWorldMatrix(matrix);
    DrawSubMesh(mesh, subMesh);
    device.SetWorldMatrix(saved);
}

void Graphics_Internal_DrawMeshNow1_Injected(ScriptingObjectPtr mesh, int32_t subMesh, const Vector3f* position, const Quaternionf* rotation)
{
    Mesh& native = MeshArgument(mesh);
    Matrix4x4f matrix;
    matrix.SetTR(*position, *rotation);
    DrawMeshNow(native, subMesh, matrix);
}

void Graphics_Internal_DrawMeshNow2_Injected(ScriptingObjectPtr mesh, int32_t subMesh, const Matrix4x4f* matrix)
{
    DrawMeshNow(MeshArgument(mesh), subMesh, *matrix);
}

// ---- GL ----------------------------------------------------------------------------------

void GL_Vertex3(float x, float y, float z)
{
    GetGfxDevice().ImmediateVertex(x, y, z);
}

void GL_ImmediateColor(float r, float g, float b, float a)
{
    GetGfxDevice().ImmediateColor(r, g, b, a);
}

// The script modes name the primitives by their own numbers.
bool PrimitiveOfMode(int32_t mode, GfxPrimitiveType& primitive)
{
    switch (mode)
    {
    case 1: primitive = kPrimitiveLines; return true;
    case 2: primitive = kPrimitiveLineStrip; return true;
    case 4: primitive = kPrimitiveTriangles; return true;
    case 5: primitive = kPrimitiveTriangleStrip; return true;
    case 7: primitive = kPrimitiveQuads; return true;
    default: return false;
    }
}

void GL_Begin(int32_t mode)
{
    GfxPrimitiveType primitive = kPrimitiveTriangles;
    if (!PrimitiveOfMode(mode, primitive))
        Scripting::RaiseArgumentException("Invalid mode for GL.Begin: %i", mode);
    GetGfxDevice().ImmediateBegin(primitive, GetLastSetPassState().result);
}

void GL_End()
{
    GetGfxDevice().ImmediateEnd();
}

void GL_ClearWithSkybox(bool clearDepth, ScriptingObjectPtr camera)
{
    Object* native = camera != nullptr ? static_cast<Object*>(Scripting::GetCachedPtr(camera)) : nullptr;
    if (native != nullptr && native->Is<Camera>())
        ClearWithSkybox(clearDepth, static_cast<Camera*>(native));
}

// ---- Gizmos: nothing to draw in the player -----------------------------------------------

void Gizmos_DrawLine_Injected(const Vector3f*, const Vector3f*) {}
void Gizmos_DrawSphere_Injected(const Vector3f*, float) {}
void Gizmos_DrawWireCube_Injected(const Vector3f*, const Vector3f*) {}
void Gizmos_get_color_Injected(ColorRGBAf* color)
{
    *color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
}
void Gizmos_set_color_Injected(const ColorRGBAf*) {}
void Gizmos_set_matrix_Injected(const Matrix4x4f*) {}

} // namespace

void RegisterImmediateDrawInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(GraphicsCalls, NUVRO_GRAPHICS_SHARED_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(GizmosCalls, NUVRO_GIZMOS_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(GLCalls, NUVRO_GL_SHARED_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(GLCalls, NUVRO_GL_IMMEDIATE_DRAW_CALLS);
}
