/*
 * Translates engine texture and render texture format numbers into Metal pixel formats and back,
 * and answers size, rendering and blending questions about a pixel format. Two constant tables
 * drive the forward direction, one searched by number and one indexed by it, while switches handle
 * the rest. Nothing here keeps state, and input without an entry gets a fallback value instead of
 * an error, so callers have to know what the fallback of each function is. Support for rendering
 * is answered on top of the blending list, so a format added there counts as renderable as well.
 */
#include "Runtime/GfxDevice/metal/MetalPixelFormats.h"

namespace
{
// One row ties an engine format to the pixel formats for linear and sRGB use and to the format its
// data is uploaded in. Rows may share a pixel format, so the table cannot simply be read
// backwards: 3, 4, 5 and 8 all give RGBA8Unorm.
struct TextureFormatEntry
{
    TextureFormat format;
    // Both columns hold the same value where the row has no sRGB variant, so an sRGB request then
    // quietly gets the linear format: 22 gives RGB9E5Float either way.
    MTLPixelFormat linear, sRGB;
    // The lookup recognises the marker by testing for >= 0, so TextureFormat has to stay a signed
    // type.
    TextureFormat upload;  // -1: the format itself
};

// Each format number appears once, so the order of the rows does not change any result. Numbers 48
// to 53 and 54 to 59 run through the same six ASTC block sizes, which is why 52 and 58 both give
// 10x10.
const TextureFormatEntry kTextureFormats[] = {
    {1, MTLPixelFormatA8Unorm, MTLPixelFormatA8Unorm, -1},
    {2, MTLPixelFormatABGR4Unorm, MTLPixelFormatABGR4Unorm, 13},
    {13, MTLPixelFormatABGR4Unorm, MTLPixelFormatABGR4Unorm, 13},
    {3, MTLPixelFormatRGBA8Unorm, MTLPixelFormatRGBA8Unorm_sRGB, 4},
    {5, MTLPixelFormatRGBA8Unorm, MTLPixelFormatRGBA8Unorm_sRGB, 4},
    {8, MTLPixelFormatRGBA8Unorm, MTLPixelFormatRGBA8Unorm_sRGB, 4},
    {4, MTLPixelFormatRGBA8Unorm, MTLPixelFormatRGBA8Unorm_sRGB, 4},
    {6, MTLPixelFormatRGBA32Float, MTLPixelFormatRGBA32Float, -1},
    {20, MTLPixelFormatRGBA32Float, MTLPixelFormatRGBA32Float, -1},
    {7, MTLPixelFormatB5G6R5Unorm, MTLPixelFormatB5G6R5Unorm, -1},
    {9, MTLPixelFormatR16Unorm, MTLPixelFormatR16Unorm, -1},
    {14, MTLPixelFormatBGRA8Unorm, MTLPixelFormatBGRA8Unorm_sRGB, -1},
    {15, MTLPixelFormatR16Float, MTLPixelFormatR16Float, -1},
    {16, MTLPixelFormatRG16Float, MTLPixelFormatRG16Float, -1},
    {17, MTLPixelFormatRGBA16Float, MTLPixelFormatRGBA16Float, -1},
    {18, MTLPixelFormatR32Float, MTLPixelFormatR32Float, -1},
    {19, MTLPixelFormatRG32Float, MTLPixelFormatRG32Float, -1},
    {21, MTLPixelFormatGBGR422, MTLPixelFormatGBGR422, -1},
    {22, MTLPixelFormatRGB9E5Float, MTLPixelFormatRGB9E5Float, -1},
    {30, MTLPixelFormatPVRTC_RGB_2BPP, MTLPixelFormatPVRTC_RGB_2BPP_sRGB, -1},
    {31, MTLPixelFormatPVRTC_RGBA_2BPP, MTLPixelFormatPVRTC_RGBA_2BPP_sRGB, -1},
    {32, MTLPixelFormatPVRTC_RGB_4BPP, MTLPixelFormatPVRTC_RGB_4BPP_sRGB, -1},
    {33, MTLPixelFormatPVRTC_RGBA_4BPP, MTLPixelFormatPVRTC_RGBA_4BPP_sRGB, -1},
    {34, MTLPixelFormatETC2_RGB8, MTLPixelFormatETC2_RGB8_sRGB, -1},
    {45, MTLPixelFormatETC2_RGB8, MTLPixelFormatETC2_RGB8_sRGB, -1},
    {41, MTLPixelFormatEAC_R11Unorm, MTLPixelFormatEAC_R11Unorm, -1},
    {42, MTLPixelFormatEAC_R11Snorm, MTLPixelFormatEAC_R11Snorm, -1},
    {43, MTLPixelFormatEAC_RG11Unorm, MTLPixelFormatEAC_RG11Unorm, -1},
    {44, MTLPixelFormatEAC_RG11Snorm, MTLPixelFormatEAC_RG11Snorm, -1},
    {46, MTLPixelFormatETC2_RGB8A1, MTLPixelFormatETC2_RGB8A1_sRGB, -1},
    {47, MTLPixelFormatEAC_RGBA8, MTLPixelFormatEAC_RGBA8_sRGB, -1},
    {48, MTLPixelFormatASTC_4x4_LDR, MTLPixelFormatASTC_4x4_sRGB, -1},
    {54, MTLPixelFormatASTC_4x4_LDR, MTLPixelFormatASTC_4x4_sRGB, -1},
    {49, MTLPixelFormatASTC_5x5_LDR, MTLPixelFormatASTC_5x5_sRGB, -1},
    {55, MTLPixelFormatASTC_5x5_LDR, MTLPixelFormatASTC_5x5_sRGB, -1},
    {50, MTLPixelFormatASTC_6x6_LDR, MTLPixelFormatASTC_6x6_sRGB, -1},
    {56, MTLPixelFormatASTC_6x6_LDR, MTLPixelFormatASTC_6x6_sRGB, -1},
    {51, MTLPixelFormatASTC_8x8_LDR, MTLPixelFormatASTC_8x8_sRGB, -1},
    {57, MTLPixelFormatASTC_8x8_LDR, MTLPixelFormatASTC_8x8_sRGB, -1},
    {52, MTLPixelFormatASTC_10x10_LDR, MTLPixelFormatASTC_10x10_sRGB, -1},
    {58, MTLPixelFormatASTC_10x10_LDR, MTLPixelFormatASTC_10x10_sRGB, -1},
    {53, MTLPixelFormatASTC_12x12_LDR, MTLPixelFormatASTC_12x12_sRGB, -1},
    {59, MTLPixelFormatASTC_12x12_LDR, MTLPixelFormatASTC_12x12_sRGB, -1},
    {62, MTLPixelFormatRG8Unorm, MTLPixelFormatRG8Unorm_sRGB, -1},
    {63, MTLPixelFormatR8Unorm, MTLPixelFormatR8Unorm_sRGB, -1},
};

// Index: render texture format 0 to 28; linear, sRGB.
const MTLPixelFormat kRenderTextureFormats[29][2] = {
    {MTLPixelFormatBGRA8Unorm, MTLPixelFormatBGRA8Unorm_sRGB},
    {MTLPixelFormatInvalid, MTLPixelFormatInvalid},
    {MTLPixelFormatRGBA16Float, MTLPixelFormatRGBA16Float},
    {MTLPixelFormatInvalid, MTLPixelFormatInvalid},
    {MTLPixelFormatB5G6R5Unorm, MTLPixelFormatB5G6R5Unorm},
    {MTLPixelFormatABGR4Unorm, MTLPixelFormatABGR4Unorm},
    {MTLPixelFormatA1BGR5Unorm, MTLPixelFormatA1BGR5Unorm},
    {MTLPixelFormatRGBA8Unorm, MTLPixelFormatRGBA8Unorm_sRGB},
    {MTLPixelFormatRGB10A2Unorm, MTLPixelFormatRGB10A2Unorm},
    {MTLPixelFormatRG11B10Float, MTLPixelFormatRG11B10Float},
    {MTLPixelFormatRGBA16Unorm, MTLPixelFormatRGBA16Unorm},
    {MTLPixelFormatRGBA32Float, MTLPixelFormatRGBA32Float},
    {MTLPixelFormatRG32Float, MTLPixelFormatRG32Float},
    {MTLPixelFormatRG16Float, MTLPixelFormatRG16Float},
    {MTLPixelFormatR32Float, MTLPixelFormatR32Float},
    {MTLPixelFormatR16Float, MTLPixelFormatR16Float},
    {MTLPixelFormatR8Unorm, MTLPixelFormatR8Unorm_sRGB},
    {MTLPixelFormatRGBA32Uint, MTLPixelFormatRGBA32Uint},
    {MTLPixelFormatRG32Uint, MTLPixelFormatRG32Uint},
    {MTLPixelFormatR32Uint, MTLPixelFormatR32Uint},
    {MTLPixelFormatBGRA8Unorm, MTLPixelFormatBGRA8Unorm_sRGB},
    {MTLPixelFormatInvalid, MTLPixelFormatInvalid},
    {MTLPixelFormatRG11B10Float, MTLPixelFormatRG11B10Float},
    {MTLPixelFormatRG16Unorm, MTLPixelFormatRG16Unorm},
    {MTLPixelFormatRGBA16Uint, MTLPixelFormatRGBA16Uint},
    {MTLPixelFormatRG8Unorm, MTLPixelFormatRG8Unorm_sRGB},
    {MTLPixelFormatBGRA10_XR, MTLPixelFormatBGRA10_XR_sRGB},
    {MTLPixelFormatBGR10_XR, MTLPixelFormatBGR10_XR_sRGB},
    {MTLPixelFormatR16Unorm, MTLPixelFormatR16Unorm},
};
}

// Walks the table until the number matches, then picks the column by sRGB. Format 2 without sRGB,
// for example, returns ABGR4Unorm with upload format 13, while format 14 returns BGRA8Unorm and
// keeps 14 for the upload.
MTLPixelFormat GetMetalPixelFormatForTextureFormat(TextureFormat format, bool sRGB, TextureFormat* uploadFormat)
{
    // Written before the search so that the output is set on every path, including a miss. Callers
    // that do not need the upload format may pass null.
    if (uploadFormat != nullptr)
        *uploadFormat = format;
    for (const TextureFormatEntry& entry : kTextureFormats)
    {
        if (entry.format != format)
            continue;
        // A row marked -1 leaves the input format written above in place.
        if (uploadFormat != nullptr && entry.upload >= 0)
            *uploadFormat = entry.upload;
        return sRGB ? entry.sRGB : entry.linear;
    }
    // Only the return value shows a miss: for format 200 the upload format still reads 200.
    return MTLPixelFormatInvalid;
}

// The format number is the row index, so a row inserted in the middle of the table would renumber
// every later format. Rows 1, 3 and 21 hold the invalid format, so a number in range can still be
// refused.
MTLPixelFormat GetMetalPixelFormatForRenderTextureFormat(RenderTextureFormat format, bool sRGB)
{
    // Keeps the index inside the 29 rows; the literal 28 must change together with the table.
    // Without the lower bound, -1 would read in front of the table.
    if (format < 0 || format > 28)
        return MTLPixelFormatInvalid;
    return kRenderTextureFormats[format][sRGB ? 1 : 0];
}

// A switch and not a table search, because render formats can share a pixel format and one has to
// be chosen: 9 and 22 both use RG11B10Float, and 22 is returned. Where the linear and sRGB
// variants share a case, the difference is lost, so R8Unorm_sRGB gives 16 just as R8Unorm does.
RenderTextureFormat GetRenderTextureFormatForMetalPixelFormat(MTLPixelFormat format)
{
    switch (format)
    {
    case MTLPixelFormatR8Unorm: case MTLPixelFormatR8Unorm_sRGB: return 16;
    case MTLPixelFormatR16Float: return 15;
    case MTLPixelFormatRG8Unorm: case MTLPixelFormatRG8Unorm_sRGB: return 25;
    case MTLPixelFormatB5G6R5Unorm: return 4;
    case MTLPixelFormatA1BGR5Unorm: return 6;
    case MTLPixelFormatABGR4Unorm: return 5;
    case MTLPixelFormatR32Uint: return 19;
    case MTLPixelFormatR32Float: return 14;
    case MTLPixelFormatRG16Unorm: return 23;
    case MTLPixelFormatRG16Float: return 13;
    case MTLPixelFormatRGBA8Unorm_sRGB: return 7;
    case MTLPixelFormatRGB10A2Unorm: return 8;
    case MTLPixelFormatRG11B10Float: return 22;
    case MTLPixelFormatRG32Uint: return 18;
    case MTLPixelFormatRG32Float: return 12;
    case MTLPixelFormatRGBA16Unorm: return 10;
    case MTLPixelFormatRGBA16Uint: return 24;
    case MTLPixelFormatRGBA16Float: return 2;
    case MTLPixelFormatRGBA32Uint: return 17;
    case MTLPixelFormatRGBA32Float: return 11;
    case MTLPixelFormatBGRA10_XR: case MTLPixelFormatBGRA10_XR_sRGB: return 26;
    case MTLPixelFormatBGR10_XR: case MTLPixelFormatBGR10_XR_sRGB: return 27;
    // 0 is also a real format, the first BGRA8Unorm row, so the result alone does not tell a match
    // from a miss. Format 20 uses the same pixel format and therefore comes back as 0 too.
    default: return 0;
    }
}

// Chosen case by case, since the texture table is ambiguous in this direction: RGBA8Unorm could be
// 3, 4, 5 or 8, and the answer is 4, the format which those rows upload as.
TextureFormat GetReadbackTextureFormatForMetalPixelFormat(MTLPixelFormat format)
{
    switch (format)
    {
    case MTLPixelFormatR8Unorm: return 63;
    case MTLPixelFormatR16Unorm: return 9;
    case MTLPixelFormatRG8Unorm: case MTLPixelFormatRG16Unorm: return 62;
    case MTLPixelFormatRG16Float: return 16;
    case MTLPixelFormatRGBA8Unorm: case MTLPixelFormatRGBA8Unorm_sRGB: return 4;
    case MTLPixelFormatRGBA16Float: return 17;
    case MTLPixelFormatRGBA32Float: return 20;
    // 14 is the answer for BGRA8Unorm and its sRGB variant as well as the fallback.
    default: return 14;
    }
}

// A caller that multiplies by the width must handle 0 first. A row of 256 RGBA16Float texels takes
// 256 * 8 = 2048 bytes, whereas an ASTC format would give 0 and has to be measured in blocks.
uint32_t GetMetalPixelFormatBytesPerPixel(MTLPixelFormat format)
{
    switch (format)
    {
    case MTLPixelFormatR8Unorm: case MTLPixelFormatR8Unorm_sRGB: case MTLPixelFormatStencil8:
        return 1;
    case MTLPixelFormatR16Unorm: case MTLPixelFormatR16Float: case MTLPixelFormatRG8Unorm: case MTLPixelFormatRG8Unorm_sRGB:
    case MTLPixelFormatB5G6R5Unorm: case MTLPixelFormatA1BGR5Unorm: case MTLPixelFormatABGR4Unorm:
        return 2;
    case MTLPixelFormatR32Uint: case MTLPixelFormatR32Float: case MTLPixelFormatRG16Unorm: case MTLPixelFormatRG16Float:
    case MTLPixelFormatRGBA8Unorm: case MTLPixelFormatRGBA8Unorm_sRGB: case MTLPixelFormatBGRA8Unorm: case MTLPixelFormatBGRA8Unorm_sRGB:
    case MTLPixelFormatRGB10A2Unorm: case MTLPixelFormatRG11B10Float: case MTLPixelFormatRGB9E5Float: case MTLPixelFormatDepth32Float:
    // The XR formats differ in size despite their similar names: BGR10_XR packs a texel into 32
    // bits, BGRA10_XR takes 64.
    case MTLPixelFormatBGR10_XR: case MTLPixelFormatBGR10_XR_sRGB:
        return 4;
    case MTLPixelFormatRG32Uint: case MTLPixelFormatRG32Float: case MTLPixelFormatRGBA16Unorm: case MTLPixelFormatRGBA16Uint:
    case MTLPixelFormatRGBA16Float: case MTLPixelFormatDepth32Float_Stencil8: case MTLPixelFormatBGRA10_XR: case MTLPixelFormatBGRA10_XR_sRGB:
        return 8;
    case MTLPixelFormatRGBA32Uint: case MTLPixelFormatRGBA32Float:
        return 16;
    default:
        return 0;
    }
}

// For the square ASTC blocks the side serves both directions: 100 texels in 6x6 blocks need (100 +
// 5) / 6 = 17 blocks. Uncompressed formats give 1, so the same rounding leaves their size
// unchanged. Unknown formats give 1 as well, so this is no test for a known format.
uint32_t GetMetalPixelFormatBlockSize(MTLPixelFormat format)
{
    switch (format)
    {
    case MTLPixelFormatPVRTC_RGB_2BPP: case MTLPixelFormatPVRTC_RGB_2BPP_sRGB: case MTLPixelFormatPVRTC_RGBA_2BPP: case MTLPixelFormatPVRTC_RGBA_2BPP_sRGB:
        return 16;
    case MTLPixelFormatPVRTC_RGB_4BPP: case MTLPixelFormatPVRTC_RGB_4BPP_sRGB: case MTLPixelFormatPVRTC_RGBA_4BPP: case MTLPixelFormatPVRTC_RGBA_4BPP_sRGB:
        return 8;
    case MTLPixelFormatEAC_R11Unorm: case MTLPixelFormatEAC_R11Snorm: case MTLPixelFormatEAC_RG11Unorm: case MTLPixelFormatEAC_RG11Snorm:
    case MTLPixelFormatEAC_RGBA8: case MTLPixelFormatEAC_RGBA8_sRGB: case MTLPixelFormatETC2_RGB8: case MTLPixelFormatETC2_RGB8_sRGB:
    case MTLPixelFormatETC2_RGB8A1: case MTLPixelFormatETC2_RGB8A1_sRGB:
    case MTLPixelFormatASTC_4x4_sRGB: case MTLPixelFormatASTC_4x4_LDR:
        return 4;
    case MTLPixelFormatASTC_5x5_sRGB: case MTLPixelFormatASTC_5x5_LDR: return 5;
    case MTLPixelFormatASTC_6x6_sRGB: case MTLPixelFormatASTC_6x6_LDR: return 6;
    case MTLPixelFormatASTC_8x8_sRGB: case MTLPixelFormatASTC_8x8_LDR: return 8;
    case MTLPixelFormatASTC_10x10_sRGB: case MTLPixelFormatASTC_10x10_LDR: return 10;
    case MTLPixelFormatASTC_12x12_sRGB: case MTLPixelFormatASTC_12x12_LDR: return 12;
    default: return 1;
    }
}

bool IsMetalRenderColorFormat(MTLPixelFormat format)
{
    switch (format)
    {
    // These four can be rendered to but not blended, so they are named here and must stay out of
    // the blendable list.
    case MTLPixelFormatR32Uint: case MTLPixelFormatRG32Uint: case MTLPixelFormatRGBA32Uint: case MTLPixelFormatRGBA32Float:
        return true;
    default:
        // Deferring to the other list keeps every blendable format renderable without a second
        // edit.
        return IsMetalBlendableColorFormat(format);
    }
}

// The one list of blendable formats, used for pipelines too: RGBA32Float can be rendered
// to but not blended on these GPUs, like the unsigned-integer formats.
bool IsMetalBlendableColorFormat(MTLPixelFormat format)
{
    switch (format)
    {
    case MTLPixelFormatR8Unorm: case MTLPixelFormatR8Unorm_sRGB: case MTLPixelFormatR16Unorm: case MTLPixelFormatR16Float:
    case MTLPixelFormatRG8Unorm: case MTLPixelFormatRG8Unorm_sRGB: case MTLPixelFormatB5G6R5Unorm: case MTLPixelFormatA1BGR5Unorm:
    case MTLPixelFormatABGR4Unorm: case MTLPixelFormatR32Float: case MTLPixelFormatRG16Unorm: case MTLPixelFormatRG16Float:
    case MTLPixelFormatRGBA8Unorm: case MTLPixelFormatRGBA8Unorm_sRGB: case MTLPixelFormatBGRA8Unorm: case MTLPixelFormatBGRA8Unorm_sRGB:
    case MTLPixelFormatRGB10A2Unorm: case MTLPixelFormatRG11B10Float: case MTLPixelFormatRGB9E5Float: case MTLPixelFormatRG32Float:
    case MTLPixelFormatRGBA16Unorm: case MTLPixelFormatRGBA16Float: case MTLPixelFormatBGRA10_XR: case MTLPixelFormatBGRA10_XR_sRGB:
    case MTLPixelFormatBGR10_XR: case MTLPixelFormatBGR10_XR_sRGB:
        return true;
    // A format is refused until it is listed, which covers the compressed, depth and stencil
    // formats.
    default:
        return false;
    }
}

// Depth with and without stencil gets the same Depth32Float texture, because stencil is kept in a
// texture of its own and not in a combined format.
MTLPixelFormat GetMetalDepthPixelFormat(bool hasDepth)
{
    return hasDepth ? MTLPixelFormatDepth32Float : MTLPixelFormatInvalid;
}

// The invalid result tells the surface code to create no stencil texture; depth format 1 takes
// that path.
MTLPixelFormat GetMetalStencilPixelFormat(DepthBufferFormat depthFormat)
{
    return depthFormat == 2 ? MTLPixelFormatStencil8 : MTLPixelFormatInvalid;
}

// Every other input gives 1, even the invalid format, so the result does not show whether there is
// any depth.
DepthBufferFormat GetDepthFormatForMetalPixelFormat(MTLPixelFormat format)
{
    return format == MTLPixelFormatDepth32Float_Stencil8 ? 2 : 1;
}
