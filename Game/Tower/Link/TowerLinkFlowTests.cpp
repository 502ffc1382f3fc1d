// A climb of a four-floor tower over the game's data, driven by a timeline of taps on a
// seeded random state: the player's team in the player data, the opponent profile in the
// shared configuration and the prizes in the prize catalog, each battle handed to the
// preparation screen with the battle prize armed or disarmed, the battle's result read
// back, and the way out to the scene the tower was opened from.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/App/AssetRegistry.h"
#include "Game/App/SharedConfig.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/PrizeCatalog.h"
#include "Game/Figures/TestFigures.h"
#include "Game/Figures/TestPlayerDataSources.h"
#include "Game/Map/GameContext.h"
#include "Game/Online/Screen/PvpBattleScreen.h"
#include "Game/Tower/Link/TestSceneTowerScreenLink.h"
#include "Game/Tower/Screen/TowerScreenTestSupport.h"

namespace
{
using Game::Core::AssetRegistry;
using Game::Figures::BattlePrize;
using Game::Figures::FigureInstance;
using Game::Figures::PlayerData;
using Game::Tower::TowerRun;
using ScriptRuntime::Ref;

constexpr int32_t kOpponentFigure = 11;

class TowerLinkFlowTest : public Game::Tower::TowerScreenTest
{
protected:
    void SetUp() override
    {
        TowerScreenTest::SetUp();
        AssetRegistry::ResetStatics();
        PlayerData::ResetStatics();
        BattlePrize::ResetStatics();
        Game::Battle::BattleManager::ResetStatics();
        Game::Online::PvpBattleScreen::ResetStatics();
        Game::Map::GameContext::ResetStatics();
        Game::Map::GameContext::set_Current(System::String::New("Map"));

        Ref<Game::Core::SharedConfig> config = Game::Core::TestResourceTable::Add<Game::Core::SharedConfig>(AssetRegistry::kSharedConfigPath);
        config->entries = ScriptRuntime::New<System::Collections::Generic::List<Ref<Game::Core::SharedConfigEntry>>>();
        Ref<Game::Core::SharedConfigEntry> rival = m_Figures.Asset<Game::Core::SharedConfigEntry>();
        rival->number = 54;
        rival->altNumber = kOpponent;
        rival->name = System::String::New("Rival");
        rival->textC = System::String::New("rival");
        config->entries->Add(rival);
        Ref<Game::Figures::PrizeCatalog> prizes = Game::Core::TestResourceTable::Add<Game::Figures::PrizeCatalog>(AssetRegistry::kPrizeCatalogPath);
        for (int32_t id : {40, 41})
        {
            Ref<Game::Figures::PrizeEntry> prize = ScriptRuntime::New<Game::Figures::PrizeEntry>();
            prize->Id = id;
            prize->Value = 10 * id;
            prizes->Entries->Add(prize);
        }

        m_Sources.figures.push_back(m_Figures.RollingDefinition(kOpponentFigure, 20, 30, 1));
        m_Player = ScriptRuntime::New<PlayerData>();
        PlayerData::SetInstance(m_Player);
        for (int32_t uid : {1, 2, 3})
        {
            Ref<Game::Figures::FigureDefinition> definition = m_Figures.RollingDefinition(uid, 20, 30, 1);
            m_Sources.figures.push_back(definition);
            Ref<FigureInstance> figure = m_Figures.Owned(definition, uid);
            m_Player->get_Figures()->Add(figure);
            m_Player->AddToTeam(figure);
        }
    }
    void TearDown() override
    {
        m_Player = nullptr;
        BattlePrize::ResetStatics();
        Game::Battle::BattleManager::ResetStatics();
        Game::Online::PvpBattleScreen::ResetStatics();
        Game::Map::GameContext::ResetStatics();
        PlayerData::ResetStatics();
        AssetRegistry::ResetStatics();
        m_Sources.figures.clear();
        m_Figures.Clear();
        TowerScreenTest::TearDown();
    }

    Ref<FigureInstance> Member(int32_t slot) { return (*m_Player->get_Team().Get())[slot]; }
    std::vector<int32_t> TeamHealth()
    {
        return {Member(0)->Health(), Member(1)->Health(), Member(2)->Health()};
    }
    void PlayGameVisit(const std::map<int, Step>& timeline)
    {
        m_Game.m_Loads.clear();
        PlayVisit(timeline, [this] { return !m_Game.m_Loads.empty(); });
    }
    void BattleEnds(bool won) { Game::Battle::BattleManager::SetLastResult(ScriptRuntime::New<Game::Battle::BattleResult>(won)); }

    Game::Tower::TestSceneTowerScreenLink m_Game;
    Game::Figures::TestPlayerDataSources m_Sources;
    Game::Figures::TestFigures m_Figures;
    Ref<PlayerData> m_Player;
};

TEST_F(TowerLinkFlowTest, AClimbOverTheGamesDataHandsEachBattleToThePreparationScreenAndLeavesAfterTheLoss)
{
    Ref<Game::Tower::TowerFloor> bottom = Battle({40, 41});
    Ref<Game::Tower::OpponentFigureSpec> spec = ScriptRuntime::New<Game::Tower::OpponentFigureSpec>();
    spec->FigureId = kOpponentFigure;
    spec->Level = 3;
    bottom->Opponents->Add(spec);
    Ref<Game::Tower::TowerDefinition> tower = MakeTower("flow", {Battle(), Battle(), Chest({0, 1, 0, 0}, 3, 3), bottom});
    Game::Tower::TowerScreen::SetPendingTower(tower);
    std::vector<int32_t> full;
    for (int32_t slot = 0; slot < 3; ++slot)
    {
        full.push_back(Member(slot)->MaxHealth());
        ASSERT_GT(full.back(), 5);
        Member(slot)->SetHealth(1);
    }
    m_Screen->gameObject()->SetActive(true);

    // A fresh run heals the player's team; the bottom floor's battle goes to the
    // preparation screen with the rival's profile, its team and a drawn prize.
    PlayGameVisit({{45, Step::kTap}, {80, Step::kFight}});
    EXPECT_EQ(std::vector<std::string>{Game::Tower::GameTowerScreenLink::kPreparationScene}, m_Game.m_Loads);
    EXPECT_EQ(full, TeamHealth());
    Ref<Game::Battle::BattleSetup> setup = Game::Online::PvpBattleScreen::Setup();
    ASSERT_NE(nullptr, setup);
    EXPECT_EQ(1, setup->m_Kind);
    EXPECT_EQ("Rival", System::String::Utf8Of(setup->m_OpponentDisplayName));
    EXPECT_EQ("rival", System::String::Utf8Of(setup->m_TextB));
    EXPECT_EQ(54, setup->m_OpponentId);
    ASSERT_EQ(1, setup->m_SecondTeam->Count());
    EXPECT_EQ(kOpponentFigure, (*setup->m_SecondTeam.Get())[0]->Definition->Id);
    EXPECT_TRUE(Game::Tower::TowerScreen::IsTowerBattle());
    ASSERT_TRUE(BattlePrize::IsArmed());
    ASSERT_NE(nullptr, BattlePrize::Entry());
    const int32_t drawn = BattlePrize::Entry()->Id;
    EXPECT_TRUE(drawn == 40 || drawn == 41) << drawn;
    EXPECT_EQ(10 * drawn, BattlePrize::Value());

    // Won with damage taken: the chest heals the living figures by three, and the next
    // battle, without a prize, disarms the one handed out before.
    Member(0)->SetHealth(full[0] - 5);
    Member(1)->SetHealth(0);
    Member(2)->SetHealth(full[2] - 4);
    BattleEnds(true);
    Reload();
    PlayGameVisit({{110, Step::kTap}, {250, Step::kFight}});
    EXPECT_EQ(std::vector<std::string>{Game::Tower::GameTowerScreenLink::kPreparationScene}, m_Game.m_Loads);
    EXPECT_EQ((std::vector<int32_t>{full[0] - 2, 0, full[2] - 1}), TeamHealth());
    EXPECT_EQ(1, TowerRun::FloorIndexFromTop());
    EXPECT_FALSE(BattlePrize::IsArmed());
    EXPECT_EQ(nullptr, BattlePrize::Entry());
    EXPECT_EQ(0, Game::Online::PvpBattleScreen::Setup()->m_SecondTeam->Count());

    // Lost: back to the scene the tower was opened from, no longer a tower battle, the run
    // reset and the team healed; the pending tower stays.
    BattleEnds(false);
    const int heals = m_GameLink.m_HealCount;
    Reload();
    PlayGameVisit({});
    EXPECT_EQ(std::vector<std::string>{"Map"}, m_Game.m_Loads);
    EXPECT_FALSE(Game::Tower::TowerScreen::IsTowerBattle());
    EXPECT_FALSE(TowerRun::InRun());
    EXPECT_EQ(heals + 1, m_GameLink.m_HealCount);
    EXPECT_EQ(tower.Get(), Game::Tower::TowerScreen::PendingTower().Get());
}
} // namespace
