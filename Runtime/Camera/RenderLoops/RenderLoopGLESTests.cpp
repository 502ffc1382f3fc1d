// One camera cleared, and one lit cube drawn by the forward loop, through the OpenGL ES
// device and read back. Skips without an EGL device on the machine, and under the thread
// checker: the software rasteriser's threads are not instrumented and its fence wait reads
// the fence outside its lock, so the checker reports races inside the driver between two
// read-backs. Nothing here runs on several threads of ours (render jobs run inline on the
// recording device), so the other builds cover these tests fully.

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "Platform/EGL/EGLContext.h"
#include "Runtime/Camera/BuiltinVectorSlots.h"
#include "Runtime/Camera/CameraRenderTestFixture.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoopPasses.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RecordingRenderLoopPasses.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/ApiGLESExtensions.h"
#include "Runtime/GfxDevice/opengles/GLESDeviceTestSupport.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Memory/MemoryManager.h"

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
// Clang reports the checker through __has_feature, tested in a nested #if because a compiler
// without it could not parse the call; GCC defines __SANITIZE_THREAD__ instead and is handled
// below.
#define CAMERA_GLES_TESTS_UNDER_THREAD_CHECKER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__) && !defined(CAMERA_GLES_TESTS_UNDER_THREAD_CHECKER)
#define CAMERA_GLES_TESTS_UNDER_THREAD_CHECKER 1
#endif

namespace
{
// Runs the camera loops on a real OpenGL ES device. A test calls MakeTargetCamera, renders, then
// reads the bound target back. SetUp may stop early, so TearDown uses glesDevice to tell how far
// it got.
class CameraGLESReadbackTest : public CameraRenderTest
{
protected:
    void SetUp() override
    {
        CameraRenderTest::SetUp();
#if defined(CAMERA_GLES_TESTS_UNDER_THREAD_CHECKER)
        GTEST_SKIP() << "The software rasteriser's own threads race under the thread checker; read-backs run in the other builds";
#endif
        // GTEST_SKIP returns from SetUp, so glesDevice stays null and nothing below is installed.
        if (!HasGLDevice())
            GTEST_SKIP() << "No EGL device with an OpenGL ES 3 context on this machine; skipping the read-back";
        ResetGraphicsCaps();
        ResetGraphicsCapsGLES();
        ResetGfxDeviceServices();
        InstallGfxDeviceGLES();
        {
            // The capture's scope ends with the creation call, so later messages are logged as
            // usual.
            LogCapture creation;
            glesDevice = CreateRealGfxDevice(kGfxRendererOpenGLES3x);
        }
        ASSERT_NE(glesDevice, nullptr);
        SetRealGfxDevice(glesDevice);
        SetGfxDevice(glesDevice);
        // The loops go in after the device is current. The recording passes draw nothing, so a
        // test that wants geometry must install others.
        InstallCameraRenderLoops();
        SetRenderLoopPasses(&passes);
    }
    void TearDown() override
    {
        // A null device means SetUp skipped or creation failed, so just the base fixture has
        // anything to undo.
        if (glesDevice != nullptr)
        {
            // Back to the main framebuffer before the target goes.
            RenderTargetSetup setup;
            setup.color[0] = glesDevice->GetBackBufferColorSurface().object;
            setup.depth = glesDevice->GetBackBufferDepthSurface().object;
            setup.colorCount = 1;
            glesDevice->SetRenderTargets(setup);
            glesDevice->DestroyRenderSurface(color);
            // The slot may point at this fixture's own passes member, so it is cleared before the
            // fixture is destroyed.
            SetRenderLoopPasses(nullptr);
            UninstallCameraRenderLoops();
            // The base teardown runs while the device still exists. The real device slot is then
            // emptied before the delete, so it never holds a dangling pointer.
            CameraRenderTest::TearDown();
            SetRealGfxDevice(nullptr);
            delete glesDevice;
            glesDevice = nullptr;
            SetCurrentNativeContextFunc(nullptr);
            ResetGfxDeviceServices();
            ResetGraphicsCapsGLES();
            ResetGraphicsCaps();
            ClearExtensionBits();
            ClearCurrentContext();
            return;
        }
        CameraRenderTest::TearDown();
    }

    // A camera that clears to the colour in a square colour surface of the size; null when
    // the device makes no surface.
    Camera* MakeTargetCamera(int size, const ColorRGBAf& background)
    {
        s_ScreenSize = Vector2f(float(size), float(size));
        // Kept in the member rather than a local: the lit cube test binds it directly and TearDown
        // destroys it.
        color = glesDevice->CreateRenderColorSurface(glesDevice->CreateTextureID(), size, size, 1, 1, kTexDim2D, 8, 0);
        if (!color.IsValid())
            return nullptr;
        Camera* camera = MakeRenderCamera();
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetBackgroundColor(background);
        // The depth handle is empty, so nothing is depth tested and draw order decides what is
        // seen.
        camera->SetTargetBuffers(color, RenderSurfaceHandle());
        return camera;
    }

    GfxDevice* glesDevice = nullptr;
    RenderSurfaceHandle color;
    RecordingRenderLoopPasses passes;
};

TEST_F(CameraGLESReadbackTest, ACameraClearsItsTargetToTheBackgroundColour)
{
    constexpr int kSize = 4;
    ASSERT_NE(MakeTargetCamera(kSize, ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f)), nullptr);
    // Takes the whole route through the installed camera loops. With recording passes the clear is
    // all that reaches the target.
    GetRenderManager()->RenderCameras(0);
    ASSERT_FALSE(passes.log.empty()) << "the camera rendered";

    const std::vector<uint8_t> pixels = ReadGLESTestPixels(*glesDevice, kSize, kSize);
    // Without this check an empty read-back would let the loop below pass without comparing
    // anything.
    ASSERT_FALSE(pixels.empty());
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        EXPECT_EQ(pixels[i], 255);
        // 0.5 * 255 is 127.5, which a driver may store as 127 or 128; the tolerance accepts both.
        EXPECT_NEAR(pixels[i + 1], 128, 1);
        EXPECT_EQ(pixels[i + 2], 0);
        EXPECT_EQ(pixels[i + 3], 255);
    }
}
} // namespace

namespace
{
// A cube drawn by raw GL from its node's draw: position and normal per vertex, lit by the
// main light the forward loop put into the built-in values.
const char* const kLitCubeVertex = R"(#version 300 es
in vec3 in_POSITION0;
in vec3 in_NORMAL0;
uniform mat4 worldViewProjection;
out vec3 normal;
void main()
{
    normal = in_NORMAL0;
    gl_Position = worldViewProjection * vec4(in_POSITION0, 1.0);
}
)";

// GLSL ES gives fragment floats no default precision, hence the precision line. The max keeps
// faces turned away from the light at black instead of a negative value.
const char* const kLitCubeFragment = R"(#version 300 es
precision highp float;
in vec3 normal;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
out vec4 result;
void main()
{
    float lambert = max(0.0, dot(normalize(normal), _WorldSpaceLightPos0.xyz));
    result = vec4(_LightColor0.rgb * lambert, 1.0);
}
)";

// What DrawLitCube needs beyond its arguments. The node's draw is a plain function with no user
// pointer, so it finds this through s_LitCube.
struct LitCube
{
    ApiLayerGLES* api = nullptr;
    GLuint program = 0;
    GLuint vertices = 0;
    Matrix4x4f viewProjection;
    // Lets the test tell a cube that was never drawn from one that was drawn black.
    int draws = 0;
};
// Points at a local of the running test, so it is valid just between that test's assignment and
// its reset to null.
LitCube* s_LitCube = nullptr;

// The cube's faces as two triangles each (position, normal); the face towards -z, which
// the camera sees, comes last, so without a depth buffer it covers the others.
std::vector<float> LitCubeVertices()
{
    const float faces[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<float> out;
    for (const float* n : faces)
    {
        // Two axes across the face.
        const Vector3f normal(n[0], n[1], n[2]);
        // u must not be parallel to the normal, or the cross product would be zero and the face
        // would collapse. For normal (0, 0, -1), u is (1, 0, 0), v is (0, -1, 0) and the first
        // corner is (-0.5, 0.5, -0.5).
        const Vector3f u = std::fabs(normal.x) > 0.5f ? Vector3f(0, 1, 0) : Vector3f(1, 0, 0);
        const Vector3f v = Cross(normal, u);
        const Vector3f corners[4] = {normal * 0.5f - u * 0.5f - v * 0.5f, normal * 0.5f + u * 0.5f - v * 0.5f, normal * 0.5f + u * 0.5f + v * 0.5f,
                                     normal * 0.5f - u * 0.5f + v * 0.5f};
        // Both triangles share the diagonal from corner 0 to corner 2. Each vertex is six floats,
        // so the cube comes to 6 * 6 = 36 vertices and 216 floats.
        for (int index : {0, 1, 2, 0, 2, 3})
            for (const Vector3f& value : {corners[index], normal})
                out.insert(out.end(), {value.x, value.y, value.z});
    }
    return out;
}

void DrawLitCube(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t, int)
{
    LitCube& cube = *s_LitCube;
    ApiLayerGLES& api = *cube.api;
    // Read at draw time, so the shader sees the light values the forward loop has set for this
    // pass, not ones supplied by the test.
    const BuiltinShaderParams& builtins = GetGfxDevice().GetBuiltinParams();
    const BuiltinVectorSlots& slots = GetBuiltinVectorSlots();
    Matrix4x4f worldViewProjection;
    // The node's transform is the right-hand factor, so it is applied to a vertex first, then the
    // camera's view and projection.
    MultiplyMatrices4x4(cube.viewProjection, queue.nodes[nodeIndex].localToWorld, worldViewProjection);
    api.UseProgram(cube.program);
    api.glUniformMatrix4fv(api.glGetUniformLocation(cube.program, "worldViewProjection"), 1, GL_FALSE, worldViewProjection.GetPtr());
    api.glUniform4fv(api.glGetUniformLocation(cube.program, "_WorldSpaceLightPos0"), 1, builtins.vectors[slots.worldSpaceLightPos0]);
    api.glUniform4fv(api.glGetUniformLocation(cube.program, "_LightColor0"), 1, builtins.vectors[slots.lightColor0]);
    api.SetCullMode(0);
    // A vertex array made for this one draw holds the attribute setup, and is unbound before it is
    // deleted below.
    GLESContextObject vertexArray = api.GenVertexArray();
    api.BindVertexArray(vertexArray);
    // The stride of 24 bytes is six floats, with the position at 0 and the normal at 12. Locations
    // 0 and 1 must match the names bound before the program is linked.
    api.SetVertexAttribute(0, cube.vertices, 0, 3, 24, 0);
    api.SetVertexAttribute(1, cube.vertices, 0, 3, 24, 12);
    api.DrawArrays(0, 0, 36, 1);
    api.DisableVertexAttribute(0);
    api.DisableVertexAttribute(1);
    api.BindVertexArray(GLESContextObject{0, api.GetContextHandle()});
    api.DeleteVertexArray(vertexArray);
    api.UseProgram(0);
    ++cube.draws;
}
} // namespace

// Builds the snapshot and context by hand and calls the forward loop directly, instead of going
// through RenderCameras, so the test itself must bind the target, set the viewport and fill in the
// camera values.
TEST_F(CameraGLESReadbackTest, AForwardBaseCubeIsLitByTheMainDirectionalLight)
{
    constexpr int kSize = 8;
    Camera* camera = MakeTargetCamera(kSize, ColorRGBAf(0, 0, 0, 1));
    ASSERT_NE(camera, nullptr);
    RenderTargetSetup setup;
    setup.color[0] = color.object;
    setup.colorCount = 1;
    glesDevice->SetRenderTargets(setup);
    glesDevice->SetViewport(RectInt{0, 0, kSize, kSize});
    SetRenderLoopPasses(&GetForwardRenderLoopPasses());

    // The cast holds because SetUp created the device as kGfxRendererOpenGLES3x.
    ApiLayerGLES& api = static_cast<GfxDeviceGLES*>(glesDevice)->GetApi();
    LitCube cube;
    cube.api = &api;
    cube.program = api.glCreateProgram();
    for (const auto& [stage, text] : {std::pair<int, const char*>{kGlslStageVertex, kLitCubeVertex}, {kGlslStageFragment, kLitCubeFragment}})
    {
        GLuint shader = CompileGlslShader(api, stage, text);
        ASSERT_TRUE(CheckGlslCompileStatus(api, shader)) << text;
        api.glAttachShader(cube.program, shader);
        // GL keeps an attached shader alive until its program lets go of it, so deleting it here
        // does not harm the link.
        DeleteGlslShader(api, shader);
    }
    // Attribute locations take effect at link time, so both must be bound before glLinkProgram.
    api.glBindAttribLocation(cube.program, 0, "in_POSITION0");
    api.glBindAttribLocation(cube.program, 1, "in_NORMAL0");
    api.glLinkProgram(cube.program);
    ASSERT_TRUE(CheckGlslLinkStatus(api, cube.program));
    const std::vector<float> vertices = LitCubeVertices();
    cube.vertices = api.CreateBuffer(kGLESBufferVertex, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
    MultiplyMatrices4x4(camera->GetProjectionMatrix(), camera->GetWorldToCameraMatrix(), cube.viewProjection);
    s_LitCube = &cube;

    // A directional light shining forward and down: towards the light is (0, 0.6, -0.8),
    // so the face the camera sees (normal (0, 0, -1)) gets 0.8 of the light's colour.
    SharedLightData* light = new SharedLightData();
    light->type = kLightDirectional;
    // The third axis is the direction the light shines. The second is at right angles to it: 0.8 *
    // -0.6 + 0.6 * 0.8 = 0.
    light->lightToWorld.SetOrthoNormalBasis(Vector3f(1, 0, 0), Vector3f(0, 0.8f, 0.6f), Vector3f(0, -0.6f, 0.8f));
    light->shaderData.color = Vector4f(1.0f, 0.5f, 0.25f, 1.0f);

    // The camera's snapshot: the cube's node one unit box five units ahead, the light as the main light.
    alignas(8) static char s_CubeShader[8];
    // Just an address used as a key into the fixture's tables; there is no Shader object behind
    // it, so it must not be dereferenced.
    Shader* shader = reinterpret_cast<Shader*>(s_CubeShader);
    SharedMaterialData* material = new SharedMaterialData();
    materials.loopMaterials[material].shader = shader;
    // A single ForwardBase pass, which is why exactly one draw is expected later.
    materials.loopShaders[shader] = TestLoopShader::Forward({kLightModeForwardBase});
    SharedCameraRenderData* data = NuvroNew<SharedCameraRenderData>(kMemTempJobAlloc);
    data->mainQueue.nodes.resize(1);
    data->mainQueue.filledCount = 1;
    RenderNode& node = data->mainQueue.nodes[0];
    RenderNodeMaterialEntry entry{AcquireSharedMaterialData(material), -1};
    node.materialCount = 1;
    node.materialEntries = &entry;
    // Centre and half size: the box spans z 4.5 to 5.5, matching the unit cube moved by
    // localToWorld.
    node.worldAABB = AABB(Vector3f(0, 0, 5), Vector3f(0.5f, 0.5f, 0.5f));
    node.localToWorld.SetTranslate(Vector3f(0, 0, 5));
    node.draw = &DrawLitCube;
    node.mesh = nullptr;
    SetupDirectionalActiveLight(*light, data->lights.Append());
    data->lights.hasMainLight = 1;
    data->lights.numDirLights = 1;
    // Two equal offsets bound an empty range for node 0: it has no lights of its own besides the
    // main one.
    data->objectLights.offsets.push_back(0);
    data->objectLights.offsets.push_back(0);
    RenderLoopContext* slot = nullptr;
    RenderLoopContext* context = CreateRenderLoopContext(*camera, *data, slot);
    // The context took its own reference, so dropping the creator's leaves the snapshot alive
    // until the context is released.
    data->Release();
    // Set before the lists are built, because sort distances are computed from the context.
    context->viewMatrix = camera->GetWorldToCameraMatrix();
    context->cameraPosition = camera->GetPosition();
    BuildRenderObjectLists(*context, nullptr, 0);
    node.materialEntries = &entry;
    CullResults results;
    DoForwardShaderRenderLoop(*context, context->opaque, &results, true, false, true, 0);
    EXPECT_EQ(cube.draws, 1);

    const std::vector<uint8_t> pixels = ReadGLESTestPixels(*glesDevice, kSize, kSize);
    ASSERT_FALSE(pixels.empty());
    // Row 4, column 4 at four bytes a pixel, so byte (4 * 8 + 4) * 4 = 144.
    const uint8_t* centre = &pixels[size_t((kSize / 2) * kSize + kSize / 2) * 4];
    // 0.8 * 255 = 204; green and blue follow as 0.4 * 255 = 102 and 0.2 * 255 = 51.
    EXPECT_NEAR(centre[0], 204, 1) << "0.8 of red 1";
    EXPECT_NEAR(centre[1], 102, 1) << "0.8 of green 0.5";
    EXPECT_NEAR(centre[2], 51, 1) << "0.8 of blue 0.25";
    const uint8_t* corner = &pixels[0];
    EXPECT_EQ(corner[0], 0) << "the background around the cube";

    // The last reference: this frees the context and drops its hold on the snapshot, before the
    // material and light that the snapshot refers to go.
    slot->Release();
    delete material;
    light->Release();
    // GL objects must go while the device still exists, so they are deleted here, ahead of
    // TearDown.
    api.DeleteBuffer(cube.vertices);
    DeleteGlslProgram(api, cube.program);
    s_LitCube = nullptr;
}
