/*
 * Tests that registries take distinct slots and reuse the lowest one freed, and that groups are
 * placed at an instance's position and size, counted from index 1 and cleared without losing the
 * LOD settings.
 */
#include "Modules/Terrain/Public/TreeLODGroupRegistry.h"

#include <gtest/gtest.h>

#include <memory>

#include "Modules/Terrain/TerrainTestFixture.h"
#include "Runtime/Graphics/LODGroup.h"

namespace
{
// Adds the LODGroup class to the terrain fixture, since MakeGroup creates such components.
class TreeLODGroupRegistryTest : public TerrainTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        TerrainTest::RegisterMoreTestClasses();
        RegisterLODGroupClass();
    }
    // A prefab's group of three LODs (heights 0.6, 0.3, 0.1), never registered itself.
    LODGroup* MakeGroup()
    {
        LODGroup* group = Add<LODGroup>(MakeGameObject("Prefab"));
        group->Reset();
        group->SetSize(2.0f);
        return group;
    }
};
} // namespace

TEST_F(TreeLODGroupRegistryTest, RegistriesTakeTheLowestFreeSlotAfterTheScenes)
{
    // The later counts are compared with this start value, because other registries may already
    // exist in the process.
    const size_t before = TreeLODGroupRegistry::GetRegistryCount();
    auto first = std::make_unique<TreeLODGroupRegistry>();
    auto second = std::make_unique<TreeLODGroupRegistry>();
    EXPECT_GE(first->GetRegistryIndex(), 1);
    EXPECT_NE(first->GetRegistryIndex(), second->GetRegistryIndex());
    // slotCount must lie above both indices, so that a table of that size can be indexed by them.
    EXPECT_GT(GetLODManagerSlots().slotCount, int32_t(std::max(first->GetRegistryIndex(), second->GetRegistryIndex())));
    EXPECT_EQ(TreeLODGroupRegistry::GetRegistryCount(), before + 2);
    const uint16_t freed = first->GetRegistryIndex();
    first.reset();
    EXPECT_EQ(TreeLODGroupRegistry::GetRegistryCount(), before + 1);
    TreeLODGroupRegistry third;
    // The third registry gets the slot just freed: first had taken the lowest free one, and no
    // other slot was released in between.
    EXPECT_EQ(third.GetRegistryIndex(), freed);
}

TEST_F(TreeLODGroupRegistryTest, GroupsArePlacedWhereTheInstanceStandsAndClearedTogether)
{
    LODGroup* prefab = MakeGroup();
    TreeLODGroupRegistry registry;
    registry.SetLODBias(2.0f);
    registry.SetMaximumLODLevel(1);
    EXPECT_EQ(registry.AddLODGroup(*prefab, Vector3f(10, 0, 5), 6.0f), 1u);
    EXPECT_EQ(registry.AddLODGroup(*prefab, Vector3f(20, 0, 5), 3.0f), 2u);
    EXPECT_EQ(registry.GetGroupCount(), 2u);
    const LODGroupRecord& record = registry.GetRecord(1);
    EXPECT_EQ(record.worldReferencePoint, Vector3f(10, 0, 5));
    EXPECT_EQ(record.worldSize, 6.0f);
    EXPECT_EQ(record.lodCount, 3u);
    EXPECT_EQ(record.groupInstanceID, prefab->GetInstanceID());

    LODParameters camera;
    camera.cameraPosition = Vector3f(10, 0, 0);
    camera.fieldOfView = 60.0f;
    const RenderNodeLodData lod = registry.ComputeCameraLOD(7, camera, 1.0);
    // Two groups give a count of 3, because the data is indexed by group index.
    EXPECT_EQ(lod.count, 3u) << "index 0 names no group";

    registry.Clear();
    EXPECT_EQ(registry.GetGroupCount(), 0u);
    EXPECT_EQ(registry.GetLODBias(), 2.0f);
    EXPECT_EQ(registry.GetMaximumLODLevel(), 1u);
    // Indices restart at 1 after Clear.
    EXPECT_EQ(registry.AddLODGroup(*prefab, Vector3f(0, 0, 0), 1.0f), 1u);
}
