/*
 * Checks camera textures without a real camera: the size they report, how frame buffers are
 * allocated or refused, what playing does with nothing to capture, focus points, device names and
 * copies into a Texture2D. Tests make a WebCamTexture through MakeCamera, give it a frame buffer
 * by hand where they need one, and read the result from its state and from a LogCapture. Textures
 * are destroyed by the test that made them. The fixture puts back the process-wide settings that
 * tests change, the NPOT capability and the webcam enumerator.
 */
#include <gtest/gtest.h>

#include "Modules/Video/VideoTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureCopy.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
const char* const kNoCameras =
    "No available webcams are found. Either there is no webcam connected, or they are all in use by other applications (like Skype).";
const char* const kNPOTWarning = "Warning! Video texture requires non-power-of-two-textures support in hardware.";

class VideoTextureTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterVideoTextureClasses();
        RegisterTexture2DClass();
    }
    void TearDown() override
    {
        GetGraphicsCaps().npotSupport = m_SavedNPOT;
        // An enumerator left installed by the naming test would give cameras to the tests that
        // expect none.
        SetWebCamEnumerator(nullptr);
        ObjectModelTest::TearDown();
    }
    WebCamTexture* MakeCamera()
    {
        WebCamTexture* texture = NewObject<WebCamTexture>();
        texture->OnLoaded(0);
        return texture;
    }
    // Read while the fixture is constructed, before a test body can change the capability.
    int32_t m_SavedNPOT = GetGraphicsCaps().npotSupport;
};

TEST_F(VideoTextureTest, ATextureWithoutAFrameReportsItsDefaultSize)
{
    WebCamTexture* texture = MakeCamera();
    // Without a frame the texture counts as 16 x 16 at 4 bytes a pixel, 1024 bytes, though no
    // buffer exists. The texel size of 1/16 follows from the same default.
    EXPECT_EQ(1024u, texture->GetExtraMemoryBytes());
    float x = 0, y = 0;
    texture->GetTexelSize(x, y);
    EXPECT_EQ(1.0f / 16.0f, x);
    EXPECT_EQ(nullptr, texture->GetFrameBuffer());
    Object::DestroyPersistentAware(texture);
}

TEST_F(VideoTextureTest, NonPowerOfTwoFramesWarnOnlyWithoutAnySupport)
{
    struct Case
    {
        int32_t npot;
        int32_t width, height;
        int warnings;
    };
    // Only support level 0 warns, and only for a size that is not a power of two: 100 x 50 does,
    // 64 x 32 does not.
    const Case cases[] = {{0, 100, 50, 1}, {1, 100, 50, 0}, {2, 100, 50, 0}, {0, 64, 32, 0}};
    for (const Case& c : cases)
    {
        GetGraphicsCaps().npotSupport = c.npot;
        WebCamTexture* texture = MakeCamera();
        LogCapture log;
        ASSERT_TRUE(texture->AllocateFrameBuffer(c.width, c.height));
        EXPECT_EQ(c.warnings, log.Count(kNPOTWarning)) << c.npot << " " << c.width;
        ASSERT_NE(nullptr, texture->GetFrameBuffer()) << "allocated all the same";
        EXPECT_EQ(static_cast<size_t>(c.width) * c.height * 4, texture->GetExtraMemoryBytes());
        // The last pixel is read, index 4999 for 100 x 50, to show that the fill reaches the end
        // of the frame.
        EXPECT_EQ(0xff000000u, texture->GetFrameBuffer()[c.width * c.height - 1]) << "opaque black";
        Object::DestroyPersistentAware(texture);
    }
}

// A size whose buffer overflows is refused before the allocation, one the system cannot give
// after it; neither leaves a buffer.
TEST_F(VideoTextureTest, BuffersTooLargeToAddressOrAllocateAreRefused)
{
    struct Case
    {
        int32_t width, height;
        const char* error;
    };
    // The buffer is sized with one row more than the frame: 2^20 * (2^20 + 1) * 4 is the
    // 4398050705408 bytes of the last case. Adding that row to a height of 0x7fffffff overflows,
    // which is the first case, and a negative width is caught in the multiplication.
    const Case cases[] = {
        {16, 0x7fffffff, "integer overflow in addition"},
        {-4, 16, "integer overflow in multiplication"},
        {1 << 20, 1 << 20, "Could not allocate a video frame buffer of 4398050705408 bytes"},
    };
    for (const Case& c : cases)
    {
        // A new texture for each case, so a null buffer afterwards is the result of this refusal
        // alone.
        WebCamTexture* texture = MakeCamera();
        LogCapture log;
        EXPECT_FALSE(texture->AllocateFrameBuffer(c.width, c.height));
        EXPECT_TRUE(log.Contains(c.error)) << c.width << "x" << c.height;
        EXPECT_EQ(nullptr, texture->GetFrameBuffer());
        Object::DestroyPersistentAware(texture);
    }
}

TEST_F(VideoTextureTest, WithoutCamerasACameraTexturePlaysWithoutFrames)
{
    WebCamTexture* texture = MakeCamera();
    LogCapture log;
    texture->Play();
    EXPECT_EQ(1, log.Count(kNoCameras));
    // Playing records the request even when no camera answers it, so IsPlaying and IsCapturing
    // differ here. Code that needs frames has to look at the latter.
    EXPECT_TRUE(texture->IsPlaying());
    EXPECT_FALSE(texture->IsCapturing());
    // Clears the flag first, so that the check after Update shows what Update itself did.
    texture->ClearUpdatedThisFrame();
    texture->Update();
    EXPECT_FALSE(texture->IsUpdatedThisFrame());

    log.Clear();
    // A named device that is missing gets its own message, with the name in it, instead of the
    // general one about no webcams.
    texture->m_DeviceName = "Front Camera";
    texture->Play();
    EXPECT_TRUE(log.Contains("Cannot find webcam device Front Camera."));
    Object::DestroyPersistentAware(texture);
}

TEST_F(VideoTextureTest, ReadingThePictureStateBeforeACaptureLogsAndAnswersDefaults)
{
    WebCamTexture* texture = MakeCamera();
    // Both getters run under one capture, and each has to log its own message besides returning
    // its default.
    LogCapture log;
    EXPECT_EQ(0, texture->GetRotationAngle());
    EXPECT_FALSE(texture->IsVerticallyMirrored());
    EXPECT_TRUE(log.Contains("Accesing WebCamTexture.videoRotationAngle before it is fully inited. Returning 0"));
    EXPECT_TRUE(log.Contains("Accesing WebCamTexture.videoVerticallyMirrored before it is fully inited. Returning false"));
    Object::DestroyPersistentAware(texture);
}

TEST_F(VideoTextureTest, FocusPointsOutsideTheFrameMeanNone)
{
    struct Case
    {
        float x, y, expectedX, expectedY;
    };
    // One coordinate outside 0 to 1 discards the whole point: (1.5, 0.5) becomes (-1, -1),
    // although its y is valid. The limits themselves count as inside, as (0, 1) shows.
    const Case cases[] = {{1.5f, 0.5f, -1, -1}, {0.5f, -0.1f, -1, -1}, {0.25f, 0.75f, 0.25f, 0.75f}, {0, 1, 0, 1}};
    WebCamTexture* texture = MakeCamera();
    for (const Case& c : cases)
    {
        texture->SetAutoFocusPoint(c.x, c.y);
        EXPECT_EQ(c.expectedX, texture->m_AutoFocusX) << c.x << "," << c.y;
        EXPECT_EQ(c.expectedY, texture->m_AutoFocusY) << c.x << "," << c.y;
    }
    Object::DestroyPersistentAware(texture);
}

TEST_F(VideoTextureTest, CameraNamesAreMadeDistinct)
{
    SetWebCamEnumerator([] {
        // Three devices share a name, and the fourth already has the name that the first one's
        // depth stream is given.
        return std::vector<WebCamPlatformDevice>{{"Cam", true, false, 3}, {"Cam", false, true, 0}, {"Cam", false, false, 0}, {"Cam DepthData", false, false, 0}};
    });
    const std::vector<WebCamDeviceRecord> devices = GetWebCamDevices();
    ASSERT_EQ(4u, devices.size());
    EXPECT_EQ(std::string("Cam"), devices[0].name.c_str());
    EXPECT_EQ(std::string("Cam DepthData"), devices[0].depthName.c_str());
    EXPECT_EQ(1u, devices[0].flags);
    EXPECT_EQ(std::string("Cam 1"), devices[1].name.c_str());
    EXPECT_EQ(2u, devices[1].flags);
    // The third Cam first becomes "Cam 1", which the second device holds, and the next number is
    // added to that name, not to the original.
    EXPECT_EQ(std::string("Cam 1 2"), devices[2].name.c_str()) << "each clash extends the name so far";
    // Depth names count as taken too, so this device clashes with the depth name of the first one.
    EXPECT_EQ(std::string("Cam DepthData 1"), devices[3].name.c_str());
}
} // namespace

// Copying from a camera takes its current frame into the destination's pixels, converted
// to the destination's format; a stopped camera or a destination too small copies
// nothing and says why.
TEST_F(VideoTextureTest, ACopyFromACameraTakesItsCurrentFrameOnlyWhileItRuns)
{
    WebCamTexture* camera = MakeCamera();
    ASSERT_TRUE(camera->AllocateFrameBuffer(4, 2));
    uint8_t* frame = reinterpret_cast<uint8_t*>(camera->GetFrameBuffer());
    // Each of the 32 bytes holds its own index, so a swapped channel shows up as a different
    // value.
    for (int i = 0; i < 4 * 2 * 4; ++i)
        frame[i] = uint8_t(i);
    auto newTexture = [](int width, int height) {
        Texture2D* texture = NewObject<Texture2D>();
        EXPECT_TRUE(texture->InitializeStorage(width, height, kTexFormatRGBA32, 0u, 1, 1));
        return texture;
    };
    Texture2D* fits = newTexture(4, 2);
    // Holds 2 x 2 x 4 = 16 bytes, half of what the 4 x 2 frame needs.
    Texture2D* small = newTexture(2, 2);
    struct Case
    {
        const char* name;
        bool playing;
        Texture2D* destination;
        bool copied;
        const char* error;
    };
    // The successful copy comes last, so the pixels compared after the loop are those it wrote.
    const Case cases[] = {
        {"stopped", false, fits, false, "Cannot get pixels when webcam is not running"},
        {"too small", true, small, false, "Buffer is too small to get image data"},
        {"running", true, fits, true, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.playing)
        {
            // Play logs that no webcam was found; this capture takes that message, so the one
            // below sees only what the copy logs.
            LogCapture quiet;
            camera->Play();
        }
        else
            camera->Stop();
        LogCapture log;
        EXPECT_EQ(c.copied, CopyTexture(camera, c.destination));
        if (c.error != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.error)) << c.error;
        }
    }
    // The frame's format (BGRA32) became the destination's RGBA32.
    const uint8_t* pixels = fits->GetImageDataRecord()->GetData();
    // Red and blue change places while green and alpha stay: the first frame pixel 0, 1, 2, 3
    // arrives as 2, 1, 0, 3.
    EXPECT_EQ(pixels[0], frame[2]);
    EXPECT_EQ(pixels[1], frame[1]);
    EXPECT_EQ(pixels[2], frame[0]);
    EXPECT_EQ(pixels[3], frame[3]);
    Object::DestroyPersistentAware(small);
    Object::DestroyPersistentAware(fits);
    Object::DestroyPersistentAware(camera);
}
