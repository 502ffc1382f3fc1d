#include <gtest/gtest.h>

#include <vector>

#include "Modules/Video/VideoFrameConversion.h"

namespace
{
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
    EXPECT_EQ(out.data(), source.outPixels);
    EXPECT_EQ(3, source.outWidth);
    const Rgba neutral = ConvertOne(126, 128, 128);
    const Rgba blue = ConvertOne(126, 255, 128);
    const Rgba red = ConvertOne(126, 0, 255);
    auto pixel = [&](int x, int row) { return &out[row * 12 + x * 4]; };
    EXPECT_EQ(neutral.b, pixel(0, 0)[2]);
    EXPECT_EQ(neutral.b, pixel(1, 1)[2]);
    EXPECT_EQ(blue.b, pixel(2, 0)[2]);
    EXPECT_EQ(blue.b, pixel(2, 1)[2]);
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
        EXPECT_EQ(0, out[0]);
    }
}
