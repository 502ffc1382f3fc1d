/*
 * Exercises the records with blocks parsed from generated files, under a kit allocator that counts
 * live allocations and can be told to fail. Fill plays the loader's part, after which the tests
 * drive allocation, reuse, replacement and release. The fixture checks for leaks at the end of
 * each of its tests, so a test must release the records it filled. The reference-counting test
 * stands apart and needs no kit memory.
 */
#include "Runtime/GI/Enlighten/GIDataRecords.h"

#include <gtest/gtest.h>

#include <vector>

#include "Platform/GIKit/GIKitBase.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Tools/GIDataWriter/GIDataWriter.h"

namespace
{
class GIDataRecordsTest : public ::testing::Test
{
protected:
    void SetUp() override { Geo::SetMemoryAllocator(&m_Allocator); }
    // Detaches the allocator while the fixture still owns it, then requires that everything taken
    // from it was given back.
    void TearDown() override
    {
        Geo::SetMemoryAllocator(nullptr);
        EXPECT_EQ(m_Allocator.GetLiveAllocations(), 0u);
    }

    // A record filled from the writer's files, as the loader fills it.
    void Fill(RadiosityData& data, const GISystemDescription& system)
    {
        const GIFileBytes workspace = WriteInputWorkspaceFile(system);
        const GIFileBytes core = WriteRadSystemCoreFile(system);
        const GIFileBytes materials = WriteClusterAlbedoFile(system);
        // The streams read from vectors that die with this function, so the record must not depend
        // on these bytes afterwards.
        Geo::GeoMemoryStream workspaceStream(workspace.data(), workspace.size());
        Geo::GeoMemoryStream coreStream(core.data(), core.size());
        Geo::GeoMemoryStream materialStream(materials.data(), materials.size());
        data.m_InputWorkspace = Enlighten::ReadInputWorkspace(workspaceStream, Enlighten::kInputWorkspaceAllSections);
        // One section of the core is enough for these tests, because the buffers take only a
        // texture size from it.
        data.m_RadSystemCore = Enlighten::ReadRadSystemCore(coreStream, Enlighten::kRadSystemCoreSectionBlock2);
        data.m_ClusterAlbedoMaterialData = Enlighten::ReadClusterAlbedoWorkspaceMaterialData(materialStream);
        data.m_ChartIndexMap = ChartIndexMap::Create(2, 2);
    }

    Geo::AnsiAllocator m_Allocator;
};

class CountedTable : public RefcountedData
{
public:
    explicit CountedTable(int& destroyed) : m_Destroyed(destroyed) {}

protected:
    // Counts before deleting, since the member reference is gone afterwards. The delete matches
    // the plain new in the test.
    void Destroy() override
    {
        ++m_Destroyed;
        delete this;
    }

private:
    int& m_Destroyed;
};
}

TEST_F(GIDataRecordsTest, BuffersAreMadeOnFirstUseAtHalfTheOutputSizeAndZeroed)
{
    RadiosityData data;
    Fill(data, MakeGISystem(Geo::GeoGuid{1, 2}, 64, 32));
    int32_t width = 0, height = 0;
    // Asking for the size works from the core alone and must not trigger the allocation, as the
    // null check below confirms.
    ASSERT_TRUE(data.GetAlbedoTextureSize(width, height));
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 16);
    EXPECT_EQ(data.m_AlbedoTextureData, nullptr);

    const uint8_t* albedo = data.GetAlbedoTextureData();
    ASSERT_NE(albedo, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(albedo, albedo + 32 * 16 * 4), std::vector<uint8_t>(32 * 16 * 4, 0));
    // Viewed as bytes so the comparison covers the full 32 x 16 x 8 = 4096 bytes.
    const uint8_t* emission = reinterpret_cast<const uint8_t*>(data.GetEmissionTextureData());
    EXPECT_EQ(std::vector<uint8_t>(emission, emission + 32 * 16 * 8), std::vector<uint8_t>(32 * 16 * 8, 0));
    ASSERT_NE(data.GetAlbedoBuffer(), nullptr);
    // The albedo buffer has one point per output texel, 2048, not one per texel of the half-size
    // texture.
    EXPECT_EQ(data.GetAlbedoBuffer()->m_NumPoints, 64u * 32u);
    EXPECT_NE(data.GetEmissionBuffer(), nullptr);
    ASSERT_NE(data.GetDynamicMaterialWorkspace(), nullptr);
    EXPECT_EQ(data.GetDynamicMaterialWorkspace()->m_NumMaterials, 1u);
    // Asking again reuses what is there; allocating again replaces it without a leak.
    EXPECT_EQ(data.GetAlbedoTextureData(), albedo);
    // From here on the albedo and emission pointers above are stale, because the set has been
    // replaced.
    EXPECT_TRUE(data.AllocateBuffers());

    data.Release();
    EXPECT_EQ(data.m_InputWorkspace, nullptr);
    EXPECT_EQ(data.m_AlbedoTextureData, nullptr);
    EXPECT_EQ(data.m_ChartIndexMap, nullptr);
}

TEST_F(GIDataRecordsTest, MissingOrDamagedInputsAllocateNothing)
{
    RadiosityData empty;
    // Each getter tries to allocate, but the missing inputs stop it before any memory is taken.
    EXPECT_EQ(empty.GetAlbedoTextureData(), nullptr);
    EXPECT_EQ(empty.GetEmissionBuffer(), nullptr);
    int32_t width = 1, height = 1;
    EXPECT_FALSE(empty.GetAlbedoTextureSize(width, height));
    EXPECT_EQ(m_Allocator.GetLiveAllocations(), 0u);
    empty.Release();
    empty.Release();

    // A material table whose cluster names a material that is not there.
    GISystemDescription system = MakeGISystem(Geo::GeoGuid{3, 4}, 4, 4);
    system.materialOfCluster = {5};
    RadiosityData damaged;
    Fill(damaged, system);
    // Only the material workspace is refused. The albedo buffer depends on the input workspace
    // alone, so it is still made and Release has to free it.
    EXPECT_FALSE(damaged.AllocateBuffers());
    EXPECT_EQ(damaged.m_DynamicMaterialWorkspace, nullptr);
    EXPECT_NE(damaged.m_AlbedoBuffer, nullptr);
    damaged.Release();

    ProbeSetData probes;
    probes.Release();
    probes.Release();
}

TEST_F(GIDataRecordsTest, AFailedAllocationFailsTheBuffersAndLeaksNothing)
{
    // AllocateBuffers requests five blocks in a fixed order, so 0 to 4 move the failure from the
    // material workspace, through the albedo and emission buffers, to the two textures.
    for (int64_t failing = 0; failing < 5; ++failing)
    {
        RadiosityData data;
        Fill(data, MakeGISystem(Geo::GeoGuid{7, 7}, 8, 8));
        m_Allocator.FailAllocations(failing);
        EXPECT_FALSE(data.AllocateBuffers()) << failing;
        m_Allocator.FailAllocations(-1);
        // The retry starts from a partly filled record and has to free what the failed attempt
        // left before building a full set.
        EXPECT_TRUE(data.AllocateBuffers()) << failing;
        data.Release();
    }
}

TEST(RefcountedData, TheLastReleaseDestroys)
{
    int destroyed = 0;
    CountedTable* once = new CountedTable(destroyed);
    EXPECT_EQ(once->GetRefCount(), 1);
    // A new object already holds one reference, so a single Release without any AddRef takes the
    // count from 1 to 0.
    once->Release();
    EXPECT_EQ(destroyed, 1);

    CountedTable* shared = new CountedTable(destroyed);
    // The count goes 1, 2, 1, 0, and only the last step may destroy the table.
    shared->AddRef();
    shared->Release();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(shared->GetRefCount(), 1);
    shared->Release();
    EXPECT_EQ(destroyed, 2);
}
