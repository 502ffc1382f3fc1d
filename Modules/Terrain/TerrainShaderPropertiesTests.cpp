/*
 * Checks how a shader's SplatCount tag turns into a layer count, how the shared property table
 * grows with that count, and how many passes draw the layers. ParseSplatCount matters twice here:
 * for the number it returns and for the table entries it adds, which the tests read back through
 * GetTerrainShaderProperties. The fixture sets up keywords, tags and the table around a test,
 * while the pass count test is plain arithmetic and goes without it.
 */
#include "Modules/Terrain/Public/TerrainShaderProperties.h"

#include <gtest/gtest.h>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
class TerrainShaderPropertiesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The keyword registry comes first because the table cannot be made without it; the tag
        // registry must also stand before the table looks up its tag IDs.
        ShaderKeywordRegistry::Create();
        ShaderTag::InitializeRegistry();
        CreateTerrainShaderProperties();
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the table holds IDs issued by both registries, so it goes before
        // them.
        DestroyTerrainShaderProperties();
        ShaderTag::CleanupRegistry();
        ShaderKeywordRegistry::Destroy();
    }
};
} // namespace

TEST_F(TerrainShaderPropertiesTest, SplatCountTagsAreRoundedToWholeControlTextures)
{
    struct Case
    {
        const char* tag;
        int count;
        bool warns;
    };
    // Counts round up to a multiple of 4 and stay within 4 to 64, with a warning whenever the
    // tag's own number is not used. So "6" gives 8, "68" is a multiple of 4 but is cut to 64, and
    // the twenty nines, too big for 64 bits, also end at 64. A missing tag means 4 without a
    // warning.
    const Case cases[] = {
        {nullptr, 4, false}, {"4", 4, false}, {"8", 8, false}, {"6", 8, true}, {"1", 4, true}, {"0", 4, true},
        {"-4", 4, true},     {"abc", 4, true}, {"12", 12, false}, {"99999999999999999999", 64, true}, {"68", 64, true}, {"64", 64, false},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_EQ(ParseSplatCount(c.tag, "Custom/Terrain"), c.count) << (c.tag != nullptr ? c.tag : "none");
        EXPECT_EQ(log.Records().size(), c.warns ? 1u : 0u) << (c.tag != nullptr ? c.tag : "none");
        // EXPECT does not stop the test, so the empty check keeps the index below in range when
        // the count above was wrong.
        if (c.warns && !log.Records().empty())
        {
            EXPECT_EQ(log.Records()[0].type, kLogTypeWarning);
        }
    }
    LogCapture log;
    ParseSplatCount("6", "Custom/Terrain");
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].message, "Invalid SplatCount value '6' in shader 'Custom/Terrain': Use '8' instead.");
    LogCapture zero;
    ParseSplatCount("0", "Custom/Terrain");
    EXPECT_TRUE(zero.Contains("Invalid SplatCount value '0' in shader 'Custom/Terrain': Use '4' instead."));
}

TEST_F(TerrainShaderPropertiesTest, LayerNamesAndKeywordsGrowWithTheLargestCount)
{
    // The pointer is held across the calls below that grow the table, so growing must happen in
    // place.
    const TerrainShaderProperties* table = GetTerrainShaderProperties();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->control, GetPropertyNameID("_Control"));
    EXPECT_EQ(table->dstBlendID, GetPropertyNameID("_DstBlend"));
    EXPECT_EQ(table->splatCountTag, ShaderTag::GetTagID("SplatCount").id);
    EXPECT_EQ(table->nameTag, ShaderTag::GetTagID("Name").id);
    EXPECT_EQ(table->formatTag, ShaderTag::GetTagID("Format").id);
    EXPECT_EQ(table->sizeTag, ShaderTag::GetTagID("Size").id);
    EXPECT_EQ(table->normalMapKeyword, ShaderKeywordRegistry::GetOrCreate("_NORMALMAP"));
    EXPECT_EQ(table->splatIDs.size(), 0u);

    ParseSplatCount("8", "Custom/Terrain");
    ASSERT_EQ(table->splatIDs.size(), 8u);
    // One control texture serves four layers: 8 / 4 = 2.
    ASSERT_EQ(table->controlIDs.size(), 2u);
    EXPECT_EQ(table->splatIDs[5], GetPropertyNameID("_Splat5"));
    EXPECT_EQ(table->maskMapRemapScaleIDs[7], GetPropertyNameID("_MaskMapRemapScale7"));
    EXPECT_EQ(table->normalScaleIDs.size(), 8u);
    EXPECT_EQ(table->controlIDs[1], GetPropertyNameID("_Control1"));
    ASSERT_EQ(table->layerKeywords.size(), 2u);
    // Indexed by control texture count minus one: entry 0 is four layers, which has no keyword,
    // entry 1 is eight and entry 2 is twelve.
    EXPECT_EQ(table->layerKeywords[0], kInvalidShaderKeyword);
    EXPECT_EQ(table->layerKeywords[1], ShaderKeywordRegistry::GetOrCreate("_TERRAIN_8_LAYERS"));

    // A smaller count keeps what is there; a larger one appends after it.
    ParseSplatCount(nullptr, "");
    EXPECT_EQ(table->splatIDs.size(), 8u);
    PrepareLayerProperties(12);
    EXPECT_EQ(table->splatIDs.size(), 12u);
    EXPECT_EQ(table->splatIDs[11], GetPropertyNameID("_Splat11"));
    EXPECT_EQ(table->layerKeywords[2], ShaderKeywordRegistry::GetOrCreate("_TERRAIN_12_LAYERS"));
}

TEST(TerrainSplatPasses, PassCountFollowsLayersAndAddPassShader)
{
    struct Case
    {
        bool data, shader, addPass;
        int layers, splatCount, passes;
    };
    // Passes are layers divided by splatCount, rounded up: 9 layers at 4 per pass need 3, at 8 per
    // pass 2. Missing data or shader gives 0, no add-pass shader limits it to 1, and zero layers
    // still draw one pass.
    const Case cases[] = {
        {false, true, true, 9, 4, 0}, {true, false, true, 9, 4, 0}, {true, true, false, 9, 4, 1}, {true, true, true, 9, 4, 3},
        {true, true, true, 8, 4, 2},  {true, true, true, 0, 4, 1},  {true, true, true, 9, 8, 2},  {true, true, true, 1, 4, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetSplatPassCount(c.data, c.shader, c.addPass, c.layers, c.splatCount), c.passes)
            << c.data << c.shader << c.addPass << " " << c.layers << "/" << c.splatCount;
}

TEST_F(TerrainShaderPropertiesTest, TheFirstTerrainShaderMakesTheTableOnceKeywordsExist)
{
    DestroyTerrainShaderProperties();
    ShaderKeywordRegistry::Destroy();
    // The count does not depend on the table, so parsing works while the table cannot be made yet.
    EXPECT_EQ(ParseSplatCount("8", "Custom/Terrain"), 8);
    EXPECT_EQ(GetTerrainShaderProperties(), nullptr) << "no keyword registry yet";
    // Also gives TearDown a live registry to destroy again.
    ShaderKeywordRegistry::Create();
    ParseSplatCount("8", "Custom/Terrain");
    ASSERT_NE(GetTerrainShaderProperties(), nullptr);
    EXPECT_EQ(GetTerrainShaderProperties()->layerKeywords[1], ShaderKeywordRegistry::GetOrCreate("_TERRAIN_8_LAYERS"));
}
