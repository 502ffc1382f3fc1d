/*
 * Maps engine codes for texture formats, dimensions, vertex types and sampler settings to GL
 * values. Fill works out the values that depend on the context level and capabilities, then writes
 * them into the member tables, which Format and the dimension lookups read back. The reverse
 * lookup FormatOfInternalFormat scans the same rows, so its answer can change with the
 * capabilities Fill was given. The free functions keep no state and work without a filled table.
 * Row numbers are engine format codes, so the order of the constant arrays here is part of the
 * contract.
 */
#include "Runtime/GfxDevice/opengles/TranslationTablesGLES.h"

#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>

#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/TextureBlitterGLES.h"

#ifndef GL_MIRROR_CLAMP_TO_EDGE
// Headers without this name still have to compile; TranslateWrapMode returns the value when the
// caller reports mirror clamp.
#define GL_MIRROR_CLAMP_TO_EDGE 0x8743
#endif
#ifndef GL_ALPHA16
// Only recognised on the way back, in FormatOfInternalFormat; row 55 itself is created as
// GL_R16_EXT.
#define GL_ALPHA16 0x803E
#endif

namespace
{
// One upload description, so that a choice made once can be shared by several rows.
struct Triple
{
    GLenum internalFormat, format, type;
};

void SetRow(GLESFormatRow& row, GLenum internalFormat, GLenum format, GLenum type, uint32_t flags)
{
    row.internalFormat = internalFormat;
    row.format = format;
    row.type = type;
    row.flags = flags;
}

// Compressed internal formats 96-140 in engine order.
const GLenum kCompressedFormats[] = {
    GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT,
    GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT,
    GL_COMPRESSED_RED_RGTC1_EXT, GL_COMPRESSED_SIGNED_RED_RGTC1_EXT, GL_COMPRESSED_RED_GREEN_RGTC2_EXT, GL_COMPRESSED_SIGNED_RED_GREEN_RGTC2_EXT,
    GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT_EXT, GL_COMPRESSED_RGB_BPTC_SIGNED_FLOAT_EXT, GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM_EXT, GL_COMPRESSED_RGBA_BPTC_UNORM_EXT,
    GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT, GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT, GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG,
    GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG,
    0, // 118 depends on the level
    GL_COMPRESSED_SRGB8_ETC2, GL_COMPRESSED_RGB8_ETC2, GL_COMPRESSED_SRGB8_PUNCHTHROUGH_ALPHA1_ETC2, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2,
    GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC, GL_COMPRESSED_RGBA8_ETC2_EAC,
    GL_COMPRESSED_R11_EAC, GL_COMPRESSED_SIGNED_R11_EAC, GL_COMPRESSED_RG11_EAC, GL_COMPRESSED_SIGNED_RG11_EAC,
    GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR, GL_COMPRESSED_RGBA_ASTC_4x4_KHR, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_5x5_KHR, GL_COMPRESSED_RGBA_ASTC_5x5_KHR,
    GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6_KHR, GL_COMPRESSED_RGBA_ASTC_6x6_KHR, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_8x8_KHR, GL_COMPRESSED_RGBA_ASTC_8x8_KHR,
    GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x10_KHR, GL_COMPRESSED_RGBA_ASTC_10x10_KHR, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR, GL_COMPRESSED_RGBA_ASTC_12x12_KHR,
};
// Fill and FormatOfInternalFormat both loop over 45 entries. The check catches a missing or extra
// entry, but not two swapped ones, which would silently change the meaning of both formats.
static_assert(sizeof(kCompressedFormats) / sizeof(kCompressedFormats[0]) == 45);
}

// The switch has no case for 2, so the plain 2D dimension takes the same default path as an
// unknown code.
GLenum GetGLTextureTargetOfDimension(int dimension)
{
    switch (dimension)
    {
        case kGLESTexDim3D: return GL_TEXTURE_3D;
        case kGLESTexDimCube: return GL_TEXTURE_CUBE_MAP;
        case kGLESTexDim2DArray: return GL_TEXTURE_2D_ARRAY;
        case kGLESTexDimCubeArray: return GL_TEXTURE_CUBE_MAP_ARRAY;
        case kGLESTexDimBuffer: return GL_TEXTURE_BUFFER;
        default: return GL_TEXTURE_2D;
    }
}

bool IsCompressedGLESFormat(int format)
{
    return format >= 96 && format <= 140;
}

// The result is the block width in texels, and ComputeTextureLevels uses it to decide where the
// mip chain stops.
int GetGLESFormatBlockSize(int format)
{
    if (!IsCompressedGLESFormat(format))
        return 1;
    // The codes run in pairs, two of 2 bits and then two of 4 bits, so bit 1 of the offset tells
    // them apart: 115 gives 5 & 2 = 0 and 8 texels, 116 gives 6 & 2 = 2 and 4 texels.
    if (format >= 110 && format <= 117)
        return ((format - 110) & 2) == 0 ? 8 : 4; // 2 bits per pixel blocks are 8 wide
    if (format >= 129)
    {
        // Each side has an sRGB and a linear code, hence the division by two: 135 gives (135 -
        // 129) / 2 = 3 and side 8, 140 gives 5 and side 12.
        static const int kAstcSides[6] = {4, 5, 6, 8, 10, 12};
        return kAstcSides[(format - 129) / 2];
    }
    return 4;
}

// Goes by the engine code alone and never looks at the filled rows: 92 and 144 are the packed 24/8
// pair, 94 the float depth pair, 95 stencil alone.
bool HasStencilGLESFormat(int format)
{
    return format == 92 || format == 94 || format == 95 || format == 144;
}

int ComputeTextureLevels(int format, int mipCount)
{
    return GetTextureStorageLevelCount(mipCount, GetGLESFormatBlockSize(format), false);
}

// Has to run before the format, vertex format and sampler type tables are read, as their rows are
// zero or missing until then. It may run again with other capabilities: everything it owns is
// rewritten, while extraTargetDimensions is left as it was.
void TranslationTablesGLES::Fill(const GraphicsCapsGLES& gles, GLContextLevel level)
{
    const bool es2 = level == kGLContextLevelES20;
    const bool desktop = IsDesktopGLLevel(level);
    // An ES 2.0 context without immutable storage takes unsized internal formats, so the choices
    // below switch on this combination and not on the level alone.
    const bool es2NoStorage = es2 && !gles.hasTextureStorage;
    const uint32_t storage = gles.hasTextureStorage ? kGLESFormatFlagStorage : 0;
    // The OES token has a different numeric value from the core one, so the two cannot be
    // exchanged.
    const GLenum half = es2 ? GL_HALF_FLOAT_OES : GL_HALF_FLOAT;

    // Index 0 is the draw target and index 1 the read target. Without separate targets both are
    // GL_FRAMEBUFFER, so binding through one index also replaces what was bound through the other.
    if (gles.hasSeparateFramebuffers)
    {
        framebufferTarget[0] = GL_DRAW_FRAMEBUFFER;
        framebufferTarget[1] = GL_READ_FRAMEBUFFER;
    }
    else
        framebufferTarget[0] = framebufferTarget[1] = GL_FRAMEBUFFER;

    // Types not entered below are reported as -1 by DimensionOfSamplerType.
    samplerTypeDimensions.clear();
    for (GLenum type : {GL_SAMPLER_2D, GL_SAMPLER_2D_SHADOW, GL_SAMPLER_2D_MULTISAMPLE, GL_INT_SAMPLER_2D, GL_INT_SAMPLER_2D_MULTISAMPLE,
             GL_UNSIGNED_INT_SAMPLER_2D, GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE})
        samplerTypeDimensions[type] = kGLESTexDim2D;
    for (GLenum type : {GL_SAMPLER_3D, GL_INT_SAMPLER_3D, GL_UNSIGNED_INT_SAMPLER_3D})
        samplerTypeDimensions[type] = kGLESTexDim3D;
    for (GLenum type : {GL_SAMPLER_CUBE, GL_SAMPLER_CUBE_SHADOW, GL_INT_SAMPLER_CUBE, GL_UNSIGNED_INT_SAMPLER_CUBE})
        samplerTypeDimensions[type] = kGLESTexDimCube;
    samplerTypeDimensions[GL_SAMPLER_2D_ARRAY] = kGLESTexDim2DArray;
    samplerTypeDimensions[GL_SAMPLER_CUBE_MAP_ARRAY] = kGLESTexDimCubeArray;
    for (GLenum type : {GL_SAMPLER_BUFFER, GL_INT_SAMPLER_BUFFER, GL_UNSIGNED_INT_SAMPLER_BUFFER})
        samplerTypeDimensions[type] = kGLESTexDimBuffer;

    // Rows 0 and 1 are plain floats, 2 to 6 are normalized (flag 2) and 7 to 12 stay integers in
    // the shader (flag 1).
    static const GLESVertexFormatRow kVertexFormats[kGLESVertexFormatCount] = {
        {GL_FLOAT, 0}, {GL_HALF_FLOAT, 0}, {GL_UNSIGNED_BYTE, 2}, {GL_UNSIGNED_BYTE, 2}, {GL_BYTE, 2}, {GL_UNSIGNED_SHORT, 2},
        {GL_SHORT, 2}, {GL_UNSIGNED_BYTE, 1}, {GL_BYTE, 1}, {GL_UNSIGNED_SHORT, 1}, {GL_SHORT, 1}, {GL_UNSIGNED_INT, 1}, {GL_INT, 1},
    };
    for (int i = 0; i < kGLESVertexFormatCount; ++i)
        vertexFormats[i] = kVertexFormats[i];
    // The static table is shared by all contexts and cannot hold a value that depends on the
    // level, so the half float type is put in after the copy.
    vertexFormats[1].type = half;

    // Values that depend on the level and the capabilities.
    const Triple srgb3{es2NoStorage ? GLenum(GL_SRGB_EXT) : GLenum(GL_SRGB8), (es2NoStorage && gles.hasSRGBTextures) ? GLenum(GL_SRGB_EXT) : GLenum(GL_RGB), GL_UNSIGNED_BYTE};
    const Triple srgb4{es2NoStorage ? GLenum(GL_SRGB_ALPHA_EXT) : GLenum(GL_SRGB8_ALPHA8), (es2NoStorage && gles.hasSRGBTextures) ? GLenum(GL_SRGB_ALPHA_EXT) : GLenum(GL_RGBA), GL_UNSIGNED_BYTE};
    // With red textures the BGRA rows use RGBA order. Otherwise the upload format is GL_BGRA_EXT
    // and the internal format follows the context: GL_RGBA8 on desktop, the sized GL_BGRA8_EXT
    // where immutable storage needs a sized format, and the unsized GL_BGRA_EXT elsewhere.
    GLenum bgraInternal, bgraFormat;
    if (gles.hasRedTextures)
    {
        bgraFormat = GL_RGBA;
        bgraInternal = es2NoStorage ? GLenum(GL_RGBA) : GLenum(GL_RGBA8);
    }
    else
    {
        bgraFormat = GL_BGRA_EXT;
        bgraInternal = desktop ? GLenum(GL_RGBA8) : gles.hasTextureStorage ? GLenum(GL_BGRA8_EXT) : GLenum(GL_BGRA_EXT);
    }
    const GLenum depth16 = gles.hasDepthNonLinear ? GLenum(GL_DEPTH_COMPONENT16_NONLINEAR_NV) : GLenum(GL_DEPTH_COMPONENT16);
    // The fallbacks chain: without packed depth stencil the next triple takes this one, which
    // itself drops to 16 bits when 24-bit depth is missing. The type changes along with the
    // format, because GL checks that they match.
    const Triple depth24 = gles.hasDepth24 ? Triple{GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT} : Triple{depth16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT};
    const Triple depthStencil = gles.hasPackedDepthStencil ? Triple{GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8} : depth24;

    // Codes that no step below writes, such as 0 and 77, keep this all-zero row.
    for (GLESFormatRow& row : formats)
        row = GLESFormatRow{};
    // Gives each row the same storage flag. Rows 53, 54 and 96 to 101 need a different rule and
    // get their flags separately.
    auto set = [&](int index, GLenum internalFormat, GLenum format, GLenum type) { SetRow(formats[index], internalFormat, format, type, storage); };
    auto setTriple = [&](int index, const Triple& t) { set(index, t.internalFormat, t.format, t.type); };

    set(1, GL_SR8_EXT, GL_RED, GL_UNSIGNED_BYTE);
    set(2, GL_SRG8_EXT, GL_RG, GL_UNSIGNED_BYTE);
    setTriple(3, srgb3);
    setTriple(56, srgb3);
    setTriple(4, srgb4);
    set(5, gles.useRedForLuminance ? GL_R8 : GL_LUMINANCE, gles.useRedForLuminance ? GL_RED : GL_LUMINANCE, GL_UNSIGNED_BYTE);

    static const GLenum kUnsized[4] = {GL_RED, GL_RG, GL_RGB, GL_RGBA};
    static const GLenum kInteger[4] = {GL_RED_INTEGER, GL_RG_INTEGER, GL_RGB_INTEGER, GL_RGBA_INTEGER};
    static const GLenum kFamilies[][4] = {
        {GL_R8, GL_RG8, GL_RGB8, GL_RGBA8}, {GL_R8_SNORM, GL_RG8_SNORM, GL_RGB8_SNORM, GL_RGBA8_SNORM}, {GL_R8UI, GL_RG8UI, GL_RGB8UI, GL_RGBA8UI},
        {GL_R8I, GL_RG8I, GL_RGB8I, GL_RGBA8I}, {GL_R16_EXT, GL_RG16_EXT, GL_RGB16_EXT, GL_RGBA16_EXT},
        {GL_R16_SNORM_EXT, GL_RG16_SNORM_EXT, GL_RGB16_SNORM_EXT, GL_RGBA16_SNORM_EXT}, {GL_R16UI, GL_RG16UI, GL_RGB16UI, GL_RGBA16UI},
        {GL_R16I, GL_RG16I, GL_RGB16I, GL_RGBA16I}, {GL_R32UI, GL_RG32UI, GL_RGB32UI, GL_RGBA32UI}, {GL_R32I, GL_RG32I, GL_RGB32I, GL_RGBA32I},
        {GL_R16F, GL_RG16F, GL_RGB16F, GL_RGBA16F}, {GL_R32F, GL_RG32F, GL_RGB32F, GL_RGBA32F},
    };
    // Runs parallel to kFamilies and kFamilyInteger, one entry a family. It is not static because
    // the half float entry depends on the level.
    const GLenum familyTypes[] = {GL_UNSIGNED_BYTE, GL_BYTE, GL_UNSIGNED_BYTE, GL_BYTE, GL_UNSIGNED_SHORT, GL_SHORT, GL_UNSIGNED_SHORT,
        GL_SHORT, GL_UNSIGNED_INT, GL_INT, half, GL_FLOAT};
    static const bool kFamilyInteger[] = {false, false, true, true, false, false, true, true, true, true, false, false};
    // Families start at format 5 (only its two- to four-channel members: 6-8), then every four.
    for (int family = 0; family < 12; ++family)
    {
        // Family 0 starts at its second channel so that it does not overwrite row 5, set above
        // with the luminance choice. Family 6 starts at 9 + 5 * 4 = 29, so its two-channel member
        // is row 30, GL_RG16UI.
        const int first = family == 0 ? 5 : 9 + (family - 1) * 4;
        for (int channels = family == 0 ? 1 : 0; channels < 4; ++channels)
            set(first + channels, kFamilies[family][channels], kFamilyInteger[family] ? kInteger[channels] : kUnsized[channels], familyTypes[family]);
    }

    // Without red textures row 54 is the unsized GL_ALPHA, which immutable storage does not
    // accept, so the flag is withheld even if the context has storage.
    const uint32_t alphaFlags = gles.hasRedTextures ? storage : 0;
    SetRow(formats[53], GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, alphaFlags);
    SetRow(formats[54], gles.hasRedTextures ? GL_R8 : GL_ALPHA, gles.hasRedTextures ? GL_RED : GL_ALPHA, GL_UNSIGNED_BYTE, alphaFlags);
    set(55, GL_R16_EXT, GL_RED, GL_UNSIGNED_SHORT);
    set(57, srgb4.internalFormat, bgraFormat, GL_UNSIGNED_BYTE);
    set(58, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE);
    set(59, bgraInternal, bgraFormat, GL_UNSIGNED_BYTE);
    set(60, GL_RGB8_SNORM, GL_RGB, GL_BYTE);
    set(61, GL_RGBA8_SNORM, GL_RGBA, GL_BYTE);
    set(62, GL_RGB8UI, GL_RGB_INTEGER, GL_UNSIGNED_BYTE);
    set(63, GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE);
    set(64, GL_RGB8I, GL_RGB_INTEGER, GL_BYTE);
    set(65, GL_RGBA8I, GL_RGBA_INTEGER, GL_BYTE);
    // Five engine codes share one GL format; the reverse lookup can only give back the lowest, 66.
    for (int index : {66, 67, 142, 143, 145})
        set(index, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
    set(68, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
    set(69, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
    set(70, GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1);
    set(71, GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1);
    set(72, GL_RGB5_A1, GL_BGRA_EXT, GL_UNSIGNED_SHORT_5_5_5_1);
    set(73, GL_RGB9_E5, GL_RGB, GL_UNSIGNED_INT_5_9_9_9_REV);
    set(74, GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV);
    set(75, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV);
    set(78, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV);
    set(76, GL_RGB10_A2UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT_2_10_10_10_REV);
    set(79, GL_RGB10_A2UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT_2_10_10_10_REV);
    set(87, srgb3.internalFormat, GL_RGBA, GL_UNSIGNED_BYTE);
    set(88, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    set(89, GL_RGBA32F, GL_RGBA, GL_FLOAT);
    set(90, depth16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT);
    setTriple(91, depth24);
    setTriple(92, depthStencil);
    setTriple(144, depthStencil);
    set(93, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT);
    set(94, GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV);
    set(95, GL_STENCIL_INDEX8, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE);

    // Compressed uploads pass only the internal format, so format and type stay 0.
    for (int i = 0; i < 45; ++i)
        set(96 + i, kCompressedFormats[i], 0, 0);
    // Must follow the loop, which has just written the 0 placeholder here. ES 2.0 gets ETC1; other
    // levels get the ETC2 format that row 120 holds as well.
    formats[118].internalFormat = es2 ? GLenum(GL_ETC1_RGB8_OES) : GLenum(GL_COMPRESSED_RGB8_ETC2);
    // Also has to follow the loop, since it replaces the flags set there for the six S3TC rows.
    for (int index = 96; index <= 101; ++index)
        formats[index].flags = gles.keepS3TCOffStorage ? 0 : storage;
}

// Never fails: a code outside the table gives a shared all-zero row. The reference for a valid
// code points into this object, so a later Fill changes what it shows.
const GLESFormatRow& TranslationTablesGLES::Format(int format) const
{
    static const GLESFormatRow kEmpty;
    return format >= 0 && format < kGLESGraphicsFormatCount ? formats[format] : kEmpty;
}

int TranslationTablesGLES::DimensionOfTarget(GLenum target) const
{
    switch (target)
    {
        case GL_TEXTURE_2D:
        case GL_TEXTURE_2D_MULTISAMPLE: return kGLESTexDim2D;
        case GL_TEXTURE_3D: return kGLESTexDim3D;
        case GL_TEXTURE_CUBE_MAP: return kGLESTexDimCube;
        case GL_TEXTURE_2D_ARRAY:
        case GL_TEXTURE_2D_MULTISAMPLE_ARRAY: return kGLESTexDim2DArray;
        case GL_TEXTURE_CUBE_MAP_ARRAY: return kGLESTexDimCubeArray;
        case GL_TEXTURE_BUFFER: return kGLESTexDimBuffer;
        default: break;
    }
    // Reached only by targets the switch does not know, so an extra entry can add a target but not
    // override a built-in one.
    auto it = extraTargetDimensions.find(target);
    return it != extraTargetDimensions.end() ? it->second : -1;
}

int TranslationTablesGLES::DimensionOfSamplerType(GLenum type) const
{
    auto it = samplerTypeDimensions.find(type);
    return it != samplerTypeDimensions.end() ? it->second : -1;
}

// Fixed answers come first, then a list of accepted formats, then a scan of the filled rows.
// Whatever is not accepted or not found gives 8, the RGBA8 row.
int TranslationTablesGLES::FormatOfInternalFormat(GLenum internalFormat) const
{
    switch (internalFormat)
    {
        // These answers do not depend on the filled rows. GL_ALPHA has to give 54 even when that
        // row was filled as GL_R8, where a scan would miss it.
        case GL_ALPHA:
        case GL_ALPHA8_EXT: return 54;
        case GL_ALPHA16: return 55;
        case GL_DEPTH_COMPONENT16_NONLINEAR_NV: return 90;
        case GL_ETC1_RGB8_OES: return 120;
        case GL_SRGB_ALPHA_EXT: return 4;
        default: break;
    }
    // A format left out of this list is never scanned for, even if a row holds it. GL_RGBA8 needs
    // no entry, because the fallback is already its row.
    static const GLenum kKnown[] = {
        GL_R8, GL_RG8, GL_RGB8, GL_R16_EXT, GL_RG16_EXT, GL_RGB16_EXT, GL_RGBA16_EXT, GL_R16F, GL_RG16F, GL_RGB16F, GL_RGBA16F,
        GL_R32F, GL_RG32F, GL_RGB32F, GL_RGBA32F, GL_SRGB8, GL_SRGB8_ALPHA8, GL_RGBA4, GL_RGB565, GL_RGB5_A1, GL_RGB10_A2,
        GL_R11F_G11F_B10F, GL_RGB9_E5, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT24, GL_DEPTH24_STENCIL8, GL_BGRA8_EXT,
        GL_COMPRESSED_RED_RGTC1_EXT, GL_COMPRESSED_RED_GREEN_RGTC2_EXT,
    };
    bool known = false;
    for (GLenum value : kKnown)
        known = known || value == internalFormat;
    for (int i = 0; i < 45 && !known; ++i)
    {
        // The test for 0 matters because entry 118 of the array is a 0 placeholder: without it an
        // internal format of 0 would count as known and match the empty row 0.
        const int format = 96 + i;
        // The signed RGTC variants are not among the formats read back.
        known = internalFormat != 0 && kCompressedFormats[i] == internalFormat && format != 103 && format != 105;
    }
    if (known)
    {
        // Scanning upwards makes the lowest code win. GL_COMPRESSED_RGB8_ETC2 gives 118 after a
        // Fill for ES 3.0, but 120 after one for ES 2.0, where row 118 holds ETC1.
        for (int format = 0; format < kGLESGraphicsFormatCount; ++format)
            if (formats[format].internalFormat == internalFormat)
                return format;
    }
    // Accepted formats end up here too when no row holds them, as GL_BGRA8_EXT does once red
    // textures have turned row 59 into GL_RGBA8.
    return 8;
}

GLenum TranslateWrapMode(int wrap, GLenum target, bool hasMirrorClamp)
{
    // External textures allow no other wrap mode, so the requested one is ignored.
    if (target == GL_TEXTURE_EXTERNAL_OES)
        return GL_CLAMP_TO_EDGE;
    switch (wrap)
    {
        case 1: return GL_CLAMP_TO_EDGE;
        case 2: return GL_MIRRORED_REPEAT;
        // Without mirror clamp the nearest substitute keeps the mirroring but goes on repeating.
        case 3: return hasMirrorClamp ? GLenum(GL_MIRROR_CLAMP_TO_EDGE) : GLenum(GL_MIRRORED_REPEAT);
        default: return GL_REPEAT;
    }
}

// Magnification never uses mips, so bilinear and trilinear both become GL_LINEAR.
GLenum TranslateMagFilter(int filter)
{
    return filter == 0 ? GL_NEAREST : GL_LINEAR;
}

GLenum TranslateMinFilter(int filter, bool hasMips, GLenum target)
{
    // A mipmap filter on a texture without its mips would make it incomplete, and external
    // textures accept only these two filters.
    if (target == GL_TEXTURE_EXTERNAL_OES || !hasMips)
        return filter == 0 ? GL_NEAREST : GL_LINEAR; // trilinear without mips is bilinear
    switch (filter)
    {
        case 0: return GL_NEAREST_MIPMAP_NEAREST;
        case 1: return GL_LINEAR_MIPMAP_NEAREST;
        default: return GL_LINEAR_MIPMAP_LINEAR;
    }
}

GLenum TranslateSwizzle(int channel)
{
    // The format table's channel codes: red, green, blue, alpha, then the constants 0 and 1.
    static const GLenum kChannels[6] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA, GL_ZERO, GL_ONE};
    // The range check keeps a bad code from reading past the array; it selects red instead.
    return channel >= 0 && channel < 6 ? kChannels[channel] : GL_RED;
}

GLenum TranslateSRGBDecode(int code)
{
    return code == 0 ? GL_SKIP_DECODE_EXT : GL_DECODE_EXT;
}
