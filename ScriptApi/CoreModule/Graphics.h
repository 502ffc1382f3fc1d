#pragma once
// The static script classes of immediate drawing: Graphics draws meshes and textures at
// once and copies textures through materials, GL batches coloured vertices between Begin
// and End, and Gizmos takes debug drawing, which the player accepts and ignores. Every
// member forwards to the engine's drawing calls.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/Texture.h"

namespace NuvroEngine
{
class Camera;
class Mesh;
class RenderTexture;

// What the immediate-mode GUI hands the engine to draw one texture: the engine's record.
struct Internal_DrawTextureArguments
{
    Rect screenRect;
    Rect sourceRect;
    int32_t leftBorder;
    int32_t rightBorder;
    int32_t topBorder;
    int32_t bottomBorder;
    Color color;
    Vector4 borderWidths;
    Vector4 cornerRadii;
    int32_t pass;
    Ref<Texture> texture;
    Ref<Material> material;
};

class Graphics : public ScriptRuntime::Object
{
public:
    // The most instances one instanced draw takes, as the engine reports it.
    static int32_t kMaxDrawMeshInstanceCount();
    // A missing or destroyed mesh raises ArgumentNullException "mesh".
    static void DrawMeshNow(Mesh* mesh, Vector3 position, Quaternion rotation, int32_t materialIndex);
    static void DrawMeshNow(Mesh* mesh, Matrix4x4 matrix, int32_t materialIndex);
    static void Internal_DrawTexture(Internal_DrawTextureArguments* arguments);
    static void Blit(Texture* source, RenderTexture* dest);
    // Every pass of the material when no pass is given.
    static void Blit(Texture* source, RenderTexture* dest, Material* mat, int32_t pass = -1);
};

class GL : public ScriptRuntime::Object
{
public:
    static constexpr int32_t LINES = 1;
    static constexpr int32_t LINE_STRIP = 2;
    static constexpr int32_t TRIANGLES = 4;
    static constexpr int32_t TRIANGLE_STRIP = 5;
    static constexpr int32_t QUADS = 7;

    static void Vertex3(float x, float y, float z);
    static void ImmediateColor(float r, float g, float b, float a);
    // The components pass unclamped.
    static void Color(NuvroEngine::Color c);
    static void Begin(int32_t mode);
    static void End();
    static void ClearWithSkybox(bool clearDepth, Camera* camera);
};

class Gizmos : public ScriptRuntime::Object
{
public:
    static void DrawLine(Vector3 from, Vector3 to);
    static void DrawRay(Vector3 from, Vector3 direction);
    static void DrawWireSphere(Vector3 center, float radius);
    static void DrawSphere(Vector3 center, float radius);
    static void DrawWireCube(Vector3 center, Vector3 size);
    static void DrawCube(Vector3 center, Vector3 size);
    static NuvroEngine::Color color();
    static void set_color(NuvroEngine::Color value);
    static void set_matrix(Matrix4x4 value);
};
} // namespace NuvroEngine
