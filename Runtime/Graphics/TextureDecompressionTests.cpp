#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "Platform/TestSupport/ByteDigest.h"
#include "Runtime/Graphics/ETCDecompression.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
std::array<uint8_t, 8> BigEndian(uint64_t word)
{
    std::array<uint8_t, 8> bytes;
    for (int i = 0; i < 8; ++i)
        bytes[size_t(i)] = uint8_t(word >> (56 - 8 * i));
    return bytes;
}

uint64_t Bit(int n) { return uint64_t(1) << n; }

std::array<uint8_t, 4> PixelOf(const uint8_t (&block)[16][4], int x, int y)
{
    return {block[y * 4 + x][0], block[y * 4 + x][1], block[y * 4 + x][2], block[y * 4 + x][3]};
}

typedef std::array<uint8_t, 4> RGBA;
}

TEST(ETCDecompression, ColorBlockModes)
{
    uint8_t block[16][4];
    // Differential: base (16, 8, 0) widened to (132, 66, 0), table 0, every pixel +8.
    const uint64_t differential = 0x8040000200000000ull | 0xFFFF;
    DecodeETCColorBlock(differential, block, false);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(PixelOf(block, i % 4, i / 4), (RGBA{140, 74, 8, 255})) << i;

    // Individual: 4-bit bases 15 everywhere, clamped after the modifier.
    DecodeETCColorBlock(0xFFFFFF0000000000ull, block, false);
    EXPECT_EQ(PixelOf(block, 3, 3), (RGBA{255, 255, 255, 255}));

    // Planar: a uniform plane of (130, 129, 0).
    const uint64_t planar = Bit(62) | Bit(56) | Bit(42) | Bit(38) | Bit(33) | Bit(31) | Bit(18) | Bit(12);
    DecodeETCColorBlock(planar, block, false);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(PixelOf(block, i % 4, i / 4), (RGBA{130, 129, 0, 255})) << i;

    // T mode: paint colours (0, 255, 0), (3, 3, 255), (0, 0, 255), (0, 0, 252) by index.
    const uint64_t tMode = Bit(58) | (uint64_t(0xF) << 52) | (uint64_t(0xF) << 36) | Bit(33) | Bit(4) | Bit(12) | Bit(24) | Bit(28);
    DecodeETCColorBlock(tMode, block, false);
    EXPECT_EQ(PixelOf(block, 0, 0), (RGBA{0, 255, 0, 255}));
    EXPECT_EQ(PixelOf(block, 1, 0), (RGBA{3, 3, 255, 255}));
    EXPECT_EQ(PixelOf(block, 2, 0), (RGBA{0, 0, 255, 255}));
    EXPECT_EQ(PixelOf(block, 3, 0), (RGBA{0, 0, 252, 255}));
    EXPECT_EQ(PixelOf(block, 0, 1), (RGBA{0, 255, 0, 255}));
}

TEST(ETCDecompression, PunchThroughAlpha)
{
    uint8_t block[16][4];
    // Differential with the opaque bit clear: index (1, 0) is transparent black, index
    // (0, 0) takes modifier 0, the others +8.
    const uint64_t word = 0x8040000000000000ull | Bit(16) | (0xFFFFull & ~(Bit(0) | Bit(4)));
    DecodeETCColorBlock(word, block, true);
    EXPECT_EQ(PixelOf(block, 0, 0), (RGBA{0, 0, 0, 0}));
    EXPECT_EQ(PixelOf(block, 1, 0), (RGBA{132, 66, 0, 255}));
    EXPECT_EQ(PixelOf(block, 2, 0), (RGBA{140, 74, 8, 255}));
    int transparent = 0;
    for (auto& p : block)
        transparent += p[3] == 0;
    EXPECT_EQ(transparent, 1);
    // The same bits with the opaque bit set: all opaque.
    DecodeETCColorBlock(word | Bit(33), block, true);
    for (auto& p : block)
        EXPECT_EQ(p[3], 255);
}

TEST(ETCDecompression, EACBlocks)
{
    uint8_t block[16][4] = {};
    DecodeEACBlock(0x80051234567890ABull, block, 0);  // multiplier 0: the base everywhere
    for (auto& p : block)
        EXPECT_EQ(p[0], 128);
    DecodeEACBlock(0x6410FFFFFFFFFFFFull, block, 2);  // base 100, multiplier 1, table 0, index 7: +14
    for (auto& p : block)
        EXPECT_EQ(p[2], 114);
    DecodeEACBlock(0xF0F0FFFFFFFFFFFFull, block, 1);  // 240 + 14 x 15 clamps to 255
    EXPECT_EQ(block[5][1], 255);
}

TEST(ETCDecompression, DestinationLayoutsAndClipping)
{
    const auto white = BigEndian(0xFFFFFF0000000000ull);
    std::vector<uint8_t> blocks;
    for (int i = 0; i < 4; ++i)
        blocks.insert(blocks.end(), white.begin(), white.end());

    // 6 x 6 into 8 x 8: all 64 pixels.
    std::vector<uint8_t> rgba(8 * 8 * 4, 0xCD);
    DecompressETCToRGBA32(blocks.data(), rgba.data(), 6, 6, 8, 8);
    EXPECT_EQ(rgba, std::vector<uint8_t>(rgba.size(), 0xFF));
    // 6 x 6 into 6 x 6: the right and bottom blocks write 2 columns and 2 rows, nothing more.
    std::vector<uint8_t> exact(6 * 6 * 4 + 4, 0xCD);
    DecompressETCToRGBA32(blocks.data(), exact.data(), 6, 6, 6, 6);
    EXPECT_EQ(std::vector<uint8_t>(exact.begin(), exact.end() - 4), std::vector<uint8_t>(6 * 6 * 4, 0xFF));
    EXPECT_EQ(std::vector<uint8_t>(exact.end() - 4, exact.end()), std::vector<uint8_t>(4, 0xCD));

    std::vector<uint16_t> rgb565(16);
    DecompressETCToRGB565(white.data(), reinterpret_cast<uint8_t*>(rgb565.data()), 4, 4, 4, 4);
    EXPECT_EQ(rgb565, std::vector<uint16_t>(16, 0xFFFF));
    const auto opaqueWhite = BigEndian(0xFFFFFF0200000000ull);  // differential, opaque
    std::vector<uint16_t> rgba4444(16);
    DecompressETC2A1ToRGBA4444(opaqueWhite.data(), reinterpret_cast<uint8_t*>(rgba4444.data()), 4, 4, 4, 4);
    EXPECT_EQ(rgba4444, std::vector<uint16_t>(16, 0xFFFF));

    // ETC2 RGBA: EAC alpha first, colour second.
    std::vector<uint8_t> withAlpha;
    const auto alpha = BigEndian(0x4000000000000000ull);  // 64 everywhere
    withAlpha.insert(withAlpha.end(), alpha.begin(), alpha.end());
    withAlpha.insert(withAlpha.end(), white.begin(), white.end());
    std::vector<uint8_t> out(64);
    DecompressETC2A8ToRGBA32(withAlpha.data(), out.data(), 4, 4, 4, 4);
    EXPECT_EQ((RGBA{out[60], out[61], out[62], out[63]}), (RGBA{255, 255, 255, 64}));

    // EAC R into RGBA32 sets the other channels to (0, 0, 255); EAC RG into RG16.
    const auto red = BigEndian(0x8000000000000000ull);
    DecompressEACRToRGBA32(red.data(), out.data(), 4, 4, 4, 4);
    EXPECT_EQ((RGBA{out[0], out[1], out[2], out[3]}), (RGBA{128, 0, 0, 255}));
    std::vector<uint8_t> rg;
    rg.insert(rg.end(), red.begin(), red.end());
    rg.insert(rg.end(), alpha.begin(), alpha.end());
    std::vector<uint8_t> rg16(32);
    DecompressEACRGToRG16(rg.data(), rg16.data(), 4, 4, 4, 4);
    EXPECT_EQ(rg16[0], 128);
    EXPECT_EQ(rg16[1], 64);
    std::vector<uint8_t> r8(16);
    DecompressEACRToR8(red.data(), r8.data(), 4, 4, 4, 4);
    EXPECT_EQ(r8, std::vector<uint8_t>(16, 128));
}

TEST(ETCDecompression, EveryDecoderWritesTheBytesItWroteWhenRecorded)
{
    // A 62 x 46 image of irregular blocks (every colour mode, flipped and not, opaque and
    // punch-through) into a destination one pixel narrower and shorter, so that the last
    // column and row of blocks are clipped; each output reduced to one number, recorded
    // from the per-pixel decoder before the decoders made palettes.
    std::vector<uint8_t> source(16 * 12 * 16);
    uint32_t state = 12345;
    for (uint8_t& byte : source)
    {
        state = state * 1664525u + 1013904223u;
        byte = uint8_t(state >> 24);
    }
    constexpr int kWidth = 62, kHeight = 46, kDestinationWidth = 61, kDestinationHeight = 45;
    struct Case
    {
        const char* name;
        void (*decompress)(const uint8_t*, uint8_t*, int, int, int, int);
        int bytesPerPixel;
        uint64_t digest;
    };
    const Case cases[] = {
        {"ETC RGB565", DecompressETCToRGB565, 2, 0x107bb9754dce82e8ull},
        {"ETC RGBA32", DecompressETCToRGBA32, 4, 0x1dc5ee09b76b828dull},
        {"ETC2 A1 RGBA4444", DecompressETC2A1ToRGBA4444, 2, 0xbd314c851b0877eull},
        {"ETC2 A1 RGBA32", DecompressETC2A1ToRGBA32, 4, 0x47f0483e26f6fdc0ull},
        {"ETC2 A8 RGBA4444", DecompressETC2A8ToRGBA4444, 2, 0x2965dacc44d84626ull},
        {"ETC2 A8 RGBA32", DecompressETC2A8ToRGBA32, 4, 0x772a02eac6bf71e5ull},
        {"EAC R R8", DecompressEACRToR8, 1, 0x21d68eac23d627a3ull},
        {"EAC R RGBA32", DecompressEACRToRGBA32, 4, 0x9bf5981e2636f78bull},
        {"EAC RG RG16", DecompressEACRGToRG16, 2, 0x1454b0e8af36ea3aull},
        {"EAC RG RGBA32", DecompressEACRGToRGBA32, 4, 0x9924aed3e26bd235ull},
    };
    for (const Case& c : cases)
    {
        // One guard pixel's bytes past the end must stay untouched.
        std::vector<uint8_t> out(size_t(kDestinationWidth * kDestinationHeight + 1) * size_t(c.bytesPerPixel), 0xCD);
        c.decompress(source.data(), out.data(), kWidth, kHeight, kDestinationWidth, kDestinationHeight);
        // The digests were recorded from this start.
        ByteDigest digest(1469598103934665603ull);
        digest.Add(out.data(), out.size());
        EXPECT_EQ(digest.value, c.digest) << c.name << ": 0x" << std::hex << digest.value;
    }
}

TEST(TextureDecompression, FallbackWarnings)
{
    struct Case { TextureFormat format; const char* text; };
    const Case cases[] = {
        {64, "WARNING: ETC texture format is not supported, decompressing texture\n"},
        {65, "WARNING: ETC2 texture format is not supported, decompressing texture\n"},
        {28, "WARNING: Crunch texture format is not supported, decompressing texture\n"},
        {37, "WARNING: Compressed texture format (37) is not supported, decompressing texture\n"},
        {12, "WARNING: DXT texture format is not supported, decompressing texture\n"},
        {50, "WARNING: ASTC texture format is not supported, decompressing texture\n"},
        {26, "WARNING: BC4/BC5 texture format is not supported, decompressing texture\n"},
    };
    for (const Case& c : cases)
    {
        LogCapture capture;
        PrintCompressedFormatFallbackWarning(c.format);
        EXPECT_EQ(capture.ConsoleText(), c.text) << c.format;
    }
}

TEST(TextureDecompression, UnsupportedFormatsWriteNothing)
{
    std::vector<uint8_t> source(64, 0x12), destination(64, 0xCD);
    for (TextureFormat format : {12, 42, 44, 28, 64, 5, 24})
    {
        EXPECT_FALSE(DecompressNativeTextureFormat(format, 4, 4, 4, source.data(), 4, 4, destination.data())) << format;
        EXPECT_EQ(destination, std::vector<uint8_t>(64, 0xCD)) << format;
    }
    EXPECT_FALSE(NeedsCompressedFormatFallback(4, false));
}

TEST(TextureDecompression, PVRTCReadsAtLeastTwoByTwoBlocks)
{
    // A 4 x 4 image of 4-bit PVRTC holds 2 x 2 blocks: 32 bytes, no more are read.
    std::vector<uint8_t> blocks;
    for (int i = 0; i < 4; ++i)
    {
        const uint32_t modulation = 0, colors = 0xFFFFFFFEu;  // both colours opaque white
        blocks.insert(blocks.end(), reinterpret_cast<const uint8_t*>(&modulation), reinterpret_cast<const uint8_t*>(&modulation) + 4);
        blocks.insert(blocks.end(), reinterpret_cast<const uint8_t*>(&colors), reinterpret_cast<const uint8_t*>(&colors) + 4);
    }
    std::vector<uint8_t> out(4 * 4 * 4, 0);
    EXPECT_TRUE(DecompressNativeTextureFormat(32, 4, 4, 4, blocks.data(), 4, 4, out.data()));
    EXPECT_EQ(out, std::vector<uint8_t>(out.size(), 0xFF));
    // 2 bits per pixel: an 8 x 4 image still reads 2 x 2 blocks of 8 x 4.
    std::vector<uint8_t> out2(8 * 4 * 4, 0);
    EXPECT_TRUE(DecompressNativeTextureFormat(31, 4, 8, 4, blocks.data(), 8, 4, out2.data()));
    EXPECT_EQ(out2, std::vector<uint8_t>(out2.size(), 0xFF));
}

TEST(TextureDecompression, ASTCThroughTheDecoderKit)
{
    // Constant-colour blocks: R 0xFFFF, G 0x8080, B 0, A 0xFFFF.
    const uint8_t constant[16] = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0x80, 0x00, 0x00, 0xFF, 0xFF};
    std::vector<uint8_t> blocks;
    for (int i = 0; i < 4; ++i)  // 6 x 6 blocks over 10 x 10 pixels: 2 x 2 blocks
        blocks.insert(blocks.end(), constant, constant + 16);
    std::vector<uint8_t> out(10 * 10 * 4, 0);
    ASSERT_TRUE(DecompressNativeTextureFormat(50, 4, 10, 10, blocks.data(), 10, 10, out.data()));
    for (size_t i = 0; i < out.size(); i += 4)
        ASSERT_EQ((RGBA{out[i], out[i + 1], out[i + 2], out[i + 3]}), (RGBA{255, 128, 0, 255})) << i / 4;
    // A narrower, shorter destination receives only what fits.
    std::vector<uint8_t> narrow(8 * 6 * 4, 0);
    ASSERT_TRUE(DecompressNativeTextureFormat(56, 4, 10, 10, blocks.data(), 8, 6, narrow.data()));
    const size_t last = narrow.size() - 4;
    EXPECT_EQ((RGBA{narrow[last], narrow[last + 1], narrow[last + 2], narrow[last + 3]}), (RGBA{255, 128, 0, 255}));
}

TEST(ConvertImage, CompressedAndPlainSources)
{
    const auto white = BigEndian(0xFFFFFF0000000000ull);
    std::vector<uint8_t> rgba(64, 0);
    ConvertImage(118, white.data(), 8, rgba.data(), 4, 4, 1);  // ETC into RGBA8
    EXPECT_EQ(rgba, std::vector<uint8_t>(64, 0xFF));
    // Two images of RGB8 into RGBA8, each advanced by its own image size.
    const std::vector<uint8_t> rgb = {1, 2, 3, 4, 5, 6};
    std::vector<uint8_t> out(8, 0);
    ConvertImage(7, rgb.data(), 8, out.data(), 1, 1, 2);
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
}
