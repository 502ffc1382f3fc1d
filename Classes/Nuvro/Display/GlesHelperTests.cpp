// The OpenGL ES display surfaces on the real driver: which framebuffers exist for a
// target size and sample count, the formats, and what a present puts on the layer.

#include "Classes/Nuvro/Display/DisplayTestFixture.h"

#include "PlatformDependent/iPhonePlayer/DisplayGlue/DisplayBufferGlue.h"

namespace
{
GLint AttachedName(uint32_t framebuffer, GLenum attachment)
{
    // The framebuffer name is only meaningful in the context that made it, so callers make the
    // surface's context current first.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLint type = GL_NONE, name = 0;
    // The type is asked for first because OpenGL ES 2 raises an error when the name of an empty
    // attachment point is queried. Such a point gives 0.
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    if (type != GL_NONE)
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return name;
}

void ClearFramebuffer(uint32_t framebuffer, int x, int y, int width, int height, float r, float g, float b)
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // glClear ignores the viewport but obeys the scissor rectangle, which is how a single part of
    // the framebuffer gets its colour.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, width, height);
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool NuvroHasGLExtensionOnContext(EAGLContext* context, const char* name)
{
    // Extensions are read from the current context, so the given one is made current for the
    // length of the query.
    ScopedCurrentContextGLES scope(context);
    return NuvroHasGLExtension(name);
}

RenderingSurfaceParams Params(int32_t width, int32_t height, int32_t samples = 1)
{
    RenderingSurfaceParams params;
    // Fields not set here keep their defaults. The tests pass -1 for width and height to get the
    // screen size.
    params.msaaSampleCount = samples;
    params.renderW = width;
    params.renderH = height;
    return params;
}
}

TEST_F(DisplayTest, AtScreenSizeTheEngineDrawsIntoTheBackBuffer)
{
    StartGraphics();
    NuvroDisplaySurfaceGLES& surface = MainSurface();
    // The target has the size of the back buffer, so no texture, second framebuffer or system pair
    // is built.
    EXPECT_EQ(surface.targetFramebuffer, 0u);
    EXPECT_EQ(surface.targetColorTexture, 0u);
    EXPECT_EQ(surface.msaaFramebuffer, 0u);
    EXPECT_EQ(surface.systemColorBuffer, nullptr);
    EXPECT_EQ(surface.resolvedTargetBuffer, nullptr);
    EXPECT_EQ(surface.colorFormat, 0x8058u);
    EXPECT_EQ(surface.depthFormat, 0x88F0u);
    EXPECT_EQ(RegisteredFramebufferGLES(surface.renderColorBuffer), surface.systemFramebuffer);
    EXPECT_EQ(DisplayBufferRenderbufferGLES(surface.renderColorBuffer), surface.systemColorRenderbuffer);

    ASSERT_TRUE(EAGLContext::setCurrentContext(surface.context.get()));
    // Depth and stencil are one packed renderbuffer, so both attachment points report the same
    // name.
    EXPECT_EQ(GLuint(AttachedName(surface.systemFramebuffer, GL_DEPTH_ATTACHMENT)), surface.depthRenderbuffer);
    EXPECT_EQ(GLuint(AttachedName(surface.systemFramebuffer, GL_STENCIL_ATTACHMENT)), surface.depthRenderbuffer);
    // A plain clear stands in for a frame drawn by the engine.
    ClearFramebuffer(surface.systemFramebuffer, 0, 0, 750, 1334, 1.0f, 0.0f, 0.0f);
    manager->present();
    std::vector<uint8_t> image;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(surface.layer->ReadPresentedPixels(image, width, height));
    EXPECT_EQ(width, 750u);
    EXPECT_EQ(height, 1334u);
    EXPECT_EQ(Pixel(image, width, 400, 700)[0], 255);
    EXPECT_EQ(surface.layer->PresentedFrameCount(), 1u);
}

TEST_F(DisplayTest, ASmallerTargetIsBlittedIntoTheBackBufferAtPresent)
{
    StartGraphics();
    DisplayConnection& main = *manager->mainDisplay();
    // Half the 750x1334 screen in each direction, so every target pixel covers 2x2 pixels of the
    // back buffer.
    main.recreateSurface(Params(375, 667));
    NuvroDisplaySurfaceGLES& surface = MainSurface();
    ASSERT_NE(surface.targetFramebuffer, 0u);
    ASSERT_NE(surface.systemColorBuffer, nullptr);
    EXPECT_EQ(surface.renderColorBuffer->width, 375);
    EXPECT_EQ(surface.systemColorBuffer->width, 750);
    EXPECT_EQ(DisplayBufferTextureGLES(surface.renderColorBuffer), surface.targetColorTexture);
    EXPECT_EQ(RegisteredFramebufferGLES(surface.systemColorBuffer), surface.systemFramebuffer);

    ASSERT_TRUE(EAGLContext::setCurrentContext(surface.context.get()));
    // The depth buffer has to sit on the framebuffer the engine draws into and no longer on the
    // back buffer.
    EXPECT_EQ(GLuint(AttachedName(surface.targetFramebuffer, GL_DEPTH_ATTACHMENT)), surface.depthRenderbuffer);
    EXPECT_EQ(AttachedName(surface.systemFramebuffer, GL_DEPTH_ATTACHMENT), 0);
    // Left half blue, right half green in the target.
    ClearFramebuffer(surface.targetFramebuffer, 0, 0, 187, 667, 0.0f, 0.0f, 1.0f);
    // Widths 187 and 188 make up the 375 pixels of the target. The edge at 187 lands at 374 on the
    // layer, and the probes at 360 and 390 keep clear of it, so that filtering cannot mix the two
    // colours.
    ClearFramebuffer(surface.targetFramebuffer, 187, 0, 188, 667, 0.0f, 1.0f, 0.0f);
    // The back buffer is red beforehand. No probe expects red, so any probed pixel the blit missed
    // would show.
    ClearFramebuffer(surface.systemFramebuffer, 0, 0, 750, 1334, 1.0f, 0.0f, 0.0f);
    main.present();
    std::vector<uint8_t> image;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(surface.layer->ReadPresentedPixels(image, width, height));
    ASSERT_EQ(width, 750u);
    struct Probe
    {
        uint32_t x, y;
        uint8_t r, g, b;
    } probes[] = {{10, 10, 0, 0, 255}, {360, 1300, 0, 0, 255}, {390, 10, 0, 255, 0}, {740, 1320, 0, 255, 0}};
    for (const Probe& probe : probes)
    {
        const uint8_t* pixel = Pixel(image, width, probe.x, probe.y);
        EXPECT_EQ(pixel[0], probe.r) << probe.x << "," << probe.y;
        EXPECT_EQ(pixel[1], probe.g) << probe.x << "," << probe.y;
        EXPECT_EQ(pixel[2], probe.b) << probe.x << "," << probe.y;
    }
}

TEST_F(DisplayTest, MultisamplingAtScreenSizeResolvesIntoTheBackBuffer)
{
    StartGraphics();
    // Screen size with 4 samples: a multisampled framebuffer is needed but no separate target, so
    // the resolve goes straight to the back buffer.
    manager->mainDisplay()->recreateSurface(Params(-1, -1, 4));
    NuvroDisplaySurfaceGLES& surface = MainSurface();
    ASSERT_NE(surface.msaaFramebuffer, 0u);
    EXPECT_EQ(surface.targetFramebuffer, 0u);
    EXPECT_EQ(RegisteredFramebufferGLES(surface.renderColorBuffer), surface.msaaFramebuffer);
    EXPECT_EQ(surface.resolvedTargetBuffer, nullptr);
    ASSERT_TRUE(EAGLContext::setCurrentContext(surface.context.get()));
    GLint samples = 0;
    glBindRenderbuffer(GL_RENDERBUFFER, surface.msaaColorRenderbuffer);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
    // A driver may give more samples than were asked for, but not fewer.
    EXPECT_GE(samples, 4);
    ClearFramebuffer(surface.msaaFramebuffer, 0, 0, 750, 1334, 0.0f, 1.0f, 1.0f);
    manager->present();
    std::vector<uint8_t> image;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(surface.layer->ReadPresentedPixels(image, width, height));
    // Green and blue are checked because the multisampled buffer was cleared to cyan; they can
    // reach the layer only through the resolve.
    EXPECT_EQ(Pixel(image, width, 100, 100)[1], 255);
    EXPECT_EQ(Pixel(image, width, 100, 100)[2], 255);
}

TEST_F(DisplayTest, WithoutPackedDepthStencilTheDepthIsSeparate)
{
    // The flags must be set before StartGraphics, as the depth format is chosen while the surface
    // is being built.
    SetGLESSurfaceFeaturesForTests(true, true, false);
    StartGraphics();
    NuvroDisplaySurfaceGLES& surface = MainSurface();
    EXPECT_EQ(surface.depthFormat, 0x81A6u);
    ASSERT_TRUE(EAGLContext::setCurrentContext(surface.context.get()));
    EXPECT_EQ(GLuint(AttachedName(surface.systemFramebuffer, GL_DEPTH_ATTACHMENT)), surface.depthRenderbuffer);
    EXPECT_EQ(AttachedName(surface.systemFramebuffer, GL_STENCIL_ATTACHMENT), 0);
    // Reads the real features again, since the flags are file-wide and would carry over into later
    // tests.
    InitRenderingGLES();
}

TEST_F(DisplayTest, TheSameParametersRebuildNothingButTheSizeMustBeReadAgain)
{
    StartGraphics();
    manager->updateDisplayListCacheInNuvro();
    ASSERT_NE(NuvroGetDisplay(0), nullptr);
    EXPECT_EQ(NuvroGetDisplay(0)->renderingWidth, 750);
    EXPECT_TRUE(IsDisplayListSlotFresh(0));
    NuvroDisplaySurfaceGLES& surface = MainSurface();
    // The names are copied because surface is a reference and would show new values after a
    // rebuild.
    const uint32_t names[] = {surface.systemFramebuffer, surface.systemColorRenderbuffer, surface.depthRenderbuffer};
    // Clears the calls recorded during start-up, so that the count below covers only the second
    // recreateSurface.
    device.ClearCalls();
    manager->mainDisplay()->recreateSurface(Params(-1, -1));
    EXPECT_EQ(surface.systemFramebuffer, names[0]);
    EXPECT_EQ(surface.systemColorRenderbuffer, names[1]);
    EXPECT_EQ(surface.depthRenderbuffer, names[2]);
    EXPECT_EQ(device.CountCalls("AllocRenderSurface"), 0);
    // Even though nothing was rebuilt, the cached display entry is no longer fresh and its size
    // has to be read again.
    EXPECT_FALSE(IsDisplayListSlotFresh(0));
}

TEST_F(DisplayTest, RebuildsFreeWhatTheyReplace)
{
    StartGraphics();
    DisplayConnection& main = *manager->mainDisplay();
    // A smaller size together with 4 samples is the fullest case: render pair, system pair and
    // resolved target all exist and must all be replaced.
    main.recreateSurface(Params(375, 667, 4));
    NuvroDisplaySurfaceGLES& surface = MainSurface();
    ASSERT_NE(surface.resolvedTargetBuffer, nullptr);
    // Turn the view repeatedly: every rebuild deallocates as many records as it allocates.
    for (int turn = 0; turn < 4; ++turn)
    {
        // Even turns give a 667x375 view and odd ones 375x667. The last turn is 3, so the view
        // ends upright, which the size check after the loop relies on.
        view->setFrame(turn % 2 == 0 ? CGRect{0.0f, 0.0f, 667.0f, 375.0f} : CGRect{0.0f, 0.0f, 375.0f, 667.0f});
        device.ClearCalls();
        main.recreateSurface(Params(375, 667, 4));
        EXPECT_EQ(device.CountCalls("AllocRenderSurface"), device.CountCalls("DeallocRenderSurface")) << turn;
        // Without this check the equality above would also hold if no rebuild took place, as 0
        // equals 0.
        EXPECT_GT(device.CountCalls("AllocRenderSurface"), 0);
    }
    EXPECT_EQ(surface.systemW, 750u);
    EXPECT_EQ(surface.systemH, 1334u);
}

TEST_F(DisplayTest, OpenGLES2TakesItsFeaturesFromTheExtensions)
{
    // The displays of an OpenGL ES 2 player: contexts of API 2 in the shared group.
    DisplayManager::DestroyForTests();
    ResetRenderingBridgeForTests();
    // The API is chosen before the context and the display manager are created, because
    // InitRenderingGLES later decides by this value whether to ask for extensions.
    NuvroSetSelectedRenderingAPI(apiOpenGLES2);
    NuvroRenderingView::InitializeForAPI(apiOpenGLES2);
    ASSERT_EQ(NuvroCreateContextEAGL(2), 1);
    manager = &DisplayManager::Initialize();
    manager->mainDisplay()->createWithWindow(window.get(), view.get());
    NuvroGfxInitedCallback();
    manager->mainDisplay()->initRendering();
    NuvroDisplaySurfaceGLES& surface = MainSurface();
    ASSERT_EQ(surface.context->API(), 2);
    {
        // The extensions are read from the current context, so the surface's own context must be
        // current while the flags are filled.
        ScopedCurrentContextGLES scope(surface.context.get());
        InitRenderingGLES();
    }
    // The expected values come from the driver itself, so the test holds whether or not a device
    // has the extensions.
    EXPECT_EQ(IsDiscardSupportedGLES(), NuvroHasGLExtensionOnContext(surface.context.get(), "GL_EXT_discard_framebuffer"));
    EXPECT_EQ(IsMultisamplingSupported(), NuvroHasGLExtensionOnContext(surface.context.get(), "GL_APPLE_framebuffer_multisample"));
    // Rebuilds the surface with the flags just read; the depth format checked next depends on
    // them.
    view->recreateRenderingSurface();
    EXPECT_EQ(surface.depthFormat, IsPackedDepthStencilSupportedGLES() ? 0x88F0u : 0x81A6u);
    ASSERT_TRUE(EAGLContext::setCurrentContext(surface.context.get()));
    ClearFramebuffer(surface.systemFramebuffer, 0, 0, 750, 1334, 0.0f, 0.0f, 1.0f);
    manager->present();
    std::vector<uint8_t> image;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(surface.layer->ReadPresentedPixels(image, width, height));
    EXPECT_EQ(Pixel(image, width, 300, 300)[2], 255);

    // A smaller target reaches the layer through the blit as on OpenGL ES 3.
    manager->mainDisplay()->recreateSurface(Params(375, 667));
    ASSERT_NE(surface.targetFramebuffer, 0u);
    ASSERT_TRUE(EAGLContext::setCurrentContext(surface.context.get()));
    ClearFramebuffer(surface.targetFramebuffer, 0, 0, 375, 667, 0.0f, 1.0f, 0.0f);
    manager->present();
    ASSERT_TRUE(surface.layer->ReadPresentedPixels(image, width, height));
    EXPECT_EQ(Pixel(image, width, 300, 300)[1], 255);
    // The frame before was pure blue, so blue at 0 shows that the layer holds the new frame and
    // not the old one.
    EXPECT_EQ(Pixel(image, width, 300, 300)[2], 0);
    InitRenderingGLES();
}
