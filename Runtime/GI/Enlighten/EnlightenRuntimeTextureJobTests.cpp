/*
 * Checks the sizes and pixels of GI debug views against systems whose files are written to the
 * in-memory file system. A test loads its systems through the manager, writes known values
 * straight into a record's albedo or emission buffer where it needs them, then asks for a view and
 * compares single texels. The scene has to be loaded before a record can be found and filled, and
 * the buffer has to be filled before the view is made, because the view copies it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GI/Enlighten/EnlightenRuntimeTestSupport.h"
#include "Runtime/GI/Enlighten/GISystemTextures.h"

namespace
{
constexpr const char* kHillsFolder = "gi:/Levels/GI/Hills";

class EnlightenRuntimeTextureJobTest : public EnlightenRuntimeTest
{
protected:
    static Hash128 Guid(int i) { return MakeHash(0x1000 + uint64_t(i), 0xA); }
    static Hash128 Data(int i) { return MakeHash(0xDA7A, uint64_t(i)); }

    // count systems of width x height output, one atlas each.
    void LoadSystems(int count, int32_t width, int32_t height)
    {
        // Index i ties together the files, the mapping entry and the atlas of a system, so Guid(i)
        // and Data(i) address the same one. The mapping must be complete before LoadScene hands it
        // to the manager.
        for (int i = 0; i < count; ++i)
        {
            WriteSystem(kHillsFolder, Data(i), Guid(i), width, height);
            AddSystem(m_Services.mapping, Guid(i), Data(i), i, 0, 0);
            AddAtlas(m_Services.mapping, std::max(width, height), MakeHash(0xA7, uint64_t(i)), i);
        }
        LoadScene(1, kHillsFolder);
    }
    Texture2D* Create(const Hash128& system, int32_t type)
    {
        Texture2D* texture = m_Manager->CreateGITexture(system, type);
        if (texture != nullptr)
            m_Created.push_back(texture);
        return texture;
    }
    std::vector<ColorRGBA32> Pixels(Texture2D& texture)
    {
        std::vector<ColorRGBA32> pixels(size_t(texture.GetDataWidth()) * size_t(texture.GetDataHeight()));
        EXPECT_TRUE(texture.GetPixels32(0, pixels.data(), int(pixels.size())));
        return pixels;
    }
};
}

TEST_F(EnlightenRuntimeTextureJobTest, TenInputPointsMakeAThreeByFourTextureOfThePointsColours)
{
    LoadSystems(1, 10, 1);
    int32_t width = 0, height = 0;
    ASSERT_TRUE(m_Manager->GetGITextureSize(Guid(0), kGITextureInputWorkspace, width, height));
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 4);
    Texture2D* texture = Create(Guid(0), kGITextureInputWorkspace);
    ASSERT_NE(texture, nullptr);
    const std::vector<ColorRGBA32> pixels = Pixels(*texture);
    ASSERT_EQ(pixels.size(), 12u);
    // Ten points leave two of the 3 * 4 = 12 texels unused. Alpha tells them apart: 255 for a
    // point, 0 for the cleared rest.
    for (size_t i = 0; i < pixels.size(); ++i)
        EXPECT_EQ(pixels[i].a, i < 10 ? 255 : 0) << i;
}

TEST_F(EnlightenRuntimeTextureJobTest, TheChartingTypeHasASizeButNoData)
{
    LoadSystems(1, 4, 4);
    int32_t width = 0, height = 0;
    EXPECT_TRUE(m_Manager->GetGITextureSize(Guid(0), kGITextureCharting, width, height));
    EXPECT_EQ(width, 4);
    // The size query succeeds, so this view fails only when its pixels are copied, after its
    // texture was built.
    EXPECT_EQ(Create(Guid(0), kGITextureCharting), nullptr);
    EXPECT_EQ(Create(MakeHash(9, 9), kGITextureAlbedo), nullptr) << "not in the mapping";
}

TEST_F(EnlightenRuntimeTextureJobTest, AnAlbedoViewCopiesTheSystemsHalfSizeAlbedo)
{
    LoadSystems(1, 4, 4);
    RadiosityData* record = m_Manager->GetDataStore().FindSystem(Data(0));
    ASSERT_NE(record, nullptr);
    uint8_t* albedo = record->GetAlbedoTextureData();
    ASSERT_NE(albedo, nullptr);
    // 16 bytes are the 2x2 texels of a 4x4 system. Texel 3 starts at byte 12, hence red 10 + 12 =
    // 22 and alpha 10 + 15 = 25 below.
    for (int i = 0; i < 16; ++i)
        albedo[i] = uint8_t(10 + i);
    Texture2D* texture = Create(Guid(0), kGITextureAlbedo);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDataWidth(), 2);
    const std::vector<ColorRGBA32> pixels = Pixels(*texture);
    EXPECT_EQ(pixels[3].r, 22);
    EXPECT_EQ(pixels[3].a, 25);
}

TEST_F(EnlightenRuntimeTextureJobTest, EmissionIsShownAsEightBitColoursNotItsRawBytes)
{
    LoadSystems(1, 4, 4);
    RadiosityData* record = m_Manager->GetDataStore().FindSystem(Data(0));
    ASSERT_NE(record, nullptr);
    uint16_t* emission = record->GetEmissionTextureData();
    ASSERT_NE(emission, nullptr);
    for (int i = 0; i < 4; ++i)
    {
        emission[i * 4 + 0] = Geo::GeoFloatToHalf(1.0f);
        emission[i * 4 + 1] = Geo::GeoFloatToHalf(0.5f);
        // Above 1 on purpose: it has to clamp to 255 rather than wrap, while 0.5 rounds up to 128.
        emission[i * 4 + 2] = Geo::GeoFloatToHalf(4.0f);
        emission[i * 4 + 3] = Geo::GeoFloatToHalf(1.0f);
    }
    std::vector<uint32_t> texels(4, 0);
    ASSERT_TRUE(m_Manager->CopyGITextureData(Guid(0), kGITextureEmissive, texels.data(), texels.size()));
    uint8_t bytes[4];
    std::memcpy(bytes, &texels[2], 4);
    EXPECT_EQ(bytes[0], 255);
    EXPECT_EQ(bytes[1], 128);
    EXPECT_EQ(bytes[2], 255);
    EXPECT_FALSE(m_Manager->CopyGITextureData(Guid(0), kGITextureEmissive, texels.data(), 3)) << "too small a destination";
}

TEST_F(EnlightenRuntimeTextureJobTest, ATerrainOfTwoByTwoChunksShowsEveryChunkInItsPlace)
{
    LoadSystems(4, 16, 16);
    // Added after loading, which works because CreateGITexture asks the services for the mapping
    // at each call.
    m_Services.mapping.m_TerrainChunks.push_back({0, 2, 2});
    for (int i = 0; i < 4; ++i)
    {
        RadiosityData* record = m_Manager->GetDataStore().FindSystem(Data(i));
        ASSERT_NE(record, nullptr);
        uint8_t* albedo = record->GetAlbedoTextureData();
        ASSERT_NE(albedo, nullptr);
        // A 16x16 system has 8x8 albedo. The chunks are filled with 40, 80, 120 and 160, so a
        // texel's value names its chunk.
        std::memset(albedo, 40 * (i + 1), 8 * 8 * 4);
    }
    Texture2D* texture = Create(Guid(0), kGITextureAlbedo);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDataWidth(), 16);
    EXPECT_EQ(texture->GetDataHeight(), 16);
    const std::vector<ColorRGBA32> pixels = Pixels(*texture);
    // The view is 16 texels wide, so index 8 is the second chunk of the top row and 8 * 16 the
    // first chunk of the second row.
    EXPECT_EQ(pixels[0].r, 40);
    EXPECT_EQ(pixels[8].r, 80);
    EXPECT_EQ(pixels[8 * 16].r, 120);
    EXPECT_EQ(pixels[8 * 16 + 8].r, 160);
    EXPECT_EQ(pixels[15 * 16 + 15].r, 160);
}

TEST_F(EnlightenRuntimeTextureJobTest, TerrainChunkCountsFromDataAreBounded)
{
    LoadSystems(1, 4, 4);
    ASSERT_NE(m_Manager->GetDataStore().FindSystem(Data(0))->GetAlbedoTextureData(), nullptr);
    ASSERT_NE(Create(Guid(0), kGITextureAlbedo), nullptr) << "the system alone";
    // Each entry is refused at a different point: a count of 0 and one above 1024 by the limits,
    // and 2x2 only while copying, since the mapping holds one system and the second chunk has
    // none. The view made just before shows that the data itself is usable.
    for (const EnlightenTerrainChunksInformation chunks : {EnlightenTerrainChunksInformation{0, 0, 2}, EnlightenTerrainChunksInformation{0, 100000, 100000},
                                                             EnlightenTerrainChunksInformation{0, 2, 2}})
    {
        m_Services.mapping.m_TerrainChunks = {chunks};
        EXPECT_EQ(Create(Guid(0), kGITextureAlbedo), nullptr) << chunks.numChunksInX << "x" << chunks.numChunksInY;
    }
}
