/*
 * Checks how a ranked list of lights is shared out in the light block of one object: main light,
 * pixel lights, vertex lights and spherical harmonics (SH), and what occlusion the main light
 * takes from probes. The fixture holds the camera's lights, one node and a byte buffer. The usual
 * path adds lights, ranks their indices, builds a block at offset 0 of the buffer and reads it
 * through a reference. Each build clears the buffer, so a block must be checked before the next is
 * built. The last two tests fill in the assignment input themselves, to supply probe data, a
 * shadow fade or proxy volumes.
 */
#include "Runtime/Camera/ForwardLightBlock.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightProbeInterpolation.h"
#include "Runtime/Camera/ObjectLightLists.h"
#include "Runtime/GfxDevice/TestGpuPropertyValues.h"
#include "Runtime/Graphics/Lighting/LightProbeProxyVolumeManager.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace
{
class ForwardLightBlockTest : public ::testing::Test
{
protected:
    // The node reaches its probe sample through this pointer, so a test can change extras and the
    // next build sees it.
    ForwardLightBlockTest() { node.extras = &extras; }

    // A light of the camera's list; the list owns its reference.
    int AddLight(int type, int renderMode = kLightRenderModeAuto)
    {
        ActiveLight& active = lights.Append();
        SharedLightData* light = new SharedLightData();
        light->type = type;
        light->renderMode = renderMode;
        light->lightToWorld.SetTranslate(Vector3f(0, 0, 2));
        active.light = light;
        // Type and render mode are held by the list entry as well as by the light itself, so both
        // copies must agree.
        active.type = type;
        active.renderMode = renderMode;
        active.cullingMask = 0xFFFFFFFFu;
        // Tests hold on to the index and look the entry up once their last light is added.
        return int(lights.lights.size() - 1);
    }
    // Entries of the given lights with falling importances.
    static std::vector<LightEntry> Ranked(const std::vector<int>& indices, std::vector<float> importances = {})
    {
        // Without importances, three indices get 100, 99 and 98. A list that is given must be at
        // least as long as indices, since both are read at the same position.
        std::vector<LightEntry> entries;
        for (size_t i = 0; i < indices.size(); ++i)
            entries.push_back(LightEntry{indices[i], importances.empty() ? 100.0f - float(i) : importances[i]});
        return entries;
    }
    const ForwardLightBlock& Build(const std::vector<LightEntry>& entries, uint8_t flags, int pixelLimit)
    {
        // Fields not set here keep their defaults. The literals in the call below describe an
        // object that is on screen and has no shadow fade.
        ForwardLightAssignment input;
        input.flags = flags;
        input.pixelLightLimit = pixelLimit;
        buffer.clear();
        BuildForwardLightBlock(buffer, entries.data(), entries.size(), lights, node, false, input, 0.0f);
        return ForwardLightBlockAt(buffer, 0);
    }
    static bool ZeroSH(const ForwardLightBlock& block)
    {
        for (int i = 0; i < 6; ++i)
            if (!(block.sh[i] == Vector4f(0, 0, 0, 0)))
                return false;
        // The w of the seventh vector is left out, so a value there does not make the SH count as
        // lit.
        return block.sh[6].x == 0 && block.sh[6].y == 0 && block.sh[6].z == 0;
    }

    ActiveLights lights;
    RenderNodeExtras extras;
    RenderNode node;
    dynamic_array<uint8_t> buffer{kMemTempAlloc};
};

// The automatic light ranks second (99) and the spot third (98), yet the spot becomes the second
// pixel light: with no pixel slots to hand out, render mode decides and not rank.
TEST_F(ForwardLightBlockTest, WithAPixelLimitOfZeroOnlyImportantLightsArePixelLights)
{
    const int important = AddLight(kLightPoint, kLightRenderModeImportant);
    const int automatic = AddLight(kLightPoint);
    const int spot = AddLight(kLightSpot, kLightRenderModeImportant);
    const ForwardLightBlock& block = Build(Ranked({important, automatic, spot}), 0, 0);
    // A wrong count ends the test here, before it asks for a light the block does not hold.
    ASSERT_EQ(block.pixelLightCount, 2);
    EXPECT_EQ(block.GetPixelLight(0), &lights.lights[size_t(important)]);
    EXPECT_EQ(block.GetPixelLight(1), &lights.lights[size_t(spot)]);
    ASSERT_EQ(block.vertexLightCount, 1);
    EXPECT_EQ(block.GetVertexLight(0), &lights.lights[size_t(automatic)]);
    // No directional light was added, so there is none to be the main light.
    EXPECT_EQ(block.mainLight, nullptr);
    EXPECT_EQ(block.pixelFade, 1.0f) << "important lights never set the fade position";
    EXPECT_EQ(block.GetOcclusion()[0], 1.0f);
}

// With a pixel limit of 0, four point lights fill the vertex list. The fifth, ranked last at 96,
// finds no place in either list.
TEST_F(ForwardLightBlockTest, AFifthLocalLightThatFitsNowhereGoesToSH)
{
    std::vector<int> indices;
    for (int i = 0; i < 5; ++i)
        indices.push_back(AddLight(kLightPoint));
    const ForwardLightBlock& four = Build(Ranked({indices[0], indices[1], indices[2], indices[3]}), 0, 0);
    // These checks have to come before the next Build, which reuses the memory this block lies in.
    EXPECT_EQ(four.vertexLightCount, 4);
    EXPECT_TRUE(ZeroSH(four));
    const ForwardLightBlock& five = Build(Ranked(indices), 0, 0);
    EXPECT_EQ(five.vertexLightCount, 4);
    EXPECT_EQ(five.pixelLightCount, 0);
    EXPECT_FALSE(ZeroSH(five)) << "the fifth light is in the SH";
    // Its SH is that of the light added with weight 1.
    SphericalHarmonicsL2 expected;
    expected.SetZero();
    AddLightToSH(node.worldAABB.m_Center, node.worldAABB.m_Extent, *lights.lights[size_t(indices[4])].light, expected, 1.0f);
    Vector4f constants[kSHConstantCount];
    expected.GetShaderConstants(constants);
    // Compared exactly and not within a tolerance, so the block must reach these constants by the
    // same arithmetic as the lines above.
    for (int i = 0; i < kSHConstantCount; ++i)
        EXPECT_EQ(five.sh[i], constants[i]) << i;
}

// The limit of 0 leaves neither light a pixel slot, so the vertex list or the SH would have to
// take them. With the lightmapped flag both stay empty.
TEST_F(ForwardLightBlockTest, LightmappedObjectsGetNoVertexLightsNorSHFromRealtimeLights)
{
    const int point = AddLight(kLightPoint);
    const int directional = AddLight(kLightDirectional, kLightRenderModeNotImportant);
    const ForwardLightBlock& block = Build(Ranked({point, directional}), kLightAssignLightmapped, 0);
    EXPECT_EQ(block.vertexLightCount, 0);
    EXPECT_EQ(block.pixelLightCount, 0);
    EXPECT_TRUE(ZeroSH(block));
}

// Ten lights are offered, one directional and nine point lights. The first eight by rank fill the
// vertex list, the directional one in slot 0, and the pixel limit of 4 has no effect.
TEST_F(ForwardLightBlockTest, TheVertexLitPathTakesEightLightsAndNoMainLight)
{
    std::vector<int> indices;
    indices.push_back(AddLight(kLightDirectional));
    for (int i = 0; i < 9; ++i)
        indices.push_back(AddLight(kLightPoint));
    // The camera is marked as having a main light, so the null main light expected below is due to
    // the vertex-lit flag.
    lights.hasMainLight = 1;
    const ForwardLightBlock& block = Build(Ranked(indices), kLightAssignVertexLitPath, 4);
    EXPECT_EQ(block.vertexLightCount, 8);
    EXPECT_EQ(block.pixelLightCount, 0);
    EXPECT_EQ(block.mainLight, nullptr);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(block.GetVertexLight(i), &lights.lights[size_t(indices[size_t(i)])]);
}

// The main light does not use up the pixel limit: with a limit of 2, a and b are the pixel lights
// and c is left for the vertex list.
TEST_F(ForwardLightBlockTest, TheMainLightIsTheFirstDirectionalOneAndFadesNeedCloseImportances)
{
    const int directional = AddLight(kLightDirectional);
    const int a = AddLight(kLightPoint);
    const int b = AddLight(kLightPoint);
    const int c = AddLight(kLightPoint);
    // Light b reaches the limit of 2 at position 2; its neighbours are 1005 and 3 apart by
    // 1002, so no fade is computed.
    const ForwardLightBlock& wide = Build(Ranked({directional, a, b, c}, {2000.0f, 1005.0f, 1004.0f, 3.0f}), 0, 2);
    EXPECT_EQ(wide.mainLight, &lights.lights[size_t(directional)]);
    EXPECT_EQ(wide.pixelLightCount, 2);
    EXPECT_EQ(wide.pixelFade, 1.0f);
    EXPECT_EQ(wide.vertexLightCount, 1);

    // Close importances: f = (20 - 10) / (30 - 10 + 0.001) and the light also goes to the
    // front of the vertex lights.
    const ForwardLightBlock& close = Build(Ranked({directional, a, b, c}, {100.0f, 30.0f, 20.0f, 10.0f}), 0, 2);
    // This is about 0.49998, as b lies halfway between its neighbours a (30) and c (10). The 0.001
    // keeps the divisor above zero when both neighbours are equal.
    EXPECT_NEAR(close.pixelFade, 10.0f / 20.001f, 1e-6f);
    ASSERT_EQ(close.vertexLightCount, 2);
    EXPECT_EQ(close.GetVertexLight(0), &lights.lights[size_t(b)]);
    EXPECT_EQ(close.GetVertexLight(1), &lights.lights[size_t(c)]);
}

// The camera has one light, at index 0, so 42 lies past the end of its list and -1 before the
// start. The limit of 4 has room for all three entries, so a count of 1 shows that the index and
// not the limit removed two of them.
TEST_F(ForwardLightBlockTest, EntriesNamingNoLightOfTheCameraAreDropped)
{
    const int point = AddLight(kLightPoint);
    const ForwardLightBlock& block = Build({LightEntry{point, 5.0f}, LightEntry{42, 4.0f}, LightEntry{-1, 3.0f}}, 0, 4);
    EXPECT_EQ(block.pixelLightCount, 1);
    EXPECT_EQ(block.vertexLightCount, 0);
}
} // namespace

namespace
{
// One probe whose baked red coefficient is 2 and which names light 7 at occlusion 0.25.
LightProbeData OneOccludingProbe()
{
    LightProbeData data;
    SphericalHarmonicsL2 baked;
    baked.SetZero();
    // The only coefficient set. Being non-zero, it lets a test tell from the SH whether this probe
    // was used.
    baked.GetCoefficient(0, 0) = 2.0f;
    data.baked.push_back(baked);
    LightProbeOcclusion occlusion;
    occlusion.lightIds[0] = 7;
    occlusion.factors[0] = 0.25f;
    occlusion.channels[0] = 0;
    // The two arrays run in parallel: entry 0 of each belongs to probe 0.
    data.occlusion.push_back(occlusion);
    return data;
}
} // namespace

// The expected occlusion is the source's value plus the shadow fade, capped at 1: 0.25 + 0.5 gives
// 0.75, while 0.25 + 0.9 is held at 1. With no source the value is already 1, so a fade changes
// nothing.
TEST_F(ForwardLightBlockTest, LightsTakeTheirOcclusionFromTheProbesOrTheNodesOwnDataPlusTheShadowFade)
{
    const int main = AddLight(kLightDirectional, kLightRenderModeImportant);
    lights.hasMainLight = 1;
    // Two separate keys: the probe cases match the light by id 7, the custom cases read component
    // 2 of the node's own vector.
    lights.lights[size_t(main)].probeOcclusionLightIndex = 7;
    lights.lights[size_t(main)].occlusionMaskChannel = 2;
    const LightProbeData probes = OneOccludingProbe();
    // The node samples probe 0 alone.
    extras.lightProbeSample.tetrahedronIndex = 0;
    extras.lightProbeSample.valid = 0;
    TestGpuPropertyValues sheet;
    // Component 2 is 0.3. Four different numbers make a read of the wrong channel show up.
    sheet.Set(GetPropertyNameID("nuvro_ProbesOcclusion"), 1, {0.1f, 0.2f, 0.3f, 0.4f});
    sheet.Set(GetPropertyNameID("nuvro_SHAr"), 1, {5, 6, 7, 8});
    const struct
    {
        const char* name;
        int probeMode;
        bool probeData, probeOcclusion, customSheet;
        float shadowFade;
        float occlusion;
    } cases[] = {
        {"probes", 4, true, true, false, 0.0f, 0.25f},
        {"probes with the shadow fade", 4, true, true, false, 0.5f, 0.75f},
        {"the fade clamps at 1", 4, true, true, false, 0.9f, 1.0f},
        {"probe occlusion not asked", 4, true, false, false, 0.5f, 1.0f},
        {"ambient only", 1, true, true, false, 0.0f, 1.0f},
        {"the node's own data, by the light's channel", 5, false, false, true, 0.0f, 0.3f},
        {"the node's own data plus the fade", 5, false, false, true, 0.25f, 0.55f},
        {"custom mode without its own occlusion", 5, false, false, false, 0.0f, 1.0f},
    };
    for (const auto& c : cases)
    {
        node.customProperties.sheet = c.customSheet ? &sheet : nullptr;
        ForwardLightAssignment input;
        // The probe mode shares this byte with the assignment's flag bits, which stay 0 here.
        input.flags = uint8_t(c.probeMode << kLightAssignProbeModeShift);
        input.probeData = c.probeData ? &probes : nullptr;
        input.probeOcclusion = c.probeOcclusion;
        buffer.clear();
        const std::vector<LightEntry> entries = Ranked({main});
        BuildForwardLightBlock(buffer, entries.data(), entries.size(), lights, node, false, input, c.shadowFade);
        const ForwardLightBlock& block = ForwardLightBlockAt(buffer, 0);
        ASSERT_EQ(block.mainLight, &lights.lights[size_t(main)]) << c.name;
        EXPECT_FLOAT_EQ(block.mainLightOcclusion, c.occlusion) << c.name;
        // The sheet sets just the first SH vector, so that is the one compared.
        if (c.probeMode == 5 && c.customSheet)
        {
            EXPECT_EQ(block.sh[0], Vector4f(5, 6, 7, 8)) << "custom probe data brings its own SH";
        }
    }
    // The node belongs to the fixture and outlives the local sheet, so it must not keep its
    // address.
    node.customProperties.sheet = nullptr;
}

// The probe's SH is non-zero. A zero SH in the block therefore means the volume lights the node,
// and a non-zero one that the interpolated probes were used.
TEST_F(ForwardLightBlockTest, AProxyVolumeReplacesTheInterpolatedProbesUnlessItFallsBack)
{
    const LightProbeData probes = OneOccludingProbe();
    extras.lightProbeSample.tetrahedronIndex = 0;
    dynamic_array<LightProbeProxyVolumeRecord> volumes(kMemTempAlloc);
    LightProbeProxyVolumeRecord sampledInVolumeSpace;
    sampledInVolumeSpace.texture = 11;
    sampledInVolumeSpace.volumeSpace = true;
    LightProbeProxyVolumeRecord sampledInWorldSpace;
    sampledInWorldSpace.texture = 12;
    LightProbeProxyVolumeRecord nothingSampled; // a default record: no SH texture
    // Apart from its texture this record matches the first, so the missing texture alone causes
    // the fallback.
    nothingSampled.volumeSpace = true;
    volumes.push_back(sampledInVolumeSpace);
    volumes.push_back(sampledInWorldSpace);
    volumes.push_back(nothingSampled);
    // There are three records, so index 2 is the last valid one and 3 the first beyond. The last
    // case points at the usable record 0, which must be ignored because of its usage value.
    const struct
    {
        const char* name;
        uint32_t usage;
        int16_t volumeIndex;
        bool drawnWithVolume; // the light block's SH stays zero
    } cases[] = {
        {"a volume whose box is in its own space", kLightProbeUsageProxyVolume, 0, true},
        {"a volume whose box is in world space", kLightProbeUsageProxyVolume, 1, true},
        {"a volume that sampled nothing", kLightProbeUsageProxyVolume, 2, false},
        {"no volume found", kLightProbeUsageProxyVolume, -1, false},
        {"an index beyond the records", kLightProbeUsageProxyVolume, 3, false},
        {"a renderer on interpolated probes", 1, 0, false},
    };
    for (const auto& c : cases)
    {
        node.data.SetLightProbeUsage(c.usage);
        node.proxyVolumeIndex = c.volumeIndex;
        ForwardLightAssignment input;
        input.flags = uint8_t(4 << kLightAssignProbeModeShift);
        input.probeData = &probes;
        input.proxyVolumes = &volumes;
        buffer.clear();
        // No lights are passed, so any SH found in the block comes from the probe.
        BuildForwardLightBlock(buffer, nullptr, 0, lights, node, false, input, 0.0f);
        EXPECT_EQ(ZeroSH(ForwardLightBlockAt(buffer, 0)), c.drawnWithVolume) << c.name;
    }
}
