// The battle mode catalog: a new asset's settings, its look-ups by id, ids and key, the
// id counter; a new mode's defaults.

#include "Game/Figures/BattleModeCatalog.h"

#include <gtest/gtest.h>

#include "Game/Figures/TestFigures.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using Game::Figures::BattleMode;
using Game::Figures::BattleModeCatalog;
using Game::Figures::TestFigures;
using ScriptRuntime::Ref;

// Gives each test a new catalog made through TestFigures, which also makes the modes, so the ctor
// defaults are in place before a test changes anything.
class BattleModeCatalogTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        // Creating a scriptable object relies on these calls, so they are registered before the
        // first asset is made.
        RegisterScriptableObjectInternalCalls();
        m_Catalog = m_Assets.Asset<BattleModeCatalog>();
    }
    void TearDown() override
    {
        // The fixture's own reference is dropped before the assets are cleared, and both before
        // the script runtime's fixture is torn down.
        m_Catalog = nullptr;
        m_Assets.Clear();
        ScriptLoopTest::TearDown();
    }
    // Sets only the id and the key, the two values the look-ups compare; the rest keeps its
    // defaults.
    Ref<BattleMode> Mode(int32_t id, int32_t key)
    {
        Ref<BattleMode> mode = m_Assets.Asset<BattleMode>();
        mode->m_Id = id;
        mode->m_ModeKey = key;
        return mode;
    }

    TestFigures m_Assets;
    Ref<BattleModeCatalog> m_Catalog;
};

TEST_F(BattleModeCatalogTest, ANewCatalogHoldsTheDefaultSettingsAndGetsItsListOnEnable)
{
    EXPECT_EQ(30, m_Catalog->BonusXp);
    EXPECT_EQ(5, m_Catalog->StreakXpPerStep);
    EXPECT_EQ(10, m_Catalog->StreakCap);
    EXPECT_EQ(50, m_Catalog->CpuHealthExtraMin);
    EXPECT_EQ(90, m_Catalog->CpuHealthExtraMax);
    EXPECT_EQ(5, m_Catalog->CpuStrengthExtraMin);
    EXPECT_EQ(10, m_Catalog->CpuStrengthExtraMax);
    EXPECT_EQ(8, m_Catalog->CpuLevelMin);
    EXPECT_EQ(13, m_Catalog->CpuLevelMax);
    EXPECT_EQ(-1, m_Catalog->LastId);

    // Forces the case of an asset without a list, whatever the creation left there.
    m_Catalog->Modes = nullptr;
    m_Catalog->OnEnable();
    ASSERT_NE(nullptr, m_Catalog->get_Modes().Get());
    m_Catalog->Modes->Add(Mode(1, 1));
    // The second call meets a list with one mode in it; a count of 0 would mean it had been
    // replaced.
    m_Catalog->OnEnable();
    EXPECT_EQ(1, m_Catalog->get_Modes()->Count()) << "an existing list is kept";
}

TEST_F(BattleModeCatalogTest, LookUpsGiveTheFirstMatchAndNoneForAMissingId)
{
    m_Catalog->OnEnable();
    // Both modes share key 7 but differ in id, so list order alone decides the look-up by key.
    Ref<BattleMode> three = Mode(3, 7);
    Ref<BattleMode> four = Mode(4, 7);
    m_Catalog->Modes->Add(three);
    m_Catalog->Modes->Add(four);

    Ref<BattleModeCatalog::IdList> ids = ScriptRuntime::New<BattleModeCatalog::IdList>();
    // The absent 99 sits between two equal ids, which shows that a miss keeps its place and a
    // repeat is not merged.
    for (int32_t id : {3, 99, 3})
        ids->Add(id);
    Ref<BattleModeCatalog::ModeList> found = m_Catalog->FindByIds(ids);
    ASSERT_EQ(3, found->Count());
    EXPECT_EQ(three.Get(), (*found.Get())[0].Get());
    EXPECT_EQ(nullptr, (*found.Get())[1].Get());
    EXPECT_EQ(three.Get(), (*found.Get())[2].Get());

    EXPECT_EQ(four.Get(), m_Catalog->FindById(4).Get());
    EXPECT_EQ(three.Get(), m_Catalog->FindByKey(7).Get()) << "the first of two modes with one key";
    EXPECT_EQ(nullptr, m_Catalog->FindByKey(8).Get());
}

TEST_F(BattleModeCatalogTest, NextIdCountsOnFromTheLastIdHandedOut)
{
    // The counter starts at -1, so the first id is 0.
    EXPECT_EQ(0, m_Catalog->NextId());
    EXPECT_EQ(1, m_Catalog->NextId());
    EXPECT_EQ(1, m_Catalog->LastId);
}

TEST_F(BattleModeCatalogTest, ANewModeHasNoIdAndRewardsOfAHundred)
{
    Ref<BattleMode> mode = m_Assets.Asset<BattleMode>();
    EXPECT_EQ(-1, mode->Id());
    EXPECT_EQ(1, mode->Order());
    EXPECT_EQ("", mode->TitleKey()->ToUtf8());
    for (const Ref<Game::Figures::BattleReward>& reward : {mode->WinReward(), mode->LossReward()})
    {
        EXPECT_EQ(100, reward->Coins);
        EXPECT_EQ(100, reward->Xp);
    }
    // Equal amounts could hide one shared object, so the addresses are compared too.
    EXPECT_NE(mode->WinReward().Get(), mode->LossReward().Get());
}
} // namespace
