// One camera cleared through the OpenGL ES device and read back. Skips without an EGL
// device on the machine.

#include <gtest/gtest.h>

#include <vector>

#include "Platform/EGL/EGLContext.h"
#include "Runtime/Camera/CameraRenderTestFixture.h"
#include "Runtime/Camera/RenderLoops/RecordingRenderLoopPasses.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/ApiGLESExtensions.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
class CameraGLESReadbackTest : public CameraRenderTest
{
protected:
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        if (!HasGLDevice())
            GTEST_SKIP() << "No EGL device with an OpenGL ES 3 context on this machine; skipping the read-back";
        ResetGraphicsCaps();
        ResetGraphicsCapsGLES();
        ResetGfxDeviceServices();
        InstallGfxDeviceGLES();
        {
            LogCapture creation;
            glesDevice = CreateRealGfxDevice(kGfxRendererOpenGLES3x);
        }
        ASSERT_NE(glesDevice, nullptr);
        SetRealGfxDevice(glesDevice);
        SetGfxDevice(glesDevice);
        InstallCameraRenderLoops();
        SetRenderLoopPasses(&passes);
    }
    void TearDown() override
    {
        if (glesDevice != nullptr)
        {
            // Back to the main framebuffer before the target goes.
            RenderTargetSetup setup;
            setup.color[0] = glesDevice->GetBackBufferColorSurface().object;
            setup.depth = glesDevice->GetBackBufferDepthSurface().object;
            setup.colorCount = 1;
            glesDevice->SetRenderTargets(setup);
            glesDevice->DestroyRenderSurface(color);
            SetRenderLoopPasses(nullptr);
            UninstallCameraRenderLoops();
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

    GfxDevice* glesDevice = nullptr;
    RenderSurfaceHandle color;
    RecordingRenderLoopPasses passes;
};

TEST_F(CameraGLESReadbackTest, ACameraClearsItsTargetToTheBackgroundColour)
{
    constexpr int kSize = 4;
    s_ScreenSize = Vector2f(kSize, kSize);
    color = glesDevice->CreateRenderColorSurface(glesDevice->CreateTextureID(), kSize, kSize, 1, 1, kTexDim2D, 8, 0);
    ASSERT_TRUE(color.IsValid());

    Camera* camera = MakeRenderCamera();
    camera->SetClearFlags(kCameraClearSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    camera->SetTargetBuffers(color, RenderSurfaceHandle());
    GetRenderManager()->RenderCameras(0);
    ASSERT_FALSE(passes.log.empty()) << "the camera rendered";

    std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4, 0xCD);
    ImageReference image(kSize, kSize, kSize * 4, 4, pixels.data());
    ASSERT_TRUE(glesDevice->ReadPixelsIntoImage(image, 0, 0, kSize, kSize));
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        EXPECT_EQ(pixels[i], 255);
        EXPECT_NEAR(pixels[i + 1], 128, 1);
        EXPECT_EQ(pixels[i + 2], 0);
        EXPECT_EQ(pixels[i + 3], 255);
    }
}
} // namespace
