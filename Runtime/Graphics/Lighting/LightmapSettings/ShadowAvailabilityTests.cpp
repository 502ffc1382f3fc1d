/*
 * Checks each shadow query by starting from a state in which shadows work and then taking away one
 * condition at a time. The fixture resets the global device caps around each test, and
 * InstallManagers puts default build and quality managers in the context slots. Tests then change
 * the caps or the returned quality level directly and ask again.
 */
#include "Runtime/Graphics/Lighting/LightmapSettings/ShadowAvailability.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/QualitySettings.h"

namespace
{
class ShadowAvailabilityTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterBuildSettingsClass();
        RegisterQualitySettingsClass();
    }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // The caps are one global object that the tests write to, so they are reset here and again
        // in TearDown to keep one test's changes from reaching the next.
        ResetGraphicsCaps();
    }
    void TearDown() override
    {
        // Emptied before the base teardown, so that the slots stop pointing at this test's
        // managers first.
        SetManagerInContext(kBuildSettings, nullptr);
        SetManagerInContext(kQualitySettings, nullptr);
        ResetGraphicsCaps();
        ObjectModelTest::TearDown();
    }
    // Build and quality managers in their slots; the current level's shadows as given.
    QualitySetting& InstallManagers(int shadows, float distance)
    {
        BuildSettings* build = NewObject<BuildSettings>();
        build->ResetToDefaults();
        SetManagerInContext(kBuildSettings, build);
        QualitySettings* quality = NewObject<QualitySettings>();
        quality->ResetToDefaults();
        SetManagerInContext(kQualitySettings, quality);
        // The reference points into the installed manager, so what a test later writes to the
        // level is seen by the next ShadowsEnabled call.
        QualitySetting& level = quality->GetLevels()[size_t(quality->GetCurrentIndex())];
        level.shadows = shadows;
        level.shadowDistance = distance;
        return level;
    }
};

TEST_F(ShadowAvailabilityTest, TheSystemSupportsShadowsOnlyWithBothShadowCapsAndRenderTextures)
{
    struct Case { bool maps, comparison; int renderTextures; bool expected; };
    // Every row after the first drops a single requirement, which shows that each is needed on its
    // own.
    const Case cases[] = {
        {true, true, 1, true},
        {false, true, 1, false},
        {true, false, 1, false},
        {true, true, 0, false},
    };
    for (const Case& c : cases)
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasShadowMaps = c.maps;
        caps.hasShadowComparisonSampling = c.comparison;
        caps.renderTextureSupport = c.renderTextures;
        EXPECT_EQ(c.expected, SystemSupportsShadows()) << c.maps << c.comparison << c.renderTextures;
    }
}

TEST_F(ShadowAvailabilityTest, ShadowsNeedTheBuildTheDeviceAndTheQualityLevelAndADistanceWhenAsked)
{
    // Must come before InstallManagers, while both slots are still empty.
    EXPECT_FALSE(ShadowsEnabled(false)) << "no managers loaded";
    QualitySetting& level = InstallManagers(2, 40.0f);
    EXPECT_TRUE(ShadowsEnabled(true));

    level.shadowDistance = 0.0f;
    EXPECT_FALSE(ShadowsEnabled(true)) << "a positive distance is required";
    EXPECT_TRUE(ShadowsEnabled(false));

    level.shadows = 0;
    EXPECT_FALSE(ShadowsEnabled(false)) << "disabled on the quality level";

    // Shadows are turned back on so that only the missing comparison sampling can make the result
    // false.
    level.shadows = 1;
    GetGraphicsCaps().hasShadowComparisonSampling = false;
    EXPECT_FALSE(ShadowsEnabled(false)) << "the device cannot sample shadow maps";
}

TEST_F(ShadowAvailabilityTest, SoftShadowsNeedBothBuildFlagsSoftQualityADistanceAndADeviceThatAllowsThem)
{
    struct Case { bool shadows, soft; int quality; float distance; bool ruledOut, expected; };
    const Case cases[] = {
        {true, true, 2, 10.0f, false, true},
        {false, true, 2, 10.0f, false, false},
        {true, false, 2, 10.0f, false, false},
        {true, true, 1, 10.0f, false, false},
        {true, true, 2, 0.0f, false, false},
        {true, true, 2, 10.0f, true, false},
    };
    for (const Case& c : cases)
    {
        // Set for every row, because the cap is global and would otherwise carry over from the row
        // before.
        GetGraphicsCaps().softShadowsUnsupported = c.ruledOut;
        EXPECT_EQ(c.expected, SoftShadowsEnabled(c.shadows, c.soft, c.quality, c.distance))
            << c.shadows << c.soft << " quality " << c.quality << " distance " << c.distance << " ruled out " << c.ruledOut;
    }
}
} // namespace
