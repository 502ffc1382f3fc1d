/*
 * Checks shadow map rendering by recording what reaches a logging device. The fixture swaps in
 * that device and a texture pool, builds lights and headers, and runs the projection job directly,
 * so a test can call RenderShadowMap at once. Command buffers that set 1 x 1 viewports leave marks
 * in the same log as the passes' viewports, which makes the order of events visible. Other tests
 * check job splitting and bias values as plain functions, or draw a terrain patch to observe
 * keywords and constants at draw time.
 */
#include "Runtime/Graphics/Shadows/ShadowMapRendering.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/CameraRenderTestFixture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/CommandBuffer/CommandBufferCommands.h"
#include "Runtime/Graphics/CommandBuffer/CommandBufferEventLists.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Shadows/ShadowProjection.h"
#include "Runtime/Graphics/Shadows/ShadowTestSupport.h"
#include "Runtime/Graphics/RenderScene/TestTerrainManager.h"

namespace
{
// Marks in the viewport log: a light command buffer of event e and tag t sets a 1 x 1
// viewport at (e, t).
struct EventMark
{
    // Stored as the x and y of the recorded rectangle; the size of 1 x 1 is what sets a mark apart
    // from a real viewport.
    int event, tag;
    bool operator==(const EventMark& other) const = default;
};

// Owns the headers and lights that tests create through its helpers and releases them in TearDown.
// Textures and command-buffer lists are not tracked, so a test gives those back itself.
class ShadowMapRenderingTest : public CameraRenderTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        CameraRenderTest::RegisterMoreTestClasses();
        RegisterRenderTextureClass();
    }
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        // RenderShadowMap fetches the device through the global getter, so the logging device has
        // to be installed there.
        SetGfxDevice(&logging);
        // The reset comes first, as it would undo the sizes and format usages set below.
        ResetGraphicsCaps();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.maxRenderTextureSize = 4096;
        caps.maxCubeMapSize = 4096;
        for (uint32_t& usage : caps.formatUsage)
            usage = (1u << kUsageSample) | (1u << kUsageLinear) | (1u << kUsageRender) | (1u << 8);
        SetRenderBufferManager(&pool);
    }
    void TearDown() override
    {
        // Headers refer to their lights, so they are released before them.
        for (ShadowMapJobHeader* header : headers)
            header->Release();
        for (SharedLightData* light : lights)
            light->Release();
        // Unbinds the last map before the pool is emptied, so no destroyed texture remains the
        // active target.
        RenderTexture::SetActive(nullptr);
        pool.Cleanup();
        SetRenderBufferManager(nullptr);
        ResetGraphicsCaps();
        // The base fixture gets its own device back before its teardown runs.
        SetGfxDevice(&device);
        CameraRenderTest::TearDown();
    }
    // A projected header of the light with one extra caster box (no render nodes).
    ShadowMapJobHeader* Projected(SharedLightData* light, int size, int cascades)
    {
        // Settings are filled in before ShadowProjectionJob runs, as the job turns them into
        // splits, faces or a spot camera. A test that wants to alter a result, such as a split's
        // validity, changes the header after this call.
        ShadowMapJobHeader* header = MakeShadowTestHeader(light, camera, receivers, size, cascades);
        headers.push_back(header);
        // The header points at fixture members instead of copies. They outlive it, because
        // TearDown releases the headers while the fixture still exists.
        header->extraCasterIndices = &extraIndex;
        header->extraCasterCount = 1;
        header->extraCasterBounds = &caster;
        header->extraCasterBoundsCount = 1;
        header->projectionMode = 1;
        header->sphereFitProjection = header->camera.projection;
        header->sphereFitCameraToWorld = header->camera.cameraToWorld;
        ShadowProjectionJob(*header);
        return header;
    }
    SharedLightData* Light(int type, const Vector3f& position = Vector3f(0, 10, 0))
    {
        SharedLightData* light = MakeShadowTestLight(type, position);
        lights.push_back(light);
        // Gives point lights a reciprocal range of 1 / 20, which the keyword test compares
        // against.
        light->range = 20;
        return light;
    }
    // One buffer per (event, mask) that leaves its mark when it runs.
    static void Mark(SharedLightData& light, int event, uint32_t mask, int tag)
    {
        // The list is created on the first mark. The test that adds marks must call Delete on the
        // light to free it.
        if (light.commandBuffers.lists == nullptr)
            light.commandBuffers.lists = new CommandBufferEventLists(kLightEventCount);
        RenderingCommandBuffer* buffer = new RenderingCommandBuffer();
        buffer->AddCommand(kCmdSetViewport, CmdRect{event, tag, 1, 1});
        light.commandBuffers.lists->Add(event, *buffer, mask);
        // Drops the local reference after Add, which leaves the buffer to the list.
        buffer->Release();
    }
    // Clears the pointer too, since the light itself lives on until TearDown and must not keep a
    // dangling list.
    static void Delete(SharedLightData& light)
    {
        delete light.commandBuffers.lists;
        light.commandBuffers.lists = nullptr;
    }
    // The viewport log with event marks and viewports told apart.
    std::vector<EventMark> Marks() const
    {
        // Keeps the log's order, so the result shows in which sequence the events ran.
        std::vector<EventMark> out;
        for (const ShadowLoggingDevice::ViewportEntry& entry : logging.viewports)
            if (entry.rect.width == 1 && entry.rect.height == 1)
                out.push_back({entry.rect.x, entry.rect.y});
        return out;
    }
    // The viewports the passes set (neither marks nor the whole map a binding sets).
    std::vector<RectInt> PassViewports(int mapSize) const
    {
        // Filters on width alone. A lone cascade is as wide as the map and would be dropped, so
        // this helper suits atlases with several cells.
        std::vector<RectInt> out;
        for (const ShadowLoggingDevice::ViewportEntry& entry : logging.viewports)
            if (entry.rect.width != 1 && entry.rect.width != mapSize)
                out.push_back(entry.rect);
        return out;
    }

    // Installs a terrain manager whose shadow pass draws one patch over the caster box, of
    // a material whose shader has a shadow caster pass; the culling results carry the
    // terrain records. Returns the patch's material.
    SharedMaterialData* InstallShadowPatch(TestTerrainManager& terrains, CullResults& results)
    {
        SetITerrainManager(&terrains);
        // Owned by the test from here on; UninstallShadowPatch deletes it.
        SharedMaterialData* patchMaterial = new SharedMaterialData();
        // A made-up address that serves as the key under which the test material system finds the
        // shader's passes.
        Shader* patchShader = reinterpret_cast<Shader*>(uintptr_t(0x6000));
        materials.loopShaders[patchShader] = TestLoopShader::Forward({8});
        materials.loopMaterials[patchMaterial].shader = patchShader;
        terrains.shadowPatchMaterial = patchMaterial;
        terrains.shadowPatchBounds = {caster};
        // Stands in for real records: terrain casters are skipped when this pointer is null, so it
        // needs an address.
        alignas(8) static char s_Records[8];
        results.terrainRecords = reinterpret_cast<TerrainCullRecords*>(s_Records);
        return patchMaterial;
    }
    void UninstallShadowPatch(CullResults& results, SharedMaterialData* patchMaterial)
    {
        // Both pointers are cleared before the material goes, and the global must not outlive the
        // manager, which is a local of the test.
        results.terrainRecords = nullptr;
        SetITerrainManager(nullptr);
        delete patchMaterial;
    }

    ShadowLoggingDevice logging;
    RenderBufferManager pool;
    std::vector<ShadowMapJobHeader*> headers;
    std::vector<SharedLightData*> lights;
    // Looks at the receivers from just above the ground, with planes at 0.3 and 100.
    const ShadowCullData camera = MakeShadowTestCamera(Vector3f(0, 1, 0), 60, 0.3f, 100, 50);
    const MinMaxAABB receivers = MinMaxAABB(Vector3f(-10, -1, -40), Vector3f(10, 1, 0));
    AABB caster = AABB(Vector3f(0, 0, -5), Vector3f(1, 1, 1));
    int32_t extraIndex = 0;
    // Passed to each render of a test, so keywords enabled in one case carry over to the next
    // unless they are reset.
    ShaderPassContext context;
};

// Follows a four-cascade render from the first event to the last and checks both the cells and the
// order of the marks.
TEST_F(ShadowMapRenderingTest, FourCascadesDrawTheirCellsInSplitOrderWithTheirMasks)
{
    SharedLightData* light = Light(kLightDirectional);
    Mark(*light, kShadowEventBeforeMap, 960, 0);
    Mark(*light, kShadowEventAfterMap, 960, 0);
    // 1024 shares no bit with 960, so tag 99 must not show up among the marks.
    Mark(*light, kShadowEventBeforeMap, 1024, 99);
    for (int s = 0; s < 4; ++s)
    {
        Mark(*light, kShadowEventBeforePass, 64u << s, s);
        Mark(*light, kShadowEventAfterPass, 64u << s, s);
    }
    ShadowMapJobHeader* header = Projected(light, 2048, 4);
    RenderTexture* map = RenderShadowMap(*header, context, 0);
    ASSERT_NE(map, nullptr);
    EXPECT_STREQ(map->GetName(), "Shadowmap");
    const std::vector<RectInt> viewports = PassViewports(2048);
    // A 2048 map holds 2 x 2 cells of 1024, filled along the first row before the second.
    const RectInt expected[4] = {{0, 0, 1024, 1024}, {1024, 0, 1024, 1024}, {0, 1024, 1024, 1024}, {1024, 1024, 1024, 1024}};
    ASSERT_EQ(viewports.size(), 4u);
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(viewports[size_t(s)], expected[s]) << "split " << s;
    EXPECT_TRUE(logging.scissors.empty()) << "several cascades use no scissor";
    const std::vector<EventMark> marks = Marks();
    // Event 0 opens the map, then events 4 and 5 enclose each split with its own tag, and event 1
    // closes it. A pass mask that reached a wrong cascade would add pairs here.
    const std::vector<EventMark> expectedMarks = {{0, 0}, {4, 0}, {5, 0}, {4, 1}, {5, 1}, {4, 2}, {5, 2}, {4, 3}, {5, 3}, {1, 0}};
    EXPECT_EQ(marks, expectedMarks);
    pool.ReleaseTempBuffer(map);
    Delete(*light);
}

// A one-cascade map fills the texture, so its scissor is the map less one texel per side: 1024 - 2
// = 1022.
TEST_F(ShadowMapRenderingTest, ASingleCascadeIsScissoredOneTexelInside)
{
    ShadowMapJobHeader* header = Projected(Light(kLightDirectional), 1024, 1);
    RenderTexture* map = RenderShadowMap(*header, context, 0);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(logging.scissors.size(), 1u);
    EXPECT_EQ(logging.scissors[0], (RectInt{1, 1, 1022, 1022}));
    EXPECT_FALSE(logging.IsScissorEnabled()) << "removed after the pass";
    pool.ReleaseTempBuffer(map);
}

TEST_F(ShadowMapRenderingTest, InvalidSplitsKeepTheirPlaceInTheAtlas)
{
    ShadowMapJobHeader* header = Projected(Light(kLightDirectional), 2048, 4);
    // Set after the projection job, which would otherwise write the split again.
    header->splits[1].valid = false;
    RenderTexture* map = RenderShadowMap(*header, context, 0);
    ASSERT_NE(map, nullptr);
    const std::vector<RectInt> viewports = PassViewports(2048);
    ASSERT_EQ(viewports.size(), 3u);
    // Three viewports remain, so index 1 now belongs to split 2. Had the cells closed up, it would
    // read {1024, 0, 1024, 1024}.
    EXPECT_EQ(viewports[1], (RectInt{0, 1024, 1024, 1024})) << "split 2 stays in its own cell";
    pool.ReleaseTempBuffer(map);
}

// Covers the event order over the six faces and the winding, which is on for the passes and off
// once the map is done.
TEST_F(ShadowMapRenderingTest, APointLightRendersSixFacesWithTheWindingFlipped)
{
    SharedLightData* light = Light(kLightPoint, Vector3f(0, 0, -5));
    Mark(*light, kShadowEventBeforeMap, 63, 0);
    Mark(*light, kShadowEventAfterMap, 63, 0);
    // Bit 64 belongs to the first cascade and lies outside the cube's 63, so this buffer must stay
    // silent.
    Mark(*light, kShadowEventBeforeMap, 64, 99);
    for (int f = 0; f < 6; ++f)
    {
        Mark(*light, kShadowEventBeforePass, 1u << f, f);
        Mark(*light, kShadowEventAfterPass, 1u << f, f);
    }
    ShadowMapJobHeader* header = Projected(light, 256, 1);
    // The helper leaves the header's target settings as they are, so the cube and its distance
    // format are chosen by hand.
    header->cube = true;
    header->textureFormat = kShadowMapFormatRHalf;
    RenderTexture* map = RenderShadowMap(*header, context, 0);
    ASSERT_NE(map, nullptr);
    std::vector<EventMark> expected = {{0, 0}};
    for (int f = 0; f < 6; ++f)
    {
        expected.push_back({4, f});
        expected.push_back({5, f});
    }
    expected.push_back({1, 0});
    EXPECT_EQ(Marks(), expected);
    for (const ShadowLoggingDevice::ViewportEntry& entry : logging.viewports)
    {
        // Looks just at marks of events 4 and 5. The after-map mark is left out because the
        // winding has been restored by then.
        const bool passMark = entry.rect.width == 1 && (entry.rect.x == 4 || entry.rect.x == 5);
        EXPECT_TRUE(!passMark || entry.userFlip) << "faces flip the winding";
    }
    EXPECT_FALSE(logging.GetUserFlipWinding()) << "restored";
    pool.ReleaseTempBuffer(map);
    Delete(*light);
}

// Walks through the four combinations of doubling and reversed depth with one input bias of 0.05.
TEST_F(ShadowMapRenderingTest, ASpotLightsBiasIsDoubledAndFlippedForReversedDepth)
{
    struct Case
    {
        bool doubles, reversed;
        float expected;
    };
    const Case cases[] = {{false, false, 0.05f}, {true, false, 0.1f}, {true, true, -0.1f}, {false, true, -0.05f}};
    for (const Case& c : cases)
    {
        GetGraphicsCaps().doublesShadowBias = c.doubles;
        SharedLightData* light = Light(kLightSpot);
        light->shadowBias = 0.05f;
        // The before-pass event runs after the bias is written, so its mark captures the value the
        // casters will use.
        Mark(*light, kShadowEventBeforePass, 1024, 7);
        ShadowMapJobHeader* header = Projected(light, 512, 1);
        header->reversedDepth = c.reversed;
        // Marks of the previous case would otherwise be counted in the check for a single mark
        // below.
        logging.viewports.clear();
        RenderTexture* map = RenderShadowMap(*header, context, 0);
        ASSERT_NE(map, nullptr);
        ASSERT_EQ(Marks().size(), 1u) << "event 4 runs once, with mask 1024";
        EXPECT_NEAR(logging.viewports.back().shadowBias.x, c.expected, 1e-6f);
        pool.ReleaseTempBuffer(map);
        Delete(*light);
    }
}

// Tries both ways to end without a map: no pool to ask, and a pool whose texture cannot be
// created. The second must also return the buffer it took.
TEST_F(ShadowMapRenderingTest, WithoutATextureNothingIsHeld)
{
    ShadowMapJobHeader* header = Projected(Light(kLightDirectional), 1024, 1);
    SetRenderBufferManager(nullptr);
    EXPECT_EQ(RenderShadowMap(*header, context, 0), nullptr) << "no pool";
    SetRenderBufferManager(&pool);
    // Lets the pool hand out a buffer and then makes its creation fail, which reaches the path
    // that releases it.
    logging.SetFailSurfacePlatforms(true);
    EXPECT_EQ(RenderShadowMap(*header, context, 0), nullptr) << "the texture cannot be created";
    logging.SetFailSurfacePlatforms(false);
    EXPECT_EQ(pool.GetInUseTextureCount(), 0u) << "the failed texture went back to the pool";
}

TEST_F(ShadowMapRenderingTest, CasterRangesAreSpreadOverJobs)
{
    struct Case
    {
        int ranges, maxJobs;
        std::vector<int> shares;
    };
    // The block limit decides some rows and the job limit others: 129 ranges need two blocks and
    // split into 64 and 65, while 1000 would need eight but are capped at two jobs. 128 still fit
    // one job, and 0 gives none.
    const Case cases[] = {
        {300, 4, {100, 100, 100}}, {129, 4, {64, 65}}, {128, 4, {128}}, {10, 4, {10}}, {1000, 2, {500, 500}}, {0, 4, {}}, {700, 8, {116, 116, 116, 116, 116, 120}},
    };
    for (const Case& c : cases)
    {
        int shares[16] = {};
        const int jobs = SplitShadowCasterJobs(c.ranges, c.maxJobs, shares, 16);
        ASSERT_EQ(jobs, int(c.shares.size())) << c.ranges;
        for (int j = 0; j < jobs; ++j)
            EXPECT_EQ(shares[j], c.shares[size_t(j)]) << c.ranges << " job " << j;
    }
}

// Checks that the shares reach the device as one run with several jobs, rather than one run per
// share.
TEST_F(ShadowMapRenderingTest, APassRunsOneDrawingRunWithItsJobs)
{
    // 300 casters without materials: they are spread over jobs but draw nothing.
    ShadowMapJobHeader* header = Projected(Light(kLightSpot), 512, 1);
    // The ranges below refer to nodes 0 to 299, so the queue needs that many entries even though
    // none of them draws.
    header->queue.nodes.resize(300);
    header->queue.filledCount = 300;
    for (int i = 0; i < 300; ++i)
    {
        header->casterEntries.push_back(ShadowCasterEntry());
        // Each range covers one entry, from i up to but not including i + 1, which makes 300
        // ranges in total.
        header->casterRanges.push_back(ShadowCasterRange{i, i, i + 1});
        header->rangePassMasks.push_back(1);
    }
    // Four jobs are allowed, so the expected three come from the range count and not from this
    // limit.
    logging.parallelJobs = 4;
    RenderTexture* map = RenderShadowMap(*header, context, 0);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(logging.jobCounts, std::vector<int>{3}) << "ceil(300 / 128) jobs in the spot light's one pass";
    pool.ReleaseTempBuffer(map);
}

TEST(ShadowBias, CascadesScaleTheNormalBiasByTheirTexelsAndSoftShadows)
{
    struct Case
    {
        bool soft;
        float texelX, texelY;
        float expectedZ;
    };
    // The z values follow from a normal bias of 0.4: 0.4 * 3.65 * 0.05 = 0.073 with soft shadows
    // and 0.4 * 0.05 = 0.02 without. The last row has the larger texel in y, giving 0.4 * 0.03 =
    // 0.012.
    const Case cases[] = {{true, 0.05f, 0.04f, 0.073f}, {false, 0.05f, 0.04f, 0.02f}, {false, 0.01f, 0.03f, 0.012f}};
    for (const Case& c : cases)
    {
        ShadowMapJobHeader header(nullptr, nullptr, ShadowCullData(), MinMaxAABB());
        header.bias = 0.05f;
        header.normalBias = 0.4f;
        ShadowSplit split;
        split.texelSizeX = c.texelX;
        split.texelSizeY = c.texelY;
        // The depth scale is negative, so the negated product in x comes out positive.
        const Vector4f bias = ComputeCascadeShadowBias(header, split, -0.02f, c.soft);
        EXPECT_NEAR(bias.z, c.expectedZ, 1e-6f) << c.soft;
        EXPECT_NEAR(bias.x, 0.001f, 1e-7f) << "-(bias x projection depth term)";
        EXPECT_EQ(bias.y, 1.0f);
    }
}
// Checks the stereo mode and the caller's keyword at the moment a pass begins, and again after the
// map is done.
TEST_F(ShadowMapRenderingTest, SinglePassStereoIsOffWhileTheMapRenders)
{
    // Mode 1 and 2 keywords are cleared for the map; mode 3's is set again afterwards.
    struct Case
    {
        int mode;
        int keyword;
        bool clearedDuringMap;
    };
    const Case cases[] = {{1, 27, true}, {2, 29, true}, {3, 30, false}};
    for (const Case& c : cases)
    {
        logging.SetSinglePassStereo(c.mode);
        // A mode the device did not take up cannot be tested, so that row is passed over.
        if (logging.GetSinglePassStereo() != c.mode)
            continue;
        SharedLightData* light = Light(kLightSpot);
        ShadowMapJobHeader* header = Projected(light, 256, 1);
        context.keywords.Enable(c.keyword);
        int modeDuringPass = -1;
        bool keywordDuringPass = true;
        // Runs for every viewport, including the one set when the map is bound. The before-pass
        // mark comes last, so its values are the ones that remain.
        logging.onViewport = [&] {
            modeDuringPass = logging.GetSinglePassStereo();
            keywordDuringPass = context.keywords.IsEnabled(c.keyword);
        };
        Mark(*light, kShadowEventBeforePass, 1024, 0);
        RenderTexture* map = RenderShadowMap(*header, context, 0);
        // The callback captures locals of this iteration by reference, so it must be gone before
        // they are.
        logging.onViewport = nullptr;
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(modeDuringPass, 0) << "mode " << c.mode;
        // This reads the caller's context. For mode 3 the keyword stays on there, as it is removed
        // in the pass's private copy.
        EXPECT_EQ(keywordDuringPass, !c.clearedDuringMap) << "mode " << c.mode;
        EXPECT_EQ(logging.GetSinglePassStereo(), c.mode) << "restored";
        EXPECT_TRUE(context.keywords.IsEnabled(c.keyword)) << "restored";
        pool.ReleaseTempBuffer(map);
        Delete(*light);
        // Leaves the device without stereo for the next case and for teardown.
        logging.SetSinglePassStereo(0);
    }
}
// Follows one terrain patch from the request to the draw: caster index, queue node, caster range
// and applied material pass.
TEST_F(ShadowMapRenderingTest, TheTerrainsPatchesOfAPassAreDrawnAsNodesOfTheMap)
{
    TestTerrainManager terrains;
    CullResults results;
    SharedMaterialData* patchMaterial = InstallShadowPatch(terrains, results);

    ShadowMapJobHeader* header = Projected(Light(kLightSpot), 256, 1);
    // Without culling results on the header, the terrain manager is not asked for patches.
    header->cullResults = &results;
    ASSERT_EQ(header->passExtraCount, 1);
    RenderTexture* map = RenderShadowMap(*header, context, 0);
    ASSERT_NE(map, nullptr);
    // The single index 0 is the extra caster that the fixture's header helper registers.
    EXPECT_EQ(terrains.shadowPatchRequests, (std::vector<std::vector<int32_t>>{{0}})) << "the spot light's one pass asks for its patch";
    ASSERT_EQ(header->passExtraRanges[0].size(), 1u) << "the patch's node became a caster range of the pass";
    EXPECT_EQ(header->queue.GetNodeCount(), 1u);
    ASSERT_EQ(materials.appliedPasses.size(), 1u) << "and was drawn with its shadow caster pass";
    EXPECT_EQ(materials.appliedPasses[0].material, patchMaterial);

    pool.ReleaseTempBuffer(map);
    // The queue is emptied while the patch's material still exists, as its node was made from that
    // material.
    header->queue.Cleanup(false);
    UninstallShadowPatch(results, patchMaterial);
}
TEST_F(ShadowMapRenderingTest, AVRDeviceMayAskForPlainDepthOnDevicesThatKeepTheHeadersFormat)
{
    ShadowMapJobHeader* header = Projected(Light(kLightSpot), 512, 1);
    // Differs from the fallback format 1, so each row shows whether the header's choice survived.
    header->depthFormat = 2;
    ShadowStereoVRDevice vr;
    struct Case
    {
        GfxDeviceRenderer renderer;
        bool device, wantsPlain;
        DepthBufferFormat expected;
    };
    // Renderer 2 is among those that keep the header's format and 8 is not. With 8 the result is 1
    // whether or not a VR device asks for plain depth.
    const GfxDeviceRenderer keeping = GfxDeviceRenderer(2), other = GfxDeviceRenderer(8);
    const Case cases[] = {
        {keeping, false, false, 2},
        {keeping, true, false, 2},
        {keeping, true, true, 1},
        {other, false, false, 1},
        {other, true, true, 1},
    };
    const GfxDeviceRenderer saved = logging.GetRenderer();
    for (const Case& c : cases)
    {
        logging.SetRenderer(c.renderer);
        vr.plainDepth = c.wantsPlain;
        SetIVRDevice(c.device ? &vr : nullptr);
        RenderTexture* map = RenderShadowMap(*header, context, 0);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->GetDepthFormat(), c.expected) << "renderer " << int(c.renderer) << ", device " << c.device << ", plain " << c.wantsPlain;
        pool.ReleaseTempBuffer(map);
    }
    // The VR device is a local and the global would dangle after the test; the renderer is put
    // back for the same shared logging device.
    SetIVRDevice(nullptr);
    logging.SetRenderer(saved);
}
// The casters draw with the keyword of what the map holds, whatever the caller's pass
// context has on: a point light's cube SHADOWS_CUBE (the distances from the light, with
// its position and range set), every other map SHADOWS_DEPTH. The caller's keywords stay.
TEST_F(ShadowMapRenderingTest, TheCastersDrawWithTheKeywordOfWhatTheMapHolds)
{
    constexpr int kDepth = 5, kCube = 7;
    TestTerrainManager terrains;
    CullResults results;
    SharedMaterialData* patchMaterial = InstallShadowPatch(terrains, results);
    // A negative slot would make the write a no-op, and the callback below would index outside the
    // vectors, so the test stops early in that case.
    const int positionRange = GetBuiltinVectorSlots().lightPositionRange;
    ASSERT_GE(positionRange, 0);

    const struct
    {
        const char* name;
        int type;
        // Deliberately the wrong keyword for the map, so a pass that kept the caller's choice
        // would fail.
        int callersKeyword; // on in the caller's context beforehand
        int drawnKeyword, offKeyword;
    } cases[] = {
        {"point light", kLightPoint, kDepth, kCube, kDepth},
        {"spot light", kLightSpot, kCube, kDepth, kCube},
    };
    for (const auto& c : cases)
    {
        SharedLightData* light = Light(c.type);
        ShadowMapJobHeader* header = Projected(light, 256, 1);
        header->cullResults = &results;
        if (c.type == kLightPoint)
        {
            header->cube = true;
            header->textureFormat = kShadowMapFormatRHalf;
        }
        // Removes the previous case's keyword, which would otherwise still be on in the shared
        // context.
        context.keywords.Reset();
        context.keywords.Enable(c.callersKeyword);
        std::vector<std::pair<bool, bool>> drawn; // the drawn keyword on, the other off
        std::vector<Vector4f> drawnPositionRange;
        // Receives the context used for the draw, a copy made for the job, and so sees keywords
        // that the caller's context does not show. The constants are read at the same moment,
        // because a later write could replace them.
        materials.onApply = [&](const ShaderPassContext& passContext, int) {
            drawn.push_back({passContext.keywords.IsEnabled(c.drawnKeyword), !passContext.keywords.IsEnabled(c.offKeyword)});
            const float* v = logging.GetBuiltinParams().vectors[positionRange];
            drawnPositionRange.push_back(Vector4f(v[0], v[1], v[2], v[3]));
        };
        RenderTexture* map = RenderShadowMap(*header, context, 0);
        materials.onApply = nullptr;
        ASSERT_NE(map, nullptr) << c.name;
        // Guards the loop below, which would pass without checking anything if the patch had not
        // been drawn.
        ASSERT_FALSE(drawn.empty()) << c.name << ": the patch was drawn";
        for (size_t i = 0; i < drawn.size(); ++i)
        {
            EXPECT_EQ(drawn[i], std::make_pair(true, true)) << c.name << ", draw " << i;
            if (c.type == kLightPoint)
            {
                // The light stands at (0, 10, 0) with a range of 20, hence 1 / 20 in the last
                // component.
                EXPECT_EQ(drawnPositionRange[i], Vector4f(0, 10, 0, 1.0f / 20.0f)) << c.name << ", draw " << i;
            }
        }
        EXPECT_TRUE(context.keywords.IsEnabled(c.callersKeyword)) << c.name << ": the caller's keywords stay";
        EXPECT_FALSE(context.keywords.IsEnabled(c.drawnKeyword)) << c.name;
        pool.ReleaseTempBuffer(map);
        // Frees this case's nodes before the next header is built; the material they refer to is
        // deleted after the loop.
        header->queue.Cleanup(false);
    }
    context.keywords.Reset();
    UninstallShadowPatch(results, patchMaterial);
}

} // namespace
