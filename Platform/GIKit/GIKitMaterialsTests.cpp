/*
 * Runs the albedo and emissive buffer functions and the dynamic material workspace over a small
 * system that is written to bytes and read back. The first test follows the normal order: size a
 * buffer, create it in the caller's memory, fill it from a half-size texture, then update it from
 * the material data. The second overwrites values inside the parsed blocks and expects later calls
 * to refuse them. Each test builds its own fixture, so damage done in one does not reach the
 * other.
 */
#include "Platform/GIKit/GIKitMaterials.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Platform/GIKit/GIKitBase.h"
#include "Tools/GIDataWriter/GIDataWriter.h"

namespace
{
// Holds one parsed workspace and its material data for the length of a test. The file bytes and
// streams are locals of the constructor, so the two parsed objects are all that remains, and the
// destructor hands each to its own free function.
struct MaterialFixture
{
    MaterialFixture()
    {
        GISystemDescription system = MakeGISystem(Geo::GeoGuid{5, 6}, 4, 2);
        // Cluster 0 uses kStatic and cluster 1 kAnimated, by index into the materials list. Moving
        // point 3 to cluster 1 lets the emissive checks tell a per-cluster change from one that
        // touches every point.
        system.materialOfCluster = {0, 1};
        system.materials = {kStatic, kAnimated};
        system.points[3].m_Cluster = 1;
        const GIFileBytes workspaceFile = WriteInputWorkspaceFile(system);
        const GIFileBytes materialFile = WriteClusterAlbedoFile(system);
        Geo::GeoMemoryStream workspaceStream(workspaceFile.data(), workspaceFile.size());
        Geo::GeoMemoryStream materialStream(materialFile.data(), materialFile.size());
        workspace = Enlighten::ReadInputWorkspace(workspaceStream, Enlighten::kInputWorkspaceAllSections);
        materials = Enlighten::ReadClusterAlbedoWorkspaceMaterialData(materialStream);
    }
    ~MaterialFixture()
    {
        Enlighten::FreeInputWorkspace(workspace);
        Enlighten::FreeClusterAlbedoWorkspaceMaterialData(materials);
    }
    static constexpr Geo::GeoGuid kStatic{1, 0};
    static constexpr Geo::GeoGuid kAnimated{2, 0};
    Enlighten::InputWorkspace* workspace = nullptr;
    Enlighten::ClusterAlbedoWorkspaceMaterialData* materials = nullptr;
};
}

TEST(GIKitMaterials, BuffersTakeTheirPointsTexelsAndDynamicMaterialsTheirColour)
{
    MaterialFixture fixture;
    ASSERT_EQ(Enlighten::GetNumberOfPointsInInputWorkspace(fixture.workspace), 8);
    EXPECT_EQ(Enlighten::GetNumberOfPointsInInputWorkspace(nullptr), -1);
    uint32_t lookupSize = 0;
    EXPECT_TRUE(Enlighten::CalcMaterialGuidsLookupWorkspaceSize(fixture.materials, lookupSize));
    EXPECT_EQ(lookupSize, 16u + 2u * 16u);

    // A 2x1 half-size albedo texture: output texels x 0-1 take texel 0, x 2-3 texel 1.
    const uint8_t albedoTexels[8] = {10, 20, 30, 255, 40, 50, 60, 255};
    std::vector<uint8_t> albedoMemory(Enlighten::CalcAlbedoBufferSize(fixture.workspace));
    Enlighten::AlbedoBuffer* albedo = Enlighten::CreateAlbedoBuffer(fixture.workspace, albedoMemory.data());
    ASSERT_TRUE(Enlighten::InitialiseAlbedoBufferFromTexture(fixture.workspace, albedoTexels, 2, 1, albedo));
    // Values holds four entries per point, so index 1 * 4 is the first channel of point 1. Point 7
    // is x 3, y 1 in the 4x2 output; it takes texel 1, whose third channel is 60.
    EXPECT_EQ(albedo->Values()[1 * 4], 10);
    EXPECT_EQ(albedo->Values()[2 * 4], 40);
    EXPECT_EQ(albedo->Values()[7 * 4 + 2], 60);
    EXPECT_FALSE(Enlighten::InitialiseAlbedoBufferFromTexture(fixture.workspace, albedoTexels, 0, 1, albedo));
    EXPECT_TRUE(Enlighten::UpdateAlbedoBuffer(fixture.workspace, fixture.materials, albedo));

    std::vector<uint8_t> emissionMemory(Enlighten::CalcEmissiveBufferSize(fixture.workspace));
    Enlighten::EmissiveBuffer* emission = Enlighten::CreateEmissiveBuffer(fixture.workspace, emissionMemory.data());
    std::vector<uint16_t> halves(2 * 1 * 4, Geo::GeoFloatToHalf(0.5f));
    ASSERT_TRUE(Enlighten::InitialiseEmissiveBufferFromTexture(fixture.workspace, halves.data(), 2, 1, emission));
    EXPECT_EQ(emission->Values()[3 * 4], 0.5f);

    std::vector<uint8_t> workspaceMemory(Enlighten::CalcDynamicMaterialWorkspaceSize(fixture.materials));
    Enlighten::DynamicMaterialWorkspace* dynamic = Enlighten::CreateDynamicMaterialWorkspace(fixture.materials, workspaceMemory.data());
    ASSERT_NE(dynamic, nullptr);
    const float colour[3] = {3.0f, 2.0f, 1.0f};
    // Not dynamic yet, then unknown: both refused.
    EXPECT_FALSE(Enlighten::SetMaterialEmissiveColour(dynamic, MaterialFixture::kAnimated, colour));
    EXPECT_FALSE(Enlighten::InitialiseMaterialEmissiveAsDynamic(dynamic, Geo::GeoGuid{9, 9}));
    EXPECT_TRUE(Enlighten::InitialiseMaterialEmissiveAsDynamic(dynamic, MaterialFixture::kAnimated));
    EXPECT_TRUE(Enlighten::SetMaterialEmissiveColour(dynamic, MaterialFixture::kAnimated, colour));
    ASSERT_TRUE(Enlighten::UpdateEmissiveBuffer(fixture.workspace, fixture.materials, dynamic, emission));
    // Only point 3 belongs to the animated material's cluster.
    EXPECT_EQ(emission->Values()[3 * 4], 3.0f);
    EXPECT_EQ(emission->Values()[3 * 4 + 3], 1.0f);
    EXPECT_EQ(emission->Values()[2 * 4], 0.5f);
}

TEST(GIKitMaterials, DamagedBlocksAreRefused)
{
    MaterialFixture fixture;
    // Claim more points than block 0 holds: every size and interpreter refuses the workspace.
    uint32_t tooMany = 1000;
    std::memcpy(fixture.workspace->m_Blocks[0].m_Data, &tooMany, 4);
    EXPECT_EQ(Enlighten::GetNumberOfPointsInInputWorkspace(fixture.workspace), -1);
    EXPECT_EQ(Enlighten::CalcAlbedoBufferSize(fixture.workspace), 0u);
    // The memory passed here is just the four bytes of tooMany, so creation has to refuse before
    // it writes anything.
    EXPECT_EQ(Enlighten::CreateEmissiveBuffer(fixture.workspace, &tooMany), nullptr);
    // A cluster naming a material beyond the table.
    uint32_t badMaterial = 7;
    // The material list has two entries, so the valid indices are 0 and 1 and the 7 written here
    // points past its end.
    std::memcpy(static_cast<uint8_t*>(fixture.materials->m_Blocks[0].m_Data) + 8, &badMaterial, 4);
    EXPECT_EQ(Enlighten::CalcDynamicMaterialWorkspaceSize(fixture.materials), 0u);
    uint32_t size = 1;
    EXPECT_FALSE(Enlighten::CalcMaterialGuidsLookupWorkspaceSize(fixture.materials, size));

    Enlighten::RadSystemCore core;
    int32_t width = 1, height = 1;
    // A zero side, a negative side and a side just above 16384 are each refused.
    for (auto [w, h] : {std::pair{0, 4}, std::pair{4, -1}, std::pair{16385, 2}})
    {
        core.m_OutputWidth = w;
        core.m_OutputHeight = h;
        EXPECT_FALSE(Enlighten::GetTextureSize(&core, 1, width, height)) << w << "x" << h;
    }
    // With 1 as the second argument the sides are halved and rounded up: 5 becomes 3 and 3 becomes
    // 2.
    core.m_OutputWidth = 5;
    core.m_OutputHeight = 3;
    ASSERT_TRUE(Enlighten::GetTextureSize(&core, 1, width, height));
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
}
