/*
 * Exercises pixel reads, writes, wrapping, mip generation and image extraction on tiny images
 * whose expected bytes can be worked out by hand. Failure paths run under a LogCapture that is
 * alive around the call, and the logged message is checked next to the result or the untouched
 * buffer. Formats are passed as raw numbers, so a change in numbering shows up as wrong bytes or
 * messages. The last test also installs a shared crunch kit and has to take it out again.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "Platform/Base/Half.h"
#include "Platform/CrunchKit/TestCrunchCodec.h"
#include "Runtime/Graphics/ImagePixels.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// A 4 x 4 Alpha8 image whose alpha is 16 x (column + 1) + row.
std::vector<uint8_t> Ramp()
{
    // Column and row can both be read back from a value: 16 x (2 + 1) + 3 = 51 is column 2, row 3.
    // The largest value is 67, so no byte overflows and no two pixels are equal.
    std::vector<uint8_t> pixels(16);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            pixels[size_t(y * 4 + x)] = uint8_t(16 * (x + 1) + y);
    return pixels;
}
}

TEST(ImagePixels, RectangleChecks)
{
    const std::vector<uint8_t> image = Ramp();
    ColorRGBAf out[16];
    struct Case { int x, y, w, h; const char* message; };
    // The first case breaks both lower bounds and expects the y value, -2, in the message, so y is
    // tested before x. With exactly one record allowed, the first broken rule must also end the
    // call.
    const Case cases[] = {
        {-1, -2, 2, 2, "Texture rectangle is out of bounds (-2 < 0)"},
        {-1, 0, 2, 2, "Texture rectangle is out of bounds (-1 < 0)"},
        {3, 0, 2, 1, "Texture rectangle is out of bounds (3 + 2 > 4)"},
        {0, 1, 1, 4, "Texture rectangle is out of bounds (1 + 4 > 4)"},
        {0, 0, 0, 1, "Width and height must be positive"},
    };
    for (const Case& c : cases)
    {
        LogCapture capture;
        EXPECT_FALSE(GetImagePixels(image.data(), 4, 4, 1, c.x, c.y, c.w, c.h, out));
        ASSERT_EQ(capture.Records().size(), 1u);
        EXPECT_EQ(capture.Records()[0].message, c.message);
    }
    ASSERT_TRUE(GetImagePixels(image.data(), 4, 4, 1, 1, 2, 2, 2, out));
    // The rectangle starts at column 1, row 2, so out[0] is 34 / 255; out[3] is column 2, row 3,
    // which is 51 / 255.
    EXPECT_EQ(out[0].a, (16 * 2 + 2) / 255.0f);
    EXPECT_EQ(out[3].a, (16 * 3 + 3) / 255.0f);
    ColorRGBA32 out32[4];
    ASSERT_TRUE(GetImagePixels32(image.data(), 4, 4, 1, 0, 0, 2, 2, out32));
    // Alpha8 stores no colour, so the other channels read as 255.
    EXPECT_EQ(out32[1], ColorRGBA32(255, 255, 255, 32));
}

TEST(ImagePixels, WrapAndClamp)
{
    const std::vector<uint8_t> image = Ramp();
    EXPECT_EQ(GetImagePixel(image.data(), 4, 4, 1, false, false, -1, 0).a, 64 / 255.0f);  // repeat: column 3
    EXPECT_EQ(GetImagePixel(image.data(), 4, 4, 1, true, true, -1, 0).a, 16 / 255.0f);    // clamp: column 0
    EXPECT_EQ(GetImagePixel(image.data(), 4, 4, 1, false, false, 9, 6).a, (16 * 2 + 2) / 255.0f);
    // The C++ remainder -5 % 4 is -1, but repeat has to land in 0..3: -5 + 8 = 3.
    EXPECT_EQ(WrapOrClampCoordinate(-5, 4, false), 3);
    EXPECT_EQ(WrapOrClampCoordinate(7, 4, true), 3);
    // Size 0 has no valid coordinate; the call must return 0 instead of dividing by it.
    EXPECT_EQ(WrapOrClampCoordinate(3, 0, false), 0);
    // Bilinear halfway between columns 0 and 1 of row 0.
    EXPECT_FLOAT_EQ(GetImagePixelBilinear(image.data(), 4, 4, 1, true, true, 0.125f, 0.0f).a, (16.0f * 0.5f + 32.0f * 0.5f) / 255.0f);
}

TEST(ImagePixels, WritesByFormat)
{
    // One component lies above 1 and one below 0, so integer layouts have to clamp while float
    // layouts keep the value. In 8 bits, 0.5 x 255 = 127.5 rounds up to 128.
    const ColorRGBAf color(1.2f, -0.1f, 0.5f, 1.0f);
    struct Case { TextureFormat format; std::vector<uint8_t> bytes; };
    // Formats 4 and 5 hold the same colour with alpha last and alpha first. The RGB565 pixel is 31
    // << 11 | 16 = 0xF810, stored low byte first.
    const Case cases[] = {
        {4, {255, 0, 128, 255}},
        {5, {255, 255, 0, 128}},
        {3, {255, 0, 128}},
        {63, {255}},
        {1, {255}},
        {7, {0x10, 0xF8}},  // R 31, G 0, B round(15.5) = 16
        {9, {0xFF, 0xFF}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> pixel(c.bytes.size());
        WriteColorToPixel(pixel.data(), color, c.format);
        EXPECT_EQ(pixel, c.bytes) << c.format;
    }
    float floats[4];
    WriteColorToPixel(reinterpret_cast<uint8_t*>(floats), color, 20);
    EXPECT_EQ(floats[0], 1.2f);
    EXPECT_EQ(floats[1], -0.1f);
    uint16_t halves[4];
    WriteColorToPixel(reinterpret_cast<uint8_t*>(halves), color, 17);
    EXPECT_EQ(halves[2], FloatToHalf(0.5f));
    // A read of what was written gives the colour back where the layout holds it.
    uint8_t pixel[4];
    WriteColor32ToPixel(pixel, ColorRGBA32(10, 20, 30, 40), 14);
    EXPECT_EQ(ReadPixel32(pixel, 14), ColorRGBA32(10, 20, 30, 40));
    // Red has to survive the trip through 16 bits unchanged. The channels this format lacks read
    // as 255, alpha included, although 0 was passed in.
    WriteColor32ToPixel(pixel, ColorRGBA32(0x80, 0, 0, 0), 9);
    EXPECT_EQ(ReadPixel32(pixel, 9), ColorRGBA32(0x80, 255, 255, 255));
    const uint16_t rgb565 = 0xF800;
    EXPECT_EQ(ReadPixel32(reinterpret_cast<const uint8_t*>(&rgb565), 7), ColorRGBA32(255, 0, 0, 255));
    // The nibbles 8, 4, 2, 1 are A, R, G, B, each widened by x 17 so that 15 would become 255.
    const uint16_t argb4444 = 0x8421;
    EXPECT_EQ(ReadPixel32(reinterpret_cast<const uint8_t*>(&argb4444), 2), ColorRGBA32(68, 34, 17, 136));
}

TEST(ImagePixels, SetPixelsChecks)
{
    std::vector<uint8_t> image(16 * 4, 0);
    std::vector<ColorRGBAf> colors(16, ColorRGBAf(1, 0, 0, 1));
    struct Case { TextureFormat format; int x, y, w, h, count; const char* message; };
    // Each case breaks one rule and keeps the others, so its message can only come from that
    // check. Format 14 can be written by WriteColor32ToPixel but is refused here.
    const Case cases[] = {
        {4, 0, 0, 4, 4, 15, "Array size must be at least width*height"},
        {4, 0, 0, 0, 4, 16, "Width and height must be positive"},
        {4, 1, 0, 4, 4, 16, "Texture rectangle is out of bounds"},
        {12, 0, 0, 4, 4, 16, "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, R8, Alpha8 or one of float formats"},
        {14, 0, 0, 4, 4, 16, "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, R8, Alpha8 or one of float formats"},
    };
    for (const Case& c : cases)
    {
        LogCapture capture;
        EXPECT_FALSE(SetImagePixels(image.data(), 4, 4, c.format, c.x, c.y, c.w, c.h, c.count, colors.data()));
        EXPECT_TRUE(capture.Contains(c.message)) << c.message;
    }
    EXPECT_EQ(image, std::vector<uint8_t>(64, 0));
    EXPECT_TRUE(SetImagePixels(image.data(), 4, 4, 4, 2, 2, 2, 2, 4, colors.data()));
    // Pixel (2, 2) starts at byte 40 and takes the red; pixel (2, 1) at byte 24 lies one row
    // before the rectangle and stays 0.
    EXPECT_EQ(image[(2 * 4 + 2) * 4], 255);
    EXPECT_EQ(image[(1 * 4 + 2) * 4], 0);
    // Here the coordinates come before the clamp flags, the reverse of GetImagePixel. x = -1
    // repeats to column 3, whose green is byte 13.
    SetImagePixel(image.data(), 4, 4, 4, -1, 0, false, false, ColorRGBAf(0, 1, 0, 1));
    EXPECT_EQ(image[3 * 4 + 1], 255);
}

TEST(ImagePixels, CompressedReads)
{
    // Two ETC blocks of opaque white side by side: an 8 x 4 image, readable anywhere.
    std::vector<uint8_t> etc = {0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0};
    ColorRGBAf out[4];
    // Columns 3 and 4 lie in different blocks, so this rectangle needs both decoded.
    ASSERT_TRUE(GetImagePixels(etc.data(), 8, 4, 34, 3, 1, 2, 2, out));
    EXPECT_EQ(out[3], ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(GetImagePixel(etc.data(), 8, 4, 34, true, true, 6, 3), ColorRGBAf(1, 1, 1, 1));
    LogCapture capture;
    EXPECT_FALSE(GetImagePixels(etc.data(), 8, 4, 12, 0, 0, 4, 4, out));
    EXPECT_TRUE(capture.Contains("Cannot access pixel data of compressed texture formats which cannot be partially decompressed (such as Crunch)."));
    capture.Clear();
    // PVRTC only as a whole image.
    std::vector<uint8_t> pvrtc(32, 0);
    std::vector<ColorRGBAf> whole(64);
    // The 4 x 4 part is inside the image, so the refusal comes from the format and not from the
    // bounds.
    EXPECT_FALSE(GetImagePixels(pvrtc.data(), 8, 8, 32, 0, 0, 4, 4, whole.data()));
    EXPECT_TRUE(GetImagePixels(pvrtc.data(), 8, 8, 32, 0, 0, 8, 8, whole.data()));
    // White is also what the getter returns on failure, so the colour alone proves nothing; the
    // message checked next shows that the format was refused.
    EXPECT_EQ(GetImagePixel(etc.data(), 8, 4, 21, true, true, 0, 0), ColorRGBAf(1, 1, 1, 1));
    EXPECT_TRUE(capture.Contains("Unsupported texture format - needs to be ARGB32"));
}

TEST(ImagePixels, CreateMipMaps)
{
    // 8 x 2 RGBA32: levels 4 x 1, 2 x 1 and 1 x 1 follow level 0.
    std::vector<uint8_t> chain((16 + 4 + 2 + 1) * 4 + 4, 0xCD);
    // Level 0 fills 64 bytes and the built levels (4 + 2 + 1) x 4 = 28 more, up to byte 92; the
    // last 4 bytes are a guard. Height reaches 1 first and has to stay there while the width goes
    // on halving.
    for (int i = 0; i < 16 * 4; ++i)
        chain[size_t(i)] = 200;
    CreateMipMaps(chain.data(), 8, 2, 1, 4);
    for (size_t i = 64; i < 92; ++i)
        EXPECT_EQ(chain[i], 200) << i;
    EXPECT_EQ(std::vector<uint8_t>(chain.end() - 4, chain.end()), std::vector<uint8_t>(4, 0xCD));

    // 2 x 2 x 3 Alpha8: level 1 averages slices 0 and 1 and drops slice 2.
    std::vector<uint8_t> volume(12 + 1 + 1, 0xCD);
    std::fill(volume.begin(), volume.begin() + 4, 10);
    std::fill(volume.begin() + 4, volume.begin() + 8, 21);
    std::fill(volume.begin() + 8, volume.begin() + 12, 99);
    CreateMipMaps(volume.data(), 2, 2, 3, 1);
    // (10 + 21) / 2 = 15.5 truncates to 15; the 99 of slice 2 would have raised it. Byte 13 is a
    // guard behind the only built level.
    EXPECT_EQ(volume[12], 15);
    EXPECT_EQ(volume[13], 0xCD);

    LogCapture capture;
    CreateMipMaps(chain.data(), 0, 4, 1, 4);
    EXPECT_TRUE(capture.Contains("Invalid width (0) or height (4) used for creating mipmaps."));
}

TEST(ImagePixels, ExtractTextureImage)
{
    // A 4 x 4 RGB24 texture with two mips; a 2 x 2 destination picks mip 1.
    std::vector<uint8_t> data(16 * 3 + 4 * 3, 0);
    // Mip 1 follows the 48 bytes of level 0, which stay 0, so a 77 in the result can only come
    // from mip 1.
    for (int i = 48; i < 60; ++i)
        data[size_t(i)] = 77;
    TextureImageData texture{data.data(), 4, 4, 3, uint64_t(data.size()), 1, 2};
    std::vector<uint8_t> pixels(2 * 2 * 4, 0);
    const ImageReference destination(2, 2, 8, 4, pixels.data());
    ASSERT_TRUE(ExtractTextureImage(texture, destination, kImageBlitCopy, true, 0));
    EXPECT_EQ(pixels, (std::vector<uint8_t>{77, 77, 77, 255, 77, 77, 77, 255, 77, 77, 77, 255, 77, 77, 77, 255}));

    // A compressed 4 x 4 ETC texture decodes, then pads the larger destination.
    std::vector<uint8_t> etc = {0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0};
    TextureImageData compressed{etc.data(), 4, 4, 34, 8, 1, 1};
    std::vector<uint8_t> larger(6 * 6 * 4, 0);
    // The buffer starts at 0, so 0xFF everywhere shows that the 20 pixels outside the 4 x 4 source
    // were written too.
    ASSERT_TRUE(ExtractTextureImage(compressed, ImageReference(6, 6, 24, 4, larger.data()), kImageBlitCopy, false, 0));
    EXPECT_EQ(larger, std::vector<uint8_t>(larger.size(), 0xFF));
    // Crunched data is unpacked through the kit first: none installed, nothing extracted.
    TextureImageData crunched{etc.data(), 4, 4, 64, 8, 1, 1};
    {
        LogCapture capture;
        EXPECT_FALSE(ExtractTextureImage(crunched, destination, kImageBlitCopy, false, 0));
        EXPECT_TRUE(capture.Contains("Failed getting crunch texture info."));
    }
    // With the test codec: an ETC1 container of one white block.
    TestCrunchCodec codec;
    // This passes the address of a local, so the kit has to be removed before the test ends. The
    // check in between is an EXPECT, which carries on after a failure and still reaches the reset;
    // a failed ASSERT would return early.
    SetCrunchKit(&codec);
    const uint32_t header[9] = {TestCrunchCodec::kMagic, 4, 4, 1, 1, 8, 1, 0, 10};
    std::vector<uint8_t> container(reinterpret_cast<const uint8_t*>(header), reinterpret_cast<const uint8_t*>(header) + sizeof(header));
    container.insert(container.end(), etc.begin(), etc.end());
    TextureImageData packed{container.data(), 4, 4, 64, uint64_t(container.size()), 1, 1};
    std::vector<uint8_t> fromCrunch(4 * 4 * 4, 0);
    EXPECT_TRUE(ExtractTextureImage(packed, ImageReference(4, 4, 16, 4, fromCrunch.data()), kImageBlitCopy, false, 0));
    EXPECT_EQ(fromCrunch, std::vector<uint8_t>(fromCrunch.size(), 0xFF));
    SetCrunchKit(nullptr);

    // Block copy of compressed mips.
    std::vector<uint8_t> target(8, 0);
    TextureImageData copy{target.data(), 4, 4, 34, 8, 1, 1};
    // Format and size agree on both sides, so the blocks can be copied as they are and the bytes
    // must match exactly.
    CopyTextureImage(compressed, copy, 0, 0, true, false);
    EXPECT_EQ(target, etc);
}
