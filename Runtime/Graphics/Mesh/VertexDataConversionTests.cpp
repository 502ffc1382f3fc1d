/*
 * Runs the channel conversion and the two scalar byte conversions on a few values and compares the
 * results with exact ones. ConvertOne builds a one-channel layout for each side over the caller's
 * vectors, so a test reads back just what the conversion stored there. The cases go through half
 * floats, widening, normalised and integer bytes, blend weights and format pairs that are reported
 * and not converted.
 */
#include "Runtime/Graphics/Mesh/VertexDataConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// One-channel wrappers over caller arrays, converted with the routine under test.
template<typename S, typename D>
void ConvertOne(int channel, uint8_t fromFormat, int fromDimension, const std::vector<S>& source,
                uint8_t toFormat, int toDimension, std::vector<D>& destination)
{
    // Rounds down, so trailing values that do not fill a vertex are left out: 8 floats of
    // dimension 4 make 2 vertices.
    const uint32_t vertexCount = static_cast<uint32_t>(source.size() / fromDimension);
    VertexData from;
    from.InitSingleChannel(vertexCount, channel, fromFormat, fromDimension);
    from.SetExternalData(reinterpret_cast<uint8_t*>(const_cast<S*>(source.data())));
    VertexData to;
    to.InitSingleChannel(vertexCount, channel, toFormat, toDimension);
    // Assigning resets a vector reused from an earlier call to zeros. It has to come before the
    // pointer is handed over, because it may move the vector's storage.
    destination.assign(static_cast<size_t>(vertexCount) * toDimension, D(0));
    to.SetExternalData(reinterpret_cast<uint8_t*>(destination.data()));
    ConvertVertexChannels(vertexCount, 1u << channel, from.GetStreams(), from.GetChannels(), from.GetData(), to.GetStreams(),
                          to.GetChannels(), to.GetData());
}
} // namespace

TEST(VertexDataConversion, FloatToNormalisedBytes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Halves round upward on both sides of zero: 0.5 x 127 + 0.5 = 64, but floor(-63.5 + 0.5) =
    // -63. The bottom of the signed range is -127; -128 is not produced.
    const struct { float value; uint8_t unorm; int8_t snorm; } cases[] = {
        {1.0f, 255, 127}, {0.5f, 128, 64}, {-3.0f, 0, -127}, {nan, 0, 0},
        {-1.0f, 0, -127}, {-0.5f, 0, -63}, {0.0f, 0, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.unorm, FloatToUNorm8(c.value)) << c.value;
        EXPECT_EQ(c.snorm, FloatToSNorm8(c.value)) << c.value;
    }
}

TEST(VertexDataConversion, FloatToHalfAndBack)
{
    // 65504 is the largest finite half; 65520 lies midway to 65536 and becomes infinity. The
    // smallest half is 2^-24, so 2^-25 is a tie and rounds up to 0x0001, while 2^-26 drops to
    // zero.
    const struct { float value; uint16_t half; } cases[] = {
        {65520.0f, 0x7C00}, {65504.0f, 0x7BFF}, {std::ldexp(1.0f, -25), 0x0001}, {std::ldexp(1.0f, -26), 0x0000},
        {1.0f, 0x3C00}, {-2.0f, 0xC000},
    };
    std::vector<float> source;
    for (const auto& c : cases)
        source.push_back(c.value);
    std::vector<uint16_t> halves;
    ConvertOne(kShaderChannelTexCoord0, kVertexFormatFloat, 1, source, kVertexFormatFloat16, 1, halves);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].half, halves[i]) << cases[i].value;

    std::vector<float> back;
    ConvertOne(kShaderChannelTexCoord0, kVertexFormatFloat16, 1, std::vector<uint16_t>{0x0001, 0x7C00, 0x8000}, kVertexFormatFloat, 1, back);
    EXPECT_EQ(std::ldexp(1.0f, -24), back[0]);
    EXPECT_TRUE(std::isinf(back[1]));
    // Negative zero compares equal to zero, so only the sign bit shows that 0x8000 kept its sign.
    EXPECT_TRUE(std::signbit(back[2]));
}

TEST(VertexDataConversion, WideningFillsWOnPositionOnly)
{
    const std::vector<float> uv = {0.25f, 0.5f};
    std::vector<uint16_t> out;
    ConvertOne(kShaderChannelVertex, kVertexFormatFloat, 2, uv, kVertexFormatFloat16, 4, out);
    // 0.25 and 0.5 are 0x3400 and 0x3800 as halves. The missing z becomes 0 and the missing w of a
    // position becomes 1 (0x3C00), whereas the texture channel below gets 0 in both.
    EXPECT_EQ((std::vector<uint16_t>{0x3400, 0x3800, 0, 0x3C00}), out);
    ConvertOne(kShaderChannelTexCoord1, kVertexFormatFloat, 2, uv, kVertexFormatFloat16, 4, out);
    EXPECT_EQ((std::vector<uint16_t>{0x3400, 0x3800, 0, 0}), out);

    // Same format: the copy zero-fills w instead.
    std::vector<float> position;
    ConvertOne(kShaderChannelVertex, kVertexFormatFloat, 3, std::vector<float>{1, 2, 3}, kVertexFormatFloat, 4, position);
    EXPECT_EQ((std::vector<float>{1, 2, 3, 0}), position);
}

TEST(VertexDataConversion, NormalisedBytesToFloatAndHalf)
{
    std::vector<float> f;
    ConvertOne(kShaderChannelColor, kVertexFormatSNorm8, 2, std::vector<int8_t>{-128, 127}, kVertexFormatFloat, 2, f);
    // -128 is scaled without a clamp, giving about -1.00787. As a half that is 0xBC08, or -(1 +
    // 8/1024).
    EXPECT_FLOAT_EQ(-128 * 0.007874016f, f[0]);
    EXPECT_FLOAT_EQ(1.0f, f[1]);
    std::vector<uint16_t> h;
    ConvertOne(kShaderChannelColor, kVertexFormatSNorm8, 1, std::vector<int8_t>{-128}, kVertexFormatFloat16, 1, h);
    EXPECT_EQ(0xBC08, h[0]);
    ConvertOne(kShaderChannelColor, kVertexFormatUNorm8, 2, std::vector<uint8_t>{255, 0}, kVertexFormatFloat16, 2, h);
    EXPECT_EQ((std::vector<uint16_t>{0x3C00, 0}), h);
}

TEST(VertexDataConversion, IntegerCastsExtendBySignedness)
{
    std::vector<int32_t> wide;
    ConvertOne(kShaderChannelBlendIndices, kVertexFormatSInt8, 2, std::vector<int8_t>{-1, 5}, kVertexFormatSInt32, 4, wide);
    EXPECT_EQ((std::vector<int32_t>{-1, 5, 0, 0}), wide);
    std::vector<uint32_t> unsignedWide;
    ConvertOne(kShaderChannelBlendIndices, kVertexFormatUInt8, 1, std::vector<uint8_t>{255}, kVertexFormatUInt32, 1, unsignedWide);
    EXPECT_EQ(255u, unsignedWide[0]);
    std::vector<uint8_t> narrow;
    ConvertOne(kShaderChannelBlendIndices, kVertexFormatUInt32, 1, std::vector<uint32_t>{0x1234}, kVertexFormatUInt8, 1, narrow);
    // Narrowing keeps the low byte, 0x34 of 0x1234, and does not saturate to 255.
    EXPECT_EQ(0x34, narrow[0]);
}

TEST(VertexDataConversion, ByteWeightsAreRenormalised)
{
    // The first row's bytes add up to 254, so the first weight gains 1. The second row's add up to
    // 257, and the second and third weights lose 1 each.
    const struct { std::vector<float> weights; std::vector<uint8_t> expected; } cases[] = {
        {{100 / 255.0f, 100 / 255.0f, 54 / 255.0f, 0}, {101, 100, 54, 0}},
        {{100 / 255.0f, 100 / 255.0f, 57 / 255.0f, 0}, {100, 99, 56, 0}},
        {{1.0f, 0, 0, 0}, {255, 0, 0, 0}},
        {{0.5f, 0, 0, 0}, {128, 0, 0, 0}}, // far from 255: left alone
    };
    for (const auto& c : cases)
    {
        std::vector<uint8_t> out;
        ConvertOne(kShaderChannelBlendWeights, kVertexFormatFloat, 4, c.weights, kVertexFormatUNorm8, 4, out);
        EXPECT_EQ(c.expected, out);
    }
}

TEST(VertexDataConversion, UnsupportedPairsAreReportedAndLeftZero)
{
    const struct { uint8_t from, to; } pairs[] = {
        {kVertexFormatColor, kVertexFormatUNorm8}, {kVertexFormatFloat, kVertexFormatUNorm16},
        {kVertexFormatSNorm8, kVertexFormatColor}, {kVertexFormatUInt8, kVertexFormatFloat},
    };
    for (const auto& pair : pairs)
    {
        // A fresh capture for each pair, so the count of 1 below belongs to this conversion alone.
        LogCapture log;
        // All bits are set against a zeroed destination, so copied bits would show. One 32-bit
        // element has room for one component of each format listed.
        std::vector<uint32_t> source = {0xFFFFFFFFu};
        std::vector<uint32_t> destination;
        ConvertOne(kShaderChannelColor, pair.from, 1, source, pair.to, 1, destination);
        EXPECT_EQ(0u, destination[0]);
        char expected[128];
        std::snprintf(expected, sizeof(expected), "Unsupported conversion of vertex data (format %d to %d, dimensions 1 to 1)", pair.from, pair.to);
        EXPECT_EQ(1, log.Count(expected)) << expected;
    }
}
