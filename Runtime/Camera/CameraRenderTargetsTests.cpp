/*
 * Checks that render-texture code and cameras reach each other through the installed functions and
 * hooks, and that a camera forgets a surface that is destroyed. The first fixture installs the
 * functions around each test; the second adds render textures, a temporary pool and a camera stack
 * state. Requests go through the stack state to the pool, and cameras then read the kept textures
 * back through the current stack. The pool and the stack state are registered as globals, so the
 * teardown has to detach them before the fixture's members die.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/CameraStackRenderingState.h"
#include "Runtime/Camera/CameraTestFixture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTargetCamera.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// The functions and hooks are process-wide, so they are installed after the base set-up and put
// back to empty before the base teardown; otherwise later tests would still reach camera code.
class CameraRenderTargets : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        InstallCameraRenderTargetFunctions();
    }
    void TearDown() override
    {
        SetRenderTargetCameraFunctions(RenderTargetCameraFunctions());
        ResetCameraRenderHooks();
        CameraTest::TearDown();
    }
};

TEST_F(CameraRenderTargets, RenderTextureCodeSeesTheCurrentCamera)
{
    CurrentCameraInfo info;
    // Nothing has been made current yet, so the fill function has to return false instead of
    // describing some camera.
    EXPECT_FALSE(GetCurrentCameraInfo(info)) << "no camera is current";

    s_ScreenSize = Vector2f(200, 100);
    Camera* camera = MakeCamera("main");
    camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.5f, 1.0f));
    GetRenderManager()->SetCurrentCamera(camera);
    ASSERT_TRUE(GetCurrentCameraInfo(info));
    EXPECT_FALSE(info.renderStateFlag) << "the camera is current but does not render now";
    // Half of the 200 pixel wide screen gives a width of 100, and the full height gives 100.
    EXPECT_EQ(info.pixelRect, Rectf(0.0f, 0.0f, 100.0f, 100.0f));
    EXPECT_EQ(info.normalizedViewportRect, Rectf(0.0f, 0.0f, 0.5f, 1.0f));
    EXPECT_EQ(info.targetTexture, nullptr) << "a texture that is not a render texture is no render target";
    EXPECT_EQ(info.renderFormat, kRTFormatDefaultHDR);
    EXPECT_FALSE(info.allowDynamicResolution);
    GetRenderManager()->SetCurrentCamera(nullptr);
}

TEST_F(CameraRenderTargets, ADestroyedSurfaceLeavesEveryCameraThatHeldIt)
{
    RenderSurfaceBase color, depth, other;
    TestTexture* texture = MakeTexture(64, 64);
    // The last four flags are the inputs and the expected outcome: whether the camera has a target
    // texture and is enabled, then whether its buffers go and whether that is logged.
    struct Case
    {
        const char* name;
        RenderSurfaceBase* color;
        RenderSurfaceBase* depth;
        bool targetsTexture;
        bool enabled;
        bool dropped;
        bool warns;
    };
    // The destroyed surfaces are color and depth, while other survives. The textureTarget row
    // holds only other, so it is dropped because of its texture; the unrelated row matches neither
    // way and keeps its buffer.
    const Case cases[] = {
        {"colour", &color, nullptr, false, true, true, true},
        {"depth", nullptr, &depth, false, true, true, true},
        {"disabled", &color, nullptr, false, false, true, false},
        {"textureTarget", &other, nullptr, true, true, true, false},
        {"unrelated", &other, nullptr, false, true, false, false},
    };
    std::vector<Camera*> cameras;
    for (const Case& c : cases)
    {
        Camera* camera = MakeCamera(c.name);
        camera->SetTargetBuffers(RenderSurfaceHandle(c.color), RenderSurfaceHandle(c.depth));
        // The texture is set after the buffers, so the camera ends up with a target texture
        // whatever the buffer call did before.
        if (c.targetsTexture)
            camera->SetTargetTexture(texture);
        camera->SetEnabled(c.enabled);
        cameras.push_back(camera);
    }

    LogCapture log;
    // The two calls name the same texture, so the textureTarget camera matches in both; the others
    // match at most once, through the surface they hold.
    Camera::OnRenderSurfaceDestroyed(color, texture);
    Camera::OnRenderSurfaceDestroyed(depth, texture);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        const bool held = cameras[i]->GetTargetColorBuffer().IsValid() || cameras[i]->GetTargetDepthBuffer().IsValid();
        // One valid handle is enough to count as held, so a dropped camera must have lost both its
        // colour and its depth buffer.
        EXPECT_EQ(held, !c.dropped) << c.name;
        const std::string warning = std::string("Releasing a render texture which is being used as a camera target (via Camera.SetTargetBuffers) for camera with name '") + c.name + "'.";
        // The count is exact: a camera already emptied by the first call must not be reported
        // again by the second.
        EXPECT_EQ(log.Count(warning), c.warns ? 1 : 0) << c.name;
    }
    EXPECT_EQ(cameras[3]->GetTargetTexture(), texture) << "dropping buffers keeps the target texture";
}

TEST_F(CameraRenderTargets, OnlyRenderTexturesBindAsCameraTargets)
{
    const CameraRenderHooks& hooks = GetCameraRenderHooks();
    ASSERT_NE(hooks.activateRenderTexture, nullptr);
    ASSERT_NE(hooks.isHDRTexture, nullptr);
    TestTexture* texture = MakeTexture(16, 16);
    EXPECT_FALSE(hooks.isHDRTexture(texture));
    EXPECT_FALSE(hooks.isHDRTexture(nullptr));
}
} // namespace

namespace
{
// Cameras with render textures and the temporary pool: the stack's built-in temporaries.
class CameraBuiltinTargets : public CameraRenderTargets
{
protected:
    // The base classes are registered first, then the render texture class, without which the pool
    // could not produce its textures as objects.
    void RegisterMoreTestClasses() override
    {
        CameraRenderTargets::RegisterMoreTestClasses();
        RegisterRenderTextureClass();
    }
    void SetUp() override
    {
        CameraRenderTargets::SetUp();
        ResetGraphicsCaps();
        // After the reset the size limit is set explicitly, so that the small requests of these
        // tests, at most 64 wide, stay within it.
        GetGraphicsCaps().maxRenderTextureSize = 4096;
        m_Pool = std::make_unique<RenderBufferManager>();
        SetRenderBufferManager(m_Pool.get());
    }
    void TearDown() override
    {
        // The stack returns its textures while the pool is still installed. Then the stack and the
        // pool are detached from their globals, and last the pool is cleaned up and destroyed.
        m_State.ReleaseStackTargets();
        if (RenderManager* manager = GetRenderManager())
            manager->SetCurrentStackState(nullptr);
        SetRenderBufferManager(nullptr);
        m_Pool->Cleanup();
        m_Pool.reset();
        CameraRenderTargets::TearDown();
    }
    // A request the pool answers without a device: scripts' textures are made on use.
    RenderTexture* Request(int type, int width = 32)
    {
        // The height is fixed at 16 and the width defaults to 32, so a test can ask for the same
        // type in another size.
        return m_State.GetTemporaryBuiltinRenderTexture(type, width, 16, 0, 0, 1, kTempBufferCreatedFromScript, 1);
    }
    std::unique_ptr<RenderBufferManager> m_Pool;
    CameraStackRenderingState m_State;
};

// A slot is filled on its first request and answers every later one; type 1 is the active
// texture and keeps nothing; the stack's end hands every slot back.
TEST_F(CameraBuiltinTargets, BuiltinTemporariesAreKeptPerTypeUntilTheStackEnds)
{
    RenderTexture* depthNormals = Request(4);
    ASSERT_NE(depthNormals, nullptr);
    // The second request asks for 64 x 16, yet gets the 32 x 16 texture of the first: the type
    // alone is the key.
    EXPECT_EQ(Request(4, 64), depthNormals) << "the slot's texture, whatever the size asked";
    EXPECT_EQ(m_State.GetBuiltinRenderTexture(4), depthNormals);
    EXPECT_EQ(Request(kBuiltinRenderTextureCurrentActive), nullptr) << "the back buffer is active";
    EXPECT_EQ(m_State.GetBuiltinRenderTexture(kBuiltinRenderTextureCurrentActive), nullptr);
    // Three requests were made, but one texture is in use: the repeated type 4 reused its slot and
    // the active type took nothing.
    EXPECT_EQ(m_Pool->GetInUseTextureCount(), 1u);
    // The types just below and just above the valid range must give null instead of reading
    // outside the slots.
    EXPECT_EQ(m_State.GetBuiltinRenderTexture(-1), nullptr);
    EXPECT_EQ(m_State.GetBuiltinRenderTexture(kBuiltinRenderTextureTypeCount), nullptr);

    m_State.SetUsesDynamicScaling(true);
    // The flag was switched on before this first request for type 14, so the new texture carries
    // it; the type 4 texture was made earlier.
    RenderTexture* scaled = Request(14);
    ASSERT_NE(scaled, nullptr);
    EXPECT_NE(scaled->GetDesc().flags & kRTFlagDynamicScale, 0u);

    m_State.ReleaseStackTargets();
    EXPECT_EQ(m_State.GetBuiltinRenderTexture(4), nullptr);
    EXPECT_EQ(m_Pool->GetInUseTextureCount(), 0u);
}

TEST_F(CameraBuiltinTargets, ATemporaryThePoolCannotMakeIsReportedAndAskedForAgain)
{
    LogCapture capture;
    // The size 0 x 0 makes the request fail. Each number in the message checked next comes from
    // these arguments: type 6, colour format 500 and depth format 2.
    EXPECT_EQ(m_State.GetTemporaryBuiltinRenderTexture(6, 0, 0, 2, 500, 1, kTempBufferCreatedFromScript, 1), nullptr);
    EXPECT_TRUE(capture.Contains("Failed to create temporary builtin render texture (type 6 size 0x0 color format 500 depth format 2)"));
    // A failed request must leave the slot empty, so that a later valid one for the same type can
    // still fill it.
    RenderTexture* made = Request(6);
    EXPECT_NE(made, nullptr);
    EXPECT_EQ(m_State.GetBuiltinRenderTexture(6), made);
}

// The rendering camera answers the command buffers' built-in types: 2 its current
// target, others from the current stack, nothing without one.
TEST_F(CameraBuiltinTargets, TheCameraAnswersBuiltinTypesFromItsTargetAndItsStack)
{
    Camera* camera = MakeCamera("main");
    TestTexture* target = MakeTexture(64, 64);
    camera->SetCurrentTargetTexture(target);
    RenderTexture* reflections = Request(14);
    struct Case
    {
        int type;
        bool withStack;
        Texture* expected;
    };
    // Type 2 works without a stack because the camera answers it. Type 14 needs the stack. Type 5
    // was never requested, and 3 and 4 are the camera's own depth textures, which are unset, so
    // they stay null even with a stack.
    const Case cases[] = {
        {2, false, target}, {14, false, nullptr}, {14, true, reflections}, {5, true, nullptr}, {3, true, nullptr}, {4, true, nullptr},
    };
    for (const Case& c : cases)
    {
        GetRenderManager()->SetCurrentStackState(c.withStack ? &m_State : nullptr);
        EXPECT_EQ(camera->GetCameraRenderTexture(c.type), c.expected) << c.type << " " << c.withStack;
    }

    // Through the render-target functions, for the camera rendering now.
    GetRenderManager()->SetCurrentStackState(&m_State);
    const RenderTargetCameraFunctions& functions = GetRenderTargetCameraFunctions();
    ASSERT_NE(functions.getBuiltinTexture, nullptr);
    // A stack is already set at this point, so the null comes from the lack of a current camera
    // alone.
    EXPECT_EQ(functions.getBuiltinTexture(14), nullptr) << "no camera is current";
    GetRenderManager()->SetCurrentCamera(camera);
    EXPECT_EQ(functions.getBuiltinTexture(14), reflections);
    // The camera does have a target for type 2, as the first case showed, but the functions pass
    // on render textures and this one is a plain test texture.
    EXPECT_EQ(functions.getBuiltinTexture(2), nullptr) << "a texture that is not a render texture is no render target";
    GetRenderManager()->SetCurrentCamera(nullptr);
    camera->SetCurrentTargetTexture(nullptr);
}
} // namespace
