/*
 * Tests the wind manager through assets and a scripted wind source: listing of asset winds, the
 * choice between no wind, shared wind and a tree's own wind, the values written to property
 * sheets, and the alignment of pooled blocks. The tests step time by calling Update themselves.
 * Since a state is marked by GetLocalWind and advanced by the following Update, the order of these
 * calls is part of what is tested.
 */
#include "Modules/Terrain/Public/SpeedTreeLocalWind.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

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
        // The manager has to exist before MakeAsset loads an asset, as loading is what lists the
        // asset's wind.
        TerrainTest::SetUp();
        CreateSpeedTreeLocalWindManager();
        m_Manager = GetSpeedTreeLocalWindManager();
        SetIWind(&m_Wind);
    }
    void TearDown() override
    {
        // The wind source is a member of the fixture, so it is unhooked first. The manager is
        // destroyed after the base class has torn down, so it is still there for objects that go
        // away during that step.
        SetIWind(nullptr);
        TerrainTest::TearDown();
        DestroySpeedTreeLocalWindManager();
    }
    SpeedTreeWindAsset* MakeAsset()
    {
        SpeedTreeWindAsset* asset = Keep(NewObject<SpeedTreeWindAsset>());
        // Strength changes land at once.
        asset->m_Wind.EditParameters([](SpeedTreeWindParameters& parameters) { parameters.m_sParams.m_fStrengthResponse = 0.0f; });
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
    // A second load of the same asset must not list its wind again, hence the count of 1 below.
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
    // A value other than zero, to show that the phases are cleared when no wind is chosen.
    phases.m_afPhase[3] = 2.0f;
    SpeedTreeLocalWindBlock* slot = nullptr;
    const AABB bounds(Vector3f(10, 0, 10), Vector3f(1, 2, 1));
    EXPECT_EQ(m_Manager->GetLocalWind(phases, slot, bounds, asset->m_Wind), nullptr);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(phases.m_afPhase[3], 0.0f);

    // A global wind makes every tree of the asset share its state, advanced next frame.
    m_Wind.directional = Vector3f(0, 0, 2);
    // This Update still works with the still air sampled at time 0 by the call above. It moves the
    // time on, so the next GetLocalWind samples the new wind and marks the shared state.
    m_Manager->Update(0.5f);
    EXPECT_EQ(m_Manager->GetLocalWind(phases, slot, bounds, asset->m_Wind), &asset->m_Wind);
    EXPECT_EQ(slot, nullptr);
    // Now the marked state is steered: a wind of (0, 0, 2) gives strength 2 and heading (0, 0, 1).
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
    // The centre lies 1 away from the middle of the zone, well within its radius of 5.
    const AABB inside(Vector3f(11, 0, 10), Vector3f(1, 2, 1));
    const SpeedTreeWind* wind = m_Manager->GetLocalWind(phases, slot, inside, asset->m_Wind);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(wind, &slot->wind);
    EXPECT_EQ(m_Manager->GetLocalBlockCount(), 1u);
    // The new block is steered when it is created, so it has the zone's strength before any Update
    // has run.
    EXPECT_EQ(slot->wind.GetTargetStrength(), 3.0f);
    EXPECT_EQ(slot->bounds.m_Center, Vector3f(11, 0, 10));
    m_Manager->Update(0.25f);
    EXPECT_EQ(slot->wind.GetLastTime(), 0.25);

    // The zone falls still: the block settles on the (absent) global wind and goes back.
    m_Wind.spherical = Vector3f(0, 0, 0);
    // The call above marked the block once and the Update at 0.25 used that mark up. These two
    // Updates just move its clock, and its target stays at strength 3.
    m_Manager->Update(0.5f);
    m_Manager->Update(0.75f);
    // The old target still differs from the still air, so the block is kept and marked again. The
    // next Update steers it to zero, and with no strength response the transition is over at once.
    EXPECT_EQ(m_Manager->GetLocalWind(phases, slot, inside, asset->m_Wind), &slot->wind);
    m_Manager->Update(1.0f);
    // Target and directional wind now agree, so the block is released, the slot is cleared and the
    // still shared wind leaves null as the answer.
    EXPECT_EQ(m_Manager->GetLocalWind(phases, slot, inside, asset->m_Wind), nullptr);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(m_Manager->GetLocalBlockCount(), 0u);
}

TEST_F(SpeedTreeLocalWindTest, WindPropertiesCarryTheTableWithTheInstancesPhases)
{
    const int32_t enabled = GetPropertyNameID("_WindEnabled");
    // A missing vector is reported and answered with -1 values, so the lookup never reads at a
    // negative index.
    auto vectorOf = [](const ShaderPropertySheet& sheet, const char* name) {
        const int index = sheet.FindVectorIndex(GetPropertyNameID(name));
        EXPECT_GE(index, 0) << name;
        return index >= 0 ? sheet.GetVector(index) : Vector4f(-1, -1, -1, -1);
    };
    auto enabledOf = [&](const ShaderPropertySheet& sheet) { return sheet.GetFloat(sheet.FindPropertyIndex(enabled, kShaderPropFloat)); };

    ShaderPropertySheet full(kMemTempAlloc), billboard(kMemTempAlloc);
    m_Manager->InitWindProperties(full, false);
    m_Manager->InitWindProperties(billboard, true);
    // One enabled flag plus fifteen vectors in the full layout, and plus three in the billboard
    // layout.
    EXPECT_EQ(full.GetPropertyCount(), 16);
    EXPECT_EQ(billboard.GetPropertyCount(), 4);
    EXPECT_EQ(enabledOf(full), 0.0f);
    EXPECT_EQ(vectorOf(full, "_ST_WindFrondRipple"), Vector4f(0, 0, 0, 0));

    SpeedTreeWind wind;
    // Without a strength response the wind set below takes full effect in a single Advance.
    wind.EditParameters([](SpeedTreeWindParameters& parameters) { parameters.m_sParams.m_fStrengthResponse = 0.0f; });
    wind.Advance(true, 0.0);
    wind.SetDirectionAndStrength(Vector4f(0, 0, 1, 1));
    wind.Advance(true, 1.0);
    SpeedTreeWindPhases phases;
    // Phases run from 100 to 109, so a value found in a sheet tells which phase was put there.
    for (int i = 0; i < 10; ++i)
        phases.m_afPhase[i] = float(100 + i);
    m_Manager->SetWindProperties(full, false, &wind, phases);
    EXPECT_EQ(enabledOf(full), 1.0f);
    const float* table = wind.GetShaderTable();
    EXPECT_EQ(vectorOf(full, "_ST_WindVector"), Vector4f(table[0], table[1], table[2], table[3]));
    EXPECT_EQ(vectorOf(full, "_ST_WindGlobal"), Vector4f(100, table[5], table[6], table[7])) << "phase 0 in place of the table's";
    // Phases 1 and 2 take the first and third components, while the second and fourth still come
    // from the table at 9 and 11.
    EXPECT_EQ(vectorOf(full, "_ST_WindBranch"), Vector4f(101, table[9], 102, table[11]));
    EXPECT_EQ(vectorOf(full, "_ST_WindLeaf1Twitch").z, 105.0f);
    EXPECT_EQ(vectorOf(full, "_ST_WindLeaf2Twitch").z, 108.0f);
    // Vector 14 starts at float 56 of the table, where phase 9 takes the place of the first
    // component.
    EXPECT_EQ(vectorOf(full, "_ST_WindFrondRipple"), Vector4f(109, table[57], table[58], table[59]));

    m_Manager->SetWindProperties(billboard, true, &wind, phases);
    EXPECT_EQ(vectorOf(billboard, "_ST_WindGlobal").x, 0.0f) << "billboards take no phase";
    EXPECT_EQ(vectorOf(billboard, "_ST_WindBranchAdherences"), Vector4f(table[24], table[25], table[26], table[27]));
    m_Manager->SetBillboardWindTime(billboard, phases);
    EXPECT_EQ(vectorOf(billboard, "_ST_WindGlobal").x, 100.0f);

    ShaderPropertySheet copy(kMemTempAlloc);
    // The source is the full sheet, which holds phase 0 in its global vector; the copy must show 0
    // there and the table's values in the rest.
    m_Manager->CopyBillboardWindProperties(copy, full);
    EXPECT_EQ(copy.GetPropertyCount(), 4);
    EXPECT_EQ(enabledOf(copy), 1.0f);
    EXPECT_EQ(vectorOf(copy, "_ST_WindGlobal"), Vector4f(0, table[5], table[6], table[7]));

    // Without wind every value is zero, and a sheet at rest is not touched again.
    m_Manager->SetWindProperties(full, false, nullptr, phases);
    EXPECT_EQ(enabledOf(full), 0.0f);
    EXPECT_EQ(vectorOf(full, "_ST_WindGlobal"), Vector4f(0, 0, 0, 0));
    ShaderPropertySheet rest(kMemTempAlloc);
    m_Manager->InitWindProperties(rest, false);
    // Equal hashes mean that the used sheet has come back to the same state as a newly initialised
    // one, which is what lets the next call without wind leave it alone.
    EXPECT_EQ(full.GetHash(), rest.GetHash());
}

// The lane form's loads and stores rely on a wind record lying at its own alignment, so every
// block the pool hands out does: those of its first page, those of the pages it grows by, and
// those it hands out again after they were given back (as does an asset's record).
TEST_F(SpeedTreeLocalWindTest, LocalBlocksLieAtTheWindRecordsAlignmentAsThePoolGrowsAndReusesThem)
{
    auto aligned = [](const SpeedTreeWind& wind) { return reinterpret_cast<uintptr_t>(&wind) % alignof(SpeedTreeWind) == 0; };
    SpeedTreeWindAsset* asset = MakeAsset();
    EXPECT_TRUE(aligned(asset->m_Wind));
    m_Wind.spherical = Vector3f(3, 0, 0);
    m_Wind.sphereCenter = Vector3f(10, 0, 10);
    m_Wind.sphereRadius = 5.0f;
    const AABB inside(Vector3f(11, 0, 10), Vector3f(1, 2, 1));
    // More trees than a page of the pool holds (twenty blocks), so that it grows twice.
    constexpr int kTrees = 45;
    SpeedTreeWindPhases phases[kTrees];
    SpeedTreeLocalWindBlock* slots[kTrees] = {};
    // The first round allocates all 45 blocks across pages; the second asks again for the 15
    // released at the end of the first. The count is 45 at the check in both rounds.
    for (int round = 0; round < 2; ++round)
    {
        for (int tree = 0; tree < kTrees; ++tree)
        {
            // Trees that kept their block are skipped, so the second round exercises just the
            // reused memory.
            if (slots[tree] != nullptr)
                continue;
            m_Manager->GetLocalWind(phases[tree], slots[tree], inside, asset->m_Wind);
            ASSERT_NE(slots[tree], nullptr) << "round " << round << ", tree " << tree;
            EXPECT_TRUE(aligned(slots[tree]->wind)) << "round " << round << ", tree " << tree;
        }
        EXPECT_EQ(m_Manager->GetLocalBlockCount(), size_t(kTrees));
        // Every third block given back, to be handed out again from the free list.
        for (int tree = 0; tree < kTrees; tree += 3)
        {
            m_Manager->ReleaseLocalBlock(slots[tree]);
            // ReleaseLocalBlock leaves the caller's pointer as it was. Clearing it makes the next
            // round request a new block instead of using the freed one.
            slots[tree] = nullptr;
        }
    }
}
