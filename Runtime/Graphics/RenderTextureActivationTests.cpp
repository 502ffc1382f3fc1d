/*
 * Activates render textures and the back buffer on a test device, then checks what was bound:
 * surfaces, mip level, load and store actions, viewport, projection flip and resolve calls. The
 * fixture installs a controllable camera callback and an 800x600 screen, the two sources of a
 * back-buffer viewport. Most descriptor changes come before the first activation, since that
 * creates the surfaces and the setters are refused afterwards. Where calls are counted after
 * earlier activations, the call log is cleared first so that only the activation under test
 * counts.
 */
#include <gtest/gtest.h>

#include "Runtime/Graphics/RenderTextureTestFixture.h"
#include "Runtime/Interfaces/TestScreenManager.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// The camera hook is a plain function pointer and cannot reach fixture members, so its state lives
// here and SetUp resets it for each test.
CurrentCameraInfo s_ActivationCamera;
bool s_ActivationCameraRenders = false;

bool ActivationTestCamera(CurrentCameraInfo& info)
{
    // info is filled even when the result is false, so a viewport taken from it without checking
    // the result would show up.
    info = s_ActivationCamera;
    return s_ActivationCameraRenders;
}

class RenderTextureActivationTest : public RenderTargetTest
{
protected:
    void SetUp() override
    {
        RenderTargetTest::SetUp();
        s_ActivationCamera = CurrentCameraInfo();
        s_ActivationCameraRenders = false;
        RenderTargetCameraFunctions functions;
        functions.getCurrentCamera = &ActivationTestCamera;
        SetRenderTargetCameraFunctions(functions);
        // m_Screen is destroyed with the fixture, so the earlier screen manager is kept and put
        // back in TearDown; otherwise the global pointer would dangle.
        m_PreviousScreen = GetScreenManagerPtr();
        SetScreenManager(&m_Screen);
    }
    void TearDown() override
    {
        SetScreenManager(m_PreviousScreen);
        RenderTargetTest::TearDown();
    }
    RenderTexture* MakeAntiAliased()
    {
        // The sample count is set while the texture is still only a descriptor; the first
        // SetActive then creates it anti-aliased.
        RenderTexture* texture = MakeRenderTexture(64, 64);
        texture->SetAntiAliasing(4);
        return texture;
    }

    TestScreenManager m_Screen{800, 600};
    ScreenManager* m_PreviousScreen = nullptr;
};

TEST_F(RenderTextureActivationTest, BackBufferTakesTheCameraRectOrTheScreen)
{
    // Level 3 is asked for on purpose: the back buffer must ignore it and bind level 0.
    RenderTexture::SetActive(nullptr, 3);
    const RenderTargetSetup& bound = m_Device.GetBoundTargets();
    EXPECT_EQ(bound.color[0], BackColor());
    EXPECT_EQ(bound.depth, m_Device.GetBackBufferDepthSurface().object);
    EXPECT_EQ(bound.mipLevel, 0);
    EXPECT_EQ(m_Device.GetViewport(), (RectInt{0, 0, 800, 600}));
    EXPECT_EQ(RenderTexture::GetActive(0), nullptr);

    // The camera rectangle counts only when the callback returns true and renderStateFlag is set,
    // so both are switched on.
    s_ActivationCameraRenders = true;
    s_ActivationCamera.renderStateFlag = true;
    s_ActivationCamera.pixelRect = Rectf(10, 20, 300, 200);
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(m_Device.GetViewport(), (RectInt{10, 20, 300, 200}));
    EXPECT_FALSE(m_Device.GetInvertProjectionMatrix()) << "the back buffer is never flipped";
}

TEST_F(RenderTextureActivationTest, MipLevelIsClampedToTheTexturesChain)
{
    RenderTexture* texture = MakeRenderTexture(16, 16);
    texture->SetMipMap(true);
    // The levels are 16, 8, 4, 2 and 1, so the highest valid index is 4, and a request for 9 must
    // end there.
    ASSERT_EQ(texture->CountMipmaps(), 5);
    struct Case
    {
        int requested;
        int bound;
    };
    for (const Case c : {Case{9, 4}, Case{-3, 0}, Case{2, 2}})
    {
        RenderTexture::SetActive(texture, c.requested);
        EXPECT_EQ(m_Device.GetBoundTargets().mipLevel, c.bound) << c.requested;
    }
    // This texture has the same size but no mips. The size alone would allow level 3, so the 0
    // comes from the HasMipMap test in SetActive.
    RenderTexture* noMips = MakeRenderTexture(16, 16);
    RenderTexture::SetActive(noMips, 3);
    EXPECT_EQ(m_Device.GetBoundTargets().mipLevel, 0);
}

TEST_F(RenderTextureActivationTest, ViewportFollowsMipLevelAndDynamicScale)
{
    RenderTexture* texture = MakeRenderTexture(512, 256);
    texture->SetMipMap(true);
    // Level 1 halves 512x256 to 256x128.
    RenderTexture::SetActive(texture, 1);
    EXPECT_EQ(m_Device.GetViewport(), (RectInt{0, 0, 256, 128}));
    EXPECT_EQ(RenderTexture::GetActive(), texture);

    GetGraphicsCaps().hasDynamicResolution = true;
    RenderTexture* scaled = MakeRenderTexture(512, 256);
    scaled->SetMipMap(true);
    scaled->SetUseDynamicScale(true);
    // The viewport combines both reductions: 512 is halved by the mip level and again by the
    // scale, giving 128. GetScaledWidth below ignores the mip level, so it gives 256.
    GetRenderSurfaceScaleRegistry().SetScaleFactors(0.5f, 0.5f);
    RenderTexture::SetActive(scaled, 1);
    EXPECT_EQ(m_Device.GetViewport(), (RectInt{0, 0, 128, 64}));
    EXPECT_EQ(scaled->GetScaledWidth(), 256);

    // No activation in this test would compute this rectangle, so finding it unchanged shows that
    // the viewport was not set.
    m_Device.SetViewport(RectInt{1, 2, 3, 4});
    RenderTexture::SetActive(texture, 0, -1, 0, RenderTexture::kActivateKeepViewport);
    EXPECT_EQ(m_Device.GetViewport(), (RectInt{1, 2, 3, 4}));
}

TEST_F(RenderTextureActivationTest, LeavingAnAntiAliasedTextureResolvesIt)
{
    RenderTexture* a = MakeAntiAliased();
    RenderTexture* b = MakeRenderTexture(64, 64);
    struct Case
    {
        const char* name;
        RenderTexture* next;
        uint32_t flags;
        int resolves;
    };
    const Case cases[] = {
        {"switch to another texture", b, 0, 1},
        {"re-activate the same texture", a, 0, 0},
        {"re-activate with resolve-always", a, RenderTexture::kActivateResolveAlways, 1},
        {"switch with resolve suppressed", b, RenderTexture::kActivateNoResolve, 0},
    };
    for (const Case& c : cases)
    {
        // Every case starts with the anti-aliased texture bound, and clearing the log drops
        // whatever this first activation recorded.
        RenderTexture::SetActive(a);
        m_Device.ClearCalls();
        RenderTexture::SetActive(c.next, 0, -1, 0, c.flags);
        EXPECT_EQ(m_Device.CountCalls("ResolveColorSurface"), c.resolves) << c.name;
    }
    RenderTexture* bound = MakeAntiAliased();
    // The texture still has 4 samples, so the multisampled-binding flag is the only thing that
    // stops the resolve when b replaces it.
    bound->SetBindTextureMS(true);
    RenderTexture::SetActive(bound);
    m_Device.ClearCalls();
    RenderTexture::SetActive(b);
    EXPECT_EQ(m_Device.CountCalls("ResolveColorSurface"), 0) << "a texture bound multisampled is never resolved";
}

TEST_F(RenderTextureActivationTest, TexturesAreFlippedOnlyOnBottomOriginDevices)
{
    RenderTexture* texture = MakeRenderTexture(64, 64);
    RenderTexture::SetActive(texture);
    EXPECT_TRUE(m_Device.GetInvertProjectionMatrix());
    RenderTexture* unflipped = MakeRenderTexture(64, 64);
    // The flip flag is on by default, which is why the first texture was flipped without any
    // set-up.
    unflipped->SetFlags(kRTFlagFlip, false);
    RenderTexture::SetActive(unflipped);
    EXPECT_FALSE(m_Device.GetInvertProjectionMatrix());
    // The origin is read at each activation, so the texture that was flipped above is no longer
    // flipped, without being created again.
    GetGraphicsCaps().textureOriginIsTop = true;
    RenderTexture::SetActive(texture);
    EXPECT_FALSE(m_Device.GetInvertProjectionMatrix());
}

TEST_F(RenderTextureActivationTest, ActivationFlagsBecomeSetupFlagsAndLoadActions)
{
    RenderTexture* texture = MakeRenderTexture(64, 64);
    struct Case
    {
        uint32_t activation;
        uint32_t setup;
        uint8_t colorLoad;
        uint8_t depthLoad;
    };
    // In the last row, keep-viewport (0x1) disappears while 0x10 and 0x20 pass through. The
    // don't-care rows change one load action each and leave the other at Load.
    const Case cases[] = {
        {0x0, 0x0, kGfxRTLoadActionLoad, kGfxRTLoadActionLoad},
        {0x2, 0x8, kGfxRTLoadActionLoad, kGfxRTLoadActionLoad},
        {0x4, 0x1, kGfxRTLoadActionDontCare, kGfxRTLoadActionLoad},
        {0x8, 0x2, kGfxRTLoadActionLoad, kGfxRTLoadActionDontCare},
        {0x31, 0x30, kGfxRTLoadActionLoad, kGfxRTLoadActionLoad},
    };
    RenderTexture::SetActive(texture);  // consumes the load actions of creation
    for (const Case& c : cases)
    {
        RenderTexture::SetActive(texture, 0, -1, 0, c.activation);
        const RenderTargetSetup& bound = m_Device.GetBoundTargets();
        EXPECT_EQ(bound.flags, c.setup) << c.activation;
        EXPECT_EQ(bound.colorLoadAction[0], c.colorLoad) << c.activation;
        EXPECT_EQ(bound.depthLoadAction, c.depthLoad) << c.activation;
    }
}

TEST_F(RenderTextureActivationTest, MemorylessSurfacesNeverLoadOrStore)
{
    GetGraphicsCaps().hasMemorylessSurfaces = true;
    RenderTexture* texture = MakeRenderTexture(64, 64);
    texture->SetMemoryless(kRTMemorylessColor);
    ASSERT_TRUE(texture->Create());
    // Load and Store are forced here so that both replacements happen, whatever actions creation
    // left on the surface.
    texture->GetColorSurface()->loadAction = kGfxRTLoadActionLoad;
    texture->GetColorSurface()->storeAction = kGfxRTStoreActionStore;
    LogCapture capture;
    RenderTexture::SetActive(texture);
    EXPECT_EQ(m_Device.GetBoundTargets().colorLoadAction[0], kGfxRTLoadActionDontCare);
    EXPECT_EQ(m_Device.GetBoundTargets().colorStoreAction[0], kGfxRTStoreActionDontCare);
    // One warning is for the load and one for the store. The depth surface is not memoryless, so
    // it adds none.
    EXPECT_EQ(capture.CountOfType(kLogTypeWarning), 2);
    // The expected 16384 bytes are 64 x 64 pixels at 4 bytes of depth and stencil each.
    EXPECT_EQ(texture->GetMemorySize(), 64u * 64u * 4u) << "only the depth surface takes memory";
}

TEST_F(RenderTextureActivationTest, SurfacesBindAsGivenWithoutSubstitution)
{
    RenderTexture* texture = MakeRenderTexture(32, 32);
    ASSERT_TRUE(texture->Create());
    RenderSurfaceBase* color = texture->GetColorSurface();
    // Clear differs from the Load a surface returns to after use, so the test can tell the bound
    // action from the reset one.
    color->loadAction = kGfxRTLoadActionClear;
    // A 32x32 surface ends at level 5, so a bound level of 7 shows there is no clamping, just as
    // the null depth shows there is no back-buffer replacement.
    SetRenderTargetSurfaces(m_Device, 1, &color, nullptr, 7, 2, 1, 0x10);
    const RenderTargetSetup& bound = m_Device.GetBoundTargets();
    EXPECT_EQ(bound.color[0], color);
    EXPECT_EQ(bound.depth, nullptr);
    EXPECT_EQ(bound.mipLevel, 7);
    EXPECT_EQ(bound.cubemapFace, 2);
    EXPECT_EQ(bound.flags, 0x10u);
    EXPECT_EQ(bound.colorLoadAction[0], kGfxRTLoadActionClear);
    EXPECT_EQ(color->loadAction, kGfxRTLoadActionLoad) << "the surface's action is used once";
    EXPECT_EQ(m_Device.CountCalls("SetViewport"), 0);
}

TEST_F(RenderTextureActivationTest, ATextureThatCannotBeCreatedFallsBackToTheBackBuffer)
{
    // A width of 0 makes Create fail its check, so CreateIfNeeded returns null and SetActive goes
    // on as if no texture had been given.
    RenderTexture* texture = MakeRenderTexture(0, 64);
    LogCapture capture;
    RenderTexture::SetActive(texture);
    EXPECT_TRUE(capture.Contains("RenderTexture.Create failed: width & height must be larger than 0"));
    EXPECT_EQ(m_Device.GetBoundTargets().color[0], BackColor());
}
}
