// The versus hub screen: the tier queries over the table (the top tier catches the levels
// above it, a gap falls back), the level lock, the bar's width, borders and scale, and the
// handlers that leave the screen once.

#include "Game/Figures/Versus/VersusHubScreen.h"

#include <gtest/gtest.h>

#include <string>

#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Figures/Hub/LoadoutHubScreen.h"
#include "Game/Figures/TestFigures.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/Figures/Versus/VersusBattleState.h"
#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::Figures::LevelTier;
using Game::Figures::LevelTierTable;
using Game::Figures::TierReward;
using Game::Figures::VersusBattleState;
using Game::Figures::VersusHubScreen;
using ScriptRuntime::Ref;

// Gives each test an installed tier table that is still empty, a hub screen on its own object, and
// a save system and scene loader that the tests write to and read back. The static queries see
// m_Table and the saved level, so a test adds tiers, stores a level under kLevelKey and then asks.
class VersusHubScreenTest : public ScriptLoopTest
{
protected:
    // The internal calls for scriptable objects are registered before the table asset is made. The
    // table is installed before the screen component is added, so the screen never lives without
    // one.
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        // Runs at both ends of a test, because the table, the battle state, the hub flags and the
        // scene loader keep static state that would otherwise carry over into the next test.
        ResetAll();
        m_Localization.AddTable("EN", "Common", "<texts><entry key='tier_second'>Challenger</entry></texts>");
        m_Localization.AddTable("EN", "Battle", "<texts/>");
        m_Localization.Install();
        m_Table = m_Assets.Asset<LevelTierTable>();
        // AddTier uses this list without a check of its own, so a null list has to stop the test
        // here.
        ASSERT_NE(nullptr, m_Table->Tiers.Get());
        LevelTierTable::Install(m_Table);
        m_Object = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("VersusHub"));
        m_Screen = m_Object->AddComponent<VersusHubScreen>();
    }
    void TearDown() override
    {
        // The screen's object goes first, while the installed table still stands. The fixture's
        // own reference to the table is dropped before the assets are cleared.
        NuvroEngine::Object::DestroyImmediate(m_Object.Get());
        ResetAll();
        m_Table = nullptr;
        m_Assets.Clear();
        ScriptLoopTest::TearDown();
    }
    static void ResetAll()
    {
        LevelTierTable::ResetStatics();
        VersusBattleState::ResetStatics();
        VersusHubScreen::ResetStatics();
        Game::Collection::LoadoutHubScreen::ResetStatics();
        Game::FrontEnd::SceneLoader::ResetStatics();
    }
    // Tiers are appended in call order and are not sorted, and several tests rely on that order.
    // Without an icon argument IconName stays as the constructor left it.
    Ref<LevelTier> AddTier(int32_t minLevel, int32_t maxLevel, int32_t xp, const char* icon = nullptr)
    {
        Ref<LevelTier> tier = ScriptRuntime::New<LevelTier>(minLevel, maxLevel, xp);
        if (icon != nullptr)
            tier->IconName = System::String::New(icon);
        m_Table->Tiers->Add(tier);
        return tier;
    }
    void AddFigureReward(const Ref<LevelTier>& tier, bool pickRandom, bool passThrough)
    {
        Ref<TierReward> reward = ScriptRuntime::New<TierReward>();
        reward->Type = TierReward::kFigure;
        reward->Figure = ScriptRuntime::New<Game::Figures::FigureRewardSpec>(3);
        reward->Figure->PickRandomOption = pickRandom;
        reward->Figure->PassThroughFlag = passThrough;
        tier->Rewards->Add(reward);
    }
    // The child hangs under the hub's object, so TearDown has one root to destroy.
    Ref<NuvroEngine::GameObject> Child(const char* name)
    {
        Ref<NuvroEngine::GameObject> child = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        child->transform()->SetParent(m_Object->transform());
        return child;
    }
    // FindTopTier stores its result in TopTier, so it runs again before every threshold read.
    // Otherwise tiers added since the last call would not count as the top tier.
    int32_t ThresholdAt(int32_t level)
    {
        m_Save.SetInt(VersusHubScreen::kLevelKey, level);
        m_Screen->FindTopTier();
        return m_Screen->GetXpThreshold();
    }

    Game::Core::TestLocalizationHost m_Localization;
    Game::Figures::TestFigures m_Assets;
    Game::Figures::TestSaveSystem m_Save;
    Game::FrontEnd::RecordingSceneLoader m_Loader;
    Ref<LevelTierTable> m_Table;
    Ref<NuvroEngine::GameObject> m_Object;
    Ref<VersusHubScreen> m_Screen;
};

TEST_F(VersusHubScreenTest, TheThresholdComesFromTheTierOfTheLevelAndTheTopTierCatchesLevelsAboveIt)
{
    AddTier(1, 5, 100);
    AddTier(6, 10, 200);
    const struct
    {
        // Both ends of a tier's range belong to it: 5 still gives 100 and 6 already gives 200.
        // Level 12 lies in no tier but above the last level, 10, so the top tier's 200 applies.
        int32_t level, xp;
    } cases[] = {{1, 100}, {3, 100}, {5, 100}, {6, 200}, {7, 200}, {10, 200}, {12, 200}};
    for (const auto& c : cases)
        EXPECT_EQ(c.xp, ThresholdAt(c.level)) << "level " << c.level;
}

TEST_F(VersusHubScreenTest, AnEmptyTableOrAGapBelowTheTopFallsBackToTheDefaults)
{
    // Nothing has been added yet, so each query has to give its default from an empty table.
    EXPECT_EQ(VersusHubScreen::kFallbackXpThreshold, ThresholdAt(3));
    EXPECT_EQ(std::string(VersusHubScreen::kDefaultTierTitle), VersusHubScreen::GetTierTitle()->ToUtf8());
    EXPECT_EQ(std::string(VersusHubScreen::kDefaultTierIcon), VersusHubScreen::GetTierIconName()->ToUtf8());
    EXPECT_EQ(std::string(VersusHubScreen::kDefaultRewardIcon), m_Screen->GetNextRewardIconName()->ToUtf8());
    EXPECT_FALSE(VersusHubScreen::IsTierStartLevel(1));

    AddTier(1, 5, 100);
    AddTier(8, 10, 200);
    // Level 6 lies between the tiers ending at 5 and starting at 8, and below the top tier's end
    // at 10, so no tier answers. Level 11 lies above that end and gets the top tier's 200.
    EXPECT_EQ(VersusHubScreen::kFallbackXpThreshold, ThresholdAt(6));
    EXPECT_EQ(200, ThresholdAt(11));
}

TEST_F(VersusHubScreenTest, OfTwoTiersEndingAtTheSameLevelTheLaterIsTheTopTier)
{
    AddTier(1, 10, 100);
    Ref<LevelTier> later = AddTier(5, 10, 300);
    // Added last but ending at 4, this tier must not replace the top tier. Being later decides
    // only between equal last levels.
    AddTier(2, 4, 50);
    m_Screen->FindTopTier();
    EXPECT_EQ(later.Get(), m_Screen->TopTier.Get());
    // The first tier contains level 10, so it answers there; above it only the top tier counts.
    EXPECT_EQ(100, ThresholdAt(10));
    EXPECT_EQ(300, ThresholdAt(11));
}

TEST_F(VersusHubScreenTest, TitleAndIconComeFromTheLastEnabledTierStartedAtOrBelowTheLevel)
{
    AddTier(1, 5, 100, "IconA");
    Ref<LevelTier> second = AddTier(6, 10, 200, "IconB");
    Ref<LevelTier> third = AddTier(11, 15, 300, "IconC");
    third->Enabled = false;
    const struct
    {
        // Level 0 lies before the first tier and gives the default. Level 14 is inside the third
        // tier's range of 11 to 15, but that tier is disabled, so the second tier's icon stays.
        int32_t level;
        const char* icon;
    } cases[] = {{0, VersusHubScreen::kDefaultTierIcon}, {3, "IconA"}, {6, "IconB"}, {14, "IconB"}};
    for (const auto& c : cases)
    {
        m_Save.SetInt(VersusHubScreen::kLevelKey, c.level);
        EXPECT_EQ(std::string(c.icon), VersusHubScreen::GetTierIconName()->ToUtf8()) << "level " << c.level;
    }
    // The title key is looked up in the Common text table that SetUp filled, which turns
    // tier_second into Challenger.
    second->TitleKey = System::String::New("tier_second");
    m_Save.SetInt(VersusHubScreen::kLevelKey, 7);
    EXPECT_EQ("Challenger", VersusHubScreen::GetTierTitle()->ToUtf8());

    // Only the first level of an enabled tier counts as a start. Level 7 is inside the second
    // tier, and level 11 starts the disabled third.
    EXPECT_TRUE(VersusHubScreen::IsTierStartLevel(6));
    EXPECT_FALSE(VersusHubScreen::IsTierStartLevel(7));
    EXPECT_FALSE(VersusHubScreen::IsTierStartLevel(11));
}

TEST_F(VersusHubScreenTest, TheRewardPreviewFollowsTheFigureRewardsOfTheCountingTier)
{
    Ref<LevelTier> first = AddTier(1, 5, 100);
    Ref<LevelTier> second = AddTier(6, 10, 200);
    // The first tier has one random figure reward. The second has the same followed by a
    // pass-through one, so the order of the rewards decides its icon.
    AddFigureReward(first, true, false);
    AddFigureReward(second, true, false);
    AddFigureReward(second, true, true);
    // A disabled tier still previews its reward.
    first->Enabled = false;
    m_Save.SetInt(VersusHubScreen::kLevelKey, 2);
    m_Screen->FindTopTier();
    EXPECT_EQ(std::string(VersusHubScreen::kRandomFigureRewardIcon), m_Screen->GetNextRewardIconName()->ToUtf8());
    // The later pass-through reward puts the default back.
    m_Save.SetInt(VersusHubScreen::kLevelKey, 8);
    EXPECT_EQ(std::string(VersusHubScreen::kDefaultRewardIcon), m_Screen->GetNextRewardIconName()->ToUtf8());
}

TEST_F(VersusHubScreenTest, TheLockOverlayShowsBelowLevelFiveAndDisablesTheSecondButton)
{
    m_Screen->LockOverlay = Child("Lock");
    // The button only needs a behaviour whose enabled state can be read, so a second hub screen
    // component stands in for it.
    m_Screen->SecondBattleButton = Child("Second")->AddComponent<VersusHubScreen>();
    const struct
    {
        int32_t level;
        bool open;
    } cases[] = {{0, false}, {4, false}, {5, true}, {9, true}};
    for (const auto& c : cases)
    {
        // The button is enabled again before each case, so finding it disabled afterwards can only
        // be the work of this UpdateLevelLock call.
        m_Screen->SecondBattleButton->set_enabled(true);
        m_Save.SetInt(VersusHubScreen::kLevelKey, c.level);
        EXPECT_EQ(c.open, m_Screen->UpdateLevelLock()) << "level " << c.level;
        EXPECT_EQ(!c.open, m_Screen->LockOverlay->activeSelf()) << "level " << c.level;
        EXPECT_TRUE(m_Screen->SecondBattleButton->enabled() == c.open) << "level " << c.level;
    }
}

TEST_F(VersusHubScreenTest, TheBarFillsToItsFullWidthAndNoWider)
{
    const struct
    {
        // At a scale of 1 the full bar is 244 wide, so 50 of 100 gives 122. An experience of 150
        // of 100 would give 366 and is held at 244.
        int32_t xp, threshold;
        float width;
    } cases[] = {{0, 100, 0.0f}, {50, 100, 122.0f}, {100, 100, 244.0f}, {150, 100, 244.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.width, m_Screen->BarWidthFor(c.xp, c.threshold)) << c.xp << " of " << c.threshold;
}

TEST_F(VersusHubScreenTest, TheBarBordersFollowItsWidthAndTheResultPanelIsPinned)
{
    m_Screen->XpBar = Child("Bar")->AddComponent<Sprite2DToolkit::BarComponent>();
    m_Screen->ResultPanel = Child("Results");
    m_Screen->ResultPanel->transform()->set_position({4.0f, 12.0f, 7.0f});
    const struct
    {
        // The borders depend on the length in two steps: 70 already has the same pair as 200,
        // while 69.5 has the narrower one. The length is set directly, and Update then derives the
        // borders from it.
        float length, left, right;
    } cases[] = {{70.0f, 0.3529412f, 0.5294118f}, {200.0f, 0.3529412f, 0.5294118f}, {69.5f, 0.13970588f, 0.25735295f}};
    for (const auto& c : cases)
    {
        m_Screen->XpBar->Bar().SetLength(c.length);
        m_Screen->Update();
        EXPECT_FLOAT_EQ(c.left, m_Screen->XpBar->Bar().GetBorders().left) << c.length;
        EXPECT_FLOAT_EQ(c.right, m_Screen->XpBar->Bar().GetBorders().right) << c.length;
    }
    // Update moves only the panel's y, from 12 to -30; x and z keep the values set above.
    const NuvroEngine::Vector3 pinned = m_Screen->ResultPanel->transform()->position();
    EXPECT_FLOAT_EQ(4.0f, pinned.x);
    EXPECT_FLOAT_EQ(-30.0f, pinned.y);
    EXPECT_FLOAT_EQ(7.0f, pinned.z);
}

TEST_F(VersusHubScreenTest, ANewBarScaleShrinksABarWiderThanTheScaledFullWidth)
{
    m_Screen->XpBar = Child("Bar")->AddComponent<Sprite2DToolkit::BarComponent>();
    m_Screen->XpBar->Bar().SetLength(200.0f);
    // The full width of 244 at half scale is 122, so the bar of 200 is cut to 122.
    m_Screen->set_BarScale(0.5f);
    EXPECT_FLOAT_EQ(122.0f, m_Screen->XpBar->Bar().Length());
    // Setting the same scale again is no change, so the length of 200 is left alone although it
    // exceeds 122.
    m_Screen->XpBar->Bar().SetLength(200.0f);
    m_Screen->set_BarScale(0.5f);
    EXPECT_FLOAT_EQ(200.0f, m_Screen->XpBar->Bar().Length());
    // Back at full scale the limit is 244. The bar of 200 is below it and is not stretched.
    m_Screen->set_BarScale(1.0f);
    EXPECT_FLOAT_EQ(200.0f, m_Screen->XpBar->Bar().Length());
}

TEST_F(VersusHubScreenTest, OnlyTheFirstLeavingHandlerRunsAndEachClearsTheBattleState)
{
    // A pending reward and a running battle are set up first, so the null and the 0 checked at the
    // end show that leaving cleared them.
    VersusBattleState::SetPendingReward(ScriptRuntime::New<Game::Figures::BattleReward>());
    VersusBattleState::InBattle = 1;
    m_Screen->OpenLoadoutHub();
    // This call comes after the screen has begun to leave, so it must neither load a scene nor set
    // the return flag. The repeated OpenLoadoutHub must not load again either.
    m_Screen->LeaveToPreviousScene();
    m_Screen->OpenLoadoutHub();
    ASSERT_EQ(1u, m_Loader.Count());
    EXPECT_EQ(std::string(VersusHubScreen::kLoadoutHubScene), m_Loader.Last().sceneName);
    EXPECT_TRUE(Game::Collection::LoadoutHubScreen::ReturnToMainScene);
    EXPECT_FALSE(VersusHubScreen::ReturningFromHub());
    EXPECT_EQ(nullptr, VersusBattleState::PendingReward());
    EXPECT_EQ(0, VersusBattleState::InBattle);
}

TEST_F(VersusHubScreenTest, LeavingToThePreviousSceneLoadsTheSceneTheHubCameFromAndSetsTheReturnFlag)
{
    Game::FrontEnd::SceneLoader::SetPreviousScene("District");
    VersusBattleState::InBattle = 1;
    // The second call checks that this handler also runs once. The two flags come out the opposite
    // way from the loadout hub's case: returning from the hub is set and ReturnToMainScene is not.
    m_Screen->LeaveToPreviousScene();
    m_Screen->LeaveToPreviousScene();
    ASSERT_EQ(1u, m_Loader.Count());
    EXPECT_EQ("District", m_Loader.Last().sceneName);
    EXPECT_TRUE(VersusHubScreen::ReturningFromHub());
    EXPECT_FALSE(Game::Collection::LoadoutHubScreen::ReturnToMainScene);
    EXPECT_EQ(0, VersusBattleState::InBattle);
}
} // namespace
