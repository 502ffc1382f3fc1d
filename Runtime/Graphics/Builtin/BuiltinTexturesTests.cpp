/*
 * These tests build the engine's built-in textures on a fixture that fixes the device limits, then
 * read the results back from the image data, the device's shader parameters and the lookup
 * functions. The texture set, the capability record, the support record and the random state are
 * all global. A test that changes a limit or the support record must therefore do so before it
 * calls CreateBuiltinTextures, which reads them while it builds. The fixture puts its settings
 * back before a test and destroys the textures after it, so that the next creation starts from an
 * empty set.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include "Platform/Base/Half.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Builtin/BuiltinTextureProperties.h"
#include "Runtime/Graphics/Builtin/BuiltinTextures.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureArrays.h"
#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
class BuiltinTexturesTest : public TextureTest
{
protected:
    // The base fixture goes first, so the limits written here stand over whatever it sets. The
    // whole support record is replaced because some tests switch off 3D textures or request an
    // attenuation format, and those values would otherwise reach the next test. Resetting the
    // random state makes the first rotation texel the same in whatever order the tests run.
    void SetUp() override
    {
        TextureTest::SetUp();
        GetGraphicsCaps().maxTextureSize = 16384;
        GetBuiltinTextureSupport() = BuiltinTextureSupport();
        GetGraphicsCaps().maxTextureArraySlices = 64;
        GetGraphicsCaps().maxCubeMapSize = 64;
        ResetBuiltinRandomState();
    }
    void TearDown() override
    {
        // The textures are destroyed while the base fixture's environment is still up.
        DestroyBuiltins();
        TextureTest::TearDown();
    }
    // Destroys the created objects as well as forgetting them. The set is copied by value and the
    // dither masks are fetched before the release, since afterwards the global set no longer leads
    // to the objects. The defaults array is not walked: its entries repeat textures, for example
    // [1] and [2], and walking it would destroy one object twice.
    void DestroyBuiltins()
    {
        const BuiltinTextureSet set = GetBuiltinTextureSet();
        Object* const objects[] = {set.normalMap, set.white, set.black, set.randomRotation, set.red, set.grey, set.linearGrey, set.grayscaleRamp,
                                   set.halo, set.attenuation, set.default2D, set.nhxRoughness, set.blackCube, set.defaultCube, set.default3D,
                                   set.default2DArray, set.defaultCubeArray, GetDitherMask2D(), GetDitherMask3D()};
        ReleaseBuiltinTextures();
        // Entries can be null, such as the 3D dither mask when the support record has 3D textures
        // off.
        for (Object* object : objects)
            if (object != nullptr)
                Object::DestroyPersistentAware(object);
    }
    // The pointer leads into the texture's own image data, so it must not be used after
    // DestroyBuiltins.
    static const uint8_t* TopMip(const Texture2D* texture) { return texture->GetImageDataRecord()->GetData(); }
};

TEST_F(BuiltinTexturesTest, PlainColoursKeepTheirExactBytes)
{
    CreateBuiltinTextures();
    const BuiltinTextureSet& set = GetBuiltinTextureSet();
    struct Case
    {
        const Texture2D* texture;
        const char* name;
        uint8_t texel[4];
        int colorSpace;
        int width;
        bool mips;
    };
    // Grey and linear grey have the same bytes and differ only in colour space, 1 against 0. The
    // normal map's 127 unpacks to 2 * 127 / 255 - 1, about -0.004, so the texel stands for a
    // normal close to (0, 0, 1).
    const Case cases[] = {
        {set.normalMap, "NuvroNormalMap", {127, 127, 255, 255}, 0, 4, false},
        {set.white, "NuvroWhite", {255, 255, 255, 255}, 1, 4, false},
        {set.black, "NuvroBlack", {0, 0, 0, 0}, 1, 4, false},
        {set.red, "NuvroRed", {255, 0, 0, 0}, 1, 4, true},
        {set.grey, "NuvroGrey", {127, 127, 127, 127}, 1, 4, false},
        {set.linearGrey, "NuvroLinearGrey", {127, 127, 127, 127}, 0, 4, false},
        {set.default2D, "NuvroDefault2D", {128, 128, 128, 128}, 1, 16, false},
    };
    for (const Case& c : cases)
    {
        ASSERT_NE(c.texture, nullptr) << c.name;
        EXPECT_STREQ(c.texture->GetName(), c.name);
        EXPECT_EQ(c.texture->GetTextureFormat(), kTexFormatRGBA32) << c.name;
        EXPECT_EQ(c.texture->GetColorSpace(), c.colorSpace) << c.name;
        EXPECT_EQ(c.texture->GetDataWidth(), c.width) << c.name;
        EXPECT_EQ(c.texture->HasMipMap(), c.mips) << c.name;
        EXPECT_EQ(c.texture->GetHideFlags(), 125u) << c.name;
        EXPECT_EQ(c.texture->GetSettings().m_Aniso, 0) << c.name;
        const uint8_t* bytes = TopMip(c.texture);
        // The last texel of the top mip too: every texel is filled.
        const size_t last = size_t(c.width * c.width - 1) * 4;
        // With width 4 the last texel starts at byte 15 * 4 = 60, with width 16 at byte 255 * 4 =
        // 1020.
        EXPECT_EQ(0, std::memcmp(bytes, c.texel, 4)) << c.name;
        EXPECT_EQ(0, std::memcmp(bytes + last, c.texel, 4)) << c.name;
    }
    EXPECT_EQ(GetBuiltinWhiteTexture(), set.white);
    EXPECT_EQ(GetBlackTextureID(), set.black->GetTextureID());
    EXPECT_EQ(GetBlackCubeTexture()->GetSettings().m_WrapU, 1);
    EXPECT_EQ(set.grayscaleRamp->GetSettings().m_WrapV, 1);
    EXPECT_EQ(set.white->GetSettings().m_WrapU, 0);
    // The ramp's value is its column, whatever the row: alpha of column 200 in row 0 is 200, and
    // red of column 17 in row 1, one row of 256 texels further on, is 17.
    EXPECT_EQ(TopMip(set.grayscaleRamp)[4 * 200 + 3], 200);
    EXPECT_EQ(TopMip(set.grayscaleRamp)[4 * (256 + 17)], 17);
}

TEST_F(BuiltinTexturesTest, AttenuationRampByFormat)
{
    struct Case
    {
        int requested;
        bool r16Samples;
        TextureFormat format;
        uint32_t first;
        bool warns;
    };
    // The ramp starts at full strength in the units of its format: 255 for 8 bits, 65535 for 16
    // bits, and 0x3C00, which is 1.0 as a half float. The last case requests a format the ramp
    // does not take, so it expects Alpha8 and a warning.
    const Case cases[] = {
        {-1, false, kTexFormatR8, 255, false},
        {-1, true, kTexFormatR16, 65535, false},
        {kTexFormatAlpha8, true, kTexFormatAlpha8, 255, false},
        {kTexFormatRHalf, false, kTexFormatRHalf, 0x3C00, false},
        {kTexFormatRGBAHalf, false, kTexFormatRGBAHalf, 0x3C00, false},
        {kTexFormatRGBA32, false, kTexFormatAlpha8, 255, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.requested);
        GetBuiltinTextureSupport().attenuationFormat = c.requested;
        // The bit is set or cleared in each case, because the capability record is global and
        // would keep the previous case's value.
        if (c.r16Samples)
            GetGraphicsCaps().formatUsage[21] |= 1u << kUsageSample;
        else
            GetGraphicsCaps().formatUsage[21] &= ~(1u << kUsageSample);
        // The half formats need a device that samples them.
        GetGraphicsCaps().formatUsage[GetGraphicsFormat(kTexFormatRHalf, false)] |= 1u << kUsageSample;
        GetGraphicsCaps().formatUsage[GetGraphicsFormat(kTexFormatRGBAHalf, false)] |= 1u << kUsageSample;
        LogCapture log;
        CreateBuiltinTextures();
        EXPECT_EQ(log.Contains("TextureFormat 4 is not supported as attenuation texture, falling back to Alpha8"), c.warns);
        const Texture2D* ramp = GetAttenuationTexture();
        ASSERT_EQ(ramp->GetTextureFormat(), c.format);
        EXPECT_EQ(ramp->GetDataWidth(), 1024);
        EXPECT_EQ(ramp->GetSettings().m_WrapU, 1);
        // The texel size gives the stride to the last texel: for RGBAHalf it is 8, so texel 1023
        // starts at byte 8184. Only the first channel is copied, one byte for the 8-bit formats
        // and two for the others. Both variables start at 0, so on a little-endian machine the
        // bytes not copied leave the number unchanged.
        const int step = GetBytesFromTextureFormat(c.format);
        const uint8_t* bytes = TopMip(ramp);
        uint32_t first = 0, last = 0;
        std::memcpy(&first, bytes, step == 1 ? 1 : 2);
        std::memcpy(&last, bytes + 1023 * step, step == 1 ? 1 : 2);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, 0u);
        if (c.format == kTexFormatRGBAHalf)
        {
            uint16_t alpha = 0;
            // Byte 6 is the fourth half float of the first texel, after red, green and blue at 0,
            // 2 and 4.
            std::memcpy(&alpha, bytes + 6, 2);
            EXPECT_EQ(alpha, 0x3C00);
        }
        // Without this the next CreateBuiltinTextures would keep the existing set, and the next
        // case would check the old ramp.
        DestroyBuiltins();
    }
}

TEST_F(BuiltinTexturesTest, LookupTablesAtTheirEdges)
{
    CreateBuiltinTextures();
    const BuiltinTextureSet& set = GetBuiltinTextureSet();
    // The halo is 64 by 64 with one byte per texel. An even size has no single middle texel, so
    // the four around the centre, in rows and columns 31 and 32, must all be full.
    const uint8_t* halo = TopMip(set.halo);
    EXPECT_EQ(halo[0], 0);
    EXPECT_EQ(halo[63], 0);
    EXPECT_EQ(halo[63 * 64 + 63], 0);
    for (int index : {31 * 64 + 31, 31 * 64 + 32, 32 * 64 + 31, 32 * 64 + 32})
        EXPECT_EQ(halo[index], 255);

    // Without the 16-bit format the specular table is R8; the last column fades to 0 at
    // roughness 0.
    const Texture2D* nh = set.nhxRoughness;
    ASSERT_EQ(nh->GetTextureFormat(), kTexFormatR8);
    EXPECT_EQ(nh->GetDataWidth(), 256);
    EXPECT_EQ(nh->GetDataHeight(), 64);
    EXPECT_EQ(TopMip(nh)[255], 0);
    // Rows run along roughness and columns along N.H. Row 32 is halfway up the roughness range,
    // where index 8192 is its first column and 8447 its last; there the highlight no longer
    // vanishes at the last column.
    EXPECT_EQ(TopMip(nh)[32 * 256], 0);
    EXPECT_GT(TopMip(nh)[32 * 256 + 255], 0);
}

TEST_F(BuiltinTexturesTest, RandomRotationStartsFromTheSeededStateAndContinuesIt)
{
    // The first draw of the generator from (0, 1, 1812433254, 1900727103).
    const uint32_t w0 = 1900727103u, t = 0;
    // In the xorshift step t is mixed from the first state word alone, and that word is 0 here, so
    // t is 0 and only the last word counts. 1900727103 shifted right by 19 is 3625, and the
    // exclusive or of the two is 1900725526.
    const uint32_t first = w0 ^ (w0 >> 19) ^ t ^ (t >> 8);
    // The low 23 bits divided by 2^23 give a fraction from 0 up to but not including 1, here about
    // 0.584, which makes an angle of about 3.67 radians.
    const float angle = float(first & 0x7FFFFFu) * (1.0f / 8388608.0f) * 6.2831855f;
    // Cosine and sine go from -1..1 to 0..255 with rounding to nearest; for this angle red is 17
    // and blue is 63.
    const uint8_t red = uint8_t(int(255.0f * (0.5f * std::cos(angle) + 0.5f) + 0.5f));
    const uint8_t blue = uint8_t(int(255.0f * (0.5f * std::sin(angle) + 0.5f) + 0.5f));

    CreateBuiltinTextures();
    const uint8_t* texel = TopMip(GetBuiltinTextureSet().randomRotation);
    EXPECT_EQ(texel[0], red);
    EXPECT_EQ(texel[2], blue);
    // Alpha repeats red because both diagonal terms of a 2D rotation are the same cosine.
    EXPECT_EQ(texel[3], texel[0]);
    // The bytes are copied because DestroyBuiltins below takes away the texture they belong to.
    const std::vector<uint8_t> firstRun(texel, texel + 16 * 16 * 4);

    // A second creation after a release continues the sequence.
    DestroyBuiltins();
    CreateBuiltinTextures();
    const uint8_t* again = TopMip(GetBuiltinTextureSet().randomRotation);
    EXPECT_NE(0, std::memcmp(again, firstRun.data(), firstRun.size()));
}

TEST_F(BuiltinTexturesTest, DefaultsByDimensionFollowDeviceSupport)
{
    GetBuiltinTextureSupport().texture3D = false;
    // Four slices are enough for the default 2D array but fewer than the six faces of one cube, so
    // dimension 6 gets no texture while dimension 5 does.
    GetGraphicsCaps().maxTextureArraySlices = 4;
    CreateBuiltinTextures();
    const BuiltinTextureSet& set = GetBuiltinTextureSet();
    EXPECT_EQ(set.defaults[1], set.defaults[2]);
    EXPECT_EQ(set.defaults[0], nullptr);
    EXPECT_EQ(GetBuiltinDefaultTextureID(3), TextureID());
    EXPECT_EQ(GetBuiltinDefaultTextureID(6), TextureID());
    EXPECT_EQ(GetBuiltinDefaultTextureID(5), set.default2DArray->GetTextureID());
    EXPECT_EQ(GetBuiltinDefaultTextureID(4), set.defaultCube->GetTextureID());
    // A dimension beyond the table gives the empty ID instead of reading past its seven entries.
    EXPECT_EQ(GetBuiltinDefaultTextureID(9), TextureID());
    EXPECT_EQ(set.default2DArray->GetImageData()[0], 128);
    // 61 is the 125 of the plain 2D textures without the bit of value 64.
    EXPECT_EQ(set.default2DArray->GetHideFlags(), 61u);
    // A record without a texture still names its dimension, so the two are checked separately.
    EXPECT_EQ(GetDefaultTextureProperty(3, false).textureID, 0u);
    EXPECT_EQ(GetDefaultTextureProperty(3, false).dimension, 3);
    EXPECT_EQ(GetDefaultTextureProperty(4, false).textureID, set.defaultCube->GetTextureID().m_ID);
    EXPECT_EQ(GetDefaultTextureProperty(0, true).textureID, set.default2D->GetTextureID().m_ID);
    EXPECT_EQ(GetDefaultTextureProperty(0, true).flag, 1);
    EXPECT_EQ(GetDitherMask3D(), nullptr);

    // The device's built-in properties: without 3D textures "_DitherMaskLOD" stays empty.
    const BuiltinShaderParams& params = m_Device.GetBuiltinParams();
    EXPECT_TRUE(params.changed);
    // Reads a texture property as its first two 32-bit fields, texture ID and dimension. An unset
    // property reads as (0, 0), a cube map as its ID and 4.
    const auto entry = [&](int index) {
        int32_t fields[2];
        std::memcpy(fields, &params.textures[index], sizeof(fields));
        return std::pair<uint32_t, int>(uint32_t(fields[0]), fields[1]);
    };
    EXPECT_EQ(entry(0), std::make_pair(set.white->GetTextureID().m_ID, 2));
    EXPECT_EQ(entry(9), std::make_pair(set.normalMap->GetTextureID().m_ID, 2));
    EXPECT_EQ(entry(10), std::make_pair(set.blackCube->GetTextureID().m_ID, 4));
    EXPECT_EQ(entry(14), std::make_pair(set.white->GetTextureID().m_ID, 2));
    EXPECT_EQ(entry(18), std::make_pair(0u, 0));
    EXPECT_EQ(entry(19), std::make_pair(GetDitherMask2D()->GetTextureID().m_ID, 2));
    EXPECT_EQ(entry(22), std::make_pair(set.blackCube->GetTextureID().m_ID, 4));
    EXPECT_EQ(entry(23), std::make_pair(0u, 0));

    // Created once until released.
    const Texture2D* white = set.white;
    CreateBuiltinTextures();
    EXPECT_EQ(GetBuiltinTextureSet().white, white);
}

TEST_F(BuiltinTexturesTest, DitherMasksCoverTheirCountOfTexels)
{
    const uint8_t* patterns = GetDitherMaskPatterns();
    for (int k = 0; k < 16; ++k)
    {
        int covered = 0;
        for (int j = 0; j < 16; ++j)
        {
            EXPECT_TRUE(patterns[16 * k + j] == 0 || patterns[16 * k + j] == 255);
            covered += patterns[16 * k + j] == 255;
            // The values are only 0 or 255, so being unequal at each texel means that patterns k
            // and 15 - k are exact complements.
            EXPECT_NE(patterns[16 * k + j], patterns[16 * (15 - k) + j]) << k << " " << j;
        }
        // The counts run 0 to 7 and then 9 to 16, skipping 8. The complements require this:
        // pattern 3 covers 3 texels and pattern 12 covers 13, together the full 16.
        EXPECT_EQ(covered, k <= 7 ? k : k + 1) << k;
    }
    CreateBuiltinTextures();
    const Texture2D* mask2D = GetDitherMask2D();
    ASSERT_NE(mask2D, nullptr);
    EXPECT_STREQ(mask2D->GetName(), "NuvroDitherMask2D");
    EXPECT_EQ(mask2D->GetTextureFormat(), kTexFormatAlpha8);
    EXPECT_EQ(mask2D->GetDataHeight(), 64);
    EXPECT_EQ(mask2D->GetSettings().m_FilterMode, 0);
    // Both masks hold the pattern table byte for byte, so a change to the table's order moves the
    // texels of both.
    EXPECT_EQ(0, std::memcmp(TopMip(mask2D), patterns, kDitherMaskBytes));
    const Texture3D* mask3D = GetDitherMask3D();
    ASSERT_NE(mask3D, nullptr);
    EXPECT_EQ(mask3D->GetHideFlags(), 61u);
    EXPECT_EQ(0, std::memcmp(mask3D->GetImageData(), patterns, kDitherMaskBytes));
}

TEST_F(BuiltinTexturesTest, BindingInfoOfATexture)
{
    TextureBindingInfo info;
    // 7 and 9 are markers: after the call with a null texture the ID must be cleared, while the
    // dimension must still hold its marker.
    info.dimension = 7;
    info.textureID = 9;
    GetTextureBindingInfo(info, nullptr, false);
    EXPECT_EQ(info.textureID, 0u);
    EXPECT_EQ(info.dimension, 7);

    Texture2D* texture = Make<Texture2D>();
    texture->ResetToDefaults();
    ASSERT_TRUE(texture->InitializeStorage(8, 4, kTexFormatRGBA32, 0, 1));
    GetTextureBindingInfo(info, texture, false);
    EXPECT_EQ(info.textureID, texture->GetTextureID().m_ID);
    EXPECT_EQ(info.dimension, 2);
    EXPECT_EQ(info.width, 8.0f);
    EXPECT_EQ(info.height, 4.0f);
    EXPECT_FALSE(info.boundMultisampled);
}
}  // namespace
