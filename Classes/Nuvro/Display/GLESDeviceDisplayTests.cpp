// The OpenGL ES device on the main display's context: the device's context calls reach
// the display through the hooks, the engine surfaces wrap the display's framebuffers, and
// what the device clears reaches the layer at present, at screen size and through the
// blit from a smaller target.

#include "Classes/Nuvro/Display/DisplayTestFixture.h"

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ApiGLESExtensions.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/Color.h"

namespace
{
int SelectedApiThree()
{
    return 3;
}

class GLESDeviceDisplayTest : public DisplayTest
{
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ResetGraphicsCaps();
        ResetGraphicsCapsGLES();
        ResetGfxDeviceServices();
        GetGfxDeviceServices().getSelectedRenderingAPI = SelectedApiThree;
        InitBuiltinShaderParamNames();
        LogCapture creation;
        gles = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3x));
        ASSERT_NE(gles, nullptr);
        SetRealGfxDevice(gles);
        NuvroGfxInitedCallback();
        view->recreateRenderingSurface();
    }
    void TearDown() override
    {
        if (gles != nullptr)
        {
            // The player's order: engine surfaces, then the device on the main context,
            // then the displays.
            NuvroReleaseDisplayRenderBuffers();
            SetRealGfxDevice(nullptr);
            delete gles;
            gles = nullptr;
            CleanupBuiltinShaderParamNames();
            SetCurrentNativeContextFunc(nullptr);
            ResetGfxDeviceServices();
            ResetGraphicsCapsGLES();
            ResetGraphicsCaps();
            ClearExtensionBits();
        }
        DisplayTest::TearDown();
    }
    void ClearWithDevice(float r, float g, float b)
    {
        const NuvroDisplaySurfaceBase& surface = MainSurface();
        gles->SetViewport(RectInt{0, 0, int(surface.targetW), int(surface.targetH)});
        gles->Clear(kGfxClearColor, ColorRGBAf(r, g, b, 1.0f), 1.0f, 0);
    }
    void ExpectPresented(uint8_t r, uint8_t g, uint8_t b)
    {
        std::vector<uint8_t> image;
        uint32_t width = 0, height = 0;
        ASSERT_TRUE(MainSurface().layer->ReadPresentedPixels(image, width, height));
        ASSERT_EQ(width, 750u);
        for (uint32_t y : {5u, 667u, 1330u})
        {
            const uint8_t* pixel = Pixel(image, width, 370, y);
            EXPECT_EQ(pixel[0], r) << y;
            EXPECT_EQ(pixel[1], g) << y;
            EXPECT_EQ(pixel[2], b) << y;
        }
    }

    GfxDeviceGLES* gles = nullptr;
};
}

TEST_F(GLESDeviceDisplayTest, TheDeviceRendersIntoTheMainDisplay)
{
    NuvroDisplaySurfaceGLES& surface = MainSurface();
    EXPECT_EQ(EAGLContext::currentContext(), surface.context.get());
    EXPECT_EQ(GetCurrentNativeGLContext(), surface.context->NativeHandle());
    ASSERT_EQ(gles->GetBackBufferColorSurface().object->width, 750);

    ClearWithDevice(1.0f, 0.0f, 1.0f);
    manager->present();
    ExpectPresented(255, 0, 255);

    // The device's release and acquire go to the main display's context.
    gles->ReleaseThreadOwnership();
    EXPECT_EQ(EAGLContext::currentContext(), nullptr);
    gles->AcquireThreadOwnership();
    EXPECT_EQ(EAGLContext::currentContext(), surface.context.get());
}

TEST_F(GLESDeviceDisplayTest, ASmallerTargetReachesTheLayerThroughTheBlit)
{
    IosScreenState& screen = GetIosScreenState();
    screen.requestedWidth = 562;
    screen.requestedHeight = 1000;
    view->recreateRenderingSurfaceIfNeeded();
    NuvroDisplaySurfaceGLES& surface = MainSurface();
    ASSERT_NE(surface.targetFramebuffer, 0u);
    EXPECT_EQ(gles->GetBackBufferColorSurface().object->width, 562);
    ClearWithDevice(0.0f, 1.0f, 0.0f);
    // The device draws into the display's own target framebuffer.
    GLint drawn = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
    EXPECT_EQ(GLuint(drawn), surface.targetFramebuffer);
    manager->present();
    ExpectPresented(0, 255, 0);

    // Multisampled as well: resolved into the target, then blitted.
    RenderingSurfaceParams params;
    params.msaaSampleCount = 4;
    params.renderW = 562;
    params.renderH = 1000;
    manager->mainDisplay()->recreateSurface(params);
    NuvroSetBackBufferSurfaces(surface.renderColorBuffer, surface.renderDepthBuffer);
    ASSERT_NE(surface.resolvedTargetBuffer, nullptr);
    ClearWithDevice(0.0f, 0.0f, 1.0f);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
    EXPECT_EQ(GLuint(drawn), surface.msaaFramebuffer);
    manager->present();
    ExpectPresented(0, 0, 255);
}
