/*
 * Checks which lights keep shadows, when a shadow map is rendered or reused, and which constants
 * and keywords a draw samples with. TestShadowRendering takes the place of the shadow system: a
 * test lists casting lights and textures in it, then reads its counters. Forward tests that render
 * follow the order of a run: fill the entries, PrepareShadowedLights, PrepareForwardShadowMaps,
 * ReleaseForwardShadows. Cached records are found by instance ID, so runs sharing the fixture's
 * cache can reuse a map. The last test takes the deferred list through Build, Fill and Release.
 */
#include "Runtime/Camera/ShadowedLights.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Camera/BuiltinVectorSlots.h"
#include "Runtime/Camera/CameraRenderTestFixture.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/Camera/ShadowMapCache.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Shadows/TestShadowRendering.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/QualitySettings.h"

namespace
{
// Installs the test rendering for the length of one test and undoes the global state the tests
// change: the shadow rendering, the two managers and the soft-shadow capability.
class ShadowedLightsTest : public CameraRenderTest
{
protected:
    // The quality and build settings classes are registered on top of the base fixture's, because
    // the soft-shadow test creates an object of each.
    void RegisterMoreTestClasses() override
    {
        CameraRenderTest::RegisterMoreTestClasses();
        RegisterQualitySettingsClass();
        RegisterBuildSettingsClass();
    }
    // The base fixture goes first. The run state is then pointed at the fixture's own cull data
    // and cache, so a test only has to fill in lights.
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        SetShadowRendering(&rendering);
        shadows.cullData = &cullData;
        shadows.cache = &cache;
        cullData.shadowDistance = 50.0f;
        cullData.cameraFar = 100.0f;
    }
    void TearDown() override
    {
        // Released while the test rendering is still installed, because casters and temporary
        // textures are given back through it.
        ReleaseForwardShadows(shadows);
        SetShadowRendering(nullptr);
        // The managers live in a context outside the fixture, so a pointer left there would
        // outlast the test that set it.
        SetManagerInContext(kQualitySettings, nullptr);
        SetManagerInContext(kBuildSettings, nullptr);
        // The capabilities are global too. The soft-shadow test ends with a case that clears this
        // flag, but a failed assertion could leave a test earlier.
        GetGraphicsCaps().softShadowsUnsupported = false;
        for (SharedLightData* light : made)
            light->Release();
        CameraRenderTest::TearDown();
    }
    // The light data is recorded in made and released in TearDown. Entries keep a pointer to the
    // ActiveLight itself, so the caller must hold the returned value in a variable that outlives
    // the run. Tests that share a cache across lights need distinct instance IDs, since the
    // default is 1 for each.
    ActiveLight MakeLight(int type, int shadowType = 1, int32_t instanceID = 1)
    {
        SharedLightData* light = new SharedLightData();
        made.push_back(light);
        light->type = type;
        light->shadowType = shadowType;
        light->instanceID = instanceID;
        ActiveLight active;
        active.light = light;
        active.type = type;
        return active;
    }
    // Reads a constant back from the device's builtin parameters, which shows what a draw would
    // sample with rather than what a method returned.
    Vector4f Builtin(int slot) const
    {
        const float* v = device.GetBuiltinParams().vectors[slot];
        return Vector4f(v[0], v[1], v[2], v[3]);
    }

    // A light casts here only when its light data is in rendering.casting; one left out gets no
    // casters.
    TestShadowRendering rendering;
    ShadowCullData cullData;
    // Outlives the single run, so a second ForwardShadows pointed at it finds the records of the
    // first.
    ShadowMapCache cache;
    ForwardShadows shadows;
    // Holds what MakeLight created; TearDown releases each once.
    std::vector<SharedLightData*> made;
};

TEST_F(ShadowedLightsTest, AMainLightWithoutRecordOrCastersKeepsNoShadowsAndRendersNoMap)
{
    // This light is not put in rendering.casting, and the cache is empty, so neither source of
    // shadows is there.
    ActiveLight main = MakeLight(kLightDirectional);
    shadows.main.GrowReceivers(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    EXPECT_EQ(PrepareShadowedLights(shadows, &main), nullptr);
    // The casters were asked for once; the light is dropped because none came back, not because
    // the question was skipped.
    EXPECT_EQ(rendering.cullCount, 1);
    EXPECT_EQ(rendering.lastReceiverMin, Vector3f(-0.01f, -0.01f, -0.01f)) << "receivers widened by 0.01";
    EXPECT_EQ(rendering.lastReceiverMax, Vector3f(1.01f, 1.01f, 1.01f));
    // Preparing the maps after the main light was dropped must neither render nor leave an empty
    // record in the cache.
    PrepareForwardShadowMaps(shadows, nullptr, 0, passContext);
    EXPECT_EQ(rendering.renderCount, 0);
    EXPECT_TRUE(cache.IsEmpty());
}

TEST_F(ShadowedLightsTest, PointLightProjectionUsesTheShadowNearPlaneAndAFarOfRangeTimes101)
{
    ActiveLight point = MakeLight(kLightPoint);
    point.light->range = 5.0f;
    point.light->shadowNearPlane = 0.2f;
    TestTexture* map = MakeTexture(1024, 512);
    // Called directly, without an entry or a rendered map: the texture's size and the light's
    // fields are enough to derive the constants.
    ASSERT_TRUE(SetupShadowSamplingParams(shadows, point, map, Matrix4x4f(Matrix4x4f::IdentityTag()), passContext));
    // The far plane is 5 * 1.01 = 5.05, so x is 5.05 / (0.2 - 5.05), about -1.041, and y is 5.05 *
    // 0.2 / -4.85, about -0.208.
    const float farPlane = 5.05f, nearPlane = 0.2f;
    const Vector4f projection = Builtin(GetBuiltinVectorSlots().lightProjectionParams);
    EXPECT_FLOAT_EQ(projection.x, farPlane / (nearPlane - farPlane));
    EXPECT_FLOAT_EQ(projection.y, farPlane * nearPlane / (nearPlane - farPlane));
    EXPECT_FLOAT_EQ(projection.z, 0.05f) << "the light's shadow bias";
    EXPECT_FLOAT_EQ(projection.w, 0.97f);
    EXPECT_FLOAT_EQ(Builtin(GetBuiltinVectorSlots().lightPositionRange).w, 0.2f);

    // 1024 x 512: half-texel offsets of 1/2048 across and 1/1024 up.
    const int offsets = GetBuiltinVectorSlots().shadowOffsets0;
    // The four slots follow each other from shadowOffsets0, one per corner of the texel. Half a
    // texel is 0.5 / 1024 = 1/2048 in x and 0.5 / 512 = 1/1024 in y.
    EXPECT_EQ(Builtin(offsets + 0), Vector4f(-1.0f / 2048, -1.0f / 1024, 0, 0));
    EXPECT_EQ(Builtin(offsets + 1), Vector4f(1.0f / 2048, -1.0f / 1024, 0, 0));
    EXPECT_EQ(Builtin(offsets + 2), Vector4f(-1.0f / 2048, 1.0f / 1024, 0, 0));
    EXPECT_EQ(Builtin(offsets + 3), Vector4f(1.0f / 2048, 1.0f / 1024, 0, 0));
    // Compares two slots with each other, so it holds them equal without fixing their values.
    EXPECT_EQ(Builtin(GetBuiltinVectorSlots().lightShadowData), Builtin(GetBuiltinVectorSlots().lightmapFade));
    EXPECT_FALSE(SetupShadowSamplingParams(shadows, point, nullptr, Matrix4x4f(Matrix4x4f::IdentityTag()), passContext));
}

TEST_F(ShadowedLightsTest, ASecondCameraReusesTheCachedRecord)
{
    // Instance ID 7 is what ties the two runs together through the cache.
    ActiveLight spot = MakeLight(kLightSpot, 1, 7);
    rendering.casting.insert(spot.light);
    rendering.shadowMap = MakeTexture(256, 256);
    ShadowedLightEntry& entry = shadows.additional.emplace_back();
    entry.light = &spot;
    PrepareShadowedLights(shadows, nullptr);
    PrepareForwardShadowMaps(shadows, nullptr, 0, passContext);
    EXPECT_EQ(rendering.renderCount, 1);
    EXPECT_EQ(cache.GetSize(), 1u);
    EXPECT_EQ(shadows.additional[0].shadowTexture, rendering.shadowMap);
    // Ending the first run gives back its casters but must leave the cached record for the second.
    ReleaseForwardShadows(shadows);

    // A fresh run state that shares only the cull data and the cache with the first; its entry
    // starts without texture or matrix.
    ForwardShadows second;
    second.cullData = &cullData;
    second.cache = &cache;
    second.additional.emplace_back().light = &spot;
    PrepareShadowedLights(second, nullptr);
    PrepareForwardShadowMaps(second, nullptr, 0, passContext);
    EXPECT_EQ(rendering.renderCount, 1) << "the map is not rendered again";
    EXPECT_EQ(second.additional[0].shadowTexture, rendering.shadowMap);
    // A new entry starts with the identity matrix, whose element (0, 3) is 0, so a 1 here proves
    // the matrix came along with the texture.
    EXPECT_EQ(second.additional[0].worldToShadow.Get(0, 3), 1.0f);
    ReleaseForwardShadows(second);
    EXPECT_EQ(rendering.liveCasterData, 0) << "caster data dropped at the end of each run";
}

TEST_F(ShadowedLightsTest, ACascadeMapSwappedForTheScreenSpaceTextureIsGivenBack)
{
    // The shadows are collected on the screen only on the cascaded path, so the active tier has to
    // have it on.
    if (GraphicsSettings* settings = GetGraphicsSettings())
        settings->GetTierSettings(GetGraphicsCaps().activeTier).useCascadedShadowMaps = true;
    ActiveLight sun = MakeLight(kLightDirectional, 2, 3);
    rendering.casting.insert(sun.light);
    rendering.shadowMap = MakeTexture(512, 512);
    rendering.screenSpace = MakeTexture(100, 100);
    // The light is in rendering.casting, so it has casters and stays the main light.
    ASSERT_EQ(PrepareShadowedLights(shadows, &sun), &sun);
    PrepareForwardShadowMaps(shadows, nullptr, 0, passContext);
    EXPECT_EQ(rendering.collectCount, 1);
    EXPECT_EQ(shadows.main.shadowTexture, rendering.screenSpace);
    ASSERT_EQ(rendering.released.size(), 1u);
    EXPECT_EQ(rendering.released[0], rendering.shadowMap) << "the cascade map is released, not leaked";
    // The record of instance ID 3 must hold the screen-space texture. Had it kept the cascade map,
    // a later run would sample a texture already given back.
    const CachedShadowMap* record = cache.Find(3);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->shadowMap, rendering.screenSpace);
}

// Soft edges need the build's shadows and soft shadows, a device that allows them and a
// quality level with all shadows over a distance; otherwise a soft light's draws sample
// its map hard.
TEST_F(ShadowedLightsTest, ASoftLightDrawsSoftOnlyWhereTheBuildTheDeviceAndTheQualityLevelAllowIt)
{
    // The first row allows everything and each later row changes one condition, so a failure
    // points at the condition that was ignored.
    const struct
    {
        const char* name;
        bool shadowsBuilt, softBuilt, softUnsupported;
        int qualityShadows;
        float distance;
        bool soft;
    } cases[] = {
        {"everything allows it", true, true, false, 2, 50.0f, true},
        {"a build without soft shadows", true, false, false, 2, 50.0f, false},
        {"a build without shadows", false, true, false, 2, 50.0f, false},
        {"a device without soft shadows", true, true, true, 2, 50.0f, false},
        {"hard shadows only", true, true, false, 1, 50.0f, false},
        {"no shadow distance", true, true, false, 2, 0.0f, false},
    };
    QualitySettings* quality = MakeObject<QualitySettings>();
    quality->ResetToDefaults();
    SetManagerInContext(kQualitySettings, quality);
    BuildSettings* build = MakeObject<BuildSettings>();
    build->ResetToDefaults();
    SetManagerInContext(kBuildSettings, build);
    // A reference into the quality settings, so the values each case writes are the ones the next
    // run reads.
    QualitySetting& level = quality->GetLevels()[size_t(quality->GetCurrentIndex())];
    // Shadow type 2 marks the light soft; the keyword test shows that type together with soft
    // enabling SHADOWS_SOFT.
    ActiveLight spot = MakeLight(kLightSpot, 2, 7);
    rendering.casting.insert(spot.light);
    rendering.shadowMap = MakeTexture(256, 256);
    for (const auto& c : cases)
    {
        build->SetShadowsBuilt(c.shadowsBuilt, c.softBuilt, true);
        GetGraphicsCaps().softShadowsUnsupported = c.softUnsupported;
        level.shadows = c.qualityShadows;
        level.shadowDistance = c.distance;
        // This run is given no cache, so no case can pick up a map recorded by the one before it.
        ForwardShadows run;
        run.cullData = &cullData;
        run.additional.emplace_back().light = &spot;
        PrepareShadowedLights(run, nullptr);
        PrepareForwardShadowMaps(run, nullptr, 0, passContext);
        EXPECT_EQ(run.soft, c.soft) << c.name;
        ShadowDrawState state;
        state.passContext = &passContext;
        state.shadows = &run;
        SetupLightShadowForDraw(state, spot, run.additional[0], false);
        // The depth keyword must be on in each case: losing soft edges must not cost the light its
        // shadows.
        EXPECT_TRUE(passContext.keywords.IsEnabled(kKeywordShadowsDepth)) << c.name;
        EXPECT_EQ(passContext.keywords.IsEnabled(kKeywordShadowsSoft), c.soft) << c.name;
        ReleaseForwardShadows(run);
    }
}

TEST_F(ShadowedLightsTest, KeywordsByLightTypeShadowTypeAndProjection)
{
    // SHADOWS_SPLIT_SPHERES appears for the directional light with projection 1 but not for spot
    // or point lights with the same projection, nor for the directional light with projection 0.
    const struct
    {
        int lightType, shadowType, projection;
        bool screen, soft;
        std::vector<int> enabled;
    } cases[] = {
        {kLightSpot, 1, 1, false, false, {kKeywordShadowsDepth}},
        {kLightPoint, 2, 1, false, true, {kKeywordShadowsCube, kKeywordShadowsSoft}},
        {kLightPoint, 2, 1, false, false, {kKeywordShadowsCube}},
        {kLightDirectional, 1, 1, true, false, {kKeywordShadowsScreen, kKeywordShadowsSplitSpheres}},
        {kLightDirectional, 1, 0, false, false, {kKeywordShadowsDepth}},
    };
    for (const auto& c : cases)
    {
        ShaderKeywordSet keywords;
        // Enabled beforehand and listed in no row, so the loop below also proves that
        // SetShadowKeywords clears keywords left by an earlier draw.
        keywords.Enable(kKeywordShadowsSingleCascade);
        SetShadowKeywords(keywords, c.lightType, c.shadowType, c.projection, c.screen, c.soft);
        // Walks the whole range from 5 to 10, so a keyword that should be off fails the test as
        // much as a missing one.
        for (int keyword = kKeywordShadowsDepth; keyword <= kKeywordShadowsSingleCascade; ++keyword)
            EXPECT_EQ(keywords.IsEnabled(keyword), std::find(c.enabled.begin(), c.enabled.end(), keyword) != c.enabled.end())
                << "light " << c.lightType << " keyword " << keyword;
    }
}
} // namespace

TEST_F(ShadowedLightsTest, TheDeferredListTakesTheMainLightAndTheOtherOnScreenLights)
{
    ActiveLights lights;
    // Each row after the main light covers one path: a spot light that needs casters, a point
    // light off the screen, a point light without a shadowed-light index, and a spot light with a
    // cached record.
    const struct
    {
        int type;
        int32_t instanceID;
        uint8_t onScreen;
        int32_t shadowedIndex;
    } made[] = {{kLightDirectional, 1, 1, 0}, {kLightSpot, 2, 1, 1}, {kLightPoint, 3, 0, 2}, {kLightPoint, 4, 1, -1}, {kLightSpot, 5, 1, 3}};
    for (const auto& m : made)
    {
        ActiveLight& active = lights.Append();
        active.light = new SharedLightData();
        active.light->type = m.type;
        active.light->instanceID = m.instanceID;
        active.type = m.type;
        active.onScreen = m.onScreen;
        active.shadowedLightIndex = m.shadowedIndex;
        // All five lights could cast, so missing casters below come from the rules of Build and
        // Fill.
        rendering.casting.insert(active.light);
    }
    lights.hasMainLight = 1;
    TestTexture* cachedMap = MakeTexture(64, 64);
    CachedShadowMap record;
    record.shadowMap = cachedMap;
    // Stored under instance ID 5, that of the last spot light.
    cache.Insert(record, 5);

    ShadowedLightList list;
    list.Build(lights);
    EXPECT_EQ(list.main.light, &lights.lights[0]);
    // Five lights less the main one and the off-screen one leave three, in their original order.
    ASSERT_EQ(list.entries.size(), 3u) << "the off-screen point light has no entry";
    EXPECT_EQ(list.entries[0].light, &lights.lights[1]);
    EXPECT_EQ(list.entries[1].light, &lights.lights[3]);
    EXPECT_EQ(list.entries[2].light, &lights.lights[4]);

    const Vector3f receiverMin(0, 0, 0), receiverMax(1, 1, 1);
    ShadowedLightList::Fill(list.main, lights.lights[0], &cullData, &cache, true, receiverMin, receiverMax);
    for (ShadowedLightListEntry& entry : list.entries)
        ShadowedLightList::Fill(entry, *entry.light, &cullData, &cache, true, receiverMin, receiverMax);
    EXPECT_NE(list.main.casters, nullptr);
    EXPECT_NE(list.entries[0].casters, nullptr);
    EXPECT_EQ(list.entries[1].casters, nullptr) << "no shadowed-light index: no casters";
    EXPECT_EQ(list.entries[2].cached, cache.Find(5)) << "a cached light takes its record";
    EXPECT_EQ(list.entries[2].casters, nullptr);
    // Two culls: the main light, whose index 0 counts as a valid one, and the first spot light.
    // The cached light and the one with index -1 ask for none.
    EXPECT_EQ(rendering.cullCount, 2);
    EXPECT_EQ(rendering.lastReceiverMax, receiverMax) << "the given receiver bounds, not widened";

    // The same spot light that got casters above, so only the shadowsOn argument differs.
    ShadowedLightListEntry shadowsOff;
    ShadowedLightList::Fill(shadowsOff, lights.lights[1], &cullData, &cache, false, receiverMin, receiverMax);
    EXPECT_EQ(shadowsOff.casters, nullptr) << "the quality level's shadows are off";

    // Called by hand so that the cleared list and the caster count can be checked; the destructor
    // calls it once more on the empty list.
    list.Release();
    EXPECT_TRUE(list.entries.empty());
    EXPECT_EQ(list.main.light, nullptr);
    EXPECT_EQ(rendering.liveCasterData, 0);
    cache.ReleaseAll();
}
