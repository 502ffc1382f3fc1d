/*
 * Gives scripts immediate GL batches and meshes drawn at once. Both depend on the state left by
 * the last SetPass: a batch hands its result to the device, while a mesh draw first checks that
 * the recorded material and shader still resolve and that the pass applied. The two mesh entry
 * points unwrap the script's mesh, raise on null pointers and meet in DrawMeshNowFromScript, which
 * swaps the device's view for the draw and then restores it.
 */
#include "Runtime/Graphics/Bindings/GraphicsBindings.h"

#include <cstdint>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshDrawing.h"
#include "Runtime/Graphics/RenderTargetCamera.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingMarshalling.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Material/Material.h"
#include "ScriptApi/Calls/CoreModule/GLCalls.h"
#include "ScriptApi/Calls/CoreModule/GraphicsCalls.h"

namespace
{
// The most instances one instanced mesh draw takes from scripts.
constexpr int32_t kMaxDrawMeshInstanceCount = 1023;

void GL_Begin(int32_t mode)
{
    GfxPrimitiveType topology;
    switch (mode)
    {
        case 1: topology = kPrimitiveLines; break;
        case 2: topology = kPrimitiveLineStrip; break;
        case 4: topology = kPrimitiveTriangles; break;
        case 5: topology = kPrimitiveTriangleStrip; break;
        case 7: topology = kPrimitiveQuads; break;
        // Raising throws, so topology is never read unset and a refused mode such as 3 begins no
        // batch.
        default: Scripting::RaiseArgumentException("Invalid mode for GL.Begin: %i", mode);
    }
    GetGfxDevice().ImmediateBegin(topology, GetLastSetPassState().result);
}

void GL_End()
{
    GetGfxDevice().ImmediateEnd();
}

// Draws with the last script SetPass: its material and shader must still exist and the
// pass must have applied. The device's view becomes the rendering camera's for the draw.
void DrawMeshNowFromScript(Mesh& mesh, int32_t subMesh, const Matrix4x4f& matrix, int transformType)
{
    const LastSetPassState& pass = GetLastSetPassState();
    // The state holds instance IDs, not pointers, so a destroyed material or shader is found
    // missing here instead of being reached through a stale pointer.
    Object* material = Object::IDToPointer(pass.materialInstanceID);
    Object* shader = Object::IDToPointer(pass.shaderInstanceID);
    if (material == nullptr || !material->Is<Material>() || shader == nullptr || !shader->Is<Shader>())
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
    // Held by value, because SetViewMatrix below overwrites the device's own matrix.
    const Matrix4x4f savedView = device.GetViewMatrix();
    CurrentCameraInfo camera;
    const RenderTargetCameraFunctions& cameras = GetRenderTargetCameraFunctions();
    // With no camera function installed, or no camera rendering, the device's current view is used
    // and the restore below writes the same matrix back.
    if (cameras.getCurrentCamera != nullptr && cameras.getCurrentCamera(camera))
        device.SetViewMatrix(camera.worldToCamera);
    DrawMeshWithMatrix(uint32_t(pass.result), mesh, subMesh, matrix, transformType);
    device.SetViewMatrix(savedView);
}

void Graphics_Internal_DrawMeshNow1_Injected(ScriptingObjectPtr mesh, int32_t subMesh, const Vector3f* position, const Quaternionf* rotation)
{
    Mesh& native = Scripting::RequireNativeObject<Mesh>(mesh);
    if (position == nullptr || rotation == nullptr)
        Scripting::RaiseNullReference();
    Matrix4x4f matrix;
    // SetTR takes no scale; this path passes transform type 0, while the ready-made matrix of the
    // other entry point goes with 1.
    matrix.SetTR(*position, *rotation);
    DrawMeshNowFromScript(native, subMesh, matrix, 0);
}

void Graphics_Internal_DrawMeshNow2_Injected(ScriptingObjectPtr mesh, int32_t subMesh, const Matrix4x4f* matrix)
{
    Mesh& native = Scripting::RequireNativeObject<Mesh>(mesh);
    if (matrix == nullptr)
        Scripting::RaiseNullReference();
    DrawMeshNowFromScript(native, subMesh, *matrix, 1);
}

int32_t Graphics_Internal_GetMaxDrawMeshInstanceCount()
{
    return kMaxDrawMeshInstanceCount;
}

} // namespace

void RegisterGraphicsInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(GraphicsCalls, NUVRO_GRAPHICS_IMMEDIATE_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(GLCalls, NUVRO_GL_BATCH_CALLS);
}
