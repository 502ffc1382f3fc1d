// The realtime GI manager's inputs: lights, the sky and albedo and emission.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "Runtime/GI/Enlighten/EnlightenRuntimeTestSupport.h"
#include "Runtime/GI/Enlighten/GIMetaPass.h"
#include "Runtime/Graphics/RenderScene/TestTerrainManager.h"
#include "Runtime/Graphics/Lighting/SharedLightData.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/GUID.h"

using namespace gi_fixture;

namespace
{

// A meta pass that paints every texel one colour and counts its renders.
class FillingMetaPass : public GIMetaPass
{
public:
    // Fills a quarter of the rendered texels, because the manager asks for twice the width and
    // height but allocates the original size. An 8 x 8 request writes 4 * 4 * 4 = 64 bytes;
    // writing the full 8 x 8 would overrun the destination.
    bool RenderAlbedo(int32_t width, int32_t height, const MetaPassObject* objects, size_t count, uint8_t* destination, const ChartIndexMap*) override
    {
        ++albedoRenders;
        // Each albedo render replaces the list, so after an update of several systems only the
        // objects of the last one can be checked.
        lastObjects.assign(objects, objects + count);
        for (size_t i = 0; i < size_t(width / 2) * size_t(height / 2) * 4; ++i)
            destination[i] = 200;
        return succeed;
    }
    // Paints black and leaves lastObjects alone, so the list still describes the albedo render.
    bool RenderEmission(int32_t width, int32_t height, const MetaPassObject*, size_t, uint16_t* destination, const ChartIndexMap*) override
    {
        ++emissionRenders;
        for (size_t i = 0; i < size_t(width / 2) * size_t(height / 2) * 4; ++i)
            destination[i] = 0;
        return succeed;
    }
    int albedoRenders = 0;
    int emissionRenders = 0;
    // Set to false, both renders still count and write their pixels but report failure.
    bool succeed = true;
    std::vector<MetaPassObject> lastObjects;
};

class EnlightenRuntimeInputsTest : public EnlightenRuntimeTest
{
protected:
    // Builds a mapping of two 4 x 4 systems side by side in one atlas and loads it as scene 1. The
    // mapping has to be complete before LoadScene is called.
    void LoadTwoSystems()
    {
        WriteSystem(kFolder, kDataA, kGuidA, 4, 4);
        WriteSystem(kFolder, kDataB, kGuidB, 4, 4);
        AddSystem(m_Services.mapping, kGuidA, kDataA, 0, 0, 0);
        AddSystem(m_Services.mapping, kGuidB, kDataB, 0, 4, 0);
        AddAtlas(m_Services.mapping, 16, kAtlas, 0);
        // Renderers 10 and 11 make up system A, 20 system B.
        AddRenderer(10, 0);
        AddRenderer(11, 0);
        AddRenderer(20, 1);
        // The ranges index m_Renderers in the order of the AddRenderer calls: entries 0 and 1 for
        // the first system, entry 2 for the second.
        m_Services.mapping.m_Systems[0].rendererIndex = 0;
        m_Services.mapping.m_Systems[0].rendererSize = 2;
        m_Services.mapping.m_Systems[1].rendererIndex = 2;
        m_Services.mapping.m_Systems[1].rendererSize = 1;
        // Rebuilt after the last renderer is added, so that lookups by instance ID find all three.
        m_Services.mapping.RebuildRendererLookup();
        LoadScene(1, kFolder);
    }
    void AddRenderer(int32_t id, int32_t system)
    {
        EnlightenRendererInformation renderer;
        renderer.renderer = id;
        renderer.systemId = system;
        // The ID is part of the hash, which keeps the instances distinct: renderer 10 gets 0x500a.
        renderer.instanceHash = MakeHash(0x5000 + uint64_t(id), 1);
        m_Services.mapping.m_Renderers.push_back(renderer);
    }
    static SharedLightData MakeLight(int32_t type, float bounce = 1.0f)
    {
        SharedLightData light;
        light.type = type;
        light.bounceIntensity = bounce;
        light.settings.intensity = 1.0f;
        light.settings.color = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
        return light;
    }

    // One update, then the kit's step finishes (a busy kit skips the next update).
    void Step()
    {
        m_Manager->Update();
        FlushKit();
    }

    FillingMetaPass m_MetaPass;
};
}

TEST_F(EnlightenRuntimeInputsTest, SpotAnglesBecomeTheKitsOuterAndInnerRadians)
{
    SharedLightData spot = MakeLight(kLightSpot);
    spot.spotAngle = 90.0f;
    const GILightRecord200 record = m_Manager->MakeGILightRecord(spot);
    // The outer angle is the full cone, 90 degrees in radians. The inner one is narrower, about
    // 71.4 degrees.
    EXPECT_FLOAT_EQ(record.outerSpotAngle, 1.5707964f);
    EXPECT_FLOAT_EQ(record.innerSpotAngle, 1.2463987f);

    SharedLightData point = MakeLight(kLightPoint);
    point.spotAngle = 90.0f;
    const GILightRecord200 pointRecord = m_Manager->MakeGILightRecord(point);
    EXPECT_EQ(pointRecord.outerSpotAngle, 0.0f);
    EXPECT_EQ(pointRecord.innerSpotAngle, 0.0f);
    EXPECT_EQ(pointRecord.direction[2], 0.0f) << "point lights have no direction";
    const GILightRecord200 sunRecord = m_Manager->MakeGILightRecord(MakeLight(kLightDirectional));
    EXPECT_EQ(sunRecord.direction[2], 1.0f);
}

TEST_F(EnlightenRuntimeInputsTest, LightColoursAreLinearisedWithTheBounceOrTakenLinearAsTheSettingsSay)
{
    SharedLightData light = MakeLight(kLightPoint, 2.0f);
    light.settings.intensity = 0.5f;
    light.settings.color = ColorRGBAf(0.5f, 1.0f, 0.04045f, 0.5f);
    light.finalColor = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
    const GILightRecord200 gamma = m_Manager->MakeGILightRecord(light);
    // An intensity of 0.5 and a bounce of 2 multiply to 1, so the expected channels are just the
    // linearised colours.
    EXPECT_FLOAT_EQ(gamma.colour[0], GammaToLinearSpace(0.5f));
    EXPECT_FLOAT_EQ(gamma.colour[1], 1.0f);
    EXPECT_FLOAT_EQ(gamma.colour[2], GammaToLinearSpace(0.04045f));
    EXPECT_FLOAT_EQ(gamma.colour[3], 0.5f);
    m_Services.linearIntensity = true;
    const GILightRecord200 linear = m_Manager->MakeGILightRecord(light);
    // In linear mode the record is built from finalColor times the bounce: 0.25 * 2 = 0.5 and 0.75
    // * 2 = 1.5.
    EXPECT_FLOAT_EQ(linear.colour[0], 0.5f);
    EXPECT_FLOAT_EQ(linear.colour[2], 1.5f);
    // The same light gets another key once its converted colour differs, so a change of the
    // setting counts as a changed light.
    EXPECT_NE(linear.key, gamma.key);
}

TEST_F(EnlightenRuntimeInputsTest, TheLastCullingPasssLightsAreMergedAndBounceZeroNeverCounts)
{
    LoadTwoSystems();
    SharedLightData first = MakeLight(kLightPoint);
    SharedLightData second = MakeLight(kLightDirectional);
    SharedLightData dark = MakeLight(kLightSpot, 0.0f);
    SharedLightData* camera1[] = {&first};
    // The list holds one light twice and one with bounce 0. Only one entry may remain, and the
    // first camera's light must be gone because the second call replaces the first.
    SharedLightData* camera2[] = {&second, &dark, &second};
    m_Manager->SetVisibleLights(camera1, 1);
    m_Manager->SetVisibleLights(camera2, 3);
    EXPECT_EQ(m_Manager->GetVisibleLights().size(), 1u);
    m_Manager->UpdateLights();
    ASSERT_EQ(m_Manager->GetGILights().size(), 1u);
    EXPECT_EQ(m_Manager->GetGILights()[0].key, m_Manager->ComputeLightKey(second));

    // A realtime light with positive intensity reaches the kit even with bounce 0.
    m_Services.realtimeLights = {&dark};
    m_Manager->UpdateLights();
    EXPECT_EQ(m_Manager->GetGILights().size(), 2u);
    EXPECT_TRUE(m_Manager->GetGILights().Contains(m_Manager->ComputeLightKey(dark)));

    // A changed light leaves under its old key and arrives under its new one.
    dark.finalColor = ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f);
    m_Manager->UpdateLights();
    // A count of 3 here would mean that the record under the old key had stayed behind.
    EXPECT_EQ(m_Manager->GetGILights().size(), 2u);
    EXPECT_TRUE(m_Manager->GetGILights().Contains(m_Manager->ComputeLightKey(dark)));
    m_Services.realtimeLights.clear();
    // Both sources, the realtime list and the visible lights, must be emptied before the kit's
    // light set can become empty.
    m_Manager->SetVisibleLights(nullptr, 0);
    m_Manager->UpdateLights();
    EXPECT_TRUE(m_Manager->GetGILights().empty());
}

TEST_F(EnlightenRuntimeInputsTest, TheSkyIsSentAgainOnlyWhenItsHashChangesOrIsReset)
{
    LoadTwoSystems();
    Step();
    FlushKit();
    EXPECT_EQ(m_Services.skyboxCount, 1);
    Step();
    EXPECT_EQ(m_Services.skyboxCount, 1);
    // Forgetting the hash forces a resend although the ambient settings are unchanged.
    m_Manager->ResetEnvironmentHash();
    Step();
    EXPECT_EQ(m_Services.skyboxCount, 2);
    m_Services.ambient.ambientMode = 1;
    Step();
    EXPECT_EQ(m_Services.skyboxCount, 3);
    EXPECT_EQ(m_Manager->GetEnvironmentHash(), ComputeAmbientHash(m_Services.ambient));
    // Without realtime environment lighting the sky is cleared and hashes as zero.
    m_Services.environmentEnabled = false;
    Step();
    EXPECT_EQ(m_Manager->GetEnvironmentHash(), Hash128());
    // The count stays at 3 because clearing the sky does not render the skybox.
    EXPECT_EQ(m_Services.skyboxCount, 3);
}

TEST_F(EnlightenRuntimeInputsTest, ExplicitEnvironmentTexelsMustFillTheWholeCube)
{
    EXPECT_EQ(m_Manager->GetEnvironmentResolution(), 8);
    // The cube has 6 faces of 8 x 8 texels with 4 floats each: 6 * 64 * 4 = 1536. One float fewer
    // or more is refused.
    std::vector<float> texels(1536, 0.5f);
    EXPECT_FALSE(m_Manager->SetEnvironmentData(texels.data(), 1535));
    EXPECT_FALSE(m_Manager->SetEnvironmentData(texels.data(), 1537));
    EXPECT_TRUE(m_Manager->SetEnvironmentData(texels.data(), 1536));
    EXPECT_EQ(m_Manager->GetEnvironmentHash(), ComputeAmbientHash(m_Services.ambient));
    FlushKit();
    // Null with a count of 0 is the accepted way to clear the environment, and it leaves the zero
    // hash.
    EXPECT_TRUE(m_Manager->SetEnvironmentData(nullptr, 0));
    EXPECT_EQ(m_Manager->GetEnvironmentHash(), Hash128());
}

TEST_F(EnlightenRuntimeInputsTest, RendererQueriesFindTheirSystemOnceAndUnknownRenderersNone)
{
    LoadTwoSystems();
    m_Manager->Update(); // empties the queue of the first registration
    EXPECT_EQ(m_Manager->GetQueuedSystemUpdateCount(), 0);
    // Renderers 10 and 11 both belong to system A, so the second call succeeds without adding an
    // entry.
    EXPECT_TRUE(m_Manager->QueueRendererSystemUpdate(10));
    EXPECT_TRUE(m_Manager->QueueRendererSystemUpdate(11));
    EXPECT_EQ(m_Manager->GetQueuedSystemUpdateCount(), 1);
    EXPECT_FALSE(m_Manager->QueueRendererSystemUpdate(999));
    EXPECT_EQ(m_Manager->GetQueuedSystemUpdateCount(), 1);
    EXPECT_FALSE(m_Manager->SetRendererEmissive(999, ColorRGBAf(1, 1, 1, 1)));
    EXPECT_TRUE(m_Manager->GetApplyQueue().empty());
    m_Manager->QueueAllSystemUpdates();
    EXPECT_EQ(m_Manager->GetQueuedSystemUpdateCount(), 2);
}

TEST_F(EnlightenRuntimeInputsTest, AFullUpdateRendersTheSystemsRenderersAndTheApplyStepSendsTheAlbedo)
{
    LoadTwoSystems();
    m_Manager->SetMetaPass(&m_MetaPass);
    const Geo::GeoGuid a = HashToGuid(kGuidA);
    // Taken before the update, so that the comparison below can show that new albedo gives the
    // texture a new key.
    const Hash128 albedoKey = m_Manager->GetGITextureKey(a, 1);
    LogCapture capture;
    m_Manager->Update();
    EXPECT_EQ(m_MetaPass.albedoRenders, 2);
    EXPECT_EQ(m_MetaPass.emissionRenders, 2);
    // System B was rendered last: its one renderer, with the rendered size twice the albedo size.
    ASSERT_EQ(m_MetaPass.lastObjects.size(), 1u);
    EXPECT_EQ(m_MetaPass.lastObjects[0].rendererInstanceID, 20);
    EXPECT_TRUE(m_Manager->GetApplyQueue().empty());
    // Two systems were applied, but the version rises once per pass, not once per system.
    EXPECT_EQ(m_Manager->GetAlbedoVersion(), 1);
    EXPECT_NE(m_Manager->GetGITextureKey(a, 1), albedoKey);
    const RadiosityData* record = m_Manager->GetDataStore().FindSystem(kDataA);
    ASSERT_NE(record, nullptr);
    // 200 is the value FillingMetaPass paints, which shows that the rendered image reached the
    // record.
    EXPECT_EQ(record->m_AlbedoTextureData[0], 200);
    EXPECT_TRUE(capture.Records().empty());
}

TEST_F(EnlightenRuntimeInputsTest, AFailingMetaPassDropsTheSystemFromTheQueueWithoutApplying)
{
    LoadTwoSystems();
    m_MetaPass.succeed = false;
    m_Manager->SetMetaPass(&m_MetaPass);
    m_Manager->Update();
    EXPECT_EQ(m_Manager->GetQueuedSystemUpdateCount(), 0);
    EXPECT_TRUE(m_Manager->GetApplyQueue().empty());
    // With nothing in the apply queue, ProcessApplyQueue returns before it raises the version.
    EXPECT_EQ(m_Manager->GetAlbedoVersion(), 0);
}

TEST_F(EnlightenRuntimeInputsTest, AFailingApplyStaysQueuedBehindTheOthersAndIsReportedOncePerUpdate)
{
    LoadTwoSystems();
    m_Manager->SetMetaPass(&m_MetaPass);
    // System A's material data goes missing between its full update and its apply.
    RadiosityData* record = m_Manager->GetDataStore().FindSystem(kDataA);
    ASSERT_NE(record, nullptr);
    // Called directly rather than through Update, so that both systems are waiting in the apply
    // queue before the material data is taken away.
    ASSERT_TRUE(m_Manager->ProcessFullUpdateQueue(8, m_Services.mapping));
    EXPECT_EQ(m_Manager->GetApplyQueue().size(), 2u);
    Enlighten::ClusterAlbedoWorkspaceMaterialData* materials = record->m_ClusterAlbedoMaterialData;
    // The record lives in a std::map, whose elements stay at their address, so this pointer
    // remains usable over the updates that follow. The original pointer is kept in order to be put
    // back later.
    record->m_ClusterAlbedoMaterialData = nullptr;
    LogCapture capture;
    Step();
    // One summary per pass, in addition to the message ApplyAlbedo writes for the system itself.
    EXPECT_EQ(capture.Count("Failed to issue albedo update."), 1);
    EXPECT_EQ(capture.Count("ApplyAlbedo: missing buffer..."), 1);
    // System B was applied and removed although system A failed in the same pass.
    ASSERT_EQ(m_Manager->GetApplyQueue().size(), 1u);
    EXPECT_EQ(m_Manager->GetApplyQueue()[0], HashToGuid(kGuidA));
    // The version rises even though one system failed, because B's albedo did change.
    EXPECT_EQ(m_Manager->GetAlbedoVersion(), 1);
    Step();
    EXPECT_EQ(capture.Count("Failed to issue albedo update."), 2);
    // With its data back, the system is applied from the queue without another full update.
    record->m_ClusterAlbedoMaterialData = materials;
    Step();
    EXPECT_TRUE(m_Manager->GetApplyQueue().empty());
}

TEST_F(EnlightenRuntimeInputsTest, ApplyingAnUnknownSystemNamesItsDataHash)
{
    LogCapture capture;
    // No scene is loaded here, so the GUID has no data hash and the message names the zero hash.
    EXPECT_FALSE(m_Manager->ApplyAlbedo(HashToGuid(kGuidA)));
    EXPECT_EQ(capture.Count("Failed to apply albedo. SystemCoreData " + std::string(Hash128ToString(Hash128()).c_str()) + " not found."), 1);
}

TEST_F(EnlightenRuntimeInputsTest, AnEmissiveColourChangeQueuesTheSystemForApplyingWithoutRendering)
{
    LoadTwoSystems();
    m_Manager->SetMetaPass(&m_MetaPass);
    m_Manager->Update();
    ASSERT_TRUE(m_Manager->GetApplyQueue().empty());
    // Renderer 10's instance is the system's one material.
    m_Services.mapping.m_Renderers[0].instanceHash = MakeHash(0x4d4154455249414cull, 1);
    EXPECT_TRUE(m_Manager->SetRendererEmissive(10, ColorRGBAf(0.5f, 0, 0, 1)));
    EXPECT_EQ(m_MetaPass.albedoRenders, 2) << "only the first full updates rendered";
    ASSERT_EQ(m_Manager->GetApplyQueue().size(), 1u);
    EXPECT_EQ(m_Manager->GetApplyQueue()[0], HashToGuid(kGuidA));
    const RadiosityData* record = m_Manager->GetDataStore().FindSystem(kDataA);
    ASSERT_NE(record, nullptr);
    // The workspace stores linear colour, and 0.5 in gamma space is about 0.214.
    EXPECT_NEAR(record->m_DynamicMaterialWorkspace->Materials()[0].m_Colour[0], 0.214f, 0.001f);
    // An instance that is no material of the system changes nothing.
    m_Services.mapping.m_Renderers[2].instanceHash = MakeHash(0x77, 7);
    EXPECT_FALSE(m_Manager->SetRendererEmissive(20, ColorRGBAf(1, 1, 1, 1)));
    // The refused renderer belongs to system B. The one entry is still system A from the change
    // above.
    EXPECT_EQ(m_Manager->GetApplyQueue().size(), 1u);
}

TEST_F(EnlightenRuntimeInputsTest, ARendererRangeOutsideTheMappingIsReportedAndNotRendered)
{
    LoadTwoSystems();
    m_Manager->SetMetaPass(&m_MetaPass);
    // The range 0 to 50 goes past the mapping's three renderers.
    m_Services.mapping.m_Systems[0].rendererSize = 50;
    LogCapture capture;
    EXPECT_FALSE(m_Manager->RecomputeSystemAlbedo(HashToGuid(kGuidA), m_Services.mapping, true));
    EXPECT_EQ(capture.Count("lists renderers the mapping does not have."), 1);
    // The range is checked before the meta pass is called, so a bad range causes no render at all.
    EXPECT_EQ(m_MetaPass.albedoRenders, 0);
}

TEST_F(EnlightenRuntimeInputsTest, ATerrainChunkDrawsThroughTheTerrainsRealtimeScaleOffset)
{
    LoadTwoSystems();
    m_Manager->SetMetaPass(&m_MetaPass);
    // Renderer 10 is a terrain split into systems A and B; 11 and 20 are plain renderers.
    EnlightenTerrainChunksInformation chunks;
    // The chunks take consecutive system indices: 2 x 1 chunks starting at 0 cover systems 0 and
    // 1, which are A and B.
    chunks.firstSystemId = 0;
    chunks.numChunksInX = 2;
    chunks.numChunksInY = 1;
    m_Services.mapping.m_TerrainChunks.push_back(chunks);
    // All renderers share this scale and offset, so any difference in the results comes from the
    // terrain step alone.
    const float inSystem[4] = {2.0f, 4.0f, 0.5f, 0.25f};
    for (EnlightenRendererInformation& renderer : m_Services.mapping.m_Renderers)
        std::copy(inSystem, inSystem + 4, renderer.dynamicLightmapSTInSystem);
    TestTerrainManager terrains;
    terrains.realtimeScaleOffsets[10] = {0.5f, 0.25f, 0.125f, 0.75f};
    terrains.realtimeScaleOffsets[20] = {0.5f, 0.25f, 0.125f, 0.75f}; // a terrain the mapping has no chunks of
    SetITerrainManager(&terrains);

    // Renderer 10 combines both transforms: the scales are 2 * 0.5 = 1 and 4 * 0.25 = 1, the
    // second offset 0.25 + 4 * 0.75 = 3.25. Renderers 11 and 20 keep their own values, since a
    // terrain offset and a chunk in the system are both required. The numbers are exact binary
    // fractions, so they can be compared with plain equality.
    const struct
    {
        const Hash128& system;
        size_t object;
        int32_t renderer;
        std::array<float, 4> st;
    } cases[] = {
        {kGuidA, 0, 10, {1.0f, 1.0f, 0.75f, 3.25f}},
        {kGuidA, 1, 11, {2.0f, 4.0f, 0.5f, 0.25f}},
        {kGuidB, 0, 20, {2.0f, 4.0f, 0.5f, 0.25f}},
    };
    for (const auto& c : cases)
    {
        // Emission is left out because only the objects handed to the albedo render matter here.
        ASSERT_TRUE(m_Manager->RecomputeSystemAlbedo(HashToGuid(c.system), m_Services.mapping, false));
        ASSERT_LT(c.object, m_MetaPass.lastObjects.size());
        const MetaPassObject& object = m_MetaPass.lastObjects[c.object];
        EXPECT_EQ(object.rendererInstanceID, c.renderer);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(object.lightmapScaleOffset[i], c.st[size_t(i)]) << c.renderer << " component " << i;
    }
    // The manager is a local of this test, so the global pointer must not outlive it.
    SetITerrainManager(nullptr);
}
