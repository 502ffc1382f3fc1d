/*
 * Checks which mesh or rectangle a light is drawn with, and when the bound depth is copied into a
 * texture. The mesh choice is tested as a plain function over a table of cases. The drawing tests
 * run on the camera fixture's device, which records its calls, so they clear the record, make one
 * call and count what arrived. State shared between tests, such as the graphics caps and the
 * render manager's current stack, is set up by hand and put back at the end.
 */
#include "Runtime/Camera/RenderLoops/DeferredLightVolumes.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Camera/CameraRenderTestFixture.h"
#include "Runtime/Camera/CameraStackRenderingState.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/GfxDevice/ImmediateMode.h"
#include "Runtime/GfxDevice/SinglePassStereoSupport.h"
#include "Runtime/Graphics/Lighting/SharedLightData.h"

namespace
{
// Both eyes get the same rectangle, and its height is the one dimension a case can vary, since the
// sphere choice depends on it.
ActiveLight LightOfType(int32_t type, float rectangleHeight = 0.1f)
{
    ActiveLight light;
    light.type = type;
    light.range = 4.0f;
    light.screenRects[0] = light.screenRects[1] = Rectf(0.25f, 0.25f, 0.5f, rectangleHeight);
    return light;
}

TEST(DeferredLightVolumes, PointLightsTakeTheFineSphereOnlyAboveAQuarterOfTheScreen)
{
    // The first two rows sit on either side of the threshold: 0.25 itself stays coarse, and
    // 0.2500001f is still distinct from 0.25 as a float, so it takes the fine sphere. The forced
    // row is tall enough for the fine sphere, which shows that forcing wins over the height.
    const struct
    {
        int32_t type;
        float height;
        bool forceQuad;
        const char* mesh;
    } cases[] = {
        {kLightPoint, 0.25f, false, "icosahedron.fbx"},
        {kLightPoint, 0.2500001f, false, "icosphere.fbx"},
        {kLightSpot, 0.9f, false, "pyramid.fbx"},
        {kLightDirectional, 0.1f, false, nullptr},
        {kLightPoint, 0.9f, true, nullptr},
        {kLightRectangle, 0.1f, false, nullptr},
    };
    for (const auto& c : cases)
    {
        const char* mesh = ChooseLightVolumeMesh(LightOfType(c.type, c.height), c.forceQuad);
        if (c.mesh == nullptr)
            EXPECT_EQ(mesh, nullptr) << c.type << " " << c.height;
        else
            EXPECT_STREQ(mesh, c.mesh) << c.type << " " << c.height;
    }
}

class DeferredLightQuadTest : public CameraRenderTest
{
};

// A light without a volume draws its rectangle just beyond the near plane: once in mono,
// once per eye (eye 0 first) in single-pass stereo, the active eye put back.
TEST_F(DeferredLightQuadTest, ADirectionalLightDrawsItsRectangleOncePerEyeJustBeyondTheNearPlane)
{
    Camera* camera = MakeRenderCamera();
    camera->SetNear(0.5f);
    const ActiveLight light = LightOfType(kLightDirectional);
    const Matrix4x4f identity(Matrix4x4f::IdentityTag{});
    for (int stereo : {kSinglePassStereoNone, kSinglePassStereoSideBySide})
    {
        device.SetSinglePassStereo(stereo);
        // The eyes are drawn with the values 1 and 2, so reading 3 afterwards shows that the
        // earlier value was put back.
        device.SetStereoActiveEye(3);
        device.ClearCalls();
        DrawLightVolume(device, *camera, light, Vector3f(0, 0, 0), identity, 1.0f, false, 0);
        EXPECT_EQ(device.CountCalls("ImmediateBegin"), stereo == kSinglePassStereoNone ? 1 : 2) << stereo;
        EXPECT_EQ(device.GetStereoActiveEye(), 3) << stereo;
        if (stereo == kSinglePassStereoNone)
        {
            // The immediate mode still holds the fourth corner's normal after the draw. Its z is
            // the ray depth, 0.5 * 1.001 = 0.5005, and the absolute value keeps the check
            // independent of the direction the camera looks along.
            EXPECT_NEAR(std::fabs(device.GetImmediateMode().GetCurrentVertex().normal[2]), 0.5f * 1.001f, 1e-5f) << "the last corner's ray";
        }
    }
    device.SetSinglePassStereo(kSinglePassStereoNone);
}

class DeferredDepthTextureTest : public CameraRenderTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        CameraRenderTest::RegisterMoreTestClasses();
        // The copy's target is a RenderTexture, so its class has to be registered in addition to
        // those of the camera fixture.
        RegisterRenderTextureClass();
    }
};

// Only the OpenGL ES 3 devices copy their depth into a texture of their own; the copy is
// the stack's built-in type 5, so a second light of the frame finds the same texture.
TEST_F(DeferredDepthTextureTest, OnlyOpenGLES3CopiesTheDepthIntoTheStacksTexture)
{
    RenderBufferManager pool;
    SetRenderBufferManager(&pool);
    // With every usage bit set no format counts as unsupported, so the outcome depends on the
    // renderer alone. The caps are reset to their defaults at the end.
    for (uint32_t& usage : GetGraphicsCaps().formatUsage)
        usage = ~0u;
    InstallCameraRenderTargetFunctions();
    Camera* camera = MakeRenderCamera();
    GetRenderManager()->SetCurrentCamera(camera);
    CameraStackRenderingState stack;
    stack.InitForCamera(*camera);
    GetRenderManager()->SetCurrentStackState(&stack);
    const struct
    {
        GfxDeviceRenderer renderer;
        bool created;
    } cases[] = {{kGfxRendererOpenGLES20, false}, {kGfxRendererMetal, false}, {kGfxRendererOpenGLES3x, true}, {GfxDeviceRenderer(17), true}};
    for (const auto& c : cases)
    {
        device.SetRenderer(c.renderer);
        device.ClearCalls();
        // A pointer that is not null and is never followed: finding null after a refusal proves
        // that the function cleared it.
        RenderTexture* texture = reinterpret_cast<RenderTexture*>(&stack);
        EXPECT_EQ(CreateDeferredDepthTexture(device, 2, texture), c.created) << c.renderer;
        EXPECT_EQ(texture != nullptr, c.created) << c.renderer;
        EXPECT_EQ(device.CountCalls("ResolveDepthIntoTexture"), c.created ? 1 : 0) << c.renderer;
        if (texture == nullptr)
            continue;
        EXPECT_STREQ(texture->GetName(), "Deferred Depth");
        EXPECT_EQ(texture->GetDepthFormat(), 2);
        EXPECT_EQ(stack.GetBuiltinRenderTexture(5), texture);
    }
    // The stack gives its targets back while the pool is still registered; the pool is cleaned up
    // and unregistered after that.
    stack.ReleaseStackTargets();
    GetRenderManager()->SetCurrentStackState(nullptr);
    GetRenderManager()->SetCurrentCamera(nullptr);
    pool.Cleanup();
    SetRenderBufferManager(nullptr);
    GetGraphicsCaps() = GraphicsCaps();
}
} // namespace
