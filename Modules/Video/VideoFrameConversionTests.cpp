/*
 * Checks the conversion against hand-worked values, chroma sharing, alpha selection and a plain
 * restatement of the formula. The small pictures are narrower than sixteen pixels and so exercise
 * the scalar code, while the 37-pixel rows also reach the SSE2 blocks where the target has them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Modules/Video/VideoFrameConversion.h"

namespace
{
// Holds ints rather than bytes, so that a failed expectation prints numbers and not characters.
struct Rgba
{
    int r, g, b, a;
};

// One pixel of the given samples, converted.
Rgba ConvertOne(uint8_t y, uint8_t u, uint8_t v)
{
    uint8_t out[4] = {};
    YCbCrFrameSource source;
    source.y = &y;
    source.u = &u;
    source.v = &v;
    RGBAFrameTarget target{1, 1, 4, out};
    ConvertYCbCrToRGBA(source, target);
    return {out[0], out[1], out[2], out[3]};
}
} // namespace

TEST(VideoFrameConversion, ConvertsStudioRangeSamples)
{
    struct Case
    {
        uint8_t y, u, v;
        Rgba expected;
    };
    // Worked for {81, 90, 240}: red is 5994 + 24480 - 14240 = 16234, which shifts to 253; green
    // comes to -64 and blue to -16, and both clamp to 0. The all-zero samples leave green with
    // just its offset, 8672 >> 6 = 135, and the all-255 samples drive the blue sum past the 16-bit
    // range.
    const Case cases[] = {
        {16, 128, 128, {0, 0, 0, 255}},
        {235, 128, 128, {253, 253, 253, 255}},
        {255, 128, 128, {255, 255, 255, 255}}, // 276 before the clamp
        {81, 90, 240, {253, 0, 0, 255}},
        {0, 0, 0, {0, 135, 0, 255}},
        {255, 255, 255, {255, 123, 255, 255}},
    };
    for (const Case& test : cases)
    {
        const Rgba out = ConvertOne(test.y, test.u, test.v);
        EXPECT_EQ(test.expected.r, out.r) << int(test.y) << " " << int(test.u) << " " << int(test.v);
        EXPECT_EQ(test.expected.g, out.g) << int(test.y) << " " << int(test.u) << " " << int(test.v);
        EXPECT_EQ(test.expected.b, out.b) << int(test.y) << " " << int(test.u) << " " << int(test.v);
        EXPECT_EQ(test.expected.a, out.a);
    }
}

TEST(VideoFrameConversion, ChromaServesPixelPairsAndRowPairs)
{
    // 3 x 3 luma of 126 (which turns grey at neutral chroma), chroma 2 x 2: the third
    // column and the third row take chroma sample 1.
    std::vector<uint8_t> luma(3 * 4, 126);
    const uint8_t cb[] = {128, 255, 0, 0};
    const uint8_t cr[] = {128, 128, 255, 255};
    // Filled with 7 so that a byte the conversion fails to write does not pass for a result of 0.
    std::vector<uint8_t> out(3 * 3 * 4, 7);
    YCbCrFrameSource source;
    source.y = luma.data();
    source.strideY = 4;
    source.u = cb;
    source.v = cr;
    source.strideU = 2;
    source.strideV = 2;
    RGBAFrameTarget target{3, 3, 12, out.data()};
    ConvertYCbCrToRGBA(source, target);
    // The conversion also records its target in the source.
    EXPECT_EQ(out.data(), source.outPixels);
    EXPECT_EQ(3, source.outWidth);
    // The references come from single-pixel conversions, so this test is about which chroma sample
    // is picked and not about the arithmetic. Neutral gives a blue of 127, Cb 255 gives 255 and Cb
    // 0 gives 0, which keeps the three samples distinguishable.
    const Rgba neutral = ConvertOne(126, 128, 128);
    const Rgba blue = ConvertOne(126, 255, 128);
    const Rgba red = ConvertOne(126, 0, 255);
    // Rows are 12 bytes apart, three pixels of four bytes.
    auto pixel = [&](int x, int row) { return &out[row * 12 + x * 4]; };
    EXPECT_EQ(neutral.b, pixel(0, 0)[2]);
    EXPECT_EQ(neutral.b, pixel(1, 1)[2]);
    EXPECT_EQ(blue.b, pixel(2, 0)[2]);
    EXPECT_EQ(blue.b, pixel(2, 1)[2]);
    // Row 2 is the first to use the second chroma row, where Cb is 0 and Cr is 255.
    EXPECT_EQ(red.r, pixel(0, 2)[0]);
    EXPECT_EQ(red.b, pixel(0, 2)[2]);
    EXPECT_EQ(255, pixel(2, 2)[3]);
}

TEST(VideoFrameConversion, AlphaComesFromThePlaneOrFromTheLumaBesideThePicture)
{
    // Two pixels of colour, then two luma columns holding the alpha picture.
    const uint8_t luma[] = {16, 16, 40, 200};
    const uint8_t cb[] = {128};
    const uint8_t cr[] = {128};
    const uint8_t alphaPlane[] = {9, 99};
    struct Case
    {
        bool hasAlpha;
        bool fromPlane;
        int first, second;
    };
    // The last case shows that `hasAlpha` decides first: with it off, a plane that is both present
    // and selected is still ignored.
    const Case cases[] = {{false, false, 255, 255}, {true, false, 40, 200}, {true, true, 9, 99}, {false, true, 255, 255}};
    // A missing alpha plane leaves the pixels opaque.
    {
        uint8_t out[8] = {};
        YCbCrFrameSource source;
        source.y = luma;
        source.u = cb;
        source.v = cr;
        source.hasAlpha = true;
        source.alphaFromPlane = true;
        // The target is 2 wide although the luma row holds 4 samples; columns 2 and 3 serve as
        // alpha only.
        RGBAFrameTarget target{2, 1, 8, out};
        ConvertYCbCrToRGBA(source, target);
        EXPECT_EQ(255, out[3]);
        EXPECT_EQ(255, out[7]);
    }
    for (const Case& test : cases)
    {
        uint8_t out[8] = {};
        YCbCrFrameSource source;
        source.y = luma;
        source.u = cb;
        source.v = cr;
        source.a = alphaPlane;
        source.hasAlpha = test.hasAlpha;
        source.alphaFromPlane = test.fromPlane;
        RGBAFrameTarget target{2, 1, 8, out};
        ConvertYCbCrToRGBA(source, target);
        EXPECT_EQ(test.first, out[3]) << test.hasAlpha << test.fromPlane;
        EXPECT_EQ(test.second, out[7]) << test.hasAlpha << test.fromPlane;
        // Both colour samples are luma 16, so red must stay 0 whichever alpha is chosen.
        EXPECT_EQ(0, out[0]);
    }
}

TEST(VideoFrameConversion, WideRowsMatchTheFormulaPixelByPixel)
{
    // 37 pixels: two blocks of sixteen and an odd tail, over three rows and every alpha
    // source, with samples spread over the whole range.
    const int width = 37;
    // An odd height makes the last row a pair of one, which reads the second chroma row by itself.
    const int height = 3;
    // Rounded up to 19 samples, since column 36 needs chroma sample 18.
    const int chromaWidth = (width + 1) / 2;
    // Rows are twice the picture's width, so the same buffer can supply alpha from its right half.
    std::vector<uint8_t> luma(size_t(2 * width) * height);
    std::vector<uint8_t> cb(size_t(chromaWidth) * 2);
    std::vector<uint8_t> cr(cb.size());
    std::vector<uint8_t> alphaPlane(size_t(width) * height);
    // The step of 97 is odd, so the bytes do not repeat within 256 entries; all 222 samples
    // differ, and a read from a wrong position shows up as a wrong colour.
    for (size_t i = 0; i < luma.size(); ++i)
        luma[i] = uint8_t(i * 97 + 13);
    for (size_t i = 0; i < cb.size(); ++i)
    {
        cb[i] = uint8_t(i * 61 + 200);
        cr[i] = uint8_t(i * 151 + 7);
    }
    for (size_t i = 0; i < alphaPlane.size(); ++i)
        alphaPlane[i] = uint8_t(i * 29 + 1);
    // Written separately from the converter's own clamp, so the two do not share a mistake.
    auto clamp = [](int value) { return std::min(255, std::max(0, value >> 6)); };
    struct Case
    {
        bool hasAlpha;
        bool fromPlane;
        bool planeGiven;
    };
    // The fourth case selects the alpha plane but supplies none, and expects opaque pixels.
    const Case cases[] = {{false, false, true}, {true, false, true}, {true, true, true}, {true, true, false}};
    for (const Case& test : cases)
    {
        std::vector<uint8_t> out(size_t(width) * height * 4, 0);
        YCbCrFrameSource source;
        source.y = luma.data();
        source.u = cb.data();
        source.v = cr.data();
        source.a = test.planeGiven ? alphaPlane.data() : nullptr;
        source.strideY = 2 * width;
        source.strideU = chromaWidth;
        source.strideV = chromaWidth;
        source.strideA = width;
        source.hasAlpha = test.hasAlpha;
        source.alphaFromPlane = test.fromPlane;
        RGBAFrameTarget target{width, height, width * 4, out.data()};
        ConvertYCbCrToRGBA(source, target);
        // Mismatches are counted and checked once for each case, which keeps a broken build from
        // printing a failure for every pixel.
        int mismatches = 0;
        for (int row = 0; row < height; ++row)
            for (int x = 0; x < width; ++x)
            {
                const int y = luma[size_t(row * 2 * width + x)];
                const int u = cb[size_t((row / 2) * chromaWidth + x / 2)];
                const int v = cr[size_t((row / 2) * chromaWidth + x / 2)];
                int alpha = 255;
                // Follows the converter's order of choice: beside the picture, then a plane that
                // was given, otherwise 255.
                if (test.hasAlpha && !test.fromPlane)
                    alpha = luma[size_t(row * 2 * width + x + width)];
                else if (test.hasAlpha && test.planeGiven)
                    alpha = alphaPlane[size_t(row * width + x)];
                const uint8_t* pixel = &out[size_t(row * width + x) * 4];
                mismatches += pixel[0] != clamp(74 * y + 102 * v - 14240) || pixel[1] != clamp(74 * y - 52 * v - 25 * u + 8672) ||
                              pixel[2] != clamp(74 * y + 127 * u - 17440) || pixel[3] != alpha;
            }
        EXPECT_EQ(0, mismatches) << test.hasAlpha << test.fromPlane << test.planeGiven;
    }
}
