#include "Modules/Terrain/Public/SpeedTreeLocalWind.h"

#include <gtest/gtest.h>

#include "Modules/Terrain/Public/SpeedTreeWindAsset.h"
#include "Modules/Terrain/TerrainTestFixture.h"
#include "Runtime/Interfaces/TestWind.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"

namespace
{
class SpeedTreeLocalWindTest : public TerrainTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        TerrainTest::RegisterMoreTestClasses();
        RegisterSpeedTreeWindAssetClass();
    }
    void SetUp() override
    {
        TerrainTest::SetUp();
        CreateSpeedTreeLocalWindManager();
        m_Manager = GetSpeedTreeLocalWindManager();
        SetIWind(&m_Wind);
    }
    void TearDown() override
    {
        SetIWind(nullptr);
        TerrainTest::TearDown();
        DestroySpeedTreeLocalWindManager();
    }
    SpeedTreeWindAsset* MakeAsset()
    {
        SpeedTreeWindAsset* asset = Keep(NewObject<SpeedTreeWindAsset>());
        asset->m_Wind.m_sParams.m_fStrengthResponse = 0.0f; // strength changes land at once
        asset->OnLoaded(kDefaultAwakeFromLoad);
        return asset;
    }

    SpeedTreeLocalWindManager* m_Manager = nullptr;
    TestWind m_Wind;
};
} // namespace

TEST_F(SpeedTreeLocalWindTest, AssetsListTheirWindOnceWhileLoaded)
{
    ASSERT_NE(m_Manager, nullptr);
    EXPECT_NE(GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopPreUpdateWindUpdate], nullptr);
    SpeedTreeWindAsset* asset = MakeAsset();
    asset->OnLoaded(kDefaultAwakeFromLoad);
    EXPECT_EQ(m_Manager->GetSharedWindCount(), 1u);
    EXPECT_TRUE(m_Manager->IsRegistered(asset->m_Wind));
    // Registration evaluates the no-wind table.
    EXPECT_EQ(asset->m_Wind.GetLastTime(), 0.0);
    Object::DestroyPersistentAware(asset);
    EXPECT_EQ(m_Manager->GetSharedWindCount(), 0u);
    // An asset whose wind was never listed leaves the manager alone.
    SpeedTreeWindAsset* unlisted = Keep(NewObject<SpeedTreeWindAsset>());
    MakeAsset();
    Object::DestroyPersistentAware(unlisted);
    EXPECT_EQ(m_Manager->GetSharedWindCount(), 1u);
}

TEST_F(SpeedTreeLocalWindTest, TreesInStillAirGetNoWind)
{
    SpeedTreeWindAsset* asset = MakeAsset();
    SpeedTreeWindPhases phases;
    phases.m_afPhase[3] = 2.0f;
    SpeedTreeLocalWindBlock* slot = nullptr;
    const AABB bounds(Vector3f(10, 0, 10), Vector3f(1, 2, 1));
    EXPECT_EQ(m_Manager->GetLocalWind(phases, slot, bounds, asset->m_Wind), nullptr);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(phases.m_afPhase[3], 0.0f);

    // A global wind makes every tree of the asset share its state, advanced next frame.
    m_Wind.directional = Vector3f(0, 0, 2);
    m_Manager->Update(0.5f);
    EXPECT_EQ(m_Manager->GetLocalWind(phases, slot, bounds, asset->m_Wind), &asset->m_Wind);
    EXPECT_EQ(slot, nullptr);
    m_Manager->Update(1.0f);
    EXPECT_EQ(asset->m_Wind.GetTargetStrength(), 2.0f);
    EXPECT_EQ(asset->m_Wind.GetTargetDirection(), Vector3f(0, 0, 1));
    EXPECT_EQ(asset->m_Wind.GetLastTime(), 1.0);
}

TEST_F(SpeedTreeLocalWindTest, ATreeInASphericalZoneHasItsOwnWindUntilItSettles)
{
    SpeedTreeWindAsset* asset = MakeAsset();
    m_Wind.spherical = Vector3f(3, 0, 0);
    m_Wind.sphereCenter = Vector3f(10, 0, 10);
    m_Wind.sphereRadius = 5.0f;
    SpeedTreeWindPhases phases;
    SpeedTreeLocalWindBlock* slot = nullptr;
    const AABB inside(Vector3f(11, 0, 10), Vector3f(1, 2, 1));
    const SpeedTreeWind* wind = m_Manager->GetLocalWind(phases, slot, inside, asset->m_Wind);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(wind, &slot->wind);
    EXPECT_EQ(m_Manager->GetLocalBlockCount(), 1u);
    EXPECT_EQ(slot->wind.GetTargetStrength(), 3.0f);
    EXPECT_EQ(slot->bounds.m_Center, Vector3f(11, 0, 10));
    m_Manager->Update(0.25f);
    EXPECT_EQ(slot->wind.GetLastTime(), 0.25);

    // The zone falls still: the block settles on the (absent) global wind and goes back.
    m_Wind.spherical = Vector3f(0, 0, 0);
    m_Manager->Update(0.5f);
    m_Manager->Update(0.75f);
    EXPECT_EQ(m_Manager->GetLocalWind(phases, slot, inside, asset->m_Wind), &slot->wind);
    m_Manager->Update(1.0f);
    EXPECT_EQ(m_Manager->GetLocalWind(phases, slot, inside, asset->m_Wind), nullptr);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(m_Manager->GetLocalBlockCount(), 0u);
}
