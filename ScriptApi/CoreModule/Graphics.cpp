/*
 * Carries the static script drawing classes to the engine through file-scope call objects, one for
 * each engine function used. Vectors, quaternions and colours arrive by value and go on as the
 * address of the local copy, viewed as the engine's type, so such a pointer is good only until the
 * function returns. Matrices are copied into aligned locals first. DrawMeshNow checks its mesh
 * before the engine is called, while the other drawing methods forward what they are given. The
 * registrations at the end tell the script runtime the class names and the fields of the texture
 * record.
 */
#include "ScriptApi/CoreModule/Graphics.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/CoreModule/GLCalls.h"
#include "ScriptApi/Calls/CoreModule/GizmosCalls.h"
#include "ScriptApi/Calls/CoreModule/GraphicsCalls.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/RenderTexture.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;
using DrawObject = ScriptRuntime::Object*;

ScriptCall<GraphicsCalls::Internal_GetMaxDrawMeshInstanceCount> s_GraphicsGetMaxInstanceCount;
ScriptCall<GraphicsCalls::Internal_DrawMeshNow1_Injected> s_GraphicsDrawMeshNow1;
ScriptCall<GraphicsCalls::Internal_DrawMeshNow2_Injected> s_GraphicsDrawMeshNow2;
ScriptCall<GraphicsCalls::Internal_DrawTexture> s_GraphicsDrawTexture;
ScriptCall<GraphicsCalls::Blit2> s_GraphicsBlit;
ScriptCall<GraphicsCalls::Internal_BlitMaterial> s_GraphicsBlitMaterial;

ScriptCall<GLCalls::Vertex3> s_GLVertex3;
ScriptCall<GLCalls::ImmediateColor> s_GLImmediateColor;
ScriptCall<GLCalls::Begin> s_GLBegin;
ScriptCall<GLCalls::End> s_GLEnd;
ScriptCall<GLCalls::ClearWithSkybox> s_GLClearWithSkybox;

ScriptCall<GizmosCalls::DrawLine_Injected> s_GizmosDrawLine;
ScriptCall<GizmosCalls::DrawWireSphere_Injected> s_GizmosDrawWireSphere;
ScriptCall<GizmosCalls::DrawSphere_Injected> s_GizmosDrawSphere;
ScriptCall<GizmosCalls::DrawWireCube_Injected> s_GizmosDrawWireCube;
ScriptCall<GizmosCalls::DrawCube_Injected> s_GizmosDrawCube;
ScriptCall<GizmosCalls::get_color_Injected> s_GizmosGetColor;
ScriptCall<GizmosCalls::set_color_Injected> s_GizmosSetColor;
ScriptCall<GizmosCalls::set_matrix_Injected> s_GizmosSetMatrix;

// Both DrawMeshNow overloads call this first, so a refused mesh never reaches the engine. The
// comparison goes through Ref because a destroyed mesh must count as missing too, and its script
// object can still have a non-null address.
void RequireMesh(Mesh* mesh)
{
    if (Ref<Mesh>(mesh) == nullptr)
        ScriptRuntime::Raise(ScriptRuntime::CreateArgumentNullException("mesh").Get());
}
} // namespace

// The function-local static puts the engine call off until the first use, so the call has to be
// registered by then and not at program start. Later calls return the stored number.
int32_t Graphics::kMaxDrawMeshInstanceCount()
{
    // Asked once: the engine's limit does not change while it runs.
    static const int32_t count = s_GraphicsGetMaxInstanceCount();
    return count;
}

void Graphics::DrawMeshNow(Mesh* mesh, Vector3 position, Quaternion rotation, int32_t materialIndex)
{
    RequireMesh(mesh);
    // The engine takes the material index second, ahead of the position and rotation, unlike the
    // parameters here.
    s_GraphicsDrawMeshNow1(mesh, materialIndex, AsEngine<Vector3f>(&position), AsEngine<Quaternionf>(&rotation));
}

void Graphics::DrawMeshNow(Mesh* mesh, Matrix4x4 matrix, int32_t materialIndex)
{
    RequireMesh(mesh);
    // The parameter itself has only the alignment of Matrix4x4, so the matrix is copied to a
    // 16-byte boundary before its address is passed as a Matrix4x4f. Passing the parameter's own
    // address would lose that guarantee.
    alignas(16) const Matrix4x4 aligned = matrix;
    s_GraphicsDrawMeshNow2(mesh, materialIndex, AsEngine<Matrix4x4f>(&aligned));
}

void Graphics::Internal_DrawTexture(Internal_DrawTextureArguments* arguments)
{
    // No field is converted: the engine reads the caller's record in place, so the fields must
    // agree with DrawTextureArguments in order and size. Inserting or resizing one on this side
    // alone would shift all that follow it.
    s_GraphicsDrawTexture(reinterpret_cast<const DrawTextureArguments*>(arguments));
}

void Graphics::Blit(Texture* source, RenderTexture* dest) { s_GraphicsBlit(source, dest); }
// The closing true is the engine call's setRenderTarget flag. The pass goes on unchanged, so a
// call without one sends -1 and a call with 2 sends 2.
void Graphics::Blit(Texture* source, RenderTexture* dest, Material* mat, int32_t pass) { s_GraphicsBlitMaterial(source, dest, mat, pass, true); }

void GL::Vertex3(float x, float y, float z) { s_GLVertex3(x, y, z); }
void GL::ImmediateColor(float r, float g, float b, float a) { s_GLImmediateColor(r, g, b, a); }
// The parameter type is written with its namespace because inside GL the plain name Color means
// this method.
void GL::Color(NuvroEngine::Color c) { ImmediateColor(c.r, c.g, c.b, c.a); }
void GL::Begin(int32_t mode) { s_GLBegin(mode); }
void GL::End() { s_GLEnd(); }
void GL::ClearWithSkybox(bool clearDepth, Camera* camera) { s_GLClearWithSkybox(clearDepth, camera); }

void Gizmos::DrawLine(Vector3 from, Vector3 to) { s_GizmosDrawLine(AsEngine<Vector3f>(&from), AsEngine<Vector3f>(&to)); }
// The direction is an offset and not an end point, and its length is the length drawn: from (1, 0,
// 0) with direction (0, 2, 0) the line ends at (1, 2, 0).
void Gizmos::DrawRay(Vector3 from, Vector3 direction) { DrawLine(from, from + direction); }
void Gizmos::DrawWireSphere(Vector3 center, float radius) { s_GizmosDrawWireSphere(AsEngine<Vector3f>(&center), radius); }
void Gizmos::DrawSphere(Vector3 center, float radius) { s_GizmosDrawSphere(AsEngine<Vector3f>(&center), radius); }
void Gizmos::DrawWireCube(Vector3 center, Vector3 size) { s_GizmosDrawWireCube(AsEngine<Vector3f>(&center), AsEngine<Vector3f>(&size)); }
void Gizmos::DrawCube(Vector3 center, Vector3 size) { s_GizmosDrawCube(AsEngine<Vector3f>(&center), AsEngine<Vector3f>(&size)); }

NuvroEngine::Color Gizmos::color()
{
    // The engine writes the colour through the pointer instead of returning it. The braces zero
    // the local, so it holds defined values before the call.
    NuvroEngine::Color value{};
    s_GizmosGetColor(AsEngine<ColorRGBAf>(&value));
    return value;
}

void Gizmos::set_color(NuvroEngine::Color value) { s_GizmosSetColor(AsEngine<ColorRGBAf>(&value)); }

void Gizmos::set_matrix(Matrix4x4 value)
{
    // Aligned for the same reason as the matrix in DrawMeshNow.
    alignas(16) const Matrix4x4 aligned = value;
    s_GizmosSetMatrix(AsEngine<Matrix4x4f>(&aligned));
}
} // namespace NuvroEngine

// Pairs each field's script name with its member. A field added to the struct needs a line here as
// well to be known by name.
NUVRO_SCRIPT_STRUCT(NuvroEngine::Internal_DrawTextureArguments, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Internal_DrawTextureArguments")
{
    using NuvroEngine::Internal_DrawTextureArguments;
    c.Field("screenRect", &Internal_DrawTextureArguments::screenRect);
    c.Field("sourceRect", &Internal_DrawTextureArguments::sourceRect);
    c.Field("leftBorder", &Internal_DrawTextureArguments::leftBorder);
    c.Field("rightBorder", &Internal_DrawTextureArguments::rightBorder);
    c.Field("topBorder", &Internal_DrawTextureArguments::topBorder);
    c.Field("bottomBorder", &Internal_DrawTextureArguments::bottomBorder);
    c.Field("color", &Internal_DrawTextureArguments::color);
    c.Field("borderWidths", &Internal_DrawTextureArguments::borderWidths);
    c.Field("cornerRadii", &Internal_DrawTextureArguments::cornerRadii);
    c.Field("pass", &Internal_DrawTextureArguments::pass);
    c.Field("texture", &Internal_DrawTextureArguments::texture);
    c.Field("material", &Internal_DrawTextureArguments::material);
}
// The empty bodies register the three classes by name alone; no method of theirs is listed.
NUVRO_SCRIPT_CLASS(NuvroEngine::Graphics, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Graphics") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::GL, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "GL") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::Gizmos, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Gizmos") {}
