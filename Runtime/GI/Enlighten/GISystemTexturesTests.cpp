/*
 * Checks the name, format, colour space, usage mode and filtering of the textures made for GI
 * texture types, including unknown types and a size that is refused. Textures are made through the
 * fixture's Build, which records each one in the base fixture's list. Tests that depend on device
 * support change the capability bits first, because the settings are looked up anew on each build.
 */
#include "Runtime/GI/Enlighten/GISystemTextures.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
class GISystemTexturesTest : public TextureTest
{
protected:
    // Passes no label, so the tests use the default memory label. A null result is not recorded.
    Texture2D* Build(int32_t width, int32_t height, int32_t type)
    {
        Texture2D* texture = BuildSystemTexture(width, height, type, nullptr);
        if (texture != nullptr)
            m_Created.push_back(texture);
        return texture;
    }
    // Bit 0 of a format's usage mask stands for sampling; the other bits are kept.
    void SetRGB9e5Sampling(bool on)
    {
        uint32_t& usage = GetGraphicsCaps().formatUsage[73];
        usage = on ? (usage | 1u) : (usage & ~1u);
    }
};
}

TEST_F(GISystemTexturesTest, AnAlbedoTextureIsAPointFilteredClampedZeroedSRGBImage)
{
    Texture2D* texture = Build(64, 32, kGITextureAlbedo);
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->GetName(), "Nuvro GI (64x32) Albedo");
    EXPECT_EQ(texture->GetDataWidth(), 64);
    EXPECT_EQ(texture->GetDataHeight(), 32);
    EXPECT_EQ(texture->GetTextureFormat(), 4);
    EXPECT_EQ(texture->GetSettings().m_FilterMode, 0);
    EXPECT_EQ(texture->GetSettings().m_WrapU, 1);
    EXPECT_EQ(texture->GetSettings().m_WrapV, 1);
    EXPECT_EQ(texture->GetSettings().m_WrapW, 1);
    EXPECT_EQ(texture->GetColorSpace(), 1);
    EXPECT_EQ(texture->GetUsageMode(), 0);
    EXPECT_EQ(texture->GetHideFlags(), 61u);
    uint64_t size = 0;
    const uint8_t* bytes = texture->GetRawTextureBytes(size);
    // 64 x 32 texels of 4 bytes are 8192 bytes, so the data holds a single mip level and nothing
    // after it.
    ASSERT_EQ(size, 64u * 32u * 4u);
    for (uint64_t i = 0; i < size; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
}

TEST_F(GISystemTexturesTest, IrradianceIsRGB9e5WhereTheDeviceSamplesItElseRGBM)
{
    // Support is set explicitly for both halves, so the test does not depend on the capabilities
    // the fixture starts with.
    SetRGB9e5Sampling(true);
    Texture2D* hdr = Build(8, 8, kGITextureIrradiance);
    ASSERT_NE(hdr, nullptr);
    EXPECT_STREQ(hdr->GetName(), "Nuvro GI (8x8) Irradiance RGB9e5");
    EXPECT_EQ(hdr->GetTextureFormat(), 22);
    EXPECT_EQ(hdr->GetUsageMode(), 0);

    SetRGB9e5Sampling(false);
    Texture2D* rgbm = Build(8, 8, kGITextureIrradiance);
    ASSERT_NE(rgbm, nullptr);
    const std::string name = rgbm->GetName();
    // The suffix with its leading space is 16 characters long, so this compares the end of the
    // name.
    EXPECT_EQ(name.substr(name.size() - 16), " Irradiance RGBM");
    EXPECT_EQ(rgbm->GetTextureFormat(), 4);
    // The usage mode is what tells the RGBM texture apart from an ordinary one of format 4.
    EXPECT_EQ(rgbm->GetUsageMode(), 9);
    EXPECT_EQ(rgbm->GetColorSpace(), 0);
    EXPECT_NE(rgbm->GetSettings().m_FilterMode, 0) << "outputs are filtered";
}

// The size is 4 x 2 rather than square, so a swap of width and height would show in the name.
TEST_F(GISystemTexturesTest, EachTypeGetsItsFormatSuffixAndColourSpace)
{
    struct Case
    {
        int32_t type;
        const char* name;
        int32_t format;
        int32_t lightmapFormat;
        int32_t colorSpace;
    };
    const Case cases[] = {
        {kGITextureCharting, "Nuvro GI (4x2) Charting", 4, 0, 1},
        {kGITextureEmissive, "Nuvro GI (4x2) Emissive fp16", 17, 0, 0},
        {kGITextureDirectionality, "Nuvro GI (4x2) Realtime Directionality", 4, 0, 0},
        {kGITextureBaked, "Nuvro GI (4x2) Baked", 4, 2, 1},
        {kGITextureInputWorkspace, "Nuvro GI (4x2) Input Workspace", 4, 0, 1},
        {kGITextureBakedAlbedo, "Nuvro GI (4x2) Baked Albedo", 5, 0, 1},
        {kGITextureBakedLightmapCulling, "Nuvro GI (4x2) Baked Lightmap Culling", 4, 0, 1},
    };
    GetGraphicsCaps().formatUsage[GetGraphicsFormat(17, false)] |= 1u; // half floats can be sampled
    for (const Case& c : cases)
    {
        Texture2D* texture = Build(4, 2, c.type);
        ASSERT_NE(texture, nullptr) << c.type;
        EXPECT_STREQ(texture->GetName(), c.name);
        EXPECT_EQ(texture->GetTextureFormat(), c.format) << c.type;
        EXPECT_EQ(texture->GetUsageMode(), c.lightmapFormat) << c.type;
        // Format 4 appears with both colour spaces: directionality uses 0 and charting 1, so the
        // format alone does not settle it.
        EXPECT_EQ(texture->GetColorSpace(), c.colorSpace) << c.type;
    }
}

TEST_F(GISystemTexturesTest, UnhandledTypesAreReportedAndMadeAsPlainRGBA)
{
    // 8 is the gap between input workspace (7) and baked albedo (9), 15 is one past the last type
    // and -1 lies below the first.
    for (int32_t type : {8, 15, -1})
    {
        // A new capture for each type keeps the count of one message separate.
        LogCapture capture;
        Texture2D* texture = Build(4, 4, type);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(capture.Count("Explicitly handle all the GI texture types in BuildSystemTexture."), 1) << type;
        EXPECT_EQ(texture->GetTextureFormat(), 4);
        EXPECT_EQ(texture->GetColorSpace(), 1);
        // The default settings leave point filtering off, unlike the debug views such as albedo.
        EXPECT_NE(texture->GetSettings().m_FilterMode, 0);
    }
}

TEST_F(GISystemTexturesTest, ASizeTheTextureCannotTakeGivesNoTexture)
{
    LogCapture capture;
    // Only the width is out of range. The storage is refused, and the half-made object is
    // destroyed before null comes back.
    EXPECT_EQ(Build(20000, 4, kGITextureAlbedo), nullptr);
}
