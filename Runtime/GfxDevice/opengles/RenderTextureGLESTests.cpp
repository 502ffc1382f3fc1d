// A render texture made, activated and cleared through the OpenGL ES device, then read
// back. Skips without an EGL device on the machine.

#include <gtest/gtest.h>

#include <vector>

#include "Platform/EGL/EGLContext.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/ApiGLESExtensions.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/RenderTargetClear.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
// Runs the render texture code on a real OpenGL ES device instead of recorded calls. SetUp skips
// the test where no such device exists, and TearDown has to cope with a SetUp that stopped
// halfway.
class RenderTextureGLESReadback : public TextureTest
{
protected:
    void RegisterTestClasses() override
    {
        TextureTest::RegisterTestClasses();
        RegisterRenderTextureClass();
    }
    void SetUp() override
    {
        TextureTest::SetUp();
        // The skip returns from SetUp with m_GLES still null, which is what TearDown checks for.
        if (!HasGLDevice())
            GTEST_SKIP() << "No EGL device with an OpenGL ES 3 context on this machine; skipping the read-back";
        // The registries, capabilities and services are global, so they are reset before the
        // device is created and fills them anew.
        ResetRenderTextureRegistries();
        ResetGraphicsCaps();
        ResetGraphicsCapsGLES();
        ResetGfxDeviceServices();
        InstallGfxDeviceGLES();
        InstallGraphicsFormatServices(GetGfxDeviceServices());
        {
            // The scope keeps the capture to device creation, so messages from the test itself are
            // not swallowed.
            LogCapture creation;
            m_GLES = CreateRealGfxDevice(kGfxRendererOpenGLES3x);
        }
        ASSERT_NE(m_GLES, nullptr);
        SetRealGfxDevice(m_GLES);
        SetGfxDevice(m_GLES);
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown after a skip or a failed assertion in SetUp too. Without a
        // device there is just the base class to undo.
        if (m_GLES == nullptr)
        {
            TextureTest::TearDown();
            return;
        }
        // Nothing may stay active while the textures are destroyed below.
        RenderTexture::SetActive(nullptr);
        // The textures go while their device still stands.
        for (Object* object : m_Created)
            Object::DestroyPersistentAware(object);
        // Emptied so that no pointer to a destroyed object is left for the base TearDown.
        m_Created.clear();
        ResetRenderTextureRegistries();
        // Both global pointers are cleared before the delete, so neither is left dangling.
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        delete m_GLES;
        m_GLES = nullptr;
        SetCurrentNativeContextFunc(nullptr);
        TextureTest::TearDown();
        ResetGraphicsCapsGLES();
        ResetGraphicsCaps();
        ClearExtensionBits();
        ClearCurrentContext();
    }

    std::vector<uint8_t> ReadRGBA(int width, int height)
    {
        // Filled with 0xCD, which is neither 0 nor 255, so a pixel that was not written fails the
        // comparison.
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0xCD);
        // The image refers to the vector's memory with rows of width * 4 bytes, so the read lands
        // directly in pixels.
        ImageReference image(width, height, width * 4, 4, pixels.data());
        EXPECT_TRUE(m_GLES->ReadPixelsIntoImage(image, 0, 0, width, height));
        return pixels;
    }

    GfxDevice* m_GLES = nullptr;
};

// Clears the whole texture to blue, then the left half to red, and reads all pixels back.
TEST_F(RenderTextureGLESReadback, AClearThroughAHalfViewportReachesOnlyThatHalfOfTheTexture)
{
    constexpr int kWidth = 8, kHeight = 4;
    RenderTexture* texture = Make<RenderTexture>();
    texture->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    texture->SetWidth(kWidth);
    texture->SetHeight(kHeight);
    ASSERT_TRUE(texture->Create());

    RenderTexture::SetActive(texture);
    EXPECT_EQ(RenderTexture::GetActive(), texture);
    EXPECT_EQ(m_GLES->GetViewport(), (RectInt{0, 0, kWidth, kHeight}));
    ShaderPassContext context;
    ClearRenderTarget(kClearColor | kClearDepth, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0, context);
    // glClear ignores the viewport, so the device has to confine the second clear with a scissor.
    // If it did not, the right half would turn red.
    m_GLES->SetViewport(RectInt{0, 0, kWidth / 2, kHeight});
    ClearRenderTarget(kClearColor, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0, context);
    EXPECT_FALSE(m_GLES->IsScissorEnabled()) << "the clear's scissor is taken back";

    const std::vector<uint8_t> pixels = ReadRGBA(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            // Four bytes per pixel, row after row: x = 5, y = 2 starts at byte (2 * 8 + 5) * 4 =
            // 84.
            const uint8_t* pixel = &pixels[(size_t(y) * kWidth + size_t(x)) * 4];
            const bool left = x < kWidth / 2;
            EXPECT_EQ(pixel[0], left ? 255 : 0) << x << ", " << y;
            EXPECT_EQ(pixel[1], 0) << x << ", " << y;
            EXPECT_EQ(pixel[2], left ? 0 : 255) << x << ", " << y;
            EXPECT_EQ(pixel[3], 255) << x << ", " << y;
        }

    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
}
} // namespace
