#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/BuiltinVectorSlots.h"
#include "Runtime/Camera/LightSetup.h"
#include "Runtime/Camera/RenderLoops/DeferredRenderLoopTestFixture.h"
#include "Runtime/Camera/ShadowMapCache.h"
#include "Runtime/Camera/ShadowedLights.h"
#include "Runtime/Graphics/Shadows/TestShadowRendering.h"
#include "Runtime/Interfaces/TestStereoVRDevice.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"

namespace
{
constexpr uint32_t kReceivesShadows = 1u << 8;

bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b) { return std::memcmp(a.GetPtr(), b.GetPtr(), sizeof(float) * 16) == 0; }

// The deferred path with shadows on: a quality level with all shadows, the test shadow
// rendering with a map and a screen-space texture to hand out, and the camera's cache.
class DeferredLightShadowsTest : public DeferredRenderLoopTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        DeferredRenderLoopTest::RegisterMoreTestClasses();
        RegisterQualitySettingsClass();
        RegisterBuildSettingsClass();
    }
    void SetUp() override
    {
        DeferredRenderLoopTest::SetUp();
        quality = MakeObject<QualitySettings>();
        quality->ResetToDefaults();
        quality->GetLevels()[size_t(quality->GetCurrentIndex())].shadows = 2;
        SetManagerInContext(kQualitySettings, quality);
        map = MakeObject<RenderTexture>();
        screen = MakeObject<RenderTexture>();
        rendering.shadowMap = map;
        rendering.screenSpace = screen;
        SetShadowRendering(&rendering);
        materials.onApply = [this](const ShaderPassContext& context, int pass) {
            if (materials.appliedPasses.back().material == shadingData && pass == 0)
                lightKeywords = {context.keywords.IsEnabled(kKeywordShadowsDepth), context.keywords.IsEnabled(kKeywordShadowsScreen)};
        };
    }
    void TearDown() override
    {
        cache.ReleaseAll();
        SetShadowRendering(nullptr);
        SetManagerInContext(kQualitySettings, nullptr);
        SetManagerInContext(kBuildSettings, nullptr);
        DeferredRenderLoopTest::TearDown();
    }
    // One G-buffer object and one forward-only object (receiving shadows when asked), lit
    // by one shadowed light of the type.
    RenderLoopContext& MakeShadowedScene(int lightType, bool leftoverReceives)
    {
        RenderLoopContext& context = MakeContext({MakeMaterial(0, true), MakeMaterial(1, false)});
        SharedCameraRenderData& shared = *context.sharedRenderData;
        shared.mainQueue.nodes[1].data.flags |= leftoverReceives ? kReceivesShadows : 0u;
        context.shadowDistance = 100.0f;
        context.shadowMapCache = &cache;
        shared.lights.hasMainLight = lightType == kLightDirectional ? 1 : 0;
        ActiveLight& light = AddLight(shared, lightType, false, false);
        light.shadowedLightIndex = 0;
        light.castsShadows = 1;
        light.light->shadowType = 1;
        light.light->instanceID = 42;
        rendering.casting.insert(light.light);
        return context;
    }

    QualitySettings* quality = nullptr;
    TestShadowRendering rendering;
    ShadowMapCache cache;
    RenderTexture* map = nullptr;
    RenderTexture* screen = nullptr;
    std::pair<bool, bool> lightKeywords; // SHADOWS_DEPTH, SHADOWS_SCREEN of the light's pass
};

// Where a deferred light's shadows come from and where its textures go: a map rendered
// now is kept in the camera's cache for forward leftovers that receive shadows (a mono
// camera's directional light keeps its screen-space shadows there instead), else it goes
// back after the light; a stereo camera always keeps the map and resolves its directional
// light to screen space each time, even from the cache; a cached map of a mono camera is
// sampled through its cascades.
TEST_F(DeferredLightShadowsTest, AShadowedLightsMapIsKeptForTheLeftoversOrGivenBackAfterTheLight)
{
    enum Kept { kNothing, kMap, kScreen };
    const struct
    {
        const char* name;
        int type;
        bool stereo, cached, leftoverReceives, tierCascades;
        int renders, collects, cascadeSetups;
        Kept kept;
        std::vector<int> released; // 0 the map, 1 the screen-space shadows
        bool screenKeyword;
    } cases[] = {
        {"sun, reused", kLightDirectional, false, false, true, true, 1, 1, 1, kScreen, {0}, true},
        {"sun, no receiving leftover", kLightDirectional, false, false, false, true, 1, 1, 1, kNothing, {0, 1}, true},
        {"sun, the tier has no cascades", kLightDirectional, false, false, true, false, 1, 1, 1, kNothing, {0, 1}, true},
        {"sun, from the cache", kLightDirectional, false, true, true, true, 0, 0, 1, kMap, {}, false},
        {"stereo sun", kLightDirectional, true, false, false, true, 1, 1, 1, kMap, {1}, true},
        {"stereo sun from the cache", kLightDirectional, true, true, false, true, 0, 1, 1, kMap, {1}, true},
        {"spot, reused", kLightSpot, false, false, true, true, 1, 0, 0, kMap, {}, false},
        {"spot, no receiving leftover", kLightSpot, false, false, false, true, 1, 0, 0, kNothing, {0}, false},
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<TestStereoVRDevice> vr = c.stereo ? std::make_unique<TestStereoVRDevice>() : nullptr;
        ASSERT_EQ(camera->GetStereoEnabled(), c.stereo) << c.name;
        settings->GetTierSettings(GetGraphicsCaps().activeTier).useCascadedShadowMaps = c.tierCascades;
        RenderLoopContext& context = MakeShadowedScene(c.type, c.leftoverReceives);
        cache.ReleaseAll();
        if (c.cached)
        {
            CachedShadowMap record;
            record.shadowMap = map;
            record.cascadeCount = 2;
            cache.Insert(record, 42);
        }
        rendering.renderCount = rendering.collectCount = rendering.cascadeSetupCount = 0;
        rendering.released.clear();
        lightKeywords = {false, false};
        dynamic_array<RenderObjectData> leftovers(kMemTempJobAlloc);
        GetRenderLoopPasses()->DoDeferredRenderLoop(context, context.opaque, leftovers);

        EXPECT_EQ(rendering.renderCount, c.renders) << c.name;
        EXPECT_EQ(rendering.collectCount, c.collects) << c.name;
        EXPECT_EQ(rendering.cascadeSetupCount, c.cascadeSetups) << c.name;
        const CachedShadowMap* kept = cache.Find(42);
        EXPECT_EQ(kept == nullptr ? nullptr : kept->shadowMap, c.kept == kMap ? static_cast<Texture*>(map) : c.kept == kScreen ? screen : nullptr) << c.name;
        std::vector<Texture*> released;
        for (const int texture : c.released)
            released.push_back(texture == 0 ? static_cast<Texture*>(map) : screen);
        EXPECT_EQ(rendering.released, released) << c.name;
        EXPECT_EQ(lightKeywords, std::make_pair(!c.screenKeyword, c.screenKeyword)) << c.name;
        // The cache's records are not the test's to give back.
        if (c.cached || c.kept != kNothing)
            cache = ShadowMapCache();
    }
}

// The sun's screen-space shadows are collected with what the collection reads set
// already: the map's first matrix and the cascade constants, the light's shadow strength,
// and the loop's pass context with the camera's depth the lights read.
TEST_F(DeferredLightShadowsTest, TheSunsShadowsAreCollectedWithItsMapsConstantsAndTheCamerasDepth)
{
    RenderLoopContext& context = MakeShadowedScene(kLightDirectional, false);
    ActiveLight& light = context.sharedRenderData->lights.lights.back();
    light.light->shadowStrength = 0.75f;
    const int32_t depthName = GetPropertyNameID("_CameraDepthTexture");
    const BuiltinVectorSlots& slots = GetBuiltinVectorSlots();
    ASSERT_GE(slots.worldToShadow0, 0);
    ASSERT_GE(slots.lightShadowData, 0);
    BuiltinShaderParams& builtins = device.GetBuiltinParams();
    builtins.matrices[slots.worldToShadow0].SetIdentity();
    std::memset(builtins.vectors[slots.lightShadowData], 0, sizeof(float) * 4);
    struct
    {
        int collects = 0, cascadeSetups = -1;
        Matrix4x4f worldToShadow0;
        float shadowStrength = 0.0f;
        uint32_t depth = 0;
    } seen;
    rendering.onCollect = [&](ShaderPassContext& passContext) {
        ++seen.collects;
        seen.cascadeSetups = rendering.cascadeSetupCount;
        seen.worldToShadow0 = builtins.matrices[slots.worldToShadow0];
        seen.shadowStrength = 1.0f - builtins.vectors[slots.lightShadowData][0];
        TexturePropertyValue value;
        if (FindTexturePropertyValue(passContext.properties, depthName, kShaderTexDimAny, value))
            seen.depth = value.textureID;
    };
    uint32_t lightPassDepth = 0;
    const auto logKeywords = materials.onApply;
    materials.onApply = [&](const ShaderPassContext& passContext, int pass) {
        logKeywords(passContext, pass);
        TexturePropertyValue value;
        if (materials.appliedPasses.back().material == shadingData && FindTexturePropertyValue(passContext.properties, depthName, kShaderTexDimAny, value))
            lightPassDepth = value.textureID;
    };
    Matrix4x4f expected;
    expected.SetTranslate(Vector3f(1, 2, 3));
    // The recording device keeps no depth texture of its own: the camera's context carries one.
    constexpr uint32_t kDepthTextureID = 7001;
    GetCameraPassContext().properties.SetTextureWithID(depthName, kDepthTextureID, 2, 0);
    dynamic_array<RenderObjectData> leftovers(kMemTempJobAlloc);
    GetRenderLoopPasses()->DoDeferredRenderLoop(context, context.opaque, leftovers);
    GetCameraPassContext().properties.ClearTextureID(kDepthTextureID);
    ASSERT_EQ(seen.collects, 1);
    EXPECT_EQ(seen.cascadeSetups, 1) << "the cascade constants are set before the collection";
    EXPECT_TRUE(SameMatrix(seen.worldToShadow0, expected));
    EXPECT_FLOAT_EQ(seen.shadowStrength, 0.75f);
    ASSERT_EQ(lightPassDepth, kDepthTextureID) << "the light pass reads the camera's depth";
    EXPECT_EQ(seen.depth, kDepthTextureID);
    EXPECT_EQ(lightKeywords, std::make_pair(false, true)) << "the light samples the screen-space shadows";
}

// Which lights may cast on the deferred path and whether their edges are soft: a build
// without local-light shadows draws spot and point lights unshadowed (no casters culled,
// no map rendered) but keeps the sun's; soft edges need the build's soft shadows, a device
// that allows them and a quality level with all shadows, else a soft light samples hard.
TEST_F(DeferredLightShadowsTest, TheBuildAndTheDeviceChooseWhichLightsCastAndHowSoftly)
{
    const struct
    {
        const char* name;
        int type;
        bool softBuilt, localBuilt, softUnsupported;
        int qualityShadows;
        bool renders;
        int mapKeyword; // the shadow keyword of the light's pass, -1 for none
        bool soft;
    } cases[] = {
        {"soft spot", kLightSpot, true, true, false, 2, true, kKeywordShadowsDepth, true},
        {"soft spot, build without soft shadows", kLightSpot, false, true, false, 2, true, kKeywordShadowsDepth, false},
        {"soft spot, device without soft shadows", kLightSpot, true, true, true, 2, true, kKeywordShadowsDepth, false},
        {"soft spot, hard shadows only", kLightSpot, true, true, false, 1, true, kKeywordShadowsDepth, false},
        {"soft point", kLightPoint, true, true, false, 2, true, kKeywordShadowsCube, true},
        {"spot, build without local-light shadows", kLightSpot, true, false, false, 2, false, -1, false},
        {"point, build without local-light shadows", kLightPoint, true, false, false, 2, false, -1, false},
        {"soft sun, build without local-light shadows", kLightDirectional, true, false, false, 2, true, kKeywordShadowsScreen, true},
        {"soft sun, build without soft shadows", kLightDirectional, false, true, false, 2, true, kKeywordShadowsScreen, false},
    };
    BuildSettings* build = MakeObject<BuildSettings>();
    build->ResetToDefaults();
    SetManagerInContext(kBuildSettings, build);
    QualitySetting& level = quality->GetLevels()[size_t(quality->GetCurrentIndex())];
    std::vector<int> keywords;
    materials.onApply = [&](const ShaderPassContext& context, int pass) {
        if (materials.appliedPasses.back().material != shadingData || pass != 0)
            return;
        keywords.clear();
        for (int keyword : {int(kKeywordShadowsDepth), int(kKeywordShadowsScreen), int(kKeywordShadowsCube), int(kKeywordShadowsSoft)})
            if (context.keywords.IsEnabled(keyword))
                keywords.push_back(keyword);
    };
    for (const auto& c : cases)
    {
        build->SetShadowsBuilt(true, c.softBuilt, c.localBuilt);
        GetGraphicsCaps().softShadowsUnsupported = c.softUnsupported;
        level.shadows = c.qualityShadows;
        RenderLoopContext& context = MakeShadowedScene(c.type, false);
        context.sharedRenderData->lights.lights.back().light->shadowType = 2;
        cache.ReleaseAll();
        rendering.cullCount = rendering.renderCount = 0;
        rendering.lastCollectShadowType = -1;
        keywords = {-2};
        dynamic_array<RenderObjectData> leftovers(kMemTempJobAlloc);
        GetRenderLoopPasses()->DoDeferredRenderLoop(context, context.opaque, leftovers);

        EXPECT_EQ(rendering.cullCount, c.renders ? 1 : 0) << c.name;
        EXPECT_EQ(rendering.renderCount, c.renders ? 1 : 0) << c.name;
        std::vector<int> expected;
        if (c.mapKeyword >= 0)
            expected.push_back(c.mapKeyword);
        if (c.soft)
            expected.push_back(kKeywordShadowsSoft);
        EXPECT_EQ(keywords, expected) << c.name;
        if (c.type == kLightDirectional)
        {
            EXPECT_EQ(rendering.lastCollectShadowType, c.soft ? 2 : 1) << c.name << ": the collection's shadow type";
        }
        cache = ShadowMapCache();
    }
    GetGraphicsCaps().softShadowsUnsupported = false;
}

// A map rendered for a spot or point light leaves its own cameras on the device; the
// light's volume is drawn with the view and projection the lighting had again, so that it
// covers the pixels the light reaches rather than where the map's last camera puts it.
TEST_F(DeferredLightShadowsTest, ALightsVolumeIsDrawnWithTheLightingsMatricesAfterItsMapRenders)
{
    for (const int type : {int(kLightSpot), int(kLightPoint)})
    {
        RenderLoopContext& context = MakeShadowedScene(type, false);
        cache.ReleaseAll();
        Matrix4x4f mapView, mapProjection;
        mapView.SetTranslate(Vector3f(5, 6, 7));
        mapProjection.SetOrtho(-1, 1, -1, 1, 0.1f, 3.0f);
        std::vector<Matrix4x4f> beforeMap, atLightPass;
        rendering.onRender = [&] {
            beforeMap = {device.GetViewMatrix(), device.GetProjectionMatrix()};
            device.SetViewMatrix(mapView);
            device.SetProjectionMatrix(mapProjection);
        };
        materials.onApply = [&](const ShaderPassContext&, int pass) {
            if (materials.appliedPasses.back().material == shadingData && pass == 0)
                atLightPass = {device.GetViewMatrix(), device.GetProjectionMatrix()};
        };
        dynamic_array<RenderObjectData> leftovers(kMemTempJobAlloc);
        GetRenderLoopPasses()->DoDeferredRenderLoop(context, context.opaque, leftovers);
        rendering.onRender = nullptr;
        ASSERT_EQ(beforeMap.size(), 2u) << type << ": the map was rendered";
        ASSERT_EQ(atLightPass.size(), 2u) << type;
        EXPECT_TRUE(SameMatrix(atLightPass[0], beforeMap[0])) << type << ": the view";
        EXPECT_TRUE(SameMatrix(atLightPass[1], beforeMap[1])) << type << ": the projection";
        cache = ShadowMapCache();
    }
}

// The light pre-pass shadows its lights as the deferred path does: a shadowed light's map
// renders before the light is drawn, the light buffer is bound again after it, and the
// light pass samples the map under the light's shadow keyword (the sun's screen-space
// shadows, a spot light's depth map, a point light's cube); a map nobody reuses goes back.
TEST_F(DeferredLightShadowsTest, TheLightPrePassRendersEachShadowedLightsMapBeforeTheLightAndSamplesIt)
{
    const struct
    {
        int type;
        int keyword;
    } cases[] = {{kLightDirectional, kKeywordShadowsScreen}, {kLightSpot, kKeywordShadowsDepth}, {kLightPoint, kKeywordShadowsCube}};
    for (const auto& c : cases)
    {
        RenderLoopContext& context = MakeContext({MakePrePassMaterial(0)});
        SharedCameraRenderData& shared = *context.sharedRenderData;
        context.shadowDistance = 100.0f;
        context.shadowMapCache = &cache;
        shared.lights.hasMainLight = c.type == kLightDirectional ? 1 : 0;
        ActiveLight& light = AddLight(shared, c.type, false, false);
        light.shadowedLightIndex = 0;
        light.castsShadows = 1;
        light.light->shadowType = 1;
        light.light->instanceID = 42;
        rendering.casting.insert(light.light);
        cache.ReleaseAll();
        rendering.renderCount = 0;
        rendering.released.clear();
        std::vector<std::string> order;
        rendering.onRender = [&] { order.push_back("map"); };
        const auto log = materials.onApply;
        materials.onApply = [&](const ShaderPassContext& passContext, int pass) {
            log(passContext, pass);
            if (materials.appliedPasses.back().material != legacyData)
                return;
            const RenderTexture* active = RenderTexture::GetActive();
            order.push_back("light pass " + std::to_string(pass) + (passContext.keywords.IsEnabled(c.keyword) ? " shadowed" : "") + " into " +
                            (active != nullptr ? active->GetName() : "nothing"));
        };
        dynamic_array<RenderObjectData> leftovers(kMemTempJobAlloc);
        GetRenderLoopPasses()->DoLegacyDeferredRenderLoop(context, context.opaque, leftovers);
        EXPECT_EQ(order, (std::vector<std::string>{"map", "light pass 0 shadowed into Light Buffer"})) << c.type;
        EXPECT_EQ(rendering.renderCount, 1) << c.type;
        EXPECT_FALSE(rendering.released.empty()) << c.type << ": no forward leftover reuses the map";
        materials.onApply = log;
        rendering.onRender = nullptr;
        cache = ShadowMapCache();
    }
}

// A shadowed sun that is not the main light is drawn among the other lights; its
// screen-space collection draws a full-screen quad under matrices of its own, and the spot
// light drawn after it still gets the lighting's view and projection for its volume.
TEST_F(DeferredLightShadowsTest, TheLightAfterASunsShadowCollectionIsDrawnWithTheLightingsMatrices)
{
    RenderLoopContext& context = MakeShadowedScene(kLightDirectional, false);
    SharedCameraRenderData& shared = *context.sharedRenderData;
    shared.lights.hasMainLight = 0;
    AddLight(shared, kLightSpot, false, false).shadowedLightIndex = -1;
    cache.ReleaseAll();
    std::vector<Matrix4x4f> beforeMap, atSpotPass;
    rendering.onRender = [&] {
        beforeMap = {device.GetViewMatrix(), device.GetProjectionMatrix()};
        Matrix4x4f mapProjection;
        mapProjection.SetOrtho(-1, 1, -1, 1, 0.1f, 3.0f);
        device.SetProjectionMatrix(mapProjection);
    };
    rendering.onCollect = [&](ShaderPassContext&) {
        Matrix4x4f quad;
        quad.SetOrtho(0, 1, 0, 1, -1, 100);
        device.SetProjectionMatrix(quad);
        device.SetViewMatrix(Matrix4x4f(Matrix4x4f::IdentityTag()));
    };
    materials.onApply = [&](const ShaderPassContext& passContext, int pass) {
        if (materials.appliedPasses.back().material == shadingData && pass == 0 && passContext.keywords.IsEnabled(kKeywordSpot))
            atSpotPass = {device.GetViewMatrix(), device.GetProjectionMatrix()};
    };
    dynamic_array<RenderObjectData> leftovers(kMemTempJobAlloc);
    GetRenderLoopPasses()->DoDeferredRenderLoop(context, context.opaque, leftovers);
    rendering.onRender = nullptr;
    rendering.onCollect = nullptr;
    ASSERT_EQ(rendering.collectCount, 1);
    ASSERT_EQ(beforeMap.size(), 2u) << "the sun's map was rendered";
    ASSERT_EQ(atSpotPass.size(), 2u) << "the spot light was drawn";
    EXPECT_TRUE(SameMatrix(atSpotPass[0], beforeMap[0])) << "the view";
    EXPECT_TRUE(SameMatrix(atSpotPass[1], beforeMap[1])) << "the projection";
}

// A stereo camera's map renders from the combined view of both eyes, and the camera gets
// its own matrices back afterwards.
TEST_F(DeferredLightShadowsTest, AStereoCamerasMapRendersFromTheCombinedViewOfBothEyes)
{
    TestStereoVRDevice vr;
    RenderLoopContext& context = MakeShadowedScene(kLightSpot, false);
    context.stereoCullingView.SetTranslate(Vector3f(0, 0, -7));
    context.stereoCullingProjection.SetOrtho(-3, 3, -3, 3, 0.5f, 50.0f);
    const Matrix4x4f view = camera->GetWorldToCameraMatrix(), projection = camera->GetProjectionMatrix();
    std::vector<Matrix4x4f> atRender;
    rendering.onRender = [&] {
        atRender.push_back(camera->GetWorldToCameraMatrix());
        atRender.push_back(camera->GetProjectionMatrix());
    };
    dynamic_array<RenderObjectData> leftovers(kMemTempJobAlloc);
    GetRenderLoopPasses()->DoDeferredRenderLoop(context, context.opaque, leftovers);
    ASSERT_EQ(atRender.size(), 2u);
    EXPECT_TRUE(SameMatrix(atRender[0], context.stereoCullingView));
    EXPECT_TRUE(SameMatrix(atRender[1], context.stereoCullingProjection));
    EXPECT_TRUE(SameMatrix(camera->GetWorldToCameraMatrix(), view));
    EXPECT_TRUE(SameMatrix(camera->GetProjectionMatrix(), projection));
    cache = ShadowMapCache();
}
// A map rendered for a light binds targets of its own: the device is told, right before,
// that the bound surfaces need not be kept for it. A map from the cache binds nothing.
TEST_F(DeferredLightShadowsTest, TheBoundSurfacesStartFreshRightBeforeALightsMapRenders)
{
    for (const bool cached : {false, true})
    {
        RenderLoopContext& context = MakeShadowedScene(kLightSpot, false);
        cache.ReleaseAll();
        if (cached)
        {
            CachedShadowMap record;
            record.shadowMap = map;
            cache.Insert(record, 42);
        }
        std::string lastCallBeforeRender;
        rendering.onRender = [&] { lastCallBeforeRender = device.Calls().empty() ? "" : device.Calls().back(); };
        device.ClearCalls();
        dynamic_array<RenderObjectData> leftovers(kMemTempJobAlloc);
        GetRenderLoopPasses()->DoDeferredRenderLoop(context, context.opaque, leftovers);
        const auto& calls = device.Calls();
        const long marks = std::count_if(calls.begin(), calls.end(), [](const char* call) { return std::string(call) == "MarkActiveTargetsClean"; });
        EXPECT_EQ(marks, cached ? 0 : 1) << cached;
        EXPECT_EQ(lastCallBeforeRender, cached ? "" : "MarkActiveTargetsClean") << cached;
        rendering.onRender = nullptr;
        cache = ShadowMapCache();
    }
}

} // namespace
