// The Metal display surfaces on the Metal stand-in: formats, sample counts, memoryless
// depth, and a drawable acquired only when the frame draws into the back buffer.

#include <gtest/gtest.h>

#include "Platform/TestSupport/TestEnvironment.h"

#include "Classes/Nuvro/Display/DisplayManager.h"
#include "Classes/Nuvro/Display/GlesHelper.h"
#include "Classes/Nuvro/Display/MetalHelper.h"
#include "Classes/Nuvro/Display/NuvroView.h"
#include "Platform/Metal/Metal.h"
#include "Platform/UIKit/DeviceProfile.h"
#include "PlatformDependent/iPhonePlayer/DisplayGlue/DisplayBufferGlueMetal.h"
#include "PlatformDependent/iPhonePlayer/DisplayGlue/MetalPluginInterface.h"
#include "Runtime/GfxDevice/PluginInterface.h"
#include "PlatformDependent/iPhonePlayer/DisplayList.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/ShellBridge.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Answers the device's query for its current command buffer; a test sets it to null to act as if
// the frame's commands were already handed over.
MTLCommandBufferRef s_CurrentCommandBuffer;

// Each test starts with a built main display: 375x667 points at scale 2, so 750x1334 pixels, on
// Metal and with a recording device in place of the real one.
class MetalDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DeviceProfile profile;
        profile.screenWidth = 375.0f;
        profile.screenHeight = 667.0f;
        profile.scale = 2.0f;
        // Comes before the view is created, since initFromMainScreen takes its size and scale from
        // the screen.
        SetDeviceProfile(profile);
        ResetIosScreenState();
        ResetDisplayListForTests();
        NuvroSetSelectedRenderingAPI(apiMetal);
        // The layer class must be chosen before the view is asked for its layer; metalLayer()
        // returns null for any other class.
        NuvroRenderingView::InitializeForAPI(apiMetal);
        SetRealGfxDevice(&device);
        SetDisplayDeviceSupport(true, true);
        s_CurrentCommandBuffer = std::make_shared<MTLCommandBuffer>();
        SetCurrentMTLCommandBufferQuery([] { return s_CurrentCommandBuffer; });
        manager = &DisplayManager::Initialize();
        window = std::make_unique<UIView>(CGRect{0.0f, 0.0f, 375.0f, 667.0f});
        view = NuvroView::initFromMainScreen();
        manager->mainDisplay()->createWithWindow(window.get(), view.get());
        SetupRenderingMTL();
        // recreateRenderingSurface builds nothing until NuvroIsGfxInited() is true, so the
        // callback goes first.
        NuvroGfxInitedCallback();
        view->recreateRenderingSurface();
    }
    void TearDown() override
    {
        UIScreen::DisconnectAllScreensForTests();
        // The display was given plain pointers to the window and the view, so the manager goes
        // before either of them.
        DisplayManager::DestroyForTests();
        view.reset();
        window.reset();
        ResetRenderingBridgeForTests();
        SetCurrentMTLCommandBufferQuery(nullptr);
        s_CurrentCommandBuffer = nullptr;
        SetDisplayDeviceSupport(false, false);
        SetGLESSurfaceFeaturesForTests(false, false, false);
        // The device is a member of the fixture and must not stay registered once the fixture is
        // destroyed.
        SetRealGfxDevice(nullptr);
        NuvroSetSelectedRenderingAPI(0);
        NuvroRenderingView::InitializeForAPI(0);
        ResetDeviceProfile();
        ResetIosScreenState();
        ResetDisplayListForTests();
    }
    NuvroDisplaySurfaceMTL& Main() { return *manager->mainDisplay()->surfaceMTL(); }
    // Goes straight to the display and past the view, so neither the requested settings nor the
    // delegate take part; parameters not named here keep their defaults.
    void Rebuild(int32_t samples, int32_t memoryless = 0)
    {
        RenderingSurfaceParams params;
        params.msaaSampleCount = samples;
        params.metalMemorylessDepth = memoryless;
        manager->mainDisplay()->recreateSurface(params);
    }

    RecordingGfxDevice device;
    DisplayManager* manager = nullptr;
    std::unique_ptr<UIView> window;
    std::unique_ptr<NuvroView> view;
};
}

// The last two rows want wide colour on a device without it and must fall back to the 8-bit
// formats, still following srgb: 81 with it, 80 without.
TEST_F(MetalDisplayTest, TheColourFormatFollowsWideColourAndSRGB)
{
    NuvroDisplaySurfaceMTL& surface = Main();
    struct Case
    {
        int32_t wideColor, srgb;
        bool available;
        uint32_t format;
    } cases[] = {{0, 0, true, 80}, {0, 1, true, 81}, {1, 0, true, 554}, {1, 1, true, 555}, {1, 1, false, 81}, {1, 0, false, 80}};
    for (const Case& c : cases)
    {
        SetDisplayDeviceSupport(c.available, true);
        // Changes the fields without a rebuild, which is why the layer checked after the loop
        // still has its first format.
        surface.wideColor = c.wideColor;
        surface.srgb = c.srgb;
        EXPECT_EQ(ChooseColorFormatMTL(surface), c.format) << c.wideColor << c.srgb << c.available;
    }
    // The layer and the proxies were set up with the format of the first build.
    EXPECT_EQ(view->metalLayer()->pixelFormat(), MTLPixelFormatBGRA8Unorm);
    // 375 points at scale 2.
    EXPECT_EQ(view->metalLayer()->drawableWidth(), 750.0);
    // Looks at the second proxy to show that the set-up loop goes past the first one.
    EXPECT_EQ(surface.drawableProxies[1]->label(), "DrawableProxy");
    EXPECT_EQ(surface.drawableProxies[1]->purgeableState(), MTLPurgeableStateEmpty);
    EXPECT_TRUE(view->metalLayer()->drawsAsynchronously());
}

// Asks for 2 samples where only 1 and 4 are supported and follows the 4 through each attachment,
// then through a present.
TEST_F(MetalDisplayTest, AnUnsupportedSampleCountUsesFour)
{
    // Set before the rebuild, because the count is looked up while the textures are created.
    Main().device->SetSupportedSampleCounts({1, 4});
    Rebuild(2);
    NuvroDisplaySurfaceMTL& surface = Main();
    ASSERT_NE(surface.targetMSAAColorTexture, nullptr);
    EXPECT_EQ(surface.targetMSAAColorTexture->sampleCount(), 4u);
    EXPECT_EQ(surface.targetMSAAColorTexture->label(), "targetAAColorRT");
    // Depth and stencil must carry the same count as the colour texture they are drawn with.
    EXPECT_EQ(surface.depthTexture->sampleCount(), 4u);
    EXPECT_EQ(surface.stencilTexture->sampleCount(), 4u);
    // At screen size the multisampled target still resolves into a texture of its own,
    // which the present blits into the drawable.
    ASSERT_NE(surface.targetColorTexture, nullptr);
    EXPECT_EQ(surface.targetColorTexture->sampleCount(), 1u);
    EXPECT_EQ(surface.targetColorTexture->label(), "");
    // Only the difference is checked, so blits counted earlier don't matter.
    const unsigned blits = GetMetalBackBufferBlitCount();
    manager->present();
    EXPECT_EQ(GetMetalBackBufferBlitCount(), blits + 1);
    // Nobody asked for a drawable before the present, so the blit into the back buffer is what
    // acquired this one.
    EXPECT_EQ(view->metalLayer()->DrawablesHandedOut(), 1u);
    ASSERT_EQ(s_CurrentCommandBuffer->scheduledDrawables().size(), 1u);
}

TEST_F(MetalDisplayTest, AFrameThatDrawsNothingAcquiresNoDrawable)
{
    NuvroDisplaySurfaceMTL& surface = Main();
    // The premise of this test: with one sample at screen size there is no separate target, and
    // the render buffer is the back buffer itself.
    EXPECT_EQ(surface.targetColorTexture, nullptr);
    NuvroStartFrameRendering();
    manager->present();
    NuvroEndFrameRendering();
    EXPECT_EQ(view->metalLayer()->DrawablesHandedOut(), 0u);
    EXPECT_TRUE(s_CurrentCommandBuffer->scheduledDrawables().empty());

    // The first pass into the back buffer takes the drawable; later ones use the same.
    NuvroStartFrameRendering();
    PluginAcquireDrawable(surface.renderColorBuffer);
    PluginAcquireDrawable(surface.renderColorBuffer);
    EXPECT_EQ(view->metalLayer()->DrawablesHandedOut(), 1u);
    ASSERT_NE(surface.drawable, nullptr);
    EXPECT_EQ(GetMetalSurfaceTextures(surface.renderColorBuffer)->texture, surface.drawable->texture());
    EXPECT_EQ(surface.systemColorTexture, surface.drawable->texture());
    manager->present();
    NuvroEndFrameRendering();
    // One in total over both frames, as the empty frame scheduled nothing.
    EXPECT_EQ(s_CurrentCommandBuffer->scheduledDrawables().size(), 1u);
    EXPECT_EQ(surface.drawable, nullptr);
    EXPECT_EQ(surface.systemColorTexture, nullptr);

    // A layer out of drawables leaves the back buffer on the proxy.
    NuvroStartFrameRendering();
    // The frame start has already put the proxy back, so the check below shows that a failed
    // acquisition leaves it alone.
    view->metalLayer()->SetOutOfDrawablesForTests(true);
    PluginAcquireDrawable(surface.renderColorBuffer);
    EXPECT_EQ(GetMetalSurfaceTextures(surface.renderColorBuffer)->texture, surface.drawableProxies[0]);
}

// One sample with memoryless depth: the depth texture and the engine's depth buffer carry the
// setting, while the stencil texture and the colour buffer do not.
TEST_F(MetalDisplayTest, MemorylessDepthMakesOnlyTheDepthMemoryless)
{
    Rebuild(1, 1);
    NuvroDisplaySurfaceMTL& surface = Main();
    EXPECT_EQ(surface.depthTexture->storageMode(), MTLStorageModeMemoryless);
    EXPECT_EQ(surface.depthTexture->pixelFormat(), MTLPixelFormatDepth32Float);
    EXPECT_NE(surface.stencilTexture->storageMode(), MTLStorageModeMemoryless);
    EXPECT_EQ(surface.stencilTexture->pixelFormat(), MTLPixelFormatStencil8);
    EXPECT_NE(surface.renderDepthBuffer->flags & kSurfaceCreateMemoryless, 0u);
    EXPECT_EQ(surface.renderColorBuffer->flags & kSurfaceCreateMemoryless, 0u);
}

// Goes through the end of the frame twice, first with the engine's command buffer still current
// and then without it.
TEST_F(MetalDisplayTest, AnotherDisplaysPresentWaitsForTheEndOfTheFrame)
{
    UIScreen* screen = UIScreen::ConnectScreenForTests(640.0f, 360.0f, 1.0f);
    int32_t width = 0, height = 0;
    NuvroDisplayManagerRenderingResolution(screen, &width, &height);
    EXPECT_EQ(width, 640);
    NuvroDisplaySurfaceMTL* other = manager->display(screen)->surfaceMTL();
    ASSERT_NE(other, nullptr);
    // PresentNonMainDisplayMTL returns early without a drawable, so one is taken first.
    ASSERT_NE(NextDrawableTextureMTL(other), nullptr);
    PresentNonMainDisplayMTL(other);
    ASSERT_NE(other->presentCommandBuffer, nullptr);
    // Keeps its own reference, since ending the frame clears the surface's and the commit could
    // not be checked any more.
    MTLCommandBufferRef pending = other->presentCommandBuffer;
    // Ending the frame while the device still has a command buffer is a programming error.
    {
        LogCapture capture;
        EndFrameRenderingMTL(other);
        EXPECT_TRUE(capture.Contains("NuvroCurrentMTLCommandBuffer() == nil"));
        // The assertion above was expected, so its debug break is cleared from the count.
        TestEnvironment::ResetDebugBreakCount();
    }
    // The present is committed even though the assertion fired.
    EXPECT_TRUE(pending->isCommitted());
    EXPECT_TRUE(pending->scheduledDrawables()[0]->isPresented());
    EXPECT_EQ(other->presentCommandBuffer, nullptr);

    s_CurrentCommandBuffer = nullptr;
    // Ending the first frame dropped its drawable, so this acquires another.
    ASSERT_NE(NextDrawableTextureMTL(other), nullptr);
    PresentNonMainDisplayMTL(other);
    LogCapture quiet;
    EndFrameRenderingMTL(other);
    EXPECT_FALSE(quiet.Contains("NuvroCurrentMTLCommandBuffer() == nil"));
}

// Looks the tables up by the two halves of their identifiers, as a plug-in would, then reads
// textures and buffers through them. The two tables are distinct objects but share the same
// texture function.
TEST_F(MetalDisplayTest, PlugInsReachTheBackBufferThroughTheRegisteredTables)
{
    RegisterMetalPluginInterfaces();
    PluginInterfaceRegistry* registry = GetPluginInterfaces();
    ASSERT_NE(registry, nullptr);
    auto* first = static_cast<MetalPluginInterface*>(registry->FindInterfaceByHalves(kMetalPluginInterfaceIds[0][0], kMetalPluginInterfaceIds[0][1]));
    auto* second = static_cast<MetalPluginInterface*>(registry->FindInterfaceByHalves(kMetalPluginInterfaceIds[1][0], kMetalPluginInterfaceIds[1][1]));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->TextureFromRenderSurface, second->TextureFromRenderSurface);

    NuvroDisplaySurfaceMTL& surface = Main();
    NuvroStartFrameRendering();
    RenderSurfaceHandle handle(surface.renderColorBuffer);
    RenderSurfaceBase* color = first->RenderSurfaceFromBuffer(&handle);
    EXPECT_EQ(color, surface.renderColorBuffer);
    // Asked before anything was drawn, the plug-in gets the drawable, acquired now; the
    // engine's later passes use the same one.
    void* texture = first->TextureFromRenderSurface(color);
    ASSERT_NE(surface.drawable, nullptr);
    // The table returns a plain pointer, so it is compared with the one the surface's shared
    // pointer holds.
    EXPECT_EQ(texture, surface.drawable->texture().get());
    PluginAcquireDrawable(color);
    EXPECT_EQ(first->TextureFromRenderSurface(color), texture);
    EXPECT_EQ(view->metalLayer()->DrawablesHandedOut(), 1u);
    EXPECT_EQ(first->CurrentCommandBuffer(), s_CurrentCommandBuffer.get());

    // A question that doesn't fit the kind of surface gives null: a colour surface has no stencil,
    // and this depth surface has no resolve texture.
    EXPECT_EQ(first->StencilTextureFromRenderSurface(color), nullptr);
    EXPECT_EQ(first->ResolveTextureFromRenderSurface(surface.renderDepthBuffer), nullptr);
    EXPECT_EQ(first->StencilTextureFromRenderSurface(surface.renderDepthBuffer), surface.stencilTexture.get());
    EXPECT_EQ(first->TextureFromRenderSurface(surface.renderDepthBuffer), surface.depthTexture.get());
    EXPECT_EQ(first->MetalDevice(), nullptr);
    // TearDown does not undo the registration, so the test does it itself.
    ResetPluginInterfaceState();
}
