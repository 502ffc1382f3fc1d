/*
 * Checks the row converters against hand-computed pixels, then checks the fast paths against the
 * per-pixel converters. Most tests go through one helper that builds a conversion, runs a packed
 * row and returns the raw bytes, which are compared directly or reinterpreted as floats or 16-bit
 * values. The last two tests bypass that helper: they take table entries and call the block runner
 * themselves, so no chaining is involved. Multi-byte expectations are written low byte first, so
 * they hold on little-endian machines.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Platform/Base/Half.h"
#include "Runtime/Graphics/PixelFormatConverters.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
// Converts the packed source pixels of one format into a buffer of another.
std::vector<uint8_t> Convert(TextureFormat from, TextureFormat to, const void* pixels, int count)
{
    PixelConversion conversion = MakePixelConversion(from, to);
    EXPECT_TRUE(conversion.IsUsable()) << from << " -> " << to;
    // One extra byte holding 0xCD sits behind the row. It must still be there after the conversion
    // and is removed before returning, so the result has exactly count pixels.
    std::vector<uint8_t> out(size_t(count) * GetBytesFromTextureFormat(to) + 1, 0xCD);
    PixelRowJob job;
    job.source = static_cast<const uint8_t*>(pixels);
    job.destination = out.data();
    job.sourceBytesPerPixel = uint8_t(GetBytesFromTextureFormat(from));
    job.destinationBytesPerPixel = uint8_t(GetBytesFromTextureFormat(to));
    job.count = uint64_t(count);
    ConvertPixelRow(conversion, job);
    EXPECT_EQ(out.back(), 0xCD) << "wrote past the row";
    out.pop_back();
    return out;
}

// Copies the bytes instead of casting the pointer, which avoids alignment and aliasing trouble.
// Trailing bytes that do not fill a whole T are dropped.
template<typename T>
std::vector<T> As(const std::vector<uint8_t>& bytes)
{
    std::vector<T> values(bytes.size() / sizeof(T));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
    return values;
}

std::vector<uint8_t> Bytes(std::initializer_list<int> list) { return std::vector<uint8_t>(list.begin(), list.end()); }
}

TEST(PixelFormatConverters, IntegerLayouts)
{
    struct Case { TextureFormat from, to; std::vector<uint8_t> in, out; };
    const uint8_t argb[] = {10, 20, 30, 40};
    // Each case converts one pixel. For 5 to 7 with {255, 255, 130, 7}, red becomes 255 >> 3 = 31,
    // green 130 >> 2 = 32 and blue 7 >> 3 = 0. That packs to 0xFC00, stored as 0x00, 0xFC.
    const Case cases[] = {
        {5, 4, Bytes({10, 20, 30, 40}), Bytes({20, 30, 40, 10})},
        {5, 14, Bytes({10, 20, 30, 40}), Bytes({40, 30, 20, 10})},
        {5, 1000, Bytes({10, 20, 30, 40}), Bytes({10, 40, 30, 20})},
        {7, 5, Bytes({0xFF, 0xFF}), Bytes({255, 255, 255, 255})},
        {7, 5, Bytes({0x00, 0xF8}), Bytes({255, 255, 0, 0})},
        {5, 7, Bytes({255, 255, 130, 7}), Bytes({0x00, (31 << 3) | (32 >> 3)})},
        {2, 5, Bytes({0x21, 0x84}), Bytes({136, 68, 34, 17})},
        {1002, 5, Bytes({0x00, 0x7C}), Bytes({0, 255, 0, 0})},
        {1002, 5, Bytes({0x00, 0x80}), Bytes({255, 0, 0, 0})},
        {63, 5, Bytes({100}), Bytes({255, 100, 255, 255})},
        {62, 5, Bytes({100, 50}), Bytes({255, 100, 50, 255})},
        {9, 5, Bytes({0x34, 0x12}), Bytes({255, 0x12, 255, 255})},
        {1, 5, Bytes({77}), Bytes({77, 0, 0, 0})},
        {5, 1001, Bytes({255, 255, 255, 255}), Bytes({254})},
        {5, 1001, Bytes({255, 128, 128, 128}), Bytes({127})},
        {1001, 2, Bytes({200}), Bytes({0xCC, 0xFC})},
        {5, 9, Bytes({0, 0x12, 0, 0}), Bytes({0x12, 0x12})},
        {4, 1002, Bytes({255, 0, 0, 128}), Bytes({0x00, 0xFC})},
        {13, 7, Bytes({0x00, 0xF0}), Bytes({0x00, 0xF8})},  // chained through ARGB32
    };
    (void)argb;
    for (const Case& c : cases)
        EXPECT_EQ(Convert(c.from, c.to, c.in.data(), 1), c.out) << c.from << " -> " << c.to;
}

TEST(PixelFormatConverters, FloatToByteRule)
{
    // Negative and NaN inputs give 0, and 2.0 is clamped to 255. 0.5 gives 0.5 * 255 + 0.5 = 128
    // exactly, so it pins the rounding.
    const float values[] = {-1.0f, std::numeric_limits<float>::quiet_NaN(), 0.5f, 2.0f};
    EXPECT_EQ(Convert(18, 63, values, 4), Bytes({0, 0, 128, 255}));
    // Missing channels become 255 on the way to 8 bits.
    const float red = 0.5f;
    EXPECT_EQ(Convert(18, 5, &red, 1), Bytes({255, 128, 255, 255}));
}

TEST(PixelFormatConverters, FloatLayouts)
{
    // 0x3C00 is 1.0 as a half float.
    const uint16_t one = 0x3C00;
    EXPECT_EQ(As<float>(Convert(15, 20, &one, 1)), (std::vector<float>{1, 1, 1, 1}));
    const float rg[] = {0.25f, 0.5f};
    EXPECT_EQ(As<uint16_t>(Convert(19, 17, rg, 1)), (std::vector<uint16_t>{FloatToHalf(0.25f), FloatToHalf(0.5f), 0x3C00, 0x3C00}));
    // The first float of format 6 is alpha, so 0.1 moves to the end in format 20.
    const float argb[] = {0.1f, 0.2f, 0.3f, 0.4f};
    EXPECT_EQ(As<float>(Convert(6, 20, argb, 1)), (std::vector<float>{0.2f, 0.3f, 0.4f, 0.1f}));
    const uint8_t bytes[] = {255, 0, 51, 255};
    EXPECT_EQ(As<float>(Convert(5, 18, bytes, 1)), (std::vector<float>{0.0f}));
    // The expected value repeats the converter's own multiplication, because the comparison is
    // exact and 51 / 255.0f need not have the same bits.
    EXPECT_EQ(As<float>(Convert(5, 6, bytes, 1)), (std::vector<float>{1.0f, 0.0f, 51 * 0.003921569f, 1.0f}));
}

TEST(PixelFormatConverters, FloatToHalfRounding)
{
    // The cases pin ties rounding away from zero. 1 + 2^-11 lies halfway between 0x3C00 and 0x3C01
    // and goes up, and its negative goes to 0xBC01. 2^-25 is half the smallest subnormal and
    // becomes 1, while 2^-26 becomes 0. 65520 is halfway between the largest half, 65504, and
    // 65536, so it becomes infinity.
    struct Case { float value; uint16_t half; };
    const Case cases[] = {
        {1.0f + std::ldexp(1.0f, -11), 0x3C01}, {std::ldexp(1.0f, -25), 0x0001}, {std::ldexp(1.0f, -26), 0x0000},
        {65519.0f, 0x7BFF}, {65520.0f, 0x7C00}, {-(1.0f + std::ldexp(1.0f, -11)), 0xBC01},
    };
    for (const Case& c : cases)
        EXPECT_EQ(As<uint16_t>(Convert(18, 15, &c.value, 1))[0], c.half) << c.value;
}

TEST(PixelFormatConverters, R16AndARGBFloat)
{
    const uint16_t full = 65535, half = 32768;
    EXPECT_EQ(As<float>(Convert(9, 6, &full, 1)), (std::vector<float>{1, 1, 1, 1}));
    // Red only; the missing channels, alpha included, take 1.
    EXPECT_EQ(As<float>(Convert(9, 6, &half, 1)), (std::vector<float>{1.0f, 32768.0f / 65535.0f, 1.0f, 1.0f}));
    // Red (the second float), clamped to [0, 1].
    struct Case { float a, r; uint16_t expected; };
    // The scaled value is truncated, not rounded: 0.5 * 65535 = 32767.5 gives 32767. The first
    // case has alpha 0.5 and red 0, so reading the wrong float would show.
    const Case cases[] = {{0.5f, 0.0f, 0}, {0.0f, 0.5f, 32767}, {0.0f, 1.5f, 65535}, {0.0f, -2.0f, 0}};
    for (const Case& c : cases)
    {
        const float pixel[] = {c.a, c.r, 0.0f, 0.0f};
        EXPECT_EQ(As<uint16_t>(Convert(6, 9, pixel, 1))[0], c.expected) << c.r;
    }
}

TEST(PixelFormatConverters, RGB9e5)
{
    // These powers of two survive the shared exponent exactly, so equality is a fair check. Alpha
    // 0 is not stored and comes back as 1.
    const float rgba[] = {1.0f, 0.5f, 0.25f, 0.0f};
    const std::vector<uint8_t> packed = Convert(20, 22, rgba, 1);
    EXPECT_EQ(As<float>(Convert(22, 20, packed.data(), 1)), (std::vector<float>{1.0f, 0.5f, 0.25f, 1.0f}));
    // Chained through RGBAFloat.
    EXPECT_FALSE(MakePixelConversion(22, 15).IsChained() == false);
    EXPECT_EQ(As<uint16_t>(Convert(22, 15, packed.data(), 1)), (std::vector<uint16_t>{0x3C00}));
}

TEST(PixelFormatConverters, ChainsAndMissingPairs)
{
    EXPECT_TRUE(MakePixelConversion(17, 63).IsChained());  // RGBAHalf -> ARGB32 -> R8
    EXPECT_FALSE(MakePixelConversion(5, 4).IsChained());
    EXPECT_FALSE(MakePixelConversion(21, 5).IsUsable());
    EXPECT_FALSE(MakePixelConversion(5, 10).IsUsable());
    EXPECT_FALSE(FindPixelConverter(21, 5));
    EXPECT_FALSE(FindPixelConverter(4, 7));  // no direct cell
    EXPECT_EQ(GetPixelFormatIndex(5), 0);
    EXPECT_EQ(GetPixelFormatIndex(22), 23);
    EXPECT_EQ(GetPixelFormatIndex(1001), 1);
    EXPECT_EQ(GetPixelFormatIndex(21), -1);
    EXPECT_EQ(GetPixelFormatIndex(2000), -1);
    EXPECT_TRUE(IsFloatingPointFormat(22));
    EXPECT_FALSE(IsFloatingPointFormat(9));
    // R16 to RFloat keeps only the high byte through ARGB32.
    const uint16_t value = 0x80FF;
    // 0x80FF is cut to 0x80 on the way, so the low byte 0xFF leaves no trace in the result.
    EXPECT_EQ(As<float>(Convert(9, 18, &value, 1)), (std::vector<float>{0x80 * 0.003921569f}));
}

// Every fast path gives what the per-pixel converter gives, at counts around the block
// and slack rule.
TEST(PixelFormatConverters, BlockRunnerAgreesWithPerPixel)
{
    // All 24 convertible formats, which makes the loops below visit all 576 cells of the table.
    const TextureFormat formats[] = {5, 1001, 1, 7, 3, 1002, 2, 8, 1000, 13, 14, 4, 63, 62, 9, 18, 19, 23, 20, 6, 15, 16, 17, 22};
    // Room for 40 pixels of the widest format, 16 bytes, which covers the largest count of 33.
    std::vector<uint8_t> source(40 * 16);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(i * 37 + 11);
    // Float sources get finite values in 0..1.5.
    std::vector<float> floats(40 * 4);
    // The half formats read these same bytes as 16-bit values. The largest pattern is then 0x3FC0,
    // from 1.5f, so they stay finite too.
    for (size_t i = 0; i < floats.size(); ++i)
        floats[i] = float(i % 7) * 0.25f;
    int fastPaths = 0;
    for (TextureFormat from : formats)
        for (TextureFormat to : formats)
        {
            const PixelConverterEntry& entry = GetPixelConverterEntry(from, to);
            if (entry.convertBlock == nullptr)
                continue;
            ++fastPaths;
            const uint8_t* pixels = IsFloatingPointFormat(from) ? reinterpret_cast<const uint8_t*>(floats.data()) : source.data();
            // The counts fall below, on and just past multiples of the 4, 8 and 16 pixel blocks,
            // so both the block part and the remainder are exercised.
            for (int count : {1, 4, 7, 8, 9, 16, 17, 33})
            {
                const int s = GetBytesFromTextureFormat(from), d = GetBytesFromTextureFormat(to);
                // The 16 padding bytes are compared along with the pixels, so a block store that
                // runs past the row makes the buffers differ.
                std::vector<uint8_t> viaRunner(size_t(count) * d + 16, 0xAB), perPixel(size_t(count) * d + 16, 0xAB);
                PixelRowJob job;
                job.source = pixels;
                job.sourceBytesPerPixel = uint8_t(s);
                job.destinationBytesPerPixel = uint8_t(d);
                job.count = uint64_t(count);
                job.destination = viaRunner.data();
                RunBlockConverter(job, entry);
                job.destination = perPixel.data();
                entry.convert(job);
                EXPECT_EQ(viaRunner, perPixel) << from << " -> " << to << " count " << count;
            }
        }
    // Keeps the test from passing without comparing anything. Adding or removing a fast path in
    // the table means updating this number.
    EXPECT_EQ(fastPaths, 10);
}

TEST(PixelFormatConverters, BlockRunnerReservesSlack)
{
    // RGB24 -> ARGB32 (block 4, slack 4): 9 pixels all go pixel by pixel, 16 pixels
    // convert 12 by blocks. A block function that counts its pixels shows the split.
    static uint64_t s_BlockPixels;
    // A copy, so replacing its block function leaves the shared table untouched.
    PixelConverterEntry entry = GetPixelConverterEntry(3, 5);
    ASSERT_EQ(entry.blockPixels, 4);
    ASSERT_EQ(entry.slackBytes, 4);
    // A lambda without captures converts to a plain function pointer, which is why the counter is
    // static. It adds job.count, so the total is right however many calls the runner makes.
    entry.convertBlock = [](const PixelRowJob& job) { s_BlockPixels += job.count; };
    std::vector<uint8_t> source(16 * 3), destination(16 * 4);
    PixelRowJob job;
    job.source = source.data();
    job.destination = destination.data();
    job.sourceBytesPerPixel = 3;
    job.destinationBytesPerPixel = 4;
    // Even a count that divides evenly into blocks keeps its last pixels out of the fast path: 12
    // pixels give 8 by blocks and 4 singly.
    for (auto [count, blocked] : {std::pair{9, 0}, std::pair{16, 12}, std::pair{8, 0}, std::pair{12, 8}})
    {
        // The static counter would otherwise carry over from the previous count.
        s_BlockPixels = 0;
        job.count = uint64_t(count);
        RunBlockConverter(job, entry);
        EXPECT_EQ(s_BlockPixels, uint64_t(blocked)) << count;
    }
}
