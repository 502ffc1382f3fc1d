/*
 * Checks the translation tables and sampler functions against expected GL constants, without a GL
 * context. Two capability sets, one rich and one sparse, are passed to Fill, and the tests read
 * the resulting rows and lookups. Most tests loop over a local case table and print the case on
 * failure, so a new case is usually one more line. The expected numbers are engine format codes,
 * so renumbering formats means changing them here too.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/TranslationTablesGLES.h"

namespace
{
// Turns on what an ES 3.0 context is expected to offer here; members not named keep the defaults
// of GraphicsCapsGLES.
GraphicsCapsGLES ES3Caps()
{
    GraphicsCapsGLES gles;
    gles.hasTextureStorage = gles.hasRedTextures = gles.useRedForLuminance = gles.hasSRGBTextures = true;
    gles.hasDepth24 = gles.hasPackedDepthStencil = gles.hasSeparateFramebuffers = true;
    return gles;
}

// Sets only sRGB textures. The expected ES 2.0 rows rely on storage, red textures, 24-bit depth
// and packed depth stencil being off by default.
GraphicsCapsGLES ES2Caps()
{
    GraphicsCapsGLES gles;
    gles.hasSRGBTextures = true;
    return gles;
}

TEST(TranslationTablesGLES, TextureLevelsDropMipsBelowOneBlock)
{
    // The mip counts are requests: 11 levels of 4x4 blocks lose the last two, 2 texels and 1
    // texel, and leave 9. A request of 0 stays 0, while 1 and 2 both give one level.
    struct Case
    {
        int format, mips, levels;
    } cases[] = {
        {101, 11, 9},  // DXT5, 4x4 blocks: 1024 down to 4
        {8, 11, 11},   // RGBA8 keeps every level
        {101, 1, 1},
        {101, 0, 0},
        {140, 11, 8},  // ASTC 12x12: the levels below 12 texels are dropped
        {101, 2, 1},   // never fewer than one
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeTextureLevels(c.format, c.mips), c.levels) << c.format << " " << c.mips;
}

TEST(TranslationTablesGLES, FormatRowsFollowLevelAndCapabilities)
{
    // The engine code is format and the GL upload format is format_. The last column is the raw
    // flag value, where 1 means immutable storage.
    struct Case
    {
        const char* name;
        GraphicsCapsGLES caps;
        GLContextLevel level;
        int format;
        GLenum internalFormat, format_, type;
        uint32_t flags;
    } cases[] = {
        {"red for luminance", ES3Caps(), kGLContextLevelES30, 5, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1},
        {"luminance without red", ES2Caps(), kGLContextLevelES20, 5, GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 0},
        {"alpha without red", ES2Caps(), kGLContextLevelES20, 54, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 0},
        {"alpha as red", ES3Caps(), kGLContextLevelES30, 54, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1},
        {"bgra with red textures", ES3Caps(), kGLContextLevelES30, 59, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 1},
        {"bgra on es2", ES2Caps(), kGLContextLevelES20, 59, GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0},
        {"srgb on es2 without storage", ES2Caps(), kGLContextLevelES20, 3, GL_SRGB_EXT, GL_SRGB_EXT, GL_UNSIGNED_BYTE, 0},
        {"srgb on es3", ES3Caps(), kGLContextLevelES30, 4, GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, 1},
        {"half float on es2", ES2Caps(), kGLContextLevelES20, 48, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT_OES, 0},
        {"half float on es3", ES3Caps(), kGLContextLevelES30, 45, GL_R16F, GL_RED, GL_HALF_FLOAT, 1},
        {"integer rg", ES3Caps(), kGLContextLevelES30, 30, GL_RG16UI, GL_RG_INTEGER, GL_UNSIGNED_SHORT, 1},
        {"depth24 missing", ES2Caps(), kGLContextLevelES20, 91, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 0},
        {"packed depth stencil", ES3Caps(), kGLContextLevelES30, 92, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 1},
        {"depth stencil falls back to depth24", ES2Caps(), kGLContextLevelES20, 144, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 0},
        {"etc1 on es2", ES2Caps(), kGLContextLevelES20, 118, GL_ETC1_RGB8_OES, 0, 0, 0},
        {"etc2 on es3", ES3Caps(), kGLContextLevelES30, 118, GL_COMPRESSED_RGB8_ETC2, 0, 0, 1},
        {"astc 12x12", ES3Caps(), kGLContextLevelES30, 140, GL_COMPRESSED_RGBA_ASTC_12x12_KHR, 0, 0, 1},
        {"empty row", ES3Caps(), kGLContextLevelES30, 77, 0, 0, 0, 0},
        {"rgba4 alias", ES3Caps(), kGLContextLevelES30, 145, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 1},
    };
    for (const Case& c : cases)
    {
        // A new object for each case, so that no row can be left over from the capabilities of the
        // case before.
        TranslationTablesGLES tables;
        tables.Fill(c.caps, c.level);
        const GLESFormatRow& row = tables.Format(c.format);
        EXPECT_EQ(row.internalFormat, c.internalFormat) << c.name;
        EXPECT_EQ(row.format, c.format_) << c.name;
        EXPECT_EQ(row.type, c.type) << c.name;
        EXPECT_EQ(row.flags, c.flags) << c.name;
    }
}

// Covers the one capability that changes the flags of rows 96 to 101 and leaves their formats
// alone.
TEST(TranslationTablesGLES, S3TCCanBeKeptOffImmutableStorage)
{
    GraphicsCapsGLES gles = ES3Caps();
    // Has to be set before Fill, which reads the capabilities once and stores the result in the
    // rows.
    gles.keepS3TCOffStorage = true;
    TranslationTablesGLES tables;
    tables.Fill(gles, kGLContextLevelES30);
    for (int format = 96; format <= 101; ++format)
        EXPECT_EQ(tables.Format(format).flags, 0u) << format;
    // 102 is the first code after the S3TC range, so this catches a loop that runs one too far.
    EXPECT_EQ(tables.Format(102).flags, kGLESFormatFlagStorage);
    // One below the first row and one past the last: both must give the empty row and not read
    // outside the array.
    EXPECT_EQ(tables.Format(-1).internalFormat, 0u);
    EXPECT_EQ(tables.Format(kGLESGraphicsFormatCount).internalFormat, 0u);
}

TEST(TranslationTablesGLES, FormatOfInternalFormatGivesLowestRow)
{
    TranslationTablesGLES tables;
    tables.Fill(ES3Caps(), kGLContextLevelES30);
    // Several cases have more than one candidate row. GL_R8 is in rows 5 and 54 and must give 5;
    // GL_RGBA4 is in five rows and must give 66. Zero and the signed RGTC format must give the
    // fallback 8, although rows with those values exist.
    struct Case
    {
        GLenum internalFormat;
        int format;
    } cases[] = {
        {0x1234, 8}, {0, 8}, {GL_RGBA8, 8}, {GL_R8, 5}, {GL_RGB8, 7}, {GL_ALPHA, 54}, {GL_ALPHA8_EXT, 54}, {0x803E, 55},
        {GL_SRGB_ALPHA_EXT, 4}, {GL_SRGB8_ALPHA8, 4}, {GL_ETC1_RGB8_OES, 120}, {GL_COMPRESSED_RGB8_ETC2, 118},
        {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 101}, {GL_COMPRESSED_SIGNED_RED_RGTC1_EXT, 8}, {GL_DEPTH24_STENCIL8, 92},
        {GL_DEPTH_COMPONENT16_NONLINEAR_NV, 90}, {GL_RGBA4, 66}, {GL_RGBA16F, 48}, {GL_COMPRESSED_RGBA_ASTC_4x4_KHR, 130},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tables.FormatOfInternalFormat(c.internalFormat), c.format) << std::hex << c.internalFormat;
}

TEST(TranslationTablesGLES, TargetsAndSamplerTypesMapToDimensions)
{
    TranslationTablesGLES tables;
    tables.Fill(ES3Caps(), kGLContextLevelES30);
    EXPECT_EQ(tables.framebufferTarget[0], GLenum(GL_DRAW_FRAMEBUFFER));
    EXPECT_EQ(tables.framebufferTarget[1], GLenum(GL_READ_FRAMEBUFFER));

    // The external target must be unknown at this point, because the entry for it is added only
    // after the loop.
    const std::pair<GLenum, int> targets[] = {{GL_TEXTURE_2D, 2}, {GL_TEXTURE_2D_MULTISAMPLE, 2}, {GL_TEXTURE_3D, 3},
        {GL_TEXTURE_CUBE_MAP, 4}, {GL_TEXTURE_2D_ARRAY, 5}, {GL_TEXTURE_2D_MULTISAMPLE_ARRAY, 5}, {GL_TEXTURE_CUBE_MAP_ARRAY, 6},
        {GL_TEXTURE_BUFFER, 7}, {GL_TEXTURE_EXTERNAL_OES, -1}};
    for (auto [target, dimension] : targets)
        EXPECT_EQ(tables.DimensionOfTarget(target), dimension) << std::hex << target;
    // Writes to the public map directly; the lookup must then find the entry without another Fill.
    tables.extraTargetDimensions[GL_TEXTURE_EXTERNAL_OES] = 2;
    EXPECT_EQ(tables.DimensionOfTarget(GL_TEXTURE_EXTERNAL_OES), 2);

    // The last two have no entry: an array shadow sampler, which Fill does not register, and a
    // type that is no sampler at all.
    const std::pair<GLenum, int> samplers[] = {{GL_SAMPLER_2D_SHADOW, 2}, {GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE, 2},
        {GL_INT_SAMPLER_3D, 3}, {GL_SAMPLER_CUBE_SHADOW, 4}, {GL_SAMPLER_2D_ARRAY, 5}, {GL_SAMPLER_CUBE_MAP_ARRAY, 6},
        {GL_UNSIGNED_INT_SAMPLER_BUFFER, 7}, {GL_SAMPLER_2D_ARRAY_SHADOW, -1}, {GL_FLOAT_VEC4, -1}};
    for (auto [type, dimension] : samplers)
        EXPECT_EQ(tables.DimensionOfSamplerType(type), dimension) << std::hex << type;
    EXPECT_TRUE(TranslationTablesGLES::IsMultisampleSamplerType(GL_SAMPLER_2D_MULTISAMPLE));
    // The integer multisample sampler is not counted by this helper, though its dimension above is
    // still 2.
    EXPECT_FALSE(TranslationTablesGLES::IsMultisampleSamplerType(GL_INT_SAMPLER_2D_MULTISAMPLE));

    GraphicsCapsGLES single = ES2Caps();
    // Fills the same object again on purpose: the separate framebuffer targets and the core half
    // float type from the first Fill must both be replaced.
    tables.Fill(single, kGLContextLevelES20);
    EXPECT_EQ(tables.framebufferTarget[0], GLenum(GL_FRAMEBUFFER));
    EXPECT_EQ(tables.framebufferTarget[1], GLenum(GL_FRAMEBUFFER));
    EXPECT_EQ(tables.vertexFormats[1].type, GLenum(GL_HALF_FLOAT_OES));
    // Flag 1 marks row 12 as an integer format, flag 2 marks row 4 as normalized.
    EXPECT_EQ(tables.vertexFormats[12].flags, 1u);
    EXPECT_EQ(tables.vertexFormats[4].flags, 2u);
}

TEST(TranslationTablesGLES, SamplerSettingsTranslate)
{
    // Wrap code 3 appears twice, with and without mirror clamp, and the last case shows that an
    // external target overrides the requested repeat.
    struct WrapCase
    {
        int wrap;
        GLenum target;
        bool mirrorClamp;
        GLenum expected;
    } wraps[] = {
        {0, GL_TEXTURE_2D, false, GL_REPEAT}, {1, GL_TEXTURE_2D, false, GL_CLAMP_TO_EDGE}, {2, GL_TEXTURE_2D, false, GL_MIRRORED_REPEAT},
        {3, GL_TEXTURE_2D, true, 0x8743}, {3, GL_TEXTURE_2D, false, GL_MIRRORED_REPEAT}, {0, GL_TEXTURE_EXTERNAL_OES, true, GL_CLAMP_TO_EDGE},
    };
    for (const WrapCase& c : wraps)
        EXPECT_EQ(TranslateWrapMode(c.wrap, c.target, c.mirrorClamp), c.expected) << c.wrap;

    // The fourth and fifth cases drop the mip part of the filter because there are no mips, the
    // sixth because the target is external even though mips are reported.
    struct FilterCase
    {
        int filter;
        bool mips;
        GLenum target, min, mag;
    } filters[] = {
        {0, true, GL_TEXTURE_2D, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST},
        {1, true, GL_TEXTURE_2D, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR},
        {2, true, GL_TEXTURE_2D, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR},
        {0, false, GL_TEXTURE_2D, GL_NEAREST, GL_NEAREST},
        {2, false, GL_TEXTURE_2D, GL_LINEAR, GL_LINEAR},
        {2, true, GL_TEXTURE_EXTERNAL_OES, GL_LINEAR, GL_LINEAR},
    };
    for (const FilterCase& c : filters)
    {
        EXPECT_EQ(TranslateMinFilter(c.filter, c.mips, c.target), c.min) << c.filter << c.mips;
        EXPECT_EQ(TranslateMagFilter(c.filter), c.mag) << c.filter;
    }
    // Code 3 is the last real channel, and 4 and 5 are the constants after it, so an array shifted
    // by one would fail here.
    EXPECT_EQ(TranslateSwizzle(3), GLenum(GL_ALPHA));
    EXPECT_EQ(TranslateSwizzle(4), GLenum(GL_ZERO));
    EXPECT_EQ(TranslateSwizzle(5), GLenum(GL_ONE));
    EXPECT_EQ(TranslateSRGBDecode(0), GLenum(GL_SKIP_DECODE_EXT));
    EXPECT_EQ(TranslateSRGBDecode(1), GLenum(GL_DECODE_EXT));
}
}
