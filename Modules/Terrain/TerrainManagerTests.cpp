#include "Modules/Terrain/Public/TerrainManager.h"

#include <gtest/gtest.h>

#include "Modules/Terrain/TerrainTestFixture.h"
#include "Runtime/GI/EnlightenSceneMapping.h"
#include "Runtime/Geometry/AABB.h"

namespace
{
class TerrainManagerTest : public TerrainTest
{
};
} // namespace

TEST_F(TerrainManagerTest, EnabledTerrainsAreListedOnceInEnableOrder)
{
    TerrainManager* manager = GetTerrainManager();
    ASSERT_EQ(GetITerrainManager(), manager);
    TerrainData* data = MakeTerrainData();
    Terrain* first = MakeTerrain(data);
    Terrain* second = MakeTerrain(data, false);
    EXPECT_EQ(manager->GetActiveTerrains().size(), 1u);
    second->GetGameObject()->Activate();
    ASSERT_EQ(manager->GetActiveTerrains().size(), 2u);
    EXPECT_EQ(manager->GetActiveTerrains()[0], first);

    // Listing a listed terrain again changes nothing.
    manager->AddTerrain(first);
    first->SetEnabled(false);
    EXPECT_EQ(manager->GetActiveTerrains().size(), 1u);
    EXPECT_EQ(manager->GetActiveTerrains()[0], second);
    EXPECT_TRUE(manager->IsDirty());
}

TEST_F(TerrainManagerTest, LightmapShiftsLeaveTheNoLightmapValuesAlone)
{
    struct Case
    {
        uint16_t index;
        uint16_t shifted;
    };
    // First index 2, offset 5.
    const Case cases[] = {{0, 0}, {1, 1}, {2, 7}, {100, 105}, {0xFFFD, 0x0002}, {0xFFFE, 0xFFFE}, {0xFFFF, 0xFFFF}};
    TerrainData* data = MakeTerrainData();
    for (const Case& c : cases)
    {
        Terrain* terrain = MakeTerrain(data);
        terrain->SetLightmapIndex(c.index, 0);
        terrain->SetLightmapIndex(c.index, 1);
        const int32_t id = terrain->GetInstanceID();
        GetTerrainManager()->RemapLightmapIndices(&id, 1, MakeLightmapRemapWord(2, 5), MakeLightmapRemapWord(0, 0));
        EXPECT_EQ(terrain->GetLightmapIndex(0), c.shifted) << c.index;
        EXPECT_EQ(terrain->GetLightmapIndex(1), c.index) << c.index;
    }
}

TEST_F(TerrainManagerTest, TerrainBoundsAreTheHeightmapsAroundTheTerrainPosition)
{
    TerrainData* data = MakeTerrainData(33);
    data->GetHeightmap().SetScale(Vector3f(2, 10, 3));
    data->GetHeightmap().SetSample(0, 0, 16383);
    data->GetHeightmap().UpdatePatchData(0, 0, 33, 33);
    Terrain* terrain = MakeTerrain(data);
    TransformOf(terrain->GetGameObject())->SetPosition(Vector3f(100, 0, 0));
    AABB bounds;
    ASSERT_TRUE(GetTerrainManager()->GetTerrainBounds(terrain->GetGameObject()->GetInstanceID(), bounds));
    EXPECT_FLOAT_EQ(bounds.m_Center.x, 32.0f);
    EXPECT_FLOAT_EQ(bounds.m_Center.z, 48.0f);
    EXPECT_FLOAT_EQ(bounds.m_Extent.x, 32.0f);
    AABB world;
    ASSERT_TRUE(terrain->GetWorldBounds(world));
    EXPECT_FLOAT_EQ(world.m_Center.x, 132.0f);
    GameObject* plain = MakeGameObject("Plain");
    EXPECT_FALSE(GetTerrainManager()->GetTerrainBounds(plain->GetInstanceID(), bounds));
}
