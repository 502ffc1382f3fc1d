/*
 * Connects script calls for immediate drawing to the engine: vertices and colours go straight to
 * the graphics device, and the sky clear goes to the camera behind the script object. The gizmo
 * functions are stubs that keep no state. Both groups become callable from scripts once
 * RegisterImmediateDrawInternalCalls has run.
 */
#include "Runtime/Camera/Bindings/ImmediateDrawBindings.h"

#include <cstdint>

#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "ScriptApi/Calls/CoreModule/GLCalls.h"
#include "ScriptApi/Calls/CoreModule/GizmosCalls.h"

namespace
{
// ---- GL ----------------------------------------------------------------------------------

void GL_Vertex3(float x, float y, float z)
{
    GetGfxDevice().ImmediateVertex(x, y, z);
}

void GL_ImmediateColor(float r, float g, float b, float a)
{
    GetGfxDevice().ImmediateColor(r, g, b, a);
}

void GL_ClearWithSkybox(bool clearDepth, ScriptingObjectPtr camera)
{
    // A null wrapper, a wrapper without a native object and an object that isn't a camera all end
    // the same way: nothing is cleared and no exception is raised.
    Object* native = camera != nullptr ? static_cast<Object*>(Scripting::GetCachedPtr(camera)) : nullptr;
    if (native != nullptr && native->Is<Camera>())
        ClearWithSkybox(clearDepth, static_cast<Camera*>(native));
}

// ---- Gizmos: nothing to draw in the player -----------------------------------------------

void Gizmos_DrawLine_Injected(const Vector3f*, const Vector3f*) {}
void Gizmos_DrawSphere_Injected(const Vector3f*, float) {}
void Gizmos_DrawWireCube_Injected(const Vector3f*, const Vector3f*) {}
// The setter drops its value, so the answer is a constant. It must still be written, or the caller
// would read whatever its variable held.
void Gizmos_get_color_Injected(ColorRGBAf* color)
{
    *color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
}
void Gizmos_set_color_Injected(const ColorRGBAf*) {}
void Gizmos_set_matrix_Injected(const Matrix4x4f*) {}

} // namespace

void RegisterImmediateDrawInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(GizmosCalls, NUVRO_GIZMOS_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(GLCalls, NUVRO_GL_IMMEDIATE_DRAW_CALLS);
}
