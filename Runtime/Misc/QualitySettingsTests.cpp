/*
 * Exercises the quality levels from defaults through clamping, applying, storing and upgrading.
 * The fixture installs functions that log each pushed value into one global record, and the tests
 * compare those logs with the level they chose. SetUp clears the record and installs the functions
 * before making the first object; TearDown destroys the objects and uninstalls the functions, so
 * nothing carries over to the next test.
 */
#include "Runtime/Misc/QualitySettings.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/TypeTree.h"

namespace
{
// Each vector gains one entry per call, so comparing with a one-element vector checks the number
// of pushes as well as the value.
struct AppliedQuality
{
    std::vector<int> anisoModes;
    std::vector<int> textureLimits;
    std::vector<float> lodBiases;
    std::vector<int> maximumLODs;
    std::vector<uint64_t> budgets;
    std::vector<int> renderersPerFrame;
    // Equal to the record default of streamingMipmapsRenderersPerFrame, so an untouched level
    // counts as unchanged and -1 is logged.
    int heldRenderersPerFrame = 512;
    int preference = 0;
    bool hasPreference = false;
};
// Global because the function table holds plain function pointers; a lambda converts to one only
// if it captures nothing.
AppliedQuality s_Applied;

QualityApplyFunctions RecordingQualityFunctions()
{
    QualityApplyFunctions f;
    f.setAnisotropicFilteringMode = [](int mode) { s_Applied.anisoModes.push_back(mode); };
    f.setMasterTextureLimit = [](int limit, bool) { s_Applied.textureLimits.push_back(limit); };
    f.setLODSettings = [](float bias, int maximum) {
        s_Applied.lodBiases.push_back(bias);
        s_Applied.maximumLODs.push_back(maximum);
    };
    f.setStreamingSettings = [](bool, uint64_t budget, int renderers) {
        s_Applied.budgets.push_back(budget);
        s_Applied.renderersPerFrame.push_back(renderers);
    };
    f.getStreamingRenderersPerFrame = [] { return s_Applied.heldRenderersPerFrame; };
    // Stands in for the preference store: returns the fallback unless a test sets hasPreference,
    // and checks the key on each lookup.
    f.getPreferenceInt = [](const char* key, int fallback) {
        EXPECT_STREQ(key, "NuvroGraphicsQuality");
        return s_Applied.hasPreference ? s_Applied.preference : fallback;
    };
    return f;
}

class QualitySettingsTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterQualitySettingsClass(); }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // Drops the logs and the preference left by the previous test.
        s_Applied = AppliedQuality();
        SetQualityApplyFunctions(RecordingQualityFunctions());
        m_Settings = Make();
    }
    void TearDown() override
    {
        // Objects go before the base fixture is torn down. m_Settings needs no separate step,
        // because Make put it in this list too.
        for (QualitySettings* settings : m_Made)
            Object::DestroyPersistentAware(settings);
        SetQualityApplyFunctions(QualityApplyFunctions());
        ObjectModelTest::TearDown();
    }
    // The reset gives six levels with "Ultra" current but applies nothing, so the logs stay empty
    // until a test loads an object or sets an index.
    QualitySettings* Make()
    {
        QualitySettings* settings = NewObject<QualitySettings>();
        settings->ResetToDefaults();
        m_Made.push_back(settings);
        return settings;
    }

    QualitySettings* m_Settings = nullptr;
    std::vector<QualitySettings*> m_Made;
};

TEST_F(QualitySettingsTest, DefaultsAreTheSixBuiltInLevelsWithUltraCurrent)
{
    ASSERT_EQ(m_Settings->GetLevelCount(), 6);
    EXPECT_EQ(m_Settings->GetCurrentIndex(), 5);
    EXPECT_EQ(m_Settings->GetCurrent().name, "Ultra");
    const char* names[] = {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(m_Settings->GetLevels()[size_t(i)].name, names[i]);
    const QualitySetting& high = m_Settings->GetLevels()[3];
    EXPECT_EQ(high.pixelLightCount, 2);
    EXPECT_EQ(high.shadowCascades, 2);
    EXPECT_FLOAT_EQ(high.shadowDistance, 40.0f);
    EXPECT_EQ(high.particleRaycastBudget, 256);
    EXPECT_TRUE(high.billboardsFaceCameraPosition);
    // The cascade splits are not in the built-in table; these values come from the record defaults
    // 1/3 and 7/15.
    const QualitySetting& veryLow = m_Settings->GetLevels()[0];
    EXPECT_EQ(veryLow.textureQuality, 1);
    EXPECT_FLOAT_EQ(veryLow.shadowCascade2Split, 0.33333334f);
    EXPECT_FLOAT_EQ(veryLow.shadowCascade4Split.z, 0.46666667f);
    EXPECT_EQ(m_Settings->GetLevels()[4].antiAliasing, 2);
}

TEST_F(QualitySettingsTest, PreferenceChoosesTheLevelClampedToTheList)
{
    struct Case
    {
        bool hasPreference;
        int preference;
        int chosen;
    };
    // The last case has no preference and expects 5, the index left by the reset; its preference
    // value of 0 must be ignored.
    for (const Case c : {Case{true, 99, 5}, Case{true, -3, 0}, Case{true, 2, 2}, Case{false, 0, 5}})
    {
        s_Applied.hasPreference = c.hasPreference;
        s_Applied.preference = c.preference;
        // A fresh object for each case, since OnLoaded overwrites the index that the last case
        // relies on as fallback.
        QualitySettings* settings = Make();
        settings->OnLoaded(0);
        EXPECT_EQ(settings->GetCurrentIndex(), c.chosen) << c.preference;
    }
}

TEST_F(QualitySettingsTest, ConsistencyRepairsTheListAndClampsFields)
{
    // The index is still 5 at this point, so the check has to add a level and also bring the index
    // down to 0.
    m_Settings->GetLevels().clear();
    m_Settings->CheckConsistency();
    ASSERT_EQ(m_Settings->GetLevelCount(), 1);
    EXPECT_EQ(m_Settings->GetCurrent().name, "High");
    EXPECT_EQ(m_Settings->GetCurrentIndex(), 0);
    EXPECT_EQ(m_Settings->GetCurrent().pixelLightCount, 2);

    struct Case
    {
        int cascades, antiAliasing, blendWeights;
        float lodBias;
        int cascadesAfter, antiAliasingAfter, blendWeightsAfter;
        float lodBiasAfter;
    };
    // The rows mix values inside and outside the ranges: 3 cascades fall to 2, 16 samples to 8, 9
    // blend weights to 4, and a bias of -1 rises to 0.01 while 0.02 stays.
    const Case cases[] = {
        {3, 3, 0, 0.01f, 2, 2, 1, 0.01f},
        {5, 5, 3, 0.0f, 4, 4, 2, 0.01f},
        {0, 16, 9, 0.02f, 1, 8, 4, 0.02f},
        {2, 1, 2, -1.0f, 2, 0, 2, 0.01f},
    };
    for (const Case& c : cases)
    {
        QualitySetting level;
        level.shadowCascades = c.cascades;
        level.antiAliasing = c.antiAliasing;
        level.blendWeights = c.blendWeights;
        level.lodBias = c.lodBias;
        // These two inputs are the same for each row and must end at their lower limits, 0 and 1.
        level.pixelLightCount = -4;
        level.streamingMipmapsRenderersPerFrame = 0;
        level.CheckConsistency();
        EXPECT_EQ(level.shadowCascades, c.cascadesAfter) << c.cascades;
        EXPECT_EQ(level.antiAliasing, c.antiAliasingAfter) << c.antiAliasing;
        EXPECT_EQ(level.blendWeights, c.blendWeightsAfter) << c.blendWeights;
        EXPECT_FLOAT_EQ(level.lodBias, c.lodBiasAfter) << c.lodBias;
        EXPECT_EQ(level.pixelLightCount, 0);
        EXPECT_EQ(level.streamingMipmapsRenderersPerFrame, 1);
    }
}

// Uses level 1, "Low", whose table row gives anisotropy 0, texture limit 0 and LOD bias 0.4.
// Setting the index applies the level, so no separate ApplySettings call is needed for the first
// set of expectations.
TEST_F(QualitySettingsTest, ApplyingPushesTheCurrentLevelToItsOwners)
{
    m_Settings->GetLevels()[1].maximumLODLevel = 0;
    // Above the level's own maximum of 0, so the logged 2 can only come from the stripped floor,
    // which applies in play mode.
    m_Settings->SetStrippedMaximumLODLevel(2);
    m_Settings->GetLevels()[1].streamingMipmapsMemoryBudget = 3.0f;
    m_Settings->SetCurrentIndex(1);
    EXPECT_EQ(s_Applied.anisoModes, std::vector<int>{0});
    EXPECT_EQ(s_Applied.textureLimits, std::vector<int>{0});
    ASSERT_EQ(s_Applied.lodBiases.size(), 1u);
    EXPECT_FLOAT_EQ(s_Applied.lodBiases[0], 0.4f);
    EXPECT_EQ(s_Applied.maximumLODs, std::vector<int>{2}) << "the stripped level is a floor";
    EXPECT_EQ(s_Applied.budgets, std::vector<uint64_t>{3u * 1024u * 1024u});
    EXPECT_EQ(s_Applied.renderersPerFrame, std::vector<int>{-1}) << "an unchanged count is not handed over";

    // The recorder does not update its held count when a value is pushed, so 64 is still compared
    // with 512 and is sent.
    m_Settings->GetLevels()[1].streamingMipmapsRenderersPerFrame = 64;
    m_Settings->ApplySettings();
    EXPECT_EQ(s_Applied.renderersPerFrame.back(), 64);
}

// The current level is "Ultra", index 5, so "Very High" at index 4 must keep its built-in 70.
TEST_F(QualitySettingsTest, ShadowDistanceSetterStoresNoNegativeValue)
{
    m_Settings->SetShadowDistance(-5.0f);
    EXPECT_EQ(m_Settings->GetShadowDistance(), 0.0f);
    m_Settings->SetShadowDistance(75.0f);
    EXPECT_EQ(m_Settings->GetShadowDistance(), 75.0f);
    EXPECT_EQ(m_Settings->GetLevels()[4].shadowDistance, 70.0f) << "only the current level changes";
}

TEST_F(QualitySettingsTest, StreamFormRoundTrips)
{
    m_Settings->GetLevels()[2].name = "Custom";
    m_Settings->GetLevels()[2].lodBias = 0.9f;
    // A seventh level shows that the stored length is used rather than the built-in count.
    m_Settings->GetLevels().push_back(GetBuiltinQualityLevel(0));
    m_Settings->SetStrippedMaximumLODLevel(3);
    m_Settings->SetCurrentIndex(2);
    dynamic_array<uint8_t> bytes;
    WriteObjectToBytes(*m_Settings, bytes, 0);

    QualitySettings* read = Make();
    // Make fills in the built-in levels; clearing them means that what is checked below must come
    // from the bytes.
    read->GetLevels().clear();
    ReadObjectFromBytes(*read, bytes, 0);
    ASSERT_EQ(read->GetLevelCount(), 7);
    EXPECT_EQ(read->GetCurrentIndex(), 2);
    EXPECT_EQ(read->GetLevels()[2].name, "Custom");
    EXPECT_FLOAT_EQ(read->GetLevels()[2].lodBias, 0.9f);
    EXPECT_EQ(read->GetLevels()[5].particleRaycastBudget, 4096);
    EXPECT_EQ(read->GetStrippedMaximumLODLevel(), 3);
}

TEST_F(QualitySettingsTest, VersionFourDataTakesTheOldMobileDefaultAndBuiltInNames)
{
    // Names unlike the built-in ones, so finding "Very Low" and "Ultra" later proves that the
    // upgrade replaced them.
    for (QualitySetting& level : m_Settings->GetLevels())
        level.name = "Renamed";
    m_Settings->SetCurrentIndex(4);
    dynamic_array<uint8_t> bytes;
    WriteObjectToBytes(*m_Settings, bytes, 0);
    TypeTree tree;
    BuildTypeTreeForObject(*m_Settings, tree, 0);
    // Just the root's version is lowered; bytes and fields stay in the current form. The old
    // default-quality fields are therefore absent, and the stored index 4 gives way to 2.
    tree.GetNode(tree.Root()).m_Version = 4;

    QualitySettings* read = Make();
    ASSERT_TRUE(ReadObjectChecked(*read, tree, bytes));
    EXPECT_EQ(read->GetCurrentIndex(), 2) << "no m_DefaultMobileQuality: Medium";
    ASSERT_EQ(read->GetLevelCount(), 6);
    EXPECT_EQ(read->GetLevels()[0].name, "Very Low");
    EXPECT_EQ(read->GetLevels()[5].name, "Ultra");

    // The same bytes read as version 5 keep index 4 and the custom names, which shows that the
    // version alone triggers the upgrade.
    tree.GetNode(tree.Root()).m_Version = 5;
    QualitySettings* current = Make();
    ASSERT_TRUE(ReadObjectChecked(*current, tree, bytes));
    EXPECT_EQ(current->GetCurrentIndex(), 4);
    EXPECT_EQ(current->GetLevels()[0].name, "Renamed");
}
}
