/*
 * Checks the pixel format functions against fixed rows of inputs and expected answers, and the
 * render texture table by mapping each format to Metal and back. The three tests share no state
 * and can run in any order. They use EXPECT and not ASSERT, so one run reports every failing row.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/metal/MetalPixelFormats.h"

// The rows cover formats that need conversion, such as 2 to 13 and 3 to 4, formats that upload as
// themselves, and numbers missing from the table, which must come back unchanged.
TEST(MetalPixelFormats, TextureFormatsMapToPixelAndUploadFormats)
{
    struct Case
    {
        TextureFormat format;
        bool sRGB;
        MTLPixelFormat pixel;
        TextureFormat upload;
    } cases[] = {
        {4, true, MTLPixelFormatRGBA8Unorm_sRGB, 4},
        {4, false, MTLPixelFormatRGBA8Unorm, 4},
        {2, false, MTLPixelFormatABGR4Unorm, 13},
        {3, true, MTLPixelFormatRGBA8Unorm_sRGB, 4},
        {14, true, MTLPixelFormatBGRA8Unorm_sRGB, 14},
        {33, true, MTLPixelFormatPVRTC_RGBA_4BPP_sRGB, 33},
        {45, false, MTLPixelFormatETC2_RGB8, 45},
        {58, true, MTLPixelFormatASTC_10x10_sRGB, 58},
        {63, true, MTLPixelFormatR8Unorm_sRGB, 63},
        {22, true, MTLPixelFormatRGB9E5Float, 22},
        {10, false, MTLPixelFormatInvalid, 10},  // DXT: not on these GPUs
        {200, false, MTLPixelFormatInvalid, 200},
    };
    for (const Case& c : cases)
    {
        // Starts at -1, which no row expects, so the check below also proves that the function
        // wrote the output on a miss.
        TextureFormat upload = -1;
        // The streamed format number identifies the row, since all rows fail on the same source
        // line.
        EXPECT_EQ(GetMetalPixelFormatForTextureFormat(c.format, c.sRGB, &upload), c.pixel) << c.format;
        EXPECT_EQ(upload, c.upload) << c.format;
    }
}

TEST(MetalPixelFormats, RenderTextureFormatsRoundTrip)
{
    // Formats 1 and 3 are in range but invalid; 29 and -1 lie just outside the table at either
    // end.
    EXPECT_EQ(GetMetalPixelFormatForRenderTextureFormat(1, false), MTLPixelFormatInvalid);
    EXPECT_EQ(GetMetalPixelFormatForRenderTextureFormat(3, true), MTLPixelFormatInvalid);
    EXPECT_EQ(GetMetalPixelFormatForRenderTextureFormat(29, false), MTLPixelFormatInvalid);
    EXPECT_EQ(GetMetalPixelFormatForRenderTextureFormat(-1, false), MTLPixelFormatInvalid);
    EXPECT_EQ(GetMetalPixelFormatForRenderTextureFormat(26, true), MTLPixelFormatBGRA10_XR_sRGB);
    // Every render texture format whose pixel format maps back names one with that format.
    for (RenderTextureFormat format = 0; format <= 28; ++format)
    {
        const MTLPixelFormat pixel = GetMetalPixelFormatForRenderTextureFormat(format, false);
        // The numbers themselves may differ after the trip, so pixel formats are compared: 9 gives
        // RG11B10Float, which maps back to 22, and 22 gives RG11B10Float again.
        const RenderTextureFormat back = GetRenderTextureFormatForMetalPixelFormat(pixel);
        // 0 doubles as the fallback, so it proves nothing about a match; formats 0, 1 and 20 are
        // among those skipped.
        if (back != 0)
        {
            EXPECT_EQ(GetMetalPixelFormatForRenderTextureFormat(back, false), pixel) << format;
        }
    }
    // Checked separately because the loop asks for linear formats only.
    EXPECT_EQ(GetRenderTextureFormatForMetalPixelFormat(MTLPixelFormatRGBA8Unorm_sRGB), 7);
    EXPECT_EQ(GetReadbackTextureFormatForMetalPixelFormat(MTLPixelFormatRG16Unorm), 62);
    EXPECT_EQ(GetReadbackTextureFormatForMetalPixelFormat(MTLPixelFormatBGRA8Unorm_sRGB), 14);
}

// Each row puts one pixel format through four functions. The R32Uint and RGBA32Float rows hold
// rendering and blending apart, and the compressed rows pair 0 bytes with a block side above 1.
TEST(MetalPixelFormats, SizesAndFormatSets)
{
    struct Case
    {
        MTLPixelFormat format;
        uint32_t bytes, block;
        bool render, blend;
    } cases[] = {
        {MTLPixelFormatR8Unorm, 1, 1, true, true},
        {MTLPixelFormatABGR4Unorm, 2, 1, true, true},
        {MTLPixelFormatR32Uint, 4, 1, true, false},
        {MTLPixelFormatRGBA32Uint, 16, 1, true, false},
        {MTLPixelFormatRGBA32Float, 16, 1, true, false},
        {MTLPixelFormatRGBA16Float, 8, 1, true, true},
        {MTLPixelFormatBGRA10_XR_sRGB, 8, 1, true, true},
        {MTLPixelFormatPVRTC_RGB_2BPP, 0, 16, false, false},
        {MTLPixelFormatPVRTC_RGBA_4BPP_sRGB, 0, 8, false, false},
        {MTLPixelFormatEAC_RGBA8, 0, 4, false, false},
        {MTLPixelFormatASTC_6x6_LDR, 0, 6, false, false},
        {MTLPixelFormatASTC_12x12_sRGB, 0, 12, false, false},
        {MTLPixelFormat(171), 0, 1, false, false},
        {MTLPixelFormatDepth32Float_Stencil8, 8, 1, false, false},
        {MTLPixelFormatA8Unorm, 0, 1, false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetMetalPixelFormatBytesPerPixel(c.format), c.bytes) << c.format;
        EXPECT_EQ(GetMetalPixelFormatBlockSize(c.format), c.block) << c.format;
        EXPECT_EQ(IsMetalRenderColorFormat(c.format), c.render) << c.format;
        EXPECT_EQ(IsMetalBlendableColorFormat(c.format), c.blend) << c.format;
    }
    // Both outcomes of each depth helper are pinned down, including that depth format 1 gets no
    // stencil texture.
    EXPECT_EQ(GetMetalDepthPixelFormat(true), MTLPixelFormatDepth32Float);
    EXPECT_EQ(GetMetalDepthPixelFormat(false), MTLPixelFormatInvalid);
    EXPECT_EQ(GetMetalStencilPixelFormat(2), MTLPixelFormatStencil8);
    EXPECT_EQ(GetMetalStencilPixelFormat(1), MTLPixelFormatInvalid);
    EXPECT_EQ(GetDepthFormatForMetalPixelFormat(MTLPixelFormatDepth32Float_Stencil8), 2);
    EXPECT_EQ(GetDepthFormatForMetalPixelFormat(MTLPixelFormatDepth32Float), 1);
}
