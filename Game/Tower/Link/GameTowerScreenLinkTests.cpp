// The game's tower link over the registry's assets and the player data: the tower battle's
// set-up under the game's names with its opponent team, the opponent profiles by opponent
// id, the prize draw's entries and the battle prize they arm or disarm, and the team's
// health by slot.

#include "Game/Tower/Link/GameTowerScreenLink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/App/AssetRegistry.h"
#include "Game/App/SharedConfig.h"
#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/PrizeCatalog.h"
#include "Game/Figures/TestFigures.h"
#include "Game/Figures/TestPlayerDataSources.h"
#include "Game/Online/Screen/PvpBattleScreen.h"
#include "Game/Tower/TowerScreenEntry.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using Game::Core::AssetRegistry;
using Game::Figures::BattlePrize;
using Game::Figures::PlayerData;
using Game::Figures::PrizeCatalog;
using Game::Figures::PrizeEntry;
using Game::Tower::GameTowerScreenLink;
using Game::Tower::OpponentFigureSpec;
using Game::Tower::TowerBattleSetup;
using Game::Tower::TowerFloor;
using Game::Tower::TowerPrize;
using ScriptRuntime::Ref;

std::string Utf8(const Ref<System::String>& text)
{
    return System::String::Utf8Of(text);
}

// Gives each test an empty figure catalog, an empty configuration, a prize catalog and a fresh
// player, all reached through the same static accessors the link uses. Tests add just the entries
// they need through the helpers.
class GameTowerScreenLinkTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        // Has to come before the first scriptable asset is created further down.
        RegisterScriptableObjectInternalCalls();
        Game::Core::TestResourceTable::Install();
        // The link reads static state, so whatever an earlier test left is cleared before new
        // assets and a new player go in.
        AssetRegistry::ResetStatics();
        PlayerData::ResetStatics();
        BattlePrize::ResetStatics();
        Game::Online::PvpBattleScreen::ResetStatics();
        Game::Tower::TowerScreen::ResetStatics();
        // Added under the registry's own path constants, so the link finds these assets through
        // AssetRegistry exactly as in the game.
        m_Catalog = Game::Core::TestResourceTable::Add<Game::Core::FigureCatalog>(AssetRegistry::kFigureCatalogPath);
        m_Catalog->Figures = ScriptRuntime::New<Game::Core::FigureCatalog::FigureList>();
        m_Config = Game::Core::TestResourceTable::Add<Game::Core::SharedConfig>(AssetRegistry::kSharedConfigPath);
        m_Config->entries = ScriptRuntime::New<System::Collections::Generic::List<Ref<Game::Core::SharedConfigEntry>>>();
        m_Prizes = Game::Core::TestResourceTable::Add<PrizeCatalog>(AssetRegistry::kPrizeCatalogPath);
        m_Player = ScriptRuntime::New<PlayerData>();
        PlayerData::SetInstance(m_Player);
    }
    // Undoes SetUp roughly backwards: the fixture drops its own references first, then the statics
    // are reset, and the base fixture goes last because the script objects were created on top of
    // it.
    void TearDown() override
    {
        m_Player = nullptr;
        m_Catalog = nullptr;
        m_Config = nullptr;
        m_Prizes = nullptr;
        BattlePrize::ResetStatics();
        Game::Online::PvpBattleScreen::ResetStatics();
        Game::Tower::TowerScreen::ResetStatics();
        PlayerData::ResetStatics();
        AssetRegistry::ResetStatics();
        Game::Core::TestResourceTable::Clear();
        m_Sources.figures.clear();
        m_Figures.Clear();
        ScriptLoopTest::TearDown();
    }

    // Registers the definition twice, in the catalog and in the player data sources, so lookups by
    // either route agree. The figures differ only in id, so any difference between two opponents
    // has to come from their specs.
    Ref<Game::Figures::FigureDefinition> AddFigure(int32_t id)
    {
        Ref<Game::Figures::FigureDefinition> definition = m_Figures.RollingDefinition(id, 20, 30, 1);
        m_Catalog->Figures->Add(definition);
        m_Sources.figures.push_back(definition);
        return definition;
    }
    // The number and opponent id are separate arguments so a test can tell which of them a lookup
    // uses.
    Ref<Game::Core::SharedConfigEntry> AddProfile(int32_t number, int32_t opponentId, const char* name, const char* nameKey, const char* portrait,
                                                  const char* alternativePortrait, const char* primary, const char* secondary)
    {
        Ref<Game::Core::SharedConfigEntry> entry = m_Figures.Asset<Game::Core::SharedConfigEntry>();
        entry->number = number;
        entry->altNumber = opponentId;
        entry->name = System::String::New(name);
        entry->displayNameKey = System::String::New(nameKey);
        entry->textC = System::String::New(portrait);
        entry->textD = System::String::New(alternativePortrait);
        entry->primaryText = System::String::New(primary);
        entry->secondaryText = System::String::New(secondary);
        m_Config->entries->Add(entry);
        return entry;
    }
    Ref<PrizeEntry> AddPrize(int32_t id, int32_t value)
    {
        Ref<PrizeEntry> entry = ScriptRuntime::New<PrizeEntry>();
        entry->Id = id;
        entry->Value = value;
        // Any asset will do here: the test only compares the object's identity, so a spare catalog
        // asset stands in for the prize's picture or item.
        entry->Asset = m_Figures.Asset<PrizeCatalog>();
        m_Prizes->Entries->Add(entry);
        return entry;
    }
    // Copies as many stats as both the argument and the spec's array have room for, so a short
    // list leaves the remaining stats at their defaults.
    static Ref<OpponentFigureSpec> Spec(int32_t figureId, int32_t level, std::vector<int32_t> stats, int32_t item = -1)
    {
        Ref<OpponentFigureSpec> spec = ScriptRuntime::New<OpponentFigureSpec>();
        spec->FigureId = figureId;
        spec->Level = level;
        for (size_t i = 0; i < stats.size() && i < static_cast<size_t>(spec->BaseStats->Length()); ++i)
            (*spec->BaseStats.Get())[static_cast<int32_t>(i)] = stats[i];
        spec->ItemId = item;
        return spec;
    }

    GameTowerScreenLink m_Link;
    Game::Figures::TestPlayerDataSources m_Sources;
    Game::Figures::TestFigures m_Figures;
    Ref<Game::Core::FigureCatalog> m_Catalog;
    Ref<Game::Core::SharedConfig> m_Config;
    Ref<PrizeCatalog> m_Prizes;
    Ref<PlayerData> m_Player;
};

// Each field gets a distinct value, so two swapped assignments in BuildSetup would show up. The
// kind and the text are left at their defaults on purpose, to check what a plain tower battle
// hands over.
TEST_F(GameTowerScreenLinkTest, TheHandOverGivesThePreparationScreenATowerSetupUnderTheGamesNamesWithTheOpponentTeamInOrder)
{
    AddFigure(3);
    AddFigure(5);
    TowerBattleSetup tower;
    tower.opponentName = "Captain Rook";
    tower.opponentPlainName = "Rook";
    tower.opponentPortrait = "rook_alt";
    tower.opponentProfileId = 17;
    tower.opponentText = "En garde";
    tower.valueA = 80;
    tower.valueB = 120;
    tower.opponentMode = 0;
    tower.towerValueA = 4;
    tower.opponentItemId = 9;
    tower.bonusStatus = 6;
    Ref<TowerFloor::OpponentList> opponents = ScriptRuntime::New<TowerFloor::OpponentList>();
    // Listed as 5 and then 3, the reverse of the order in which the definitions were added, so the
    // team has to follow the floor's list rather than the catalog.
    opponents->Add(Spec(5, 4, {30, 7, 3, 2}, 11));
    opponents->Add(Spec(3, 2, {20, 5, 1, 1}));

    m_Link.HandOverBattle(tower, opponents);

    Ref<Game::Battle::BattleSetup> setup = Game::Online::PvpBattleScreen::Setup();
    ASSERT_NE(nullptr, setup);
    EXPECT_TRUE(Game::Tower::TowerScreen::IsTowerBattle()) << "a loss returns to the tower";
    EXPECT_EQ(1, setup->m_Kind);
    EXPECT_EQ(4, setup->m_LauncherValue);
    EXPECT_EQ("Captain Rook", Utf8(setup->m_OpponentDisplayName));
    EXPECT_EQ("Rook", Utf8(setup->m_OpponentName));
    EXPECT_EQ("rook_alt", Utf8(setup->m_TextB));
    EXPECT_EQ("En garde", Utf8(setup->m_OpponentText));
    EXPECT_EQ(17, setup->m_OpponentId);
    EXPECT_EQ(80, setup->m_ValueA);
    EXPECT_EQ(120, setup->m_ValueB);
    EXPECT_EQ(0, setup->m_Mode);
    EXPECT_EQ(9, setup->m_SecondAccessory);
    EXPECT_EQ(6, setup->m_StartStatusDuration);
    EXPECT_EQ(Game::Battle::BattleSetup::kDefaultMusic, Utf8(setup->m_DefaultMusic)) << "the tower's default text keeps the battle's music";

    ASSERT_EQ(2, setup->m_SecondTeam->Count());
    const Ref<Game::Figures::FigureInstance>& first = (*setup->m_SecondTeam.Get())[0];
    const Ref<Game::Figures::FigureInstance>& second = (*setup->m_SecondTeam.Get())[1];
    ASSERT_NE(nullptr, first->Definition);
    ASSERT_NE(nullptr, second->Definition);
    EXPECT_EQ(5, first->Definition->Id);
    EXPECT_EQ(3, second->Definition->Id);
    EXPECT_EQ(4, first->Level);
    EXPECT_EQ(2, second->Level);
    // The Uid is the position in the opponent list, not the figure's id, hence 0 and 1 for figures
    // 5 and 3.
    EXPECT_EQ(0, first->Uid);
    EXPECT_EQ(1, second->Uid);
    EXPECT_EQ(first->MaxHealth(), first->Health()) << "an opponent starts whole";
    // The definitions were made with the same arguments, so the greater health comes from the
    // spec: health stat 30 at level 4 against 20 at level 2.
    EXPECT_GT(first->MaxHealth(), second->MaxHealth()) << "the opponent entry's health stat counts";

    // The same set-up is handed over again with a text of its own and no opponents. The new set-up
    // replaces the former one, and a null list has to give an empty team rather than a null one.
    tower.text = "Music/Boss";
    m_Link.HandOverBattle(tower, nullptr);
    EXPECT_EQ("Music/Boss", Utf8(Game::Online::PvpBattleScreen::Setup()->m_DefaultMusic));
    EXPECT_EQ(0, Game::Online::PvpBattleScreen::Setup()->m_SecondTeam->Count());
}

TEST_F(GameTowerScreenLinkTest, AnOpponentProfileIsTheFirstEntryOfTheOpponentIdWithItsPortraitsAndShownText)
{
    // The configuration exists but has no entries, so this covers the failed search rather than
    // the missing configuration.
    EXPECT_FALSE(m_Link.FindOpponent(101).has_value()) << "an empty configuration";
    AddProfile(7, 100, "Other", "", "", "", "", "");
    AddProfile(8, 101, "Rook", "name_rook", "rook", "rook_alt", "first", "second");
    // Shares opponent id 101 with the entry before it, which shows that the first match wins.
    AddProfile(9, 101, "Later", "", "", "", "", "");
    AddProfile(10, 102, "Pawn", "", "pawn", "", "only", "");

    const std::optional<Game::Tower::TowerOpponentProfile> rook = m_Link.FindOpponent(101);
    ASSERT_TRUE(rook.has_value());
    EXPECT_EQ(8, rook->profileId) << "the number, not the opponent id";
    EXPECT_EQ("Rook", rook->plainName);
    EXPECT_EQ("name_rook", rook->nameKey);
    EXPECT_EQ("rook", rook->portrait);
    EXPECT_EQ("rook_alt", rook->alternativePortrait);
    EXPECT_EQ("second", rook->text) << "the second text is shown in place of the first";

    // Its second text is empty, so the first one has to be used; the empty alternative portrait is
    // passed on as empty rather than replaced by the main one.
    const std::optional<Game::Tower::TowerOpponentProfile> pawn = m_Link.FindOpponent(102);
    ASSERT_TRUE(pawn.has_value());
    EXPECT_EQ("only", pawn->text);
    EXPECT_EQ("", pawn->alternativePortrait);
    EXPECT_FALSE(m_Link.FindOpponent(8).has_value()) << "a profile's number is not its opponent id";
}

TEST_F(GameTowerScreenLinkTest, ThePrizeDrawSeesTheCatalogsEntriesAndADrawnPrizeArmsTheBattlePrizeUntilAFloorWithoutOne)
{
    const Ref<PrizeEntry> coins = AddPrize(40, 250);
    AddPrize(41, 500);

    // The request runs against the catalog's order, 40 and then 41, so the result shows that the
    // requested order is kept. Id 99 vanishes without leaving a gap.
    const std::vector<TowerPrize> found = m_Link.PrizesByIds({41, 99, 40});
    ASSERT_EQ(2u, found.size()) << "an unknown id is no entry to draw";
    EXPECT_EQ(41, found[0].id);
    EXPECT_EQ(500, found[0].value);
    EXPECT_EQ(40, found[1].id);

    m_Link.SetBattlePrize(TowerPrize{40, 250});
    EXPECT_TRUE(BattlePrize::IsArmed());
    EXPECT_TRUE(BattlePrize::HasPrize());
    EXPECT_TRUE(BattlePrize::IsFromTower());
    EXPECT_TRUE(BattlePrize::ThirdFlag());
    EXPECT_EQ(250, BattlePrize::Value());
    EXPECT_EQ(coins.Get(), BattlePrize::Entry().Get());
    EXPECT_EQ(coins->Asset.Get(), BattlePrize::Asset().Get());

    // Runs straight after an armed prize, so it proves that the old state is cleared and not
    // merely absent from the start.
    m_Link.SetBattlePrize(std::nullopt);
    EXPECT_FALSE(BattlePrize::IsArmed()) << "the earlier floor's prize is not handed out again";
    EXPECT_FALSE(BattlePrize::IsFromTower());
    EXPECT_EQ(nullptr, BattlePrize::Entry());

    // Takes the same disarming branch as no prize at all, because the catalog lookup gives no
    // entry; the value 1 that comes with it is not used.
    m_Link.SetBattlePrize(TowerPrize{99, 1});
    EXPECT_FALSE(BattlePrize::IsArmed()) << "a prize the catalog lacks arms nothing";
}

TEST_F(GameTowerScreenLinkTest, TheTeamsHealthIsReadAndSetBySlotWithinTheFiguresLimits)
{
    EXPECT_EQ(0, m_Link.TeamSize());
    // Each figure is owned before it joins the team, and the uid doubles as the definition's id.
    // Slot 0 holds figure 1 and slot 1 holds figure 2.
    for (int32_t uid : {1, 2})
    {
        Ref<Game::Figures::FigureInstance> figure = m_Figures.Owned(AddFigure(uid), uid);
        m_Player->get_Figures()->Add(figure);
        m_Player->AddToTeam(figure);
    }
    ASSERT_EQ(2, m_Link.TeamSize());
    const int32_t full = m_Link.FigureMaxHealth(1);
    // Health has to be able to drop to 2 for the next step to mean anything; with a maximum of 2
    // or less the write would not show as a change.
    ASSERT_GT(full, 2);

    m_Link.SetFigureHealth(1, 2);
    EXPECT_EQ(2, m_Link.FigureHealth(1));
    EXPECT_EQ(full, m_Link.FigureHealth(0)) << "the other slot is untouched";
    // Beyond both ends the figure limits the value: 50 above the maximum gives the maximum, and -5
    // below gives 0.
    m_Link.SetFigureHealth(1, full + 50);
    EXPECT_EQ(full, m_Link.FigureHealth(1));
    m_Link.SetFigureHealth(1, -5);
    EXPECT_EQ(0, m_Link.FigureHealth(1));

    // The slots just outside a team of two, one on each side. Reads give 0 and the write has to
    // pass without effect or failure.
    for (int32_t slot : {-1, 2})
    {
        EXPECT_EQ(0, m_Link.FigureHealth(slot));
        EXPECT_EQ(0, m_Link.FigureMaxHealth(slot));
        m_Link.SetFigureHealth(slot, 5);
    }
}
} // namespace
