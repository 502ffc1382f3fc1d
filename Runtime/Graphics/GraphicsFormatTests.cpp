/*
 * Pins the format table, the legacy mappings, the composed names and the size arithmetic to
 * literal numbers, so an edit to a row or a rule shows up as a changed value. Most tests only read
 * constant data. The two that follow fallbacks or choose depth formats need the device services:
 * they copy them, install the table's answers, run, and put the copy back so that later tests see
 * the earlier state. They also clear the usage bits themselves, because the chosen format depends
 * on exactly which bits are set.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/GraphicsFormatUtility.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogCapture.h"

// The size functions return 0 for a format whose block width is 0, so the empty block of row 0 is
// a rule to keep and not just a default.
TEST(GraphicsFormatTable, RowZeroIsNone)
{
    const FormatDesc& none = GetGraphicsFormatDesc(0);
    EXPECT_EQ(none.blockSize, 0);
    EXPECT_EQ(none.blockWidth, 0);
    EXPECT_EQ(none.blockHeight, 0);
    EXPECT_EQ(none.blockDepth, 0);
    EXPECT_EQ(none.swizzle[0], kFormatSwizzle0);
    EXPECT_EQ(none.swizzle[3], kFormatSwizzle1);
    EXPECT_EQ(none.renderTextureFormat, 29);
    EXPECT_EQ(none.flags, 0u);
    EXPECT_STREQ(none.name, "None");
}

// Covers the branches of MakeGroupRow: 1, 7 and 22 fall back to their RGBA row, 37 and 43 are
// integer rows without a fallback, 47 and 48 form the chain to 52, and 4, 48 and 52 carry the
// extra usage bit.
TEST(GraphicsFormatTable, GroupRowsFollowTheirChannelType)
{
    struct Case { GraphicsFormat row; int bytes; GraphicsFormat fallback; GraphicsFormat alpha; TextureFormat tf; RenderTextureFormat rtf; uint32_t flags; };
    const Case cases[] = {
        {1, 1, 4, 4, 63, 16, 0x1C},
        {4, 4, 0, 4, 4, 0, 0x101C},
        {7, 3, 8, 8, 3, 29, 0x18},
        {22, 4, 24, 24, 0, 23, 0x18},
        {37, 4, 0, 40, 0, 29, 0x50},
        {43, 12, 0, 44, 0, 29, 0x60},
        {47, 6, 48, 48, 0, 29, 0xA0},
        {48, 8, 52, 48, 17, 2, 0x10A0},
        {52, 16, 0, 52, 20, 11, 0x10A0},
    };
    for (const Case& c : cases)
    {
        const FormatDesc& d = GetGraphicsFormatDesc(c.row);
        EXPECT_EQ(d.blockSize, c.bytes) << c.row;
        EXPECT_EQ(d.fallbackFormat, c.fallback) << c.row;
        EXPECT_EQ(d.alphaFormat, c.alpha) << c.row;
        EXPECT_EQ(d.textureFormat, c.tf) << c.row;
        EXPECT_EQ(d.renderTextureFormat, c.rtf) << c.row;
        EXPECT_EQ(d.flags, c.flags) << c.row;
    }
    // One channel: (R, zero, zero, one).
    const FormatDesc& r8 = GetGraphicsFormatDesc(5);
    EXPECT_EQ(r8.swizzle[0], kFormatSwizzleR);
    EXPECT_EQ(r8.swizzle[1], kFormatSwizzle0);
    EXPECT_EQ(r8.swizzle[3], kFormatSwizzle1);
    EXPECT_EQ(r8.colorComponents, 1);
    EXPECT_EQ(r8.alphaComponents, 0);
}

TEST(GraphicsFormatTable, Predicates)
{
    // Runs over every row, so the expected sets are complete: a row added to or dropped from
    // either predicate fails here.
    for (GraphicsFormat f = 0; f < kGraphicsFormatCount; ++f)
    {
        // Besides the group rows 49-52 these are ARGB32 and the two float depth rows. Row 94 has 8
        // bytes over 2 components, which again makes 4 bytes each.
        const bool float32 = (f >= 49 && f <= 52) || f == 89 || f == 93 || f == 94;
        EXPECT_EQ(Is32BitFloatFormat(f), float32) << f;
        // Rows 142 to 145 are packed 2-byte rows as well, yet they must answer false.
        EXPECT_EQ(Is16BitPackedColorFormat(f), f >= 66 && f <= 72) << f;
    }
    EXPECT_TRUE(Is16BitFloatFormat(48));
    EXPECT_FALSE(Is16BitFloatFormat(106));  // BC6H: 16 bytes over 3 components
    EXPECT_TRUE(IsCompressedFormat(118));
    // Row 144 is stored as "RGBA4" but carries the depth flag.
    EXPECT_TRUE(IsDepthFormat(144));
    EXPECT_TRUE(IsStencilFormat(95));
    EXPECT_TRUE(IsSRGBFormat(96));
    EXPECT_TRUE(IsIntegerFormat(13));
    // These four rows share one texture format and differ in their render-texture format: 7, 9, 1
    // and 3.
    for (GraphicsFormat f = 142; f <= 145; ++f)
        EXPECT_EQ(GetTextureFormatFromGraphicsFormat(f), 13);
    EXPECT_EQ(GetRenderTextureFormatFromGraphicsFormat(144), 1);
}

TEST(GraphicsFormatTable, FallbackWalkThroughTheDeviceCaps)
{
    // A copy and not a reference, since the next line changes the services in place.
    GfxDeviceServices saved = GetGfxDeviceServices();
    InstallGraphicsFormatServices(GetGfxDeviceServices());
    GraphicsCaps caps;
    // Cleared by hand so that the walk sees only the bits set below.
    for (uint32_t& usage : caps.formatUsage)
        usage = 0;
    caps.formatUsage[8] = 1u << kUsageSample;
    EXPECT_EQ(caps.FindFallbackFormatWithUsage(67, kUsageSample), 8);  // 67 -> 66 -> 8
    caps.formatUsage[66] = 1u << kUsageSample;
    EXPECT_EQ(caps.FindFallbackFormatWithUsage(67, kUsageSample), 66);
    // The support for 8 set above does not help here, because 8 is not on the chain of 48.
    EXPECT_EQ(caps.FindFallbackFormatWithUsage(48, kUsageSample), 0);  // 48 -> 52 -> none
    caps.formatUsage[52] = 1u << kUsageSample;
    EXPECT_EQ(caps.FindFallbackFormatWithUsage(48, kUsageSample), 52);
    // Row 66 is supported by now and is the alpha format of 72, but the walk follows only
    // fallbacks and so passes it by.
    EXPECT_EQ(caps.FindFallbackFormatWithUsage(72, kUsageSample), 8);  // 72 -> 71 -> 70 -> 8
    // Reached even after a failed check, since EXPECT macros carry on where ASSERT ones would
    // return.
    GetGfxDeviceServices() = saved;
}

// A depth buffer format takes its first candidate the device renders, else its default;
// without these a multisampled render texture with depth found no format whose sample
// counts it could check, and was made single-sampled.
TEST(GraphicsFormatTable, DepthBufferFormatsTakeTheirFirstRenderableCandidateElseTheirDefault)
{
    GfxDeviceServices saved = GetGfxDeviceServices();
    InstallGraphicsFormatServices(GetGfxDeviceServices());
    ResetGraphicsCaps();
    // The function under test takes no caps argument, so the bits are set on the shared caps,
    // which are reset before and after.
    GraphicsCaps& caps = GetGraphicsCaps();
    const struct
    {
        DepthBufferFormat depth;
        // The elements live as long as the array of cases, because brace initialisation of an
        // aggregate extends their lifetime; the loop may therefore read them.
        std::initializer_list<GraphicsFormat> rendered;
        GraphicsFormat chosen;
    } cases[] = {
        {1, {90, 91, 93}, 90}, // 16-bit: D16 first
        {1, {91, 93}, 91},
        {1, {93}, 93},
        {1, {}, 90},           // nothing rendered: the default
        {2, {92, 94}, 92},     // 24-bit with stencil: D24S8 first
        {2, {94}, 94},
        {2, {90, 91}, 92},     // no stencil format rendered: the default
        {0, {90, 92}, 0},      // no depth buffer
        {7, {90, 92}, 0},      // outside the table
    };
    for (const auto& c : cases)
    {
        // Without clearing, row 90 from the first case would still count as rendered in the
        // second, which expects 91.
        for (uint32_t& usage : caps.formatUsage)
            usage = 0;
        for (const GraphicsFormat format : c.rendered)
            caps.formatUsage[format] = 1u << kUsageRender;
        EXPECT_EQ(GetDepthFormatForRenderSurface(c.depth), c.chosen) << "depth format " << c.depth << ", " << c.rendered.size() << " rendered";
    }
    ResetGraphicsCaps();
    GetGfxDeviceServices() = saved;
}

TEST(GraphicsFormatTable, LegacyMappings)
{
    struct Case { TextureFormat tf; bool srgb; GraphicsFormat expected; };
    // Includes a linear-only format asked for as sRGB (1 gives 54), an empty entry (35), and the
    // numbers just outside both ends, -1 and 66.
    const Case cases[] = {
        {4, false, 8}, {4, true, 4}, {1, true, 54}, {35, false, 0}, {34, true, 119},
        {64, true, 119}, {65, false, 124}, {62, false, 6}, {63, false, 5}, {-1, false, 0}, {66, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetGraphicsFormat(c.tf, c.srgb), c.expected) << c.tf;
    EXPECT_EQ(GetGraphicsFormatForRenderTextureFormat(0, true), 4);
    EXPECT_EQ(GetGraphicsFormatForRenderTextureFormat(21, false), 146);
    EXPECT_EQ(GetGraphicsFormatForRenderTextureFormat(29, false), 0);
}

TEST(GraphicsFormatUtility, DisplayNames)
{
    struct Case { GraphicsFormat f; const char* name; };
    // Row 22 shows the width rule: 4 bytes are 32 bits, over 2 components 16. Rows 142 and 145
    // have the same stored name, but 145 has the depth flag and so gets no suffix. Row 146 reads
    // "YUV" although its stored name is "Video".
    const Case cases[] = {
        {0, "None"}, {4, "RGBA8 sRGB"}, {22, "RG16 UNorm"}, {44, "RGBA32 SInt"}, {47, "RGB16 SFloat"},
        {53, "Luminance8 UNorm"}, {54, "Alpha8 UNorm"}, {56, "BGR8 sRGB"}, {66, "RGBA4 UNorm"},
        {69, "B5G6B5 UNorm"}, {73, "RGB9E5 UFloat"}, {89, "ARGB32 SFloat"}, {92, "D24 UNorm S8 UInt"},
        {97, "RGB Compressed DXT1 UNorm"}, {102, "R Compressed BC4 UNorm"}, {110, "RGB Compressed PVRTC 2BPP sRGB"},
        {141, "YUV"}, {142, "RGBA4 UNorm"}, {145, "RGBA4"}, {146, "YUV"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(GetFormatName(c.f).c_str(), c.name) << c.f;
}

TEST(GraphicsFormatUtility, DecompressWarningGoesToTheConsole)
{
    LogCapture capture;
    WarnFormatDecompressed(118);
    EXPECT_EQ(capture.ConsoleText(), "WARNING: RGB Compressed ETC UNorm format is not supported, decompressing texture\n");
}

TEST(GraphicsFormatUtility, ImageSizes)
{
    struct Case { int w, h; GraphicsFormat f; uint64_t bytes; };
    // A 5 x 5 DXT1 image takes 2 x 2 blocks of 8 bytes, 32. A 4 x 4 image in row 110 is first
    // raised to 16 x 16, which is two 16 x 8 blocks of 32 bytes, 64.
    const Case cases[] = {
        {0, 5, 8, 0}, {1, 1, 8, 4}, {2, 2, 118, 8}, {5, 5, 96, 32}, {8, 8, 112, 32}, {4, 4, 110, 64},
        {6, 6, 118, 32},  // whole blocks, not bits per pixel
        {10, 10, 134, 64}, {3, 2, 52, 96},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeImageSize(c.w, c.h, c.f), c.bytes) << c.w << "x" << c.h << " format " << c.f;
    EXPECT_EQ(ComputeImageSize3D(2, 2, 3, 8), 48u);
    EXPECT_EQ(ComputeRowBytes(10, 96), 20);
    EXPECT_EQ(ComputeRowBytes(10, 0), 0);
    // The levels are 4 x 2, 2 x 1 and 1 x 1 at 4 bytes a pixel.
    EXPECT_EQ(ComputeMipChainSize(4, 2, 8), 32u + 8u + 4u);
    EXPECT_EQ(GetMinimumImageDimension(110), 16);
    EXPECT_EQ(GetMinimumImageDimension(96), 1);
}

TEST(TextureFormatUtility, LegacyFunctions)
{
    EXPECT_EQ(GetBytesFromTextureFormat(23), 12);
    EXPECT_EQ(GetBytesFromTextureFormat(1001), 1);
    // Format 12 is block compressed and has no whole byte count per pixel; it gives 0 just as the
    // unknown number 999 does.
    EXPECT_EQ(GetBytesFromTextureFormat(12), 0);
    EXPECT_EQ(GetBytesFromTextureFormat(999), 0);
    EXPECT_EQ(GetBytesForTextureFormatRow(10, 14), 40);
    EXPECT_EQ(GetUncompressedBytesOrZero(21), 2);
    EXPECT_EQ(GetMSAAUsageIndex(4), 2);
    EXPECT_EQ(GetMSAAUsageEntry(2).usage, 10);
    EXPECT_EQ(GetMSAAUsageIndex(3), 0);
    // The width needs two halvings to get from 256 to 64 and the height one; the larger count is
    // expected.
    EXPECT_EQ(GetMipLevelExcess(256, 128, 64, 64), 2);
    EXPECT_EQ(GetMipLevelExcess(0, 0, 1, 1), 0);
    EXPECT_EQ(GetMipLevelExcess(100, 10, 64, 64), 1);
    EXPECT_TRUE(IsValidReadPixelsFormat(7, kGfxRendererMetal));
    EXPECT_FALSE(IsValidReadPixelsFormat(7, kGfxRendererOpenGLCore));
    // Formats 29 and 12 hold the same pair of rows in the legacy table.
    EXPECT_EQ(GetUncrunchedTextureFormat(29), 12);
    EXPECT_EQ(GetUncrunchedTextureFormat(5), 5);
    EXPECT_EQ(GetTextureFormatDecodeAlignment(30), 16);
    EXPECT_EQ(GetTextureFormatDecodeAlignment(50), 1);
    EXPECT_EQ(GetTextureFormatSizeAlignment(47), 4);
    EXPECT_FALSE(IsValidTextureFormat(35));
    EXPECT_TRUE(IsValidTextureFormat(65));
    EXPECT_TRUE(HasAlphaTextureFormat(56));
    EXPECT_FALSE(HasAlphaTextureFormat(3));
    EXPECT_TRUE(HasNPOTTextureSupport(1, false));
    EXPECT_FALSE(HasNPOTTextureSupport(1, true));
}
