// The video decode shader of the default bundle, drawn on a real OpenGL ES 3 device (Mesa's
// software rasteriser without a display): the player's start-up over the bundle the build
// writes, with graphics, finds "Hidden/VideoDecode" through the script mapper; decoded
// plane sets and platform frames go through the video module's blits into a render
// texture, which is read back and compared with the software conversion of the same
// planes; the composite pass blends a frame onto a target; a platform playback draws its
// frames through the OpenGL ES frame texture cache. Skips without an EGL device.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Modules/Video/VideoDecodeShader.h"
#include "Modules/Video/VideoFrameConversion.h"
#include "Modules/Video/VideoPlatformPlayback.h"
#include "Modules/Video/VideoTextureCache.h"
#include "Modules/Video/VideoTextureCacheGLES.h"
#include "Platform/AVFoundation/AVMedia.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/RenderScene/RenderingUtility.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Tools/NuvroPack/BundleGraphicsTestFixture.h"

namespace
{
typedef std::vector<uint8_t> PixelBytes;

class VideoDecodeShaderGLESTest : public BundleGraphicsTest
{
protected:
    void ReleaseBeforeEngineCleanup() override
    {
        for (Object* object : m_Objects)
            Object::DestroyPersistentAware(object);
        ReleaseVideoDecodeResources();
    }

    // A plane or frame texture as the video outputs make theirs: hidden, one mip, point
    // filtered, no CPU copy; the bytes are uploaded into it, row 0 first.
    Texture2D* MakeFrameTexture(int width, int height, TextureFormat format, const PixelBytes& bytes)
    {
        Texture2D* texture = CreateTexture2DObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemTexture);
        m_Objects.push_back(texture);
        texture->SetHideFlags(61);
        EXPECT_TRUE(texture->InitializeStorage(width, height, format, 0u, 1, 1));
        texture->SetFilterMode(kTexFilterNearest);
        texture->Apply(false, true);
        const int pixelBytes = format == kTexFormatRGBA32 ? 4 : format == kTexFormatRG16 ? 2 : 1;
        EXPECT_EQ(bytes.size(), size_t(width) * size_t(height) * size_t(pixelBytes));
        ImageReference image(width, height, width * pixelBytes, format, const_cast<uint8_t*>(bytes.data()));
        EXPECT_TRUE(texture->UploadImageDirect(image, 0));
        return texture;
    }
    RenderTexture* MakeTarget(int width, int height)
    {
        RenderTexture* target = NewObject<RenderTexture>();
        m_Objects.push_back(target);
        target->ResetToDefaults();
        target->SetWidth(width);
        target->SetHeight(height);
        target->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        EXPECT_TRUE(target->Create());
        return target;
    }
    // The target's pixels, four bytes each, row 0 first.
    PixelBytes ReadBack(RenderTexture* target)
    {
        const int width = target->GetDataWidth();
        const int height = target->GetDataHeight();
        PixelBytes pixels(size_t(width) * size_t(height) * 4, 0xCD);
        ImageReference image(width, height, width * 4, kTexFormatRGBA32, pixels.data());
        RenderTexture::SetActive(target);
        EXPECT_TRUE(m_Device->ReadPixelsIntoImage(image, 0, 0, width, height));
        RenderTexture::SetActive(nullptr);
        return pixels;
    }

    std::vector<Object*> m_Objects;
};

// A 4:2:0 plane set of an 8 x 4 frame as the engine's decoder leaves it: with split alpha
// the luma plane is twice as wide, the alpha picture to the right of the colour picture, and
// the chroma planes are as wide as the frame. The samples hold the range's edges.
struct PlaneSet
{
    int width = 8;
    int height = 4;
    bool splitAlpha = false;
    PixelBytes y, u, v;

    int LumaWidth() const { return splitAlpha ? width * 2 : width; }
    int ChromaWidth() const { return splitAlpha ? width : width / 2; }
};

PlaneSet MakePlanes(bool splitAlpha)
{
    PlaneSet planes;
    planes.splitAlpha = splitAlpha;
    const uint8_t luma[] = {16, 235, 255, 81, 0, 128, 200, 40, 60, 100, 170, 250, 16, 90, 150, 220};
    const uint8_t alpha[] = {0, 255, 128, 16, 235, 64, 1, 254};
    const uint8_t cb[] = {128, 90, 128, 0, 255, 60, 200, 128};
    const uint8_t cr[] = {128, 240, 128, 255, 0, 30, 170, 128};
    for (int row = 0; row < planes.height; ++row)
        for (int x = 0; x < planes.LumaWidth(); ++x)
            planes.y.push_back(x < planes.width ? luma[(row * planes.width + x) % 16] : alpha[(row * 3 + x) % 8]);
    for (int row = 0; row < planes.height / 2; ++row)
        for (int x = 0; x < planes.ChromaWidth(); ++x)
        {
            planes.u.push_back(cb[(row * 4 + x) % 8]);
            planes.v.push_back(cr[(row * 4 + x) % 8]);
        }
    return planes;
}

// The software conversion of the plane set, row 0 first; alpha as the luma right of the
// picture when it has one.
PixelBytes ConvertInSoftware(const PlaneSet& planes)
{
    PixelBytes pixels(size_t(planes.width) * size_t(planes.height) * 4);
    YCbCrFrameSource source;
    source.y = planes.y.data();
    source.u = planes.u.data();
    source.v = planes.v.data();
    source.strideY = planes.LumaWidth();
    source.strideU = planes.ChromaWidth();
    source.strideV = planes.ChromaWidth();
    source.hasAlpha = planes.splitAlpha;
    RGBAFrameTarget target;
    target.width = planes.width;
    target.height = planes.height;
    target.stride = planes.width * 4;
    target.pixels = pixels.data();
    ConvertYCbCrToRGBA(source, target);
    return pixels;
}

// A byte of video range as the conversion expands luma: (74 n - 1184) >> 6, clamped.
uint8_t ExpandedVideoRange(uint8_t value)
{
    const int scaled = 74 * value - 1184;
    return uint8_t(scaled < 0 ? 0 : scaled >> 6 > 255 ? 255 : scaled >> 6);
}

// The rows of a picture four bytes a pixel in the other order.
PixelBytes ReverseRows(const PixelBytes& pixels, int width, int height)
{
    PixelBytes reversed;
    const size_t row = size_t(width) * 4;
    for (int r = height - 1; r >= 0; --r)
        reversed.insert(reversed.end(), pixels.begin() + ptrdiff_t(size_t(r) * row), pixels.begin() + ptrdiff_t(size_t(r + 1) * row));
    return reversed;
}

std::string DescribeFirstDifference(const PixelBytes& actual, const PixelBytes& expected, int width)
{
    for (size_t i = 0; i < actual.size() && i < expected.size(); ++i)
        if (actual[i] != expected[i])
        {
            const size_t pixel = i / 4;
            return "pixel (" + std::to_string(pixel % size_t(width)) + ", " + std::to_string(pixel / size_t(width)) + ") channel " + std::to_string(i % 4) + ": " +
                   std::to_string(actual[i]) + " instead of " + std::to_string(expected[i]);
        }
    return actual.size() == expected.size() ? "" : "sizes differ";
}
} // namespace

// The bundle the player boots maps the shader, and the decode table finds every pass of it
// without an error.
TEST_F(VideoDecodeShaderGLESTest, TheBundlesShaderHoldsEveryPassOfTheTable)
{
    LogCapture log;
    ScriptMapper* mapper = GetScriptMapperPtr();
    ASSERT_NE(mapper, nullptr);
    Shader* shader = mapper->FindShader(kVideoDecodeShaderName);
    ASSERT_NE(shader, nullptr);
    PreloadVideoDecodePasses();
    EXPECT_TRUE(IsVideoDecodeAvailable());
    for (int32_t entry = 0; entry <= kVideoDecodeFlipSemiPlanarYCbCrAToRGBA; ++entry)
    {
        const VideoDecodePass pass = GetVideoDecodePass(entry);
        EXPECT_EQ(pass.pass, entry);
        EXPECT_NE(pass.material, nullptr) << entry;
    }
    EXPECT_EQ(GetVideoCompositePass().pass, kVideoDecodeFlipSemiPlanarYCbCrAToRGBA + 1);
    EXPECT_EQ(log.CountOfType(kLogTypeError), 0) << log.ConsoleText();
}

// Planes drawn through the memory output's passes give the software conversion's bytes,
// alpha included: as stored for the full form, expanded from video range for the other.
// The device draws into render textures with the projection inverted, so the planes' row 0
// lands in the target's top row: read back bottom row first, the rows come in reverse.
TEST_F(VideoDecodeShaderGLESTest, PlanesConvertToTheSoftwareConversionsBytes)
{
    const struct
    {
        const char* name;
        int32_t entry;
        bool splitAlpha;
        bool expandAlpha;
    } cases[] = {
        {"planes without alpha", kVideoDecodeYCbCrToRGB1, false, false},
        {"split alpha, full", kVideoDecodeYCbCrAToRGBAFull, true, false},
        {"split alpha, video range", kVideoDecodeYCbCrAToRGBA, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const PlaneSet planes = MakePlanes(c.splitAlpha);
        Texture2D* y = MakeFrameTexture(planes.LumaWidth(), planes.height, kTexFormatAlpha8, planes.y);
        Texture2D* u = MakeFrameTexture(planes.ChromaWidth(), planes.height / 2, kTexFormatAlpha8, planes.u);
        Texture2D* v = MakeFrameTexture(planes.ChromaWidth(), planes.height / 2, kTexFormatAlpha8, planes.v);
        RenderTexture* target = MakeTarget(planes.width, planes.height);
        ASSERT_TRUE(BlitVideoPlanes3(c.entry, y, u, v, target));

        PixelBytes expected = ConvertInSoftware(planes);
        if (c.expandAlpha)
            for (int row = 0; row < planes.height; ++row)
                for (int x = 0; x < planes.width; ++x)
                    expected[size_t(row * planes.width + x) * 4 + 3] = ExpandedVideoRange(planes.y[size_t(row * planes.LumaWidth() + planes.width + x)]);
        expected = ReverseRows(expected, planes.width, planes.height);
        const PixelBytes pixels = ReadBack(target);
        EXPECT_EQ(pixels, expected) << DescribeFirstDifference(pixels, expected, planes.width);
    }
}

// The platform's passes mirror the frame vertically: where the planes' passes leave row 0
// at the target's top (read back last), these leave it at the bottom (read back first). A
// split frame's alpha is the grey of its right half; semi-planar luma and interleaved
// chroma convert as planes do.
TEST_F(VideoDecodeShaderGLESTest, PlatformFramesAreFlippedAndSplitFramesTakeTheirAlphaFromTheRightHalf)
{
    const int width = 4, height = 4;
    PixelBytes frame, split, expectedFrame(size_t(width * height * 4)), expectedSplit(size_t(width * height * 4));
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width * 2; ++x)
        {
            const uint8_t pixel[4] = {uint8_t(row * 60 + x), uint8_t(x * 30), uint8_t(200 - row * 10), uint8_t(100 + x)};
            const uint8_t grey = uint8_t(x * 20 + row * 5);
            const uint8_t greyPixel[4] = {grey, grey, grey, 255};
            split.insert(split.end(), x < width ? pixel : greyPixel, (x < width ? pixel : greyPixel) + 4);
            if (x < width)
            {
                frame.insert(frame.end(), pixel, pixel + 4);
                std::memcpy(&expectedFrame[size_t(row * width + x) * 4], pixel, 4);
                std::memcpy(&expectedSplit[size_t(row * width + x) * 4], pixel, 3);
            }
            else
                expectedSplit[size_t(row * width + x - width) * 4 + 3] = grey;
        }
    RenderTexture* flipped = MakeTarget(width, height);
    ASSERT_TRUE(BlitWithVideoDecodePass(kVideoDecodeFlipRGBAToRGBA, MakeFrameTexture(width, height, kTexFormatRGBA32, frame), flipped, Vector2f(1, 1), Vector2f(0, 0)));
    const PixelBytes flippedPixels = ReadBack(flipped);
    EXPECT_EQ(flippedPixels, expectedFrame) << DescribeFirstDifference(flippedPixels, expectedFrame, width);

    RenderTexture* splitTarget = MakeTarget(width, height);
    ASSERT_TRUE(BlitWithVideoDecodePass(kVideoDecodeFlipRGBASplitToRGBA, MakeFrameTexture(width * 2, height, kTexFormatRGBA32, split), splitTarget, Vector2f(1, 1),
                                        Vector2f(0, 0)));
    const PixelBytes splitPixels = ReadBack(splitTarget);
    EXPECT_EQ(splitPixels, expectedSplit) << DescribeFirstDifference(splitPixels, expectedSplit, width);

    // Semi-planar: the plane set's luma as one red channel, Cb and Cr interleaved.
    const PlaneSet planes = MakePlanes(false);
    PixelBytes luma = planes.y, chroma;
    for (size_t i = 0; i < planes.u.size(); ++i)
        chroma.insert(chroma.end(), {planes.u[i], planes.v[i]});
    RenderTexture* semiPlanar = MakeTarget(planes.width, planes.height);
    ASSERT_TRUE(BlitVideoPlanes(kVideoDecodeFlipSemiPlanarYCbCrToRGB1, MakeFrameTexture(planes.width, planes.height, kTexFormatR8, luma),
                                MakeFrameTexture(planes.ChromaWidth(), planes.height / 2, kTexFormatRG16, chroma), semiPlanar));
    const PixelBytes expectedSemiPlanar = ConvertInSoftware(planes);
    const PixelBytes semiPlanarPixels = ReadBack(semiPlanar);
    EXPECT_EQ(semiPlanarPixels, expectedSemiPlanar) << DescribeFirstDifference(semiPlanarPixels, expectedSemiPlanar, planes.width);
}

// The composite draws the frame's quad over what the target holds, blended by the frame's
// alpha times the player's; a side-by-side frame shows its left half to a camera without
// stereo.
TEST_F(VideoDecodeShaderGLESTest, TheCompositeBlendsTheFrameByItsAlphaTimesThePlayers)
{
    // Left half opaque red, right half green at half alpha.
    const PixelBytes frame = {255, 0, 0, 255, 0, 255, 0, 128};
    Texture2D* source = MakeFrameTexture(2, 1, kTexFormatRGBA32, frame);
    const struct
    {
        const char* name;
        int32_t layout;
        float alpha;
        PixelBytes left, right; // pixel 0 and pixel 3 of the row
    } cases[] = {
        // Over opaque blue: red at full alpha; green at 128/255 blends half-way.
        {"no layout, opaque", kVideoStereoNone, 1.0f, {255, 0, 0, 255}, {0, 128, 127, 191}},
        {"side by side", kVideoStereoSideBySide, 1.0f, {255, 0, 0, 255}, {255, 0, 0, 255}},
        {"side by side at half alpha", kVideoStereoSideBySide, 0.5f, {128, 0, 127, 191}, {128, 0, 127, 191}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        RenderTexture* target = MakeTarget(4, 1);
        RenderTexture::SetActive(target);
        GfxDevice& device = GetGfxDevice();
        device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
        {
            GfxDeviceMatricesScope matrices(device);
            LoadOrthoMatrices(device, -1.0f, 100.0f);
            EXPECT_TRUE(DrawVideoComposite(source, c.layout, 0, 0, 1, 1, 0, 0, 0, 1, 1, c.alpha));
        }
        const PixelBytes pixels = ReadBack(target);
        for (int channel = 0; channel < 4; ++channel)
        {
            EXPECT_NEAR(pixels[size_t(channel)], c.left[size_t(channel)], 1) << "left, channel " << channel;
            EXPECT_NEAR(pixels[size_t(12 + channel)], c.right[size_t(channel)], 1) << "right, channel " << channel;
        }
    }
}

namespace
{
// The platform media stand-in's test movie: 64 x 48 at 10 frames a second, 1 s red then
// 1 s blue.
std::string PlatformMoviePath()
{
    std::string here = __FILE__;
    return here.substr(0, here.rfind("/Tools/NuvroPack/")) + "/Platform/AVFoundation/TestData/colours.mp4";
}

// The colour of the pixel at the middle of a read-back 64 x 48 target.
const char* MiddleColour(const PixelBytes& pixels)
{
    const size_t middle = (size_t(24) * 64 + 32) * 4;
    if (pixels.size() < middle + 4)
        return "none";
    const uint8_t red = pixels[middle], blue = pixels[middle + 2];
    return red > 230 && blue < 25 ? "red" : blue > 230 && red < 25 ? "blue" : "other";
}
} // namespace

// A platform playback on this device makes its frames' textures through the OpenGL ES
// frame texture cache in the device's context and draws them with the flipping decode
// pass into the render texture, which reads back as the frame's colours; the cache's
// releases pass their fences at the run loop's polls, and the cache goes with the playback.
TEST_F(VideoDecodeShaderGLESTest, APlatformPlaybackDrawsItsFramesThroughTheDevicesTextureCache)
{
    LogCapture log;
    ASSERT_NE(nullptr, std::unique_ptr<VideoTextureCache>(CreateVideoTextureCache(GetGfxDevice().GetRenderer()))) << "this device has a platform frame texture cache";
    double now = 100.0;
    SetVideoTextureCachePollClock([&now] { return now; });
    AVFoundation::SetAVDispatchFunction([](std::function<void()> job) { job(); });
    double host = 0.0;
    VideoPlaybackRequest request;
    const std::string path = PlatformMoviePath();
    request.path = path.c_str();
    request.kind = 0;
    auto playback = std::make_unique<VideoPlatformPlayback>(request, [&host] { return host; }, &IsVideoDecodeAvailable);
    for (int frame = 0; frame < 4 && !playback->IsReady(); ++frame)
        playback->Update();
    ASSERT_TRUE(playback->IsReady()) << log.ConsoleText();
    playback->Play();
    RenderTexture* target = MakeTarget(64, 48);
    struct Step { double host; const char* colour; };
    for (const Step& step : {Step{0.5, "red"}, Step{1.5, "blue"}})
    {
        host = step.host;
        int64_t frame = -1;
        ASSERT_TRUE(playback->TryGetFrame(target, frame)) << step.host;
        EXPECT_STREQ(step.colour, MiddleColour(ReadBack(target))) << "the frame at " << step.host;
        // The frame's texture goes back to the cache once the GPU passed its fence.
        for (int turn = 0; turn < 10; ++turn)
        {
            now += 0.010;
            NSRunLoop::currentRunLoop().runUntilDate(0.0);
        }
    }
    playback.reset();
    for (int turn = 0; turn < 10; ++turn)
    {
        now += 0.010;
        NSRunLoop::currentRunLoop().runUntilDate(0.0);
    }
    AVFoundation::SetAVDispatchFunction(nullptr);
    SetVideoTextureCachePollClock(nullptr);
    EXPECT_EQ(log.CountOfType(kLogTypeError), 0) << log.ConsoleText();
}
