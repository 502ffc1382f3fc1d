// A cube's shadow map rendered through the OpenGL ES device (Mesa's software rasteriser,
// off-screen) and sampled by a plane under it: the plane is dark below the cube and lit
// beside it, with one cascade and with four. Skips without an EGL device on the machine
// and under the thread checker, whose reports inside the driver are not ours (nothing here
// runs on several threads: render jobs run inline).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "Platform/EGL/EGLContext.h"
#include "Runtime/Camera/CameraRenderTestFixture.h"
#include "Runtime/Camera/ScriptableCullingParameters.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/ApiGLESExtensions.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Shadows/ShadowMapRendering.h"
#include "Runtime/Graphics/Shadows/ShadowProjection.h"
#include "Runtime/Graphics/Shadows/ShadowSetup.h"
#include "Runtime/Graphics/Shadows/ShadowTestSupport.h"
#include "Runtime/Logging/LogCapture.h"

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
// Set through Clang's feature query; GCC reports the same checker through __SANITIZE_THREAD__
// instead.
#define SHADOW_GLES_TESTS_UNDER_THREAD_CHECKER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__) && !defined(SHADOW_GLES_TESTS_UNDER_THREAD_CHECKER)
// The extra test in the condition keeps a compiler that answers both ways from defining the macro
// twice.
#define SHADOW_GLES_TESTS_UNDER_THREAD_CHECKER 1
#endif

namespace
{
const char* const kCasterVertex = R"(#version 300 es
in vec3 in_POSITION0;
uniform mat4 worldViewProjection;
void main()
{
    gl_Position = worldViewProjection * vec4(in_POSITION0, 1.0);
}
)";

// The colour is a constant because the plane samples only the map's depth, which the rasteriser
// writes by itself.
const char* const kCasterFragment = R"(#version 300 es
precision highp float;
out vec4 result;
void main()
{
    result = vec4(1.0);
}
)";

// The plane looks its point up in the cascade its depth below the camera falls in.
const char* const kReceiverVertex = R"(#version 300 es
in vec3 in_POSITION0;
uniform mat4 viewProjection;
out vec3 world;
void main()
{
    world = in_POSITION0;
    gl_Position = viewProjection * vec4(in_POSITION0, 1.0);
}
)";

// The cascade index is the number of far distances the depth has passed. The camera is 8 up and
// the plane at y = 0, so every pixel has depth 8; three passed distances give index 3, the last of
// the four matrices. The lookup compares coord.z with the stored depth and returns how lit the
// point is, not the depth itself.
const char* const kReceiverFragment = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec3 world;
uniform mat4 worldToShadow[4];
uniform vec4 splitsFar;
uniform vec4 cameraHeight;
uniform sampler2DShadow shadowMap;
out vec4 result;
void main()
{
    float depth = cameraHeight.x - world.y;
    int cascade = int(depth > splitsFar.x) + int(depth > splitsFar.y) + int(depth > splitsFar.z);
    vec4 coord = worldToShadow[cascade] * vec4(world, 1.0);
    float lit = texture(shadowMap, coord.xyz / coord.w);
    result = vec4(lit, lit, lit, 1.0);
}
)";

// RenderNode::draw is a plain function pointer and cannot carry the fixture, so DrawShadowCube
// finds its GL objects here through s_ShadowScene.
struct ShadowScene
{
    ApiLayerGLES* api = nullptr;
    GLuint casterProgram = 0;
    GLuint cube = 0;
    int casterDraws = 0;
};
// Points at the running fixture's scene from the end of SetUp to TearDown; a caster drawn outside
// that span would dereference null.
ShadowScene* s_ShadowScene = nullptr;

// A unit cube as 12 triangles.
std::vector<float> ShadowCubeVertices()
{
    const float faces[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<float> out;
    for (const float* n : faces)
    {
        const Vector3f normal(n[0], n[1], n[2]);
        // Any axis not parallel to the normal will do for u. For the normal (0, 1, 0), u is (1, 0,
        // 0) and v is (0, 0, -1), so the first corner is (-0.5, 0.5, 0.5).
        const Vector3f u = std::fabs(normal.x) > 0.5f ? Vector3f(0, 1, 0) : Vector3f(1, 0, 0);
        const Vector3f v = Cross(normal, u);
        const Vector3f corners[4] = {normal * 0.5f - u * 0.5f - v * 0.5f, normal * 0.5f + u * 0.5f - v * 0.5f, normal * 0.5f + u * 0.5f + v * 0.5f,
                                     normal * 0.5f - u * 0.5f + v * 0.5f};
        // Two triangles share the diagonal from corner 0 to corner 2. Six faces of six vertices
        // give the 36 that DrawShadowCube draws.
        for (int index : {0, 1, 2, 0, 2, 3})
            out.insert(out.end(), {corners[index].x, corners[index].y, corners[index].z});
    }
    return out;
}

// The caster's draw: the cube with the shadow camera the map rendering set on the device.
void DrawShadowCube(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t, int)
{
    ShadowScene& scene = *s_ShadowScene;
    ApiLayerGLES& api = *scene.api;
    GfxDevice& device = GetGfxDevice();
    // Set before BeforeDrawCall, so that the state it passes to GL includes this one.
    device.SetDepthState(device.CreateDepthState(GfxDepthState{true, 4}));
    // The device's state reaches GL at its next draw; this draw is the test's own.
    device.BeforeDrawCall();
    Matrix4x4f viewProjection, worldViewProjection;
    MultiplyMatrices4x4(device.GetDeviceProjectionMatrix(), device.GetViewMatrix(), viewProjection);
    // The point is multiplied on the right, so it goes through localToWorld first, then the view,
    // then the projection.
    MultiplyMatrices4x4(viewProjection, queue.nodes[nodeIndex].localToWorld, worldViewProjection);
    api.UseProgram(scene.casterProgram);
    // GL_FALSE sends the matrix untransposed: its memory must already be in GL's column order.
    api.glUniformMatrix4fv(api.glGetUniformLocation(scene.casterProgram, "worldViewProjection"), 1, GL_FALSE, worldViewProjection.GetPtr());
    api.SetCullMode(0);
    api.Enable(kGLESCapDepthTest);
    // A vertex array of its own keeps the attribute set-up out of whichever one the device has
    // bound; it is unbound and deleted after the draw.
    GLESContextObject vertexArray = api.GenVertexArray();
    api.BindVertexArray(vertexArray);
    // Slot 0 is where LinkProgram binds in_POSITION0; three 4-byte floats make the 12-byte stride.
    api.SetVertexAttribute(0, scene.cube, 0, 3, 12, 0);
    api.DrawArrays(0, 0, 36, 1);
    api.DisableVertexAttribute(0);
    api.BindVertexArray(GLESContextObject{0, api.GetContextHandle()});
    api.DeleteVertexArray(vertexArray);
    api.UseProgram(0);
    ++scene.casterDraws;
}

// Compiles both stages and links them. Failures are recorded without stopping, so a program name
// comes back even then; the caller owns it and frees it with DeleteGlslProgram.
GLuint LinkProgram(ApiLayerGLES& api, const char* vertex, const char* fragment)
{
    GLuint program = api.glCreateProgram();
    for (const auto& [stage, text] : {std::pair<int, const char*>{kGlslStageVertex, vertex}, {kGlslStageFragment, fragment}})
    {
        GLuint shader = CompileGlslShader(api, stage, text);
        EXPECT_TRUE(CheckGlslCompileStatus(api, shader)) << text;
        api.glAttachShader(program, shader);
        // GL keeps a deleted shader alive while it is attached, so it goes away with the program.
        DeleteGlslShader(api, shader);
    }
    // A bound location takes effect only at the next link, so this must stay ahead of
    // glLinkProgram.
    api.glBindAttribLocation(program, 0, "in_POSITION0");
    api.glLinkProgram(program);
    EXPECT_TRUE(CheckGlslLinkStatus(api, program));
    return program;
}

// Puts a real OpenGL ES device under the camera fixture for the length of one test. SetUp and
// TearDown mirror each other, and a null glesDevice tells TearDown that SetUp stopped early.
class ShadowMapGLESTest : public CameraRenderTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        CameraRenderTest::RegisterMoreTestClasses();
        RegisterRenderTextureClass();
    }
    void SetUp() override
    {
        // Runs before either skip, because gtest calls TearDown after a skipped SetUp too and the
        // base part must then have something to undo.
        CameraRenderTest::SetUp();
#if defined(SHADOW_GLES_TESTS_UNDER_THREAD_CHECKER)
        GTEST_SKIP() << "The software rasteriser's own threads race under the thread checker; read-backs run in the other builds";
#endif
        if (!HasGLDevice())
            GTEST_SKIP() << "No EGL device with an OpenGL ES 3 context on this machine; skipping the read-back";
        ResetGraphicsCaps();
        ResetGraphicsCapsGLES();
        ResetGfxDeviceServices();
        InstallGfxDeviceGLES();
        {
            // The inner scope limits the log capture to the device's creation.
            LogCapture creation;
            glesDevice = CreateRealGfxDevice(kGfxRendererOpenGLES3x);
        }
        ASSERT_NE(glesDevice, nullptr);
        SetRealGfxDevice(glesDevice);
        SetGfxDevice(glesDevice);
        // The map that RenderShadowMap returns is handed back to this pool in RenderScene.
        SetRenderBufferManager(&pool);
        // Points into the device, so it must not be used once TearDown has deleted that.
        api = &static_cast<GfxDeviceGLES*>(glesDevice)->GetApi();
        scene.api = api;
        scene.casterProgram = LinkProgram(*api, kCasterVertex, kCasterFragment);
        const std::vector<float> cube = ShadowCubeVertices();
        scene.cube = api->CreateBuffer(kGLESBufferVertex, GLsizeiptr(cube.size() * sizeof(float)), cube.data(), GL_STATIC_DRAW);
        s_ShadowScene = &scene;
        materials.loopShaders[CasterShader()] = TestLoopShader::Forward({8});
        material = new SharedMaterialData();
        materials.loopMaterials[material].shader = CasterShader();
    }
    void TearDown() override
    {
        if (glesDevice != nullptr)
        {
            // The back buffer becomes the target again before the pool is emptied, so the device
            // is not left rendering into a surface that is being destroyed.
            RenderTargetSetup setup;
            setup.color[0] = glesDevice->GetBackBufferColorSurface().object;
            setup.depth = glesDevice->GetBackBufferDepthSurface().object;
            setup.colorCount = 1;
            glesDevice->SetRenderTargets(setup);
            RenderTexture::SetActive(nullptr);
            pool.Cleanup();
            SetRenderBufferManager(nullptr);
            // GL objects have to go while the device and its context still exist.
            api->DeleteBuffer(scene.cube);
            DeleteGlslProgram(*api, scene.casterProgram);
            s_ShadowScene = nullptr;
            delete material;
            // The base fixture is taken down with the device still alive; only then is the device
            // unregistered and deleted.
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
    // A made-up address that serves as a key into the material tables. It points at no object and
    // must never be dereferenced.
    static Shader* CasterShader() { return reinterpret_cast<Shader*>(uintptr_t(0x5000)); }

    // A camera 8 units above the plane looking straight down on it.
    static ShadowCullData DownwardCamera()
    {
        ShadowCullData data = MakeShadowTestCamera(Vector3f(0, 8, -4), 60, 0.3f, 20, 15);
        // The camera looks along its negative z axis: with z at (0, 1, 0) it faces straight down,
        // and the top of the image points to world -z.
        data.cameraToWorld.SetPositionAndOrthoNormalBasis(Vector3f(0, 8, -4), Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0));
        Matrix4x4f worldToCamera;
        Matrix4x4f::InvertGeneral(data.cameraToWorld, worldToCamera);
        // These matrices depend on cameraToWorld, so they are rebuilt after the basis is replaced;
        // the planes below are in turn taken from worldToClip.
        MultiplyMatrices4x4(data.projection, worldToCamera, data.worldToClip);
        Matrix4x4f::InvertGeneral(data.worldToClip, data.clipToWorld);
        data.cullingMatrix = data.worldToClip;
        data.shadowClipToWorld = data.clipToWorld;
        // Real frustum planes: split culling sweeps each caster along the light until it
        // leaves them.
        ExtractProjectionPlanes(data.worldToClip, data.frustumPlanes);
        std::copy(data.frustumPlanes, data.frustumPlanes + 6, data.cullingPlanes);
        return data;
    }

    // Renders the cube's map with the cascades and samples it on the plane; the plane's
    // pixels, size x size, read back.
    std::vector<uint8_t> RenderScene(int cascades, int mapSize, int size)
    {
        SharedLightData* light = MakeShadowTestLight(kLightDirectional, Vector3f(0, 20, -4));
        const ShadowCullData camera = DownwardCamera();
        // The bounds take in the whole plane at y = 0 and the cube, whose top is at 1.5.
        ShadowMapJobHeader* header = MakeShadowTestHeader(light, camera, MinMaxAABB(Vector3f(-6, -0.1f, -10), Vector3f(6, 2, 2)), mapSize, cascades);
        EXPECT_TRUE(ChooseShadowMapFormat(*header));
        ShadowCascadeSettings settings;
        settings.cascades = cascades;
        settings.split4 = Vector3f(0.067f, 0.2f, 0.467f);
        settings.nearClip = camera.cameraNear;
        settings.shadowDistance = camera.shadowDistance;
        EXPECT_EQ(ComputeShadowCascadeSplits(settings, header->splitDistances, header->splitFractions), cascades);
        RenderNodeQueue& queue = header->queue;
        queue.nodes.resize(1);
        queue.filledCount = 1;
        RenderNode& node = queue.nodes[0];
        // Must agree with the translation below: the unit cube centred at y = 1 spans 0.5 to 1.5
        // and so hovers half a unit above the plane.
        node.worldAABB = AABB(Vector3f(0, 1, -4), Vector3f(0.5f, 0.5f, 0.5f));
        node.localToWorld.SetTranslate(Vector3f(0, 1, -4));
        node.materialCount = 1;
        node.materials = AcquireSharedMaterialData(material);
        node.draw = &DrawShadowCube;
        node.data.flags = 1u | (1u << 6);
        // Called directly instead of being scheduled, so the splits and matrices are ready on the
        // next line without a fence.
        ShadowProjectionJob(*header);
        EXPECT_EQ(header->splitCount, cascades);
        ShaderPassContext context;
        RenderTexture* map = RenderShadowMap(*header, context, 0);
        EXPECT_NE(map, nullptr);
        EXPECT_GE(scene.casterDraws, 1) << "the cube was drawn into the map";
        // 0xCD is 205, so pixels that were never written cannot pass for shadow, which has to be
        // below 64.
        std::vector<uint8_t> pixels(size_t(size) * size * 4, 0xCD);
        if (map != nullptr)
        {
            // The plane is drawn into a framebuffer of the test's own, beside the device's
            // passes, and read straight back.
            GLint previous = 0;
            // Kept so that the binding found here can be put back after the read.
            api->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
            GLuint framebuffer = 0, target = 0;
            api->glGenFramebuffers(1, &framebuffer);
            api->glGenTextures(1, &target);
            api->glBindTexture(GL_TEXTURE_2D, target);
            api->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            api->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            api->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
            api->glViewport(0, 0, size, size);
            // A scissor left over from the map's passes could clip the plane, and this framebuffer
            // has no depth attachment.
            api->glDisable(GL_SCISSOR_TEST);
            api->glDisable(GL_DEPTH_TEST);
            DrawPlane(*header, camera, *map);
            api->glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            api->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
            api->glDeleteFramebuffers(1, &framebuffer);
            api->glDeleteTextures(1, &target);
            // The raw GL calls above changed state without the API layer's knowledge; with a stale
            // cache it could skip a change it still needs to make.
            api->InvalidateCache();
            pool.ReleaseTempBuffer(map);
        }
        // The header holds its own reference on the light, so the light's release below drops just
        // the one taken here.
        header->Release();
        light->Release();
        return pixels;
    }

    void DrawPlane(const ShadowMapJobHeader& header, const ShadowCullData& camera, RenderTexture& map)
    {
        GLuint program = LinkProgram(*api, kReceiverVertex, kReceiverFragment);
        // Two triangles covering x from -6 to 6 and z from -10 to 2, centred under the cube at (0,
        // -4). They are already in world space, so no model matrix is needed.
        const float plane[] = {-6, 0, -10, 6, 0, -10, 6, 0, 2, -6, 0, -10, 6, 0, 2, -6, 0, 2};
        GLuint vertices = api->CreateBuffer(kGLESBufferVertex, sizeof(plane), plane, GL_STATIC_DRAW);
        const GLuint texture = GLuint(uintptr_t(glesDevice->GetNativeTexturePointer(map.GetTextureID())));
        EXPECT_NE(texture, 0u) << "the map has a texture";
        api->UseProgram(program);
        api->glUniformMatrix4fv(api->glGetUniformLocation(program, "viewProjection"), 1, GL_FALSE, camera.worldToClip.GetPtr());
        // Uploads all four matrices from the first one's address, relying on the array being
        // contiguous and as long as the shader's.
        api->glUniformMatrix4fv(api->glGetUniformLocation(program, "worldToShadow"), 4, GL_FALSE, header.worldToShadow[0].GetPtr());
        // Entry 0 is where the first cascade begins, so the far ends start at entry 1.
        const float splits[4] = {header.splitDistances[1], header.splitDistances[2], header.splitDistances[3], header.splitDistances[4]};
        api->glUniform4fv(api->glGetUniformLocation(program, "splitsFar"), 1, splits);
        // Has to match the camera height in DownwardCamera, or the shader picks the wrong cascade.
        const float height[4] = {8.0f, 0.0f, 0.0f, 0.0f};
        api->glUniform4fv(api->glGetUniformLocation(program, "cameraHeight"), 1, height);
        api->glUniform1i(api->glGetUniformLocation(program, "shadowMap"), 0);
        api->glActiveTexture(GL_TEXTURE0);
        api->glBindTexture(GL_TEXTURE_2D, texture);
        // A sampler2DShadow lookup is defined only with comparison on. With GL_LEQUAL a point no
        // farther from the light than the stored depth gives 1, which is lit.
        api->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        api->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        // Nearest filtering keeps each lookup a single comparison, so a pixel comes out as 0 or
        // 255.
        api->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        api->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        api->SetCullMode(0);
        GLESContextObject vertexArray = api->GenVertexArray();
        api->BindVertexArray(vertexArray);
        api->SetVertexAttribute(0, vertices, 0, 3, 12, 0);
        api->DrawArrays(0, 0, 6, 1);
        api->DisableVertexAttribute(0);
        api->BindVertexArray(GLESContextObject{0, api->GetContextHandle()});
        api->DeleteVertexArray(vertexArray);
        api->UseProgram(0);
        api->DeleteBuffer(vertices);
        DeleteGlslProgram(*api, program);
    }

    GfxDevice* glesDevice = nullptr;
    ApiLayerGLES* api = nullptr;
    RenderBufferManager pool;
    ShadowScene scene;
    SharedMaterialData* material = nullptr;
};

TEST_F(ShadowMapGLESTest, TheCubesShadowFallsOnThePlaneUnderIt)
{
    for (int cascades : {1, 4})
    {
        constexpr int kSize = 32;
        const std::vector<uint8_t> pixels = RenderScene(cascades, cascades == 4 ? 1024 : 512, kSize);
        // The checks in the helpers do not stop the test, so it ends here before judging pixels
        // from a failed render.
        if (HasFailure())
            return;
        // Pixel (16, 16) lies next to the view axis, which meets the plane right below the cube.
        // The cube is not drawn in this image, so it cannot hide its shadow.
        const uint8_t* centre = &pixels[size_t((kSize / 2) * kSize + kSize / 2) * 4];
        // Pixel (3, 3) is about 0.78 of the way from the centre to the edge on both axes, well
        // outside the cube's footprint.
        const uint8_t* corner = &pixels[size_t(3 * kSize + 3) * 4];
        EXPECT_LT(centre[0], 64) << cascades << " cascades: the plane under the cube is in shadow";
        EXPECT_GT(corner[0], 192) << cascades << " cascades: the plane beside it is lit";
    }
}
} // namespace
