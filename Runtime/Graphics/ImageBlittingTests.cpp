/*
 * Runs blits, fills and size calculations on tiny images and compares the resulting bytes with
 * values worked out by hand. TestImage supplies the pixels: it owns a buffer, zeroed unless pixels
 * are given, and hands the blitters a view of it, so a byte that a blit leaves alone still reads
 * as zero or as its starting value. Error paths run with a LogCapture alive, which is searched for
 * the message while the destination is checked for being unchanged. For bilinear scaling of 8-bit
 * channels, a slow reference filter, PlainBilinear, computes the expected bytes from pseudo-random
 * pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageBlitting.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// A packed image over a vector the test owns.
struct TestImage
{
    std::vector<uint8_t> bytes;
    // Points into bytes, so bytes must keep its size and storage while the view is in use.
    ImageReference view;

    // Omitted pixels mean a zeroed image. Pixels that are passed in must hold exactly height
    // packed rows, because their length is not checked against the view.
    TestImage(int width, int height, TextureFormat format, std::vector<uint8_t> pixels = {})
    {
        const int rowBytes = GetBytesForTextureFormatRow(width, format);
        bytes = pixels.empty() ? std::vector<uint8_t>(size_t(rowBytes) * size_t(height), 0) : std::move(pixels);
        view = ImageReference(width, height, rowBytes, format, bytes.data());
    }
    template<typename T>
    std::vector<T> As() const
    {
        // A remainder smaller than T is dropped. Copying with memcpy avoids reading the byte
        // buffer through a pointer of another type, and values come out in host byte order: 0x1F,
        // 0x80 reads as 0x801F on a little-endian machine.
        std::vector<T> values(bytes.size() / sizeof(T));
        std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
        return values;
    }
};

// Gives the in-memory bytes of the floats, four per value, in the form that TestImage takes as
// pixels.
std::vector<uint8_t> Floats(std::initializer_list<float> values)
{
    std::vector<uint8_t> bytes(values.size() * 4);
    std::memcpy(bytes.data(), values.begin(), bytes.size());
    return bytes;
}
}

namespace
{
// The bilinear filter of 8-bit channels written plainly: 16.16 positions, sample centres
// matched when shrinking and the end pixels matched when growing, 8-bit weights, every
// division truncated.
std::vector<uint8_t> PlainBilinear(const std::vector<uint8_t>& in, int bytes, int ws, int hs, int wd, int hd)
{
    // Sets the first sample position and the distance between samples along one axis, in 1/65536
    // of a source pixel. Equal sizes take the second branch, where the step is exactly 65536 and
    // each sample hits its own pixel.
    auto steps = [](int64_t n, int64_t N, uint32_t& start, uint32_t& step) {
        if (N < n)
        {
            step = uint32_t((n * 65536) / N);
            // Shrinking 4 to 2 gives step 131072 and start 32768, so samples sit at 0.5 and 2.5,
            // midway between the pixels of each pair. The step is at least 65536 here, so the
            // subtraction never goes below zero.
            start = uint32_t(int64_t(step / 2) - 32768);
        }
        else
        {
            // Growing 2 to 3 gives step 32768 and samples at 0, 0.5 and 1. The max avoids a
            // division by zero when the target size is one.
            step = uint32_t((n * 65536 - 65536) / std::max<int64_t>(N - 1, 1));
            start = 0;
        }
    };
    // The weights add up to 256, so equal inputs come back unchanged. The shift truncates: 0 and
    // 255 at weight 128 give 127.
    auto lerp = [](uint32_t a, uint32_t b, uint32_t w) { return (a * (256 - w) + b * w) >> 8; };
    uint32_t x0, xStep, y0, yStep;
    steps(ws, wd, x0, xStep);
    steps(hs, hd, y0, yStep);
    std::vector<uint8_t> out(size_t(wd) * hd * bytes);
    for (int i = 0; i < hd; ++i)
    {
        const uint32_t y = y0 + uint32_t(i) * yStep;
        // The lower neighbour is clamped because a sample on the last row, or a source of one row,
        // has none below it.
        const int r0 = int(y >> 16), r1 = std::min(r0 + 1, hs - 1);
        // Only the top eight bits of the fraction count, so the weight runs from 0 to 255 and the
        // second row never gets the full 256.
        const uint32_t wy = (y & 0xFFFF) >> 8;
        for (int k = 0; k < wd; ++k)
        {
            const uint32_t x = x0 + uint32_t(k) * xStep;
            const int j = int(x >> 16), j1 = std::min(j + 1, ws - 1);
            const uint32_t wx = (x & 0xFFFF) >> 8;
            for (int c = 0; c < bytes; ++c)
            {
                auto at = [&](int row, int column) { return in[(size_t(row) * ws + column) * bytes + c]; };
                // Blends along x in both rows first and then along y. Each blend truncates, so
                // swapping the order could change a result by one.
                out[(size_t(i) * wd + k) * bytes + c] = uint8_t(lerp(lerp(at(r0, j), at(r0, j1), wx), lerp(at(r1, j), at(r1, j1), wx), wy));
            }
        }
    }
    return out;
}
}

TEST(ImageBlitting, ScalingByMode)
{
    struct Case { const char* what; TextureFormat format; int ws, hs; std::vector<uint8_t> in; int wd, hd; ImageBlitMode mode; std::vector<uint8_t> out; };
    // Point scaling samples at target pixel centres: 4 to 2 lands on pixels 1 and 3, hence 20 and
    // 40. In the 4x4 case, the last block blends to 50 and 51 by rows and then truncates 50.5 to
    // 50. The copy case leaves its third pixel at the initial zero.
    const Case cases[] = {
        {"bilinear 2 to 3", 1, 2, 1, {0, 255}, 3, 1, kImageBlitBilinear, {0, 127, 255}},
        {"point 4 to 2", 1, 4, 1, {10, 20, 30, 40}, 2, 1, kImageBlitPoint, {20, 40}},
        {"point 2 to 4", 1, 2, 1, {10, 20}, 4, 1, kImageBlitPoint, {10, 10, 20, 20}},
        {"bilinear 1 to 4x4", 1, 1, 1, {77}, 4, 4, kImageBlitBilinear, std::vector<uint8_t>(16, 77)},
        {"bilinear 4x4 to 2x2 averages blocks", 1, 4, 4, {0, 100, 8, 8, 200, 100, 8, 8, 1, 1, 50, 50, 1, 1, 50, 52}, 2, 2, kImageBlitBilinear, {100, 8, 1, 50}},
        {"RG16 channels stay in their bytes", 62, 2, 1, {0x10, 0x80, 0x30, 0x40}, 3, 1, kImageBlitBilinear, {0x10, 0x80, 0x20, 0x60, 0x30, 0x40}},
        {"copy keeps the common area", 1, 2, 2, {1, 2, 3, 4}, 3, 1, kImageBlitCopy, {1, 2, 0}},
    };
    for (const Case& c : cases)
    {
        TestImage source(c.ws, c.hs, c.format, c.in), destination(c.wd, c.hd, c.format);
        BlitImageData(source.view, destination.view, c.mode);
        EXPECT_EQ(destination.bytes, c.out) << c.what;
    }
}

TEST(ImageBlitting, ScaledConversionsSampleInOneFormat)
{
    // RGBA32 to RGB565, bilinear: samples in RGBA32 and converts each row.
    TestImage rgba(2, 1, 4, {255, 0, 0, 255, 255, 0, 0, 255}), rgb565(4, 1, 7);
    BlitImageData(rgba.view, rgb565.view, kImageBlitBilinear);
    // Full red fills the top five bits of a 565 pixel: 31 << 11 is 0xF800.
    EXPECT_EQ(rgb565.As<uint16_t>(), (std::vector<uint16_t>(4, 0xF800)));
    // ARGB1555 has no kernel: bilinear goes through ARGB32 both ways.
    TestImage a1555(2, 1, 1002, {0x1F, 0x80, 0x1F, 0x80}), scaled(3, 1, 1002);
    BlitImageData(a1555.view, scaled.view, kImageBlitBilinear);
    // Alpha is the top bit and blue the low five, both at their maximum, so the trip through 8-bit
    // channels must bring back the same bits.
    EXPECT_EQ(scaled.As<uint16_t>(), (std::vector<uint16_t>(3, 0x801F)));
    // Point scaling copies 2-byte pixels as they are.
    TestImage point(6, 1, 1002);
    BlitImageData(a1555.view, point.view, kImageBlitPoint);
    EXPECT_EQ(point.As<uint16_t>(), (std::vector<uint16_t>(6, 0x801F)));
    // Upscaling reads the last source pixel exactly and nothing beyond it.
    TestImage ramp(3, 1, 63, {0, 100, 200}), wide(5, 1, 63);
    // The step is 2 x 65536 / 4, half a pixel, so the fifth sample falls exactly on pixel 2 and
    // must read 200.
    BlitImageData(ramp.view, wide.view, kImageBlitBilinear);
    EXPECT_EQ(wide.bytes.front(), 0);
    EXPECT_EQ(wide.bytes.back(), 200);
}

TEST(ImageBlitting, FloatingPointBlits)
{
    LogCapture capture;
    TestImage rfloat(2, 1, 18, Floats({0.0f, 1.0f})), rhalf(3, 1, 15);
    BlitImageData(rfloat.view, rhalf.view, kImageBlitBilinear);
    EXPECT_TRUE(capture.Contains("Bilinear floating-point blitter is not supported for different pixel formats"));
    // The refused blit must leave the zeroed destination as it was.
    EXPECT_EQ(rhalf.As<uint16_t>(), (std::vector<uint16_t>(3, 0)));
    // Drops the expected error so that the count below covers the copy alone.
    capture.Clear();
    BlitImageData(rfloat.view, rhalf.view, kImageBlitCopy);  // converts the common area
    EXPECT_EQ(capture.Records().size(), 0u);
    // 0x3C00 is 1.0 as a half float. The third pixel lies outside the common area and stays zero.
    EXPECT_EQ(rhalf.As<uint16_t>(), (std::vector<uint16_t>{0x0000, 0x3C00, 0}));

    // RFloat 8x8 to RGBA32 4x4: filtered in RFloat, then converted.
    std::vector<float> values(64, 0.5f);
    // 64 floats of four bytes make the 256 bytes.
    TestImage big(8, 8, 18, std::vector<uint8_t>(reinterpret_cast<uint8_t*>(values.data()), reinterpret_cast<uint8_t*>(values.data()) + 256));
    TestImage small(4, 4, 4);
    BlitImageData(big.view, small.view, kImageBlitPoint);
    // 0.5 x 255 is 127.5, so 128 shows that the conversion rounds instead of truncating. Only the
    // first byte of each pixel is checked.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(small.bytes[size_t(i) * 4], 128);
    // Only the destination floating point: converted first, filtered in RGBAFloat.
    TestImage bytes(1, 1, 4, {255, 0, 0, 255}), floats(2, 2, 20);
    BlitImageData(bytes.view, floats.view, kImageBlitBilinear);
    EXPECT_EQ(floats.As<float>(), (std::vector<float>{1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1}));
}

TEST(ImageBlitting, MissingConverterIsReported)
{
    LogCapture capture;
    TestImage yuv(2, 2, 21, {1, 2, 3, 4, 5, 6, 7, 8}), argb(2, 2, 5);
    BlitImageData(yuv.view, argb.view, kImageBlitCopy);
    EXPECT_TRUE(capture.Contains("Remapping between formats 21 -> 5 is not supported"));
    EXPECT_EQ(argb.bytes, std::vector<uint8_t>(16, 0));
    capture.Clear();
    TestImage argbBig(4, 4, 5);
    BlitImageData(yuv.view, argbBig.view, kImageBlitBilinear);
    // A scaled blit must report the missing converter once, not once per row or per stage.
    EXPECT_EQ(capture.Count("is not supported"), 1);
    EXPECT_EQ(argbBig.bytes, std::vector<uint8_t>(64, 0));
}

TEST(ImageBlitting, FlippedAndOffsetCopies)
{
    TestImage column(1, 3, 1, {'a', 'b', 'c'}), flipped(1, 3, 1);
    BlitImageDataFlipped(column.view, flipped.view, kImageBlitCopy);
    EXPECT_EQ(flipped.bytes, (std::vector<uint8_t>{'c', 'b', 'a'}));
    TestImage stretched(1, 6, 1);
    BlitImageDataFlipped(column.view, stretched.view, kImageBlitPoint);
    // The flip applies to the source rows, and each is then doubled by the scaling.
    EXPECT_EQ(stretched.bytes, (std::vector<uint8_t>{'c', 'c', 'b', 'b', 'a', 'a'}));

    TestImage source(4, 1, 1, {1, 2, 3, 4}), destination(4, 1, 1);
    // A negative x cuts off the first two source pixels, so 3 and 4 land in columns 0 and 1.
    BlitImageDataAt(source.view, destination.view, -2, 0);
    EXPECT_EQ(destination.bytes, (std::vector<uint8_t>{3, 4, 0, 0}));
    TestImage converted(4, 2, 5);
    BlitImageDataAt(source.view, converted.view, 3, 1);
    // Pixel (3, 1) starts at byte 1 x 16 + 3 x 4 = 28. Only the first source pixel fits, and its
    // alpha value goes to the first byte of the ARGB pixel.
    EXPECT_EQ(std::vector<uint8_t>(converted.bytes.begin() + 28, converted.bytes.end()), (std::vector<uint8_t>{1, 0, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(converted.bytes.begin(), converted.bytes.begin() + 28), std::vector<uint8_t>(28, 0));
    TestImage untouched(4, 1, 1);
    // One offset equal to the width and one a full image height above the top both leave no
    // overlap, so neither call may write.
    BlitImageDataAt(source.view, untouched.view, 4, 0);
    BlitImageDataAtFlipped(source.view, untouched.view, 0, -1);
    EXPECT_EQ(untouched.bytes, std::vector<uint8_t>(4, 0));
}

TEST(ImageBlitting, FlipImageY)
{
    // With an odd number of rows the middle one keeps its place.
    TestImage three(2, 3, 63, {1, 2, 3, 4, 5, 6});
    FlipImageY(three.view);
    EXPECT_EQ(three.bytes, (std::vector<uint8_t>{5, 6, 3, 4, 1, 2}));
    TestImage one(2, 1, 63, {1, 2});
    FlipImageY(one.view);
    EXPECT_EQ(one.bytes, (std::vector<uint8_t>{1, 2}));
}

TEST(ImageBlitting, ClearImageChannels)
{
    struct Case { TextureFormat format; std::vector<uint8_t> before; uint32_t channels; std::vector<uint8_t> after; };
    const ColorRGBA32 color(10, 20, 30, 40);
    // An alpha-only format ignores a colour fill, so 9 stays. The 565 case starts with every bit
    // set to show that old bits are cleared: 10, 20, 30 reduce to 1, 5, 3, giving 0x08A3, stored
    // as A3 08.
    const Case cases[] = {
        {4, {1, 2, 3, 4}, 1, {10, 20, 30, 4}},
        {4, {1, 2, 3, 4}, 2, {1, 2, 3, 40}},
        {4, {1, 2, 3, 4}, 0, {1, 2, 3, 4}},
        {5, {1, 2, 3, 4}, 3, {40, 10, 20, 30}},
        {1, {9}, 1, {9}},
        {9, {0, 0}, 1, {0x00, 10}},                   // R16 receives R x 256
        {7, {0xFF, 0xFF}, 1, {(30 >> 3) | ((20 >> 2) << 5 & 0xFF), (10 >> 3) << 3 | (20 >> 2) >> 3}},
    };
    for (const Case& c : cases)
    {
        TestImage image(1, 1, c.format, c.before);
        ClearImage(image.view, color, c.channels);
        EXPECT_EQ(image.bytes, c.after) << "format " << c.format << " channels " << c.channels;
    }
    LogCapture capture;
    TestImage floats(1, 1, 18, Floats({0.25f}));
    ClearImage(floats.view, color, 3);
    EXPECT_TRUE(capture.Contains("Clearing float images not supported in player"));
    // The refused clear must keep the old value.
    EXPECT_EQ(floats.As<float>()[0], 0.25f);
}

TEST(ImageReference, ViewsAndClipping)
{
    uint8_t pixels[64] = {};
    // An unusable format, a compressed one (10 is DXT1) or a zero width yields a view without
    // data.
    EXPECT_EQ(ImageReference(4, 4, 16, 1001, pixels).GetImageData(), nullptr);
    EXPECT_EQ(ImageReference(4, 4, 16, 10, pixels).GetImageData(), nullptr);
    EXPECT_EQ(ImageReference(0, 4, 16, 4, pixels).GetImageData(), nullptr);
    const ImageReference image(4, 4, 16, 4, pixels);
    ASSERT_TRUE(image.IsValid());

    // A negative x moves to column 0 and the width stays 3, rather than shrinking by the part cut
    // off.
    const ImageReference left = image.ClipImage(-5, 1, 3, 2);
    EXPECT_EQ(left.GetImageData(), pixels + 16);  // column 0 of row 1
    EXPECT_EQ(left.GetWidth(), 3);
    EXPECT_EQ(left.GetHeight(), 2);
    const ImageReference inside = image.ClipImage(2, 3, 5, 5);
    // Row 3 of 16 bytes plus two 4-byte pixels; what remains to the right and below is 2 x 1.
    EXPECT_EQ(inside.GetImageData(), pixels + 3 * 16 + 8);
    EXPECT_EQ(inside.GetWidth(), 2);
    EXPECT_EQ(inside.GetHeight(), 1);
    EXPECT_EQ(image.ClipImage(4, 0, 2, 2).GetImageData(), nullptr);
    EXPECT_EQ(ImageReference().ClipImage(0, 0, 1, 1).GetImageData(), nullptr);
}

TEST(Image, AllocationAndReformat)
{
    Image image(4, 3, 5);
    ASSERT_NE(image.GetImageData(), nullptr);
    EXPECT_EQ(image.GetRowBytes(), 16);
    // The pixels take 3 x 16 = 48 bytes. The allocation must extend at least 16 bytes further, and
    // those bytes must be zero.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(image.GetImageData()[48 + i], 0) << "tail byte " << i;
    uint8_t* buffer = image.GetImageData();
    image.Reformat(2, 2, 5, false);
    EXPECT_EQ(image.GetImageData(), buffer);  // a smaller size keeps the buffer
    EXPECT_EQ(image.GetRowBytes(), 8);
    image.Reformat(8, 8, 5, false);
    EXPECT_NE(image.GetImageData(), nullptr);
    // Reformatting to a compressed format leaves the image without data, even though it held a
    // valid buffer before.
    image.Reformat(8, 8, 10, false);
    EXPECT_EQ(image.GetImageData(), nullptr);

    Image invalid(4, 4, 1001);
    EXPECT_EQ(invalid.GetImageData(), nullptr);
    Image copy;
    Image source(2, 1, 63);
    source.GetImageData()[0] = 7;
    source.GetImageData()[1] = 9;
    copy.CopyFrom(source, false);
    EXPECT_EQ(copy.GetFormat(), 63);
    EXPECT_EQ(copy.GetImageData()[1], 9);
    copy.ReformatAndConvert(2, 1, 5, kImageBlitCopy);
    // In ARGB order, red is the second byte of a pixel, so the two source values turn up at bytes
    // 1 and 4 + 1.
    EXPECT_EQ(copy.GetImageData()[1], 7);
    EXPECT_EQ(copy.GetImageData()[5], 9);
}

TEST(BlitImage, ResampleMode)
{
    // Same size: a plain conversion.
    TestImage rgb(2, 1, 3, {1, 2, 3, 4, 5, 6}), rgba(2, 1, 4);
    // BlitImage takes the destination first, the reverse of BlitImageData.
    BlitImage(rgba.view, rgb.view, kImageBlitResample);
    EXPECT_EQ(rgba.bytes, (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
    // ARGB4444 to RGBA4444 at another size works in ARGB32; a uniform image stays uniform.
    std::vector<uint8_t> argb4444(16 * 2);
    for (size_t i = 0; i < argb4444.size(); i += 2)
    {
        argb4444[i] = 0x84;      // G 8, B 4
        argb4444[i + 1] = 0xF2;  // A 15, R 2
    }
    TestImage source(4, 4, 2, argb4444), destination(2, 2, 13);
    BlitImage(destination.view, source.view, kImageBlitResample);
    // The source pixel 0xF284 holds A 15, R 2, G 8, B 4; in RGBA order that is 0x284F. Each 4-bit
    // value must survive the widening to 8 bits and back.
    EXPECT_EQ(destination.As<uint16_t>(), (std::vector<uint16_t>(4, 0x284F)));
    // Upscaling a uniform float image keeps its value.
    TestImage floats(2, 2, 20, Floats({0.5f, 0.25f, 1, 1, 0.5f, 0.25f, 1, 1, 0.5f, 0.25f, 1, 1, 0.5f, 0.25f, 1, 1})), larger(3, 3, 20);
    BlitImage(larger.view, floats.view, kImageBlitResample);
    for (size_t i = 0; i < 9; ++i)
    {
        EXPECT_NEAR(larger.As<float>()[i * 4], 0.5f, 1e-6f);
        EXPECT_NEAR(larger.As<float>()[i * 4 + 1], 0.25f, 1e-6f);
    }
}

TEST(CompressedImageBlocks, CopyAndPad)
{
    // DXT1 8 x 4 (two 8-byte blocks) into 12 x 8 (three blocks, two rows), clearing.
    std::vector<uint8_t> source(16, 0xAA), destination(48, 0x55);
    CopyCompressedImageBlocks(10, source.data(), 8, 4, destination.data(), 12, 8, true);
    EXPECT_EQ(std::vector<uint8_t>(destination.begin(), destination.begin() + 16), source);
    // The last block of the first row and the whole second row lie outside the source, and the
    // final argument has them zeroed instead of left at 0x55.
    EXPECT_EQ(std::vector<uint8_t>(destination.begin() + 16, destination.end()), std::vector<uint8_t>(32, 0));

    std::vector<uint8_t> etc(8, 0x11), atlas(32, 0);
    AddOpaqueAlphaBlocksETC(etc.data(), 4, 4, atlas.data(), 8);
    // Each colour block is preceded by an 8-byte alpha block of 0xFF.
    EXPECT_EQ(std::vector<uint8_t>(atlas.begin(), atlas.begin() + 8), std::vector<uint8_t>(8, 0xFF));
    EXPECT_EQ(std::vector<uint8_t>(atlas.begin() + 8, atlas.begin() + 16), etc);

    TestImage image(3, 3, 63, {1, 2, 0, 3, 4, 0, 0, 0, 0});
    PadImageBorder(image.view, 2, 2);
    // The used 2 x 2 area is extended by repeating its last column and last row, so the corner
    // takes the value 4.
    EXPECT_EQ(image.bytes, (std::vector<uint8_t>{1, 2, 2, 3, 4, 4, 3, 4, 4}));
}

TEST(MipChainSizes, Helpers)
{
    EXPECT_EQ(CalculateMipMapCount3D(8, 2, 1), 4);
    // Depth counts as well: 9, 4, 2, 1 makes four levels although width and height are already
    // one.
    EXPECT_EQ(CalculateMipMapCount3D(1, 1, 9), 4);
    // The offset of level 2 is the size of the levels before it: 4 x 4 x 4 bytes plus 2 x 2 x 4.
    EXPECT_EQ(CalculateMipMapOffset(4, 4, 4, 2), 64u + 16u);
    EXPECT_EQ(CalculateMipMapOffset(0, 4, 4, 2), 0u);
    // The levels are 4x2, 2x1 and 1x1, as the height stops at one.
    EXPECT_EQ(CalculateImageMipMapSize(4, 2, 4), 32u + 8u + 4u);
    EXPECT_EQ(CalculateMipLevelSize(8, 8, 34, 1), 8u);
    EXPECT_EQ(CalculateImageSizeForFormat(2, 2, 32), 32u);
    EXPECT_EQ(CalculateImageSizeForFormat(7, 7, 50), 64u);
    // Partial blocks count as whole ones: 6 x 6 needs two 4 x 4 blocks each way, four blocks of 8
    // bytes.
    EXPECT_EQ(CalculateImageSizeForFormat(6, 6, 34), 32u);
    EXPECT_EQ(CalculateImageSizeForFormat(3, 2, 21), 12u);
    EXPECT_EQ(CalculateImageSizeForFormat(0, 2, 4), 0u);
}

TEST(ImageBlitting, BilinearScalesOfEightBitPixelsEqualThePlainFilter)
{
    // Only the height scaled (each row a blend of two), only the width, and both; shrinking
    // and growing; one, three and four channels.
    struct Case { int ws, hs, wd, hd; };
    const Case sizes[] = {{17, 13, 17, 9}, {17, 13, 17, 20}, {64, 64, 64, 48}, {1, 5, 1, 3}, {17, 13, 9, 13}, {17, 13, 31, 7}, {5, 5, 3, 11}};
    const TextureFormat formats[] = {kTexFormatRGBA32, kTexFormatRGB24, kTexFormatAlpha8};
    // The fixed seed makes each run repeat the same pixels. It carries over from case to case, so
    // adding or moving a case changes the pixels of those after it.
    uint32_t seed = 9;
    for (TextureFormat format : formats)
        for (const Case& c : sizes)
        {
            const int bytes = GetBytesFromTextureFormat(format);
            std::vector<uint8_t> pixels(size_t(c.ws) * c.hs * bytes);
            for (uint8_t& b : pixels)
            {
                seed = seed * 1664525u + 1013904223u;
                // Takes the top byte because the low bits of such a generator repeat after short
                // periods.
                b = uint8_t(seed >> 24);
            }
            TestImage source(c.ws, c.hs, format, pixels), destination(c.wd, c.hd, format);
            BlitImageData(source.view, destination.view, kImageBlitBilinear);
            // The match must be exact, so a faster blitter has to keep the same positions, weights
            // and truncation at every stage.
            EXPECT_EQ(PlainBilinear(pixels, bytes, c.ws, c.hs, c.wd, c.hd), destination.bytes)
                << "format " << int(format) << " " << c.ws << "x" << c.hs << " to " << c.wd << "x" << c.hd;
        }
}
