/*
 * Tests the shadow map set-up from its arithmetic up to complete headers. Table-driven cases check
 * cascade boundaries, map sizes, formats and the empty-bounds rule against changed global graphics
 * caps, which the fixtures reset afterwards. The last fixture builds a cull result with one
 * shadowed light and two extra casters, then calls PrepareShadowMap with and without a job system.
 * Live header counts and light reference counts show whether any references are left over. Results
 * of the projection are read only after its fence has been synced.
 */
#include "Runtime/Graphics/Shadows/ShadowSetup.h"

#include <gtest/gtest.h>

#include <limits>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/CameraRenderTestFixture.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Shadows/ShadowTestSupport.h"
#include "Runtime/Misc/QualitySettings.h"

namespace
{
constexpr float kInf = std::numeric_limits<float>::infinity();

// Every case except the four and two cascade ones has a different reason for falling back to a
// single cascade, and all of those must give identical arrays.
TEST(ShadowSetup, CascadeSplitsFollowTheLightTheCameraAndTheTier)
{
    struct Case
    {
        const char* what;
        int lightType;
        bool orthographic;
        bool cascadesEnabled;
        int cascades;
        int expectedCount;
        // Five values are one more than the largest cascade count. The padding past the last
        // cascade is compared as well, so both arrays must be filled completely.
        float distances[5];
        float fractions[5];
    };
    // The boundaries follow near + (distance - near) * fraction: 0.3 + 149.7 * 0.067 = 10.3299 and
    // 0.3 + 149.7 * 0.467 = 70.2099. With two cascades the middle one is 0.3 + 149.7 / 3 = 50.2.
    const Case cases[] = {
        {"four cascades", kLightDirectional, false, true, 4, 4, {0.3f, 10.3299f, 30.24f, 70.2099f, 150.0f}, {0.0f, 0.067f, 0.2f, 0.467f, 1.0f}},
        {"one cascade", kLightDirectional, false, true, 1, 1, {0.3f, 150.0f, 151.5f, 153.015f, 154.54515f}, {0.0f, 1.0f, 1.01f, 1.0201f, 1.030301f}},
        {"orthographic camera", kLightDirectional, true, true, 4, 1, {0.3f, 150.0f, 151.5f, 153.015f, 154.54515f}, {0.0f, 1.0f, 1.01f, 1.0201f, 1.030301f}},
        {"tier without cascades", kLightDirectional, false, false, 4, 1, {0.3f, 150.0f, 151.5f, 153.015f, 154.54515f}, {0.0f, 1.0f, 1.01f, 1.0201f, 1.030301f}},
        {"spot light", kLightSpot, false, true, 4, 1, {0.3f, 150.0f, 151.5f, 153.015f, 154.54515f}, {0.0f, 1.0f, 1.01f, 1.0201f, 1.030301f}},
        {"two cascades", kLightDirectional, false, true, 2, 2, {0.3f, 50.2f, 150.0f, 151.5f, 153.015f}, {0.0f, 1.0f / 3.0f, 1.0f, 1.01f, 1.0201f}},
    };
    for (const Case& c : cases)
    {
        ShadowCascadeSettings settings;
        settings.lightType = c.lightType;
        settings.orthographic = c.orthographic;
        settings.cascadesEnabled = c.cascadesEnabled;
        settings.cascades = c.cascades;
        // Slightly different from the struct's defaults of 1/15 and 7/15, and by more than the
        // tolerance, so using the defaults instead of the given splits would fail.
        settings.split4 = Vector3f(0.067f, 0.2f, 0.467f);
        settings.split2 = 1.0f / 3.0f;
        settings.nearClip = 0.3f;
        settings.shadowDistance = 150.0f;
        float distances[5], fractions[5];
        EXPECT_EQ(ComputeShadowCascadeSplits(settings, distances, fractions), c.expectedCount) << c.what;
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_NEAR(distances[i], c.distances[i], 1e-3f) << c.what << " distance " << i;
            EXPECT_NEAR(fractions[i], c.fractions[i], 1e-5f) << c.what << " fraction " << i;
        }
    }
}

// Sets up a roomy device, from which single cases take away memory or texture size.
class ShadowMapSizeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The caps are global, so each test starts from the defaults instead of what an earlier
        // one left.
        ResetGraphicsCaps();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.maxRenderTextureSize = 16384;
        caps.maxCubeMapSize = 16384;
        // Above the 480 MB at which the larger map sizes begin. Cases with 256 fall below it.
        caps.videoMemoryMB = 1024.0f;
    }
    void TearDown() override { ResetGraphicsCaps(); }
};

TEST_F(ShadowMapSizeTest, SizesComeFromTheCameraTheProjectedSizeOrTheCustomResolution)
{
    struct Case
    {
        const char* what;
        int type;
        float pixelWidth, pixelHeight;
        Vector2f projected;
        // The shift is 3 minus the resolution level, so level 3 in the case names is shift 0 and
        // level 2 is shift 1.
        int shift;
        // Values of zero or less mean that no custom resolution is set; the table uses -1.
        int custom;
        float videoMemory;
        int renderTextureCap;
        int expected;
    };
    // For the directional cases 1334 * 3.8 rounds up to 8192; shift 1 makes that 4096, still above
    // the 2048 allowed at that level. The tiny camera gives 4 * 3.8 = 15, rounded up to 16 and
    // raised to the directional minimum of 32. The point light covering 0.01 of 100 pixels ends at
    // the minimum of 16.
    const Case cases[] = {
        {"directional, level 3: 8192 limited", kLightDirectional, 1334, 750, Vector2f(0, 0), 0, -1, 1024, 16384, 4096},
        {"directional, level 2", kLightDirectional, 1334, 750, Vector2f(0, 0), 1, -1, 1024, 16384, 2048},
        {"directional, little video memory", kLightDirectional, 1334, 750, Vector2f(0, 0), 0, -1, 256, 16384, 2048},
        {"directional, tiny camera", kLightDirectional, 4, 4, Vector2f(0, 0), 0, -1, 1024, 16384, 32},
        {"spot, custom 3000", kLightSpot, 100, 100, Vector2f(0.5f, 0.5f), 0, 3000, 1024, 16384, 4096},
        {"spot, custom 3000 over the device cap", kLightSpot, 100, 100, Vector2f(0.5f, 0.5f), 0, 3000, 1024, 2048, 2048},
        {"spot, custom 8", kLightSpot, 100, 100, Vector2f(0.5f, 0.5f), 0, 8, 1024, 16384, 16},
        {"spot, projected", kLightSpot, 1024, 768, Vector2f(0.1f, 0.05f), 0, -1, 1024, 16384, 256},
        {"point, projected 0.1 x 0.05", kLightPoint, 1024, 768, Vector2f(0.1f, 0.05f), 0, -1, 1024, 16384, 128},
        {"point, shifted", kLightPoint, 1024, 768, Vector2f(0.1f, 0.05f), 1, -1, 1024, 16384, 64},
        {"point, whole screen", kLightPoint, 2048, 2048, Vector2f(1, 1), 0, -1, 1024, 16384, 1024},
        {"point, whole screen, little memory", kLightPoint, 2048, 2048, Vector2f(1, 1), 0, -1, 256, 16384, 512},
        {"point, hardly on screen", kLightPoint, 100, 100, Vector2f(0.01f, 0.01f), 0, -1, 1024, 16384, 16},
        {"area light", kLightRectangle, 1024, 768, Vector2f(1, 1), 0, -1, 1024, 16384, 128},
    };
    for (const Case& c : cases)
    {
        // Written for every case, because a value set by the case before would otherwise stay in
        // the global caps.
        GetGraphicsCaps().videoMemoryMB = c.videoMemory;
        GetGraphicsCaps().maxRenderTextureSize = c.renderTextureCap;
        ShadowCullData camera;
        camera.viewportPixelWidth = c.pixelWidth;
        camera.viewportPixelHeight = c.pixelHeight;
        EXPECT_EQ(CalculateShadowMapSize(camera, c.type, c.projected, c.shift, c.custom), c.expected) << c.what;
    }
}

// Runs each branch of ChooseShadowMapFormat, including the three ways in which a point light ends
// up without a map.
TEST_F(ShadowMapSizeTest, FormatsFollowTheDevice)
{
    struct Case
    {
        const char* what;
        int type;
        int cascades;
        bool pointShadows, nativeCube, colorCube, comparison;
        // At most one of the four cube formats can be rendered per case, so each fallback is
        // reached with the earlier ones ruled out.
        GraphicsFormat renderable; // -1: none of the cube formats renders
        bool shadowMapRenders;
        bool ok;
        // Format, cube flag and height are not compared in rows expecting failure, so their values
        // there have no meaning.
        int format;
        bool cube;
        uint32_t height;
    };
    // The unrenderable colour cube case makes 49 available on purpose: the light still gets no
    // map, as the colour branch does not fall through to the half float format. The native cube
    // passes with -1, since that branch asks for no format support.
    const Case cases[] = {
        {"directional, native", kLightDirectional, 1, true, false, false, true, -1, true, true, kShadowMapFormatNative, false, 512},
        {"directional, plain depth", kLightDirectional, 1, true, false, false, false, -1, true, true, kShadowMapFormatDepth, false, 512},
        {"two cascades: half as high", kLightDirectional, 2, true, false, false, true, -1, true, true, kShadowMapFormatNative, false, 256},
        {"directional, shadow-map format not renderable", kLightDirectional, 1, true, false, false, true, -1, false, true, kShadowMapFormatDepth, false, 512},
        {"point without point shadows", kLightPoint, 1, false, true, false, true, -1, true, false, 0, false, 512},
        {"point, native cube", kLightPoint, 1, true, true, false, true, -1, true, true, kShadowMapFormatNative, true, 512},
        {"point, colour cube", kLightPoint, 1, true, false, true, true, 8, true, true, kShadowMapFormatColor, true, 512},
        {"point, colour cube not renderable", kLightPoint, 1, true, false, true, true, 49, true, false, 0, false, 512},
        {"point, half float", kLightPoint, 1, true, false, false, true, 49, true, true, kShadowMapFormatRHalf, true, 512},
        {"point, two halves", kLightPoint, 1, true, false, false, true, 50, true, true, kShadowMapFormatRGHalf, true, 512},
        {"point, float", kLightPoint, 1, true, false, false, true, 45, true, true, kShadowMapFormatRFloat, true, 512},
        {"point, no cube format", kLightPoint, 1, true, false, false, true, -1, true, false, 0, false, 512},
    };
    for (const Case& c : cases)
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasPointLightShadows = c.pointShadows;
        caps.hasNativeCubeShadowMaps = c.nativeCube;
        caps.prefersColorCubeShadowMaps = c.colorCube;
        caps.hasShadowComparisonSampling = c.comparison;
        // Each format has a bit mask of usages, and just the render bit matters here. Clearing the
        // other formats removes what the previous case had set.
        for (GraphicsFormat format : {8, 45, 49, 50})
            caps.formatUsage[format] = format == c.renderable ? (1u << kUsageRender) : 0u;
        caps.formatUsage[GetGraphicsFormatForRenderTextureFormat(kShadowMapFormatNative, false)] = c.shadowMapRenders ? (1u << kUsageRender) : 0u;
        // A header on the stack without light or cull results is enough, because the function
        // works on the header's own fields and the global caps.
        ShadowMapJobHeader header(nullptr, nullptr, ShadowCullData(), MinMaxAABB());
        header.lightType = c.type;
        header.cascadeCount = c.cascades;
        // Starting square makes the halving visible: 256 can only come from the two-cascade rule.
        header.width = header.height = 512;
        ASSERT_EQ(ChooseShadowMapFormat(header), c.ok) << c.what;
        if (!c.ok)
            continue;
        EXPECT_EQ(header.textureFormat, c.format) << c.what;
        EXPECT_EQ(header.cube, c.cube) << c.what;
        EXPECT_EQ(header.height, c.height) << c.what;
    }
}

// A minimum corner of all +infinity or a maximum corner of all -infinity is enough to make bounds
// empty. One infinite component is not, even when the maximum then lies below the minimum on that
// axis.
TEST(ShadowSetup, BoundsAreEmptyOnlyWhenAWholeCornerIsInfinite)
{
    struct Case
    {
        Vector3f min, max;
        bool empty;
    };
    const Case cases[] = {
        {Vector3f(kInf, kInf, kInf), Vector3f(-kInf, -kInf, -kInf), true},
        {Vector3f(kInf, kInf, kInf), Vector3f(1, 1, 1), true},
        {Vector3f(0, 0, 0), Vector3f(-kInf, -kInf, -kInf), true},
        {Vector3f(kInf, 0, 0), Vector3f(1, 1, 1), false},
        {Vector3f(0, 0, kInf), Vector3f(1, 1, -kInf), false},
        {Vector3f(0, 0, 0), Vector3f(1, 1, 1), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsShadowBoundsEmpty(MinMaxAABB(c.min, c.max)), c.empty) << c.min.x << " " << c.max.x;
}

// A camera cull with one shadowed light whose only casters are extra ones (terrain
// patches): the set-up needs no renderer nodes for them.
class PrepareShadowMapTest : public CameraRenderTest
{
protected:
    // The quality settings class has to be registered before SetUp can create an object of it.
    void RegisterMoreTestClasses() override
    {
        CameraRenderTest::RegisterMoreTestClasses();
        RegisterQualitySettingsClass();
    }
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        ResetGraphicsCaps();
        // Sizes up to 4096 are allowed, far more than the 128 that the spot light in these tests
        // needs.
        GetGraphicsCaps().maxRenderTextureSize = 4096;
        GetGraphicsCaps().maxCubeMapSize = 4096;
        quality = NewObject<QualitySettings>();
        quality->ResetToDefaults();
        // PrepareShadowMap finds both settings objects through global accessors and not through
        // parameters, so they are installed as managers.
        SetManagerInContext(kQualitySettings, quality);
        settings = NewObject<GraphicsSettings>();
        SetManagerInContext(kGraphicsSettings, settings);
        results.shadowCullData = NuvroNew<ShadowCullData>(kMemTempJobAlloc, MakeShadowTestCamera(Vector3f(0, 1, 0), 60, 0.3f, 100, 50));
        // The only record, at index 0, which is the shadowedLightIndex that MakeActive stores.
        std::unique_ptr<ShadowedLightCulling>& record = results.shadowedLights.emplace_back(new ShadowedLightCulling());
        record->activeLightIndex = 0;
        patchBounds[0] = AABB(Vector3f(0, 0, -5), Vector3f(1, 1, 1));
        patchBounds[1] = AABB(Vector3f(3, 0, -5), Vector3f(1, 1, 1));
        // List 5 is the extra caster list, the last one. It gets bounds but no nodes, and the
        // other lists stay empty, so the render node queue remains empty too.
        record->parameters.renderers[5].bounds = patchBounds;
        record->parameters.renderers[5].count = 2;
        // Room for two indices is reserved once; MakeActive then changes the contents and the
        // count for each light.
        AllocateIndexList(record->casters[5], 2);
        // Taken at the end of the set-up, so later comparisons count just the headers a test
        // creates.
        baseline = ShadowMapJobHeader::GetLiveCount();
    }
    void TearDown() override
    {
        // The lists were allocated by hand in SetUp and are freed by hand, before the base fixture
        // is torn down.
        for (auto& record : results.shadowedLights)
            for (CullIndexList& list : record->casters)
                FreeIndexList(list);
        // The managers are taken out of the global context so that later code does not find
        // objects belonging to this test.
        SetManagerInContext(kQualitySettings, nullptr);
        SetManagerInContext(kGraphicsSettings, nullptr);
        for (SharedLightData* light : lights)
            light->Release();
        ResetGraphicsCaps();
        CameraRenderTest::TearDown();
    }
    // Makes a light that PrepareShadowMap accepts and writes the shared caster list. A later call
    // overwrites that list, so headers from earlier calls should be finished with it by then.
    ActiveLight MakeActive(int type, bool withCasters)
    {
        SharedLightData* light = MakeShadowTestLight(type, Vector3f(0, 5, 0));
        lights.push_back(light);
        // Level 3 gives a resolution shift of 0, so the projected size is not reduced, whatever
        // the quality level says.
        light->shadowResolution = 3;
        ActiveLight active;
        active.light = light;
        active.type = type;
        active.shadowedLightIndex = 0;
        // Half the viewport in each direction. On a 100 pixel screen a spot light gets 2 * 50 =
        // 100, rounded up to 128.
        active.screenRects[0] = Rectf(0, 0, 0.5f, 0.5f);
        IndexList& list = results.shadowedLights[0]->casters[5].list;
        // The indices are written in both cases, as the buffer always holds two. The count alone
        // decides whether the light has casters.
        list.count = withCasters ? 2 : 0;
        list.indices[0] = 0;
        list.indices[1] = 1;
        return active;
    }

    QualitySettings* quality = nullptr;
    GraphicsSettings* settings = nullptr;
    CullResults results;
    AABB patchBounds[2];
    std::vector<SharedLightData*> lights;
    int baseline = 0;
    const MinMaxAABB receivers = MinMaxAABB(Vector3f(-10, -1, -20), Vector3f(10, 1, 0));
};

TEST_F(PrepareShadowMapTest, LightsWithoutAMapLeaveNothingBehind)
{
    struct Case
    {
        const char* what;
        int type;
        bool casters;
        bool pointShadows;
        MinMaxAABB bounds;
    };
    // The cases leave at different depths: empty bounds before a header exists, missing casters
    // once the node queue is found to have no work, and the point light when no format can be
    // chosen. The later two have to free a header.
    const Case cases[] = {
        {"empty bounds", kLightDirectional, true, true, MinMaxAABB()},
        {"no casters", kLightDirectional, false, true, receivers},
        {"point light without point shadows", kLightPoint, true, false, receivers},
    };
    for (const Case& c : cases)
    {
        GetGraphicsCaps().hasPointLightShadows = c.pointShadows;
        const ActiveLight active = MakeActive(c.type, c.casters);
        // Read after the light is created, so it includes the fixture's own reference. An
        // unchanged count afterwards shows that the header gave back whatever it took.
        const int lightReferences = active.light->refCount.load();
        EXPECT_EQ(PrepareShadowMap(results, active, c.bounds), nullptr) << c.what;
        EXPECT_EQ(ShadowMapJobHeader::GetLiveCount(), baseline) << c.what << ": the header and its arrays are freed";
        EXPECT_EQ(active.light->refCount.load(), lightReferences) << c.what << ": the light reference is dropped";
    }
}

TEST_F(PrepareShadowMapTest, ExtraCastersAloneGetAMapWithTheTiersDepthFormat)
{
    for (bool prefer32 : {false, true})
    {
        // The setting is changed on the active tier, the one the set-up reads. Just the depth
        // format may differ between the two rounds.
        settings->GetTierSettings(GetGraphicsCaps().activeTier).prefer32BitShadowMaps = prefer32;
        ShadowMapJobHeader* header = PrepareShadowMap(results, MakeActive(kLightSpot, true), receivers);
        ASSERT_NE(header, nullptr);
        // The pass lists checked below are written by the projection, so its fence comes first.
        // This also works if the projection ran directly because no job system exists.
        header->projectionFence.Sync();
        EXPECT_EQ(header->depthFormat, prefer32 ? 2 : 1);
        EXPECT_EQ(header->extraCasterCount, 2);
        EXPECT_EQ(header->casterCount, 2);
        EXPECT_EQ(header->width, 128u) << "a spot light over half the 100-pixel screen: nextPow2(2 x 50)";
        // Asserted because the next line reads the first pass.
        ASSERT_EQ(header->passExtraCount, 1) << "a spot light's one pass";
        EXPECT_EQ(header->passExtraCasters[0].size(), 2u) << "takes every extra caster";
        // The fixture does not track headers, so the test gives up the caller's reference itself
        // before the final count.
        header->Release();
    }
    EXPECT_EQ(ShadowMapJobHeader::GetLiveCount(), baseline);
}
TEST_F(PrepareShadowMapTest, TheProjectionRunsAsAJobAndTheJobsLetGoOfTheHeader)
{
    // Without worker threads a job has to be run by a thread that waits for it; with two it may
    // run at the same time as this test. Both must leave the same result.
    for (int workers : {0, 2})
    {
        // The override is set before the job system starts, which is when the number of workers
        // matters.
        SetJobWorkerCountOverride(workers);
        InitJobSystem();
        ShadowMapJobHeader* header = PrepareShadowMap(results, MakeActive(kLightSpot, true), receivers);
        ASSERT_NE(header, nullptr);
        // Reading passExtraCount before this would race with the projection.
        header->projectionFence.Sync();
        EXPECT_EQ(header->passExtraCount, 1) << workers << " workers: the projection ran";
        ReleaseShadowMapJobHeader(header);
        // Back at the baseline only if the job has dropped its reference as well as the caller.
        EXPECT_EQ(ShadowMapJobHeader::GetLiveCount(), baseline) << workers << " workers";
        // A light the loop lets go of before its map is rendered.
        ReleaseShadowMapJobHeader(PrepareShadowMap(results, MakeActive(kLightSpot, true), receivers));
        // This round has no sync of its own before the release. The count must still be back at
        // once, so the job's reference has to be gone by the time the release call returns.
        EXPECT_EQ(ShadowMapJobHeader::GetLiveCount(), baseline) << workers << " workers, released at once";
        // The job system is taken down within the loop, so the next round starts a fresh one with
        // its own worker count and later tests find none running.
        ShutdownJobSystem();
        CleanupJobSystem();
        // Gives up the fixed worker count, which would otherwise carry over to other tests in the
        // same process.
        SetJobWorkerCountOverride(-1);
    }
}
} // namespace
