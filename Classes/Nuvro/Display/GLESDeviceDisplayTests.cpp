// The OpenGL ES device on the main display's context: the device's context calls reach
// the display through the hooks, the engine surfaces wrap the display's framebuffers, and
// what the device clears reaches the layer at present, at screen size and through the
// blit from a smaller target.

#include "Classes/Nuvro/Display/DisplayTestFixture.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "Platform/TestSupport/TestEnvironment.h"
#include "Runtime/File/LocalFileSystem.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/Graphics/ImageDecoder.h"
#include "Runtime/Graphics/ScreenCapture.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Utilities/SystemInformation.h"

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ApiGLESExtensions.h"
#include "Runtime/GfxDevice/opengles/FramebufferGLES.h"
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

// Every rebuild of the surface deletes its old colour and depth buffers: no framebuffer the
// device cached over them may stay (it would keep their storage alive and be found again for
// new buffers of the same names), so the cache stays as large as one surface needs however
// often the surface is rebuilt, with depth or without, multisampled or not. The last
// surface is drawn into and presented whole.
TEST_F(GLESDeviceDisplayTest, RebuildingTheSurfaceLeavesNoFramebufferOverItsOldBuffers)
{
    NuvroDisplaySurfaceGLES& surface = MainSurface();
    FramebufferManagerGLES* framebuffers = gles->GetFramebufferManager();
    ASSERT_NE(framebuffers, nullptr);
    const struct
    {
        int32_t samples, width, height, noDepth;
    } builds[] = {
        {1, 562, 1000, 0}, {1, 600, 1066, 0}, {4, 562, 1000, 0}, {4, 640, 1138, 1}, {1, -1, -1, 0}, {1, 500, 888, 1},
    };
    size_t largest = 0;
    uint8_t red = 0;
    for (int round = 0; round < 8; ++round)
        for (const auto& build : builds)
        {
            SCOPED_TRACE(testing::Message() << "round " << round << ", " << build.width << " x " << build.height << ", " << build.samples << " samples");
            RenderingSurfaceParams params;
            params.msaaSampleCount = build.samples;
            params.renderW = build.width;
            params.renderH = build.height;
            params.disableDepthAndStencil = build.noDepth;
            manager->mainDisplay()->recreateSurface(params);
            NuvroSetBackBufferSurfaces(surface.renderColorBuffer, surface.renderDepthBuffer);
            red = uint8_t(255 - red);
            ClearWithDevice(red / 255.0f, 0.0f, 1.0f);
            manager->present();
            if (round == 0)
                largest = std::max(largest, framebuffers->GetFramebufferCount());
            else
                ASSERT_LE(framebuffers->GetFramebufferCount(), largest);
        }
    EXPECT_LE(largest, 4u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    ExpectPresented(red, 0, 255);
}

// Requests past anything the device builds get the largest surface it builds whole, and a
// frame drawn into it reaches the layer without a GL error. Multisampled at the largest side
// the surface needs more memory than this device gives one buffer: it is built smaller. The
// rows run on one surface, each request rebuilding it as a frame's request does, the largest
// side more than once: a rebuild frees the buffers it replaces, so no more than one surface of
// the largest side (a GiB a buffer) is held at a time. Without depth, which at that side
// would be another GiB.
TEST_F(GLESDeviceDisplayTest, AnOddRequestedResolutionGetsASurfaceTheDeviceBuildsAndDrawsInto)
{
    NuvroDisplaySurfaceGLES& surface = MainSurface();
    GLint texture = 0, renderbuffer = 0, viewport[2] = {};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    const uint32_t limit = uint32_t(std::min({texture, renderbuffer, viewport[0], viewport[1]}));
    ASSERT_GE(limit, 1334u);
    EXPECT_EQ(surface.maxSize, limit);

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        CGSizeD request;
        int32_t samples;
        // 0 x 0: square, at most the limit and at least the screen's height.
        uint32_t width, height;
    };
    const Case cases[] = {
        {{inf, inf}, 1, limit, limit},
        {{4e9, 200.0}, 1, limit, 200},
        {{1e9, 1e9}, 1, limit, limit},
        {{nan, 200.0}, 1, 750, 200},
        {{0.0, -1.0}, 1, 750, 1334},
        {{inf, inf}, 4, 0, 0},
    };
    uint8_t red = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.request.width << " x " << c.request.height << ", " << c.samples << " samples");
        if (surface.msaaSamples != c.samples || surface.disableDepthAndStencil == 0)
        {
            RenderingSurfaceParams params;
            params.msaaSampleCount = c.samples;
            params.renderW = -1;
            params.renderH = -1;
            params.disableDepthAndStencil = 1;
            manager->mainDisplay()->recreateSurface(params);
        }
        manager->mainDisplay()->requestRenderingResolution(c.request);
        manager->present();
        NuvroSetBackBufferSurfaces(surface.renderColorBuffer, surface.renderDepthBuffer);
        if (c.width != 0)
        {
            EXPECT_EQ(surface.targetW, c.width);
            EXPECT_EQ(surface.targetH, c.height);
        }
        else
        {
            EXPECT_EQ(surface.targetW, surface.targetH);
            EXPECT_LE(surface.targetW, limit);
            EXPECT_GE(surface.targetW, 1334u);
            EXPECT_NE(surface.msaaFramebuffer, 0u);
        }
        EXPECT_TRUE(IsSurfaceCompleteGLES(surface));
        EXPECT_EQ(gles->GetBackBufferColorSurface().object->width, int(surface.targetW));
        red = uint8_t(255 - red);
        ClearWithDevice(red / 255.0f, 1.0f, 0.0f);
        manager->present();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        ExpectPresented(red, 255, 0);
    }

    // The limit stays lowered for these buffers, so that the view's next largest request is
    // the size built and asks for no rebuild; other buffers get the device's whole limit.
    const uint32_t built = surface.targetW;
    EXPECT_EQ(surface.maxSize, built);
    EXPECT_EQ(ClampRenderingSize(surface, INT32_MAX), int32_t(built));
    RenderingSurfaceParams params;
    params.msaaSampleCount = 1;
    params.renderW = INT32_MAX;
    params.renderH = INT32_MAX;
    params.disableDepthAndStencil = 1;
    manager->mainDisplay()->recreateSurface(params);
    EXPECT_EQ(surface.targetW, limit);
    EXPECT_TRUE(IsSurfaceCompleteGLES(surface));
}

namespace
{
std::string s_ShotFolder;
core::string ShotFolder() { return core::string(s_ShotFolder.c_str()); }

// The file's pixels as RGBA32, top row first; empty when it is no readable PNG.
std::vector<uint8_t> ReadPNGFile(const std::string& path, int& width, int& height)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    MemoryImageReader reader{bytes.data(), bytes.size()};
    PngDecoder decoder;
    decoder.Open(&reader, &MemoryImageReader::Read);
    width = decoder.GetWidth();
    height = decoder.GetHeight();
    if (decoder.IsFailed() || width <= 0 || height <= 0)
        return {};
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    decoder.Decode(pixels.data(), width * 4, false, kTexFormatRGBA32);
    return decoder.IsFailed() ? std::vector<uint8_t>() : pixels;
}
} // namespace

// A screenshot asked for is taken from the frame being presented, read back through the
// device, at screen size and from a smaller target, and written as a PNG file into the
// documents folder; the request is then gone.
TEST_F(GLESDeviceDisplayTest, AScreenshotIsReadBackFromThePresentedFrame)
{
    CreateGlobalFileSystem();
    s_ShotFolder = TestEnvironment::MakeTempFolder("screenshots");
    GetSystemInformationCalls().getDocumentsDirectory = &ShotFolder;
    ScreenManagerIPhone screens;
    SetScreenManager(&screens);
    // The engine reads through its device, which is the real one when rendering runs direct.
    SetGfxDevice(gles);
    InitializeScreenCaptureModule();
    CaptureScreenshotImplementation* capture = GetCaptureScreenshotImplementation();
    ASSERT_NE(capture, nullptr);
    MainSurface().allowScreenshot = 1;

    const struct { const char* name; int width, height; float r, g, b; } cases[] = {
        {"screen size", 750, 1334, 1.0f, 0.0f, 1.0f},
        {"smaller target", 562, 1000, 0.0f, 1.0f, 1.0f},
    };
    for (const auto& c : cases)
    {
        IosScreenState& state = GetIosScreenState();
        state.requestedWidth = c.width;
        state.requestedHeight = c.height;
        view->recreateRenderingSurfaceIfNeeded();
        ASSERT_EQ(gles->GetBackBufferColorSurface().object->width, c.width) << c.name;
        ASSERT_EQ(screens.GetWidth(), c.width) << c.name;
        ClearWithDevice(c.r, c.g, c.b);
        // A second request replaces the first.
        capture->Request("first.png", 0, 0);
        capture->Request(std::string("/") + c.name + ".png", 0, 0);
        EXPECT_TRUE(NuvroScreenshotRequested()) << c.name;
        manager->present();
        EXPECT_FALSE(NuvroScreenshotRequested()) << c.name;
        capture->WaitForWriter();

        int width = 0, height = 0;
        const std::vector<uint8_t> pixels = ReadPNGFile(s_ShotFolder + "/" + c.name + ".png", width, height);
        ASSERT_FALSE(pixels.empty()) << c.name;
        EXPECT_EQ(width, c.width) << c.name;
        EXPECT_EQ(height, c.height) << c.name;
        for (int y : {0, c.height / 2, c.height - 1})
        {
            const uint8_t* pixel = &pixels[(size_t(y) * size_t(width) + size_t(width / 2)) * 4];
            EXPECT_EQ(pixel[0], uint8_t(c.r * 255)) << c.name << " " << y;
            EXPECT_EQ(pixel[1], uint8_t(c.g * 255)) << c.name << " " << y;
            EXPECT_EQ(pixel[2], uint8_t(c.b * 255)) << c.name << " " << y;
            EXPECT_EQ(pixel[3], 255) << c.name;
        }
        EXPECT_FALSE(std::ifstream(s_ShotFolder + "/first.png").good()) << c.name;
        ExpectPresented(uint8_t(c.r * 255), uint8_t(c.g * 255), uint8_t(c.b * 255));
    }
    CleanupScreenCaptureModule();
    EXPECT_FALSE(NuvroScreenshotRequested());
    SetGfxDevice(nullptr);
    SetScreenManager(nullptr);
    ResetSystemInformationCalls();
    DestroyGlobalFileSystem();
}
