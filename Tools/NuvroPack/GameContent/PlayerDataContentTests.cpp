// The player data's content in the default bundle, read back through the game's classes:
// the item catalog finds the earlier of two items of one id, the prepared profile hands
// out its next serial, the level tables keep their defaults or their list, the versus
// settings and levels hold the manifest's numbers, the starter figures load; the figure
// catalog and the starter collection the settings point at; the versus levels that a
// match's experience climbs.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Game/App/AssetRegistry.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/App/GameSettings.h"
#include "Game/Figures/LootTable.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Online/OnlineSession.h"
#include "Game/Figures/PlayerDataSources.h"
#include "Game/Figures/PresetProfile.h"
#include "Game/Figures/Shop/FigureBox.h"
#include "Game/Figures/Shop/ShopStock.h"
#include "Game/Figures/VersusSettings.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "Tools/NuvroPack/GameContent/DefaultBundleTestFixture.h"

namespace
{
using ScriptRuntime::Ref;

class PlayerDataContentTest : public DefaultBundleTest
{
protected:
    void ResetGameStatics() override
    {
        Game::Core::AssetRegistry::ResetStatics();
        Game::Core::LocalizationService::SetHost(nullptr);
        Game::Figures::PlayerData::ResetStatics();
    }
    template<typename T>
    static Ref<T> Load(const char* path)
    {
        return NuvroEngine::Resources::Load<T>(System::String::New(path));
    }
};

TEST_F(PlayerDataContentTest, TheBundleHoldsTheItemsProfileLevelTablesVersusSettingsAndStarters)
{
    Ref<Game::Core::ItemCatalog> items = Game::Core::AssetRegistry::Instance()->ItemCatalog();
    ASSERT_NE(nullptr, items.Get());
    // The player data's three items, and the accessory's and the battery's records after them.
    ASSERT_EQ(5, items->get_Items()->Count());
    ASSERT_NE(nullptr, items->GetItem(2).Get());
    EXPECT_EQ("Ring", items->GetItem(2)->Name->ToUtf8()) << "the earlier of the two items of id 2";
    EXPECT_EQ(42, items->NextId()) << "past the accessory's id 40 and the battery's 41";

    Ref<Game::Figures::PresetProfile> preset = Load<Game::Figures::PresetProfile>("Config/PresetProfile");
    ASSERT_NE(nullptr, preset.Get());
    EXPECT_EQ(7, preset->TakeNextFigureSerial());
    EXPECT_EQ(8, preset->TakeNextFigureSerial());

    Ref<Game::Figures::LootTable> defaults = Load<Game::Figures::LootTable>("Figures/DefaultLevels");
    ASSERT_NE(nullptr, defaults.Get());
    EXPECT_EQ(1, defaults->get_Count());
    EXPECT_EQ(10, defaults->XpBase);
    Ref<Game::Figures::LootTable> listed = Load<Game::Figures::LootTable>("Figures/ListedLevels");
    ASSERT_NE(nullptr, listed.Get());
    EXPECT_TRUE(listed->UseLevelList);
    EXPECT_EQ(3, listed->get_Count());
    EXPECT_EQ(150, listed->XpForLevel(3));
    EXPECT_EQ(2, listed->LevelForXp(60));

    Ref<Game::Figures::VersusSettings> versus = Load<Game::Figures::VersusSettings>("Config/VersusSettings");
    ASSERT_NE(nullptr, versus.Get());
    EXPECT_EQ(100, versus->LeavePenalty);
    EXPECT_EQ(5000, versus->MaxRating);
    EXPECT_EQ(3, versus->WinValue);
    EXPECT_EQ(40, versus->WinPoints);
    EXPECT_EQ(20, versus->HostWinBonus);
    EXPECT_EQ(25, versus->RatingGain);
    Ref<Game::Figures::VersusLevelTable> levels = Load<Game::Figures::VersusLevelTable>("Config/VersusLevels");
    ASSERT_NE(nullptr, levels.Get());
    ASSERT_NE(nullptr, levels->GetLevel(2).Get());
    EXPECT_EQ(150, levels->GetLevel(2)->XpToNext);

    Ref<Game::Core::MissionList> missions = Game::Core::AssetRegistry::Instance()->MissionList();
    ASSERT_NE(nullptr, missions.Get());
    ASSERT_NE(nullptr, missions->FindTimedEvent(2).Get());
    EXPECT_EQ("Festival", missions->FindTimedEvent(2)->get_Name()->ToUtf8());
    EXPECT_EQ(-1, missions->FindTimedEvent(2)->get_PrerequisiteEventId());
    ASSERT_NE(nullptr, missions->FindTimedEvent(4).Get()) << "four timed events";
    EXPECT_EQ(300, missions->FindTimedEvent(4)->StartDay);
    EXPECT_EQ(nullptr, missions->FindTimedEvent(5).Get());

    Ref<Game::Core::FigureCatalog> starters = Load<Game::Core::FigureCatalog>("Config/StarterFigures");
    ASSERT_NE(nullptr, starters.Get());
    for (int32_t id : {0, 80, 12})
        EXPECT_NE(nullptr, starters->GetFigure(id).Get()) << id;
}

// The figure catalog holds eight figures, the fixed ids 0 and 80 among them; the game
// settings point at the starter collection, whose figures are the catalog's; the player
// data's sources hand out the starter ids and the catalog's figures.
TEST_F(PlayerDataContentTest, TheSettingsStarterCollectionHoldsFiguresOfTheEightFigureCatalog)
{
    using Game::Core::AssetRegistry;
    Ref<Game::Core::FigureCatalog> catalog = AssetRegistry::Instance()->FigureCatalog();
    ASSERT_NE(nullptr, catalog.Get());
    ASSERT_NE(nullptr, catalog->Figures.Get());
    EXPECT_EQ(8, catalog->Figures->Count());
    for (int32_t id : {0, 80, 81})
        EXPECT_NE(nullptr, catalog->GetFigure(id).Get()) << id;
    Ref<Game::Core::GameSettings> settings = AssetRegistry::Instance()->GameSettings();
    ASSERT_NE(nullptr, settings.Get());
    ASSERT_NE(nullptr, settings->StarterCollection().Get());
    EXPECT_EQ(Load<Game::Core::FigureCatalog>("Config/StarterFigures").Get(), settings->StarterCollection().Get());

    const Game::Figures::PlayerDataSources& sources = Game::Figures::PlayerDataSources::Current();
    EXPECT_EQ((std::vector<int32_t>{0, 80, 12}), sources.StarterFigureIds());
    ASSERT_NE(nullptr, sources.GetFigure(80).Get());
    EXPECT_EQ("Ember", sources.GetFigure(80)->Name->ToUtf8());
    EXPECT_EQ(catalog->GetFigure(80).Get(), sources.GetFigure(80).Get()) << "a starter is the catalog's figure";
}

// The versus settings and level table stand at the registry's paths, so a match's
// experience climbs the bundle's levels: 200 from level 1 passes its 100 and stays in
// level 2, whose 150 it does not reach; a streak of 5 adds 10 for each of at most 3.
TEST_F(PlayerDataContentTest, AddMatchXpClimbsTheBundlesVersusLevels)
{
    const Game::Figures::PlayerDataSources& sources = Game::Figures::PlayerDataSources::Current();
    ASSERT_NE(nullptr, sources.Versus().Get());
    ASSERT_NE(nullptr, sources.VersusLevels().Get());
    Ref<Game::Figures::PlayerData> player = ScriptRuntime::New<Game::Figures::PlayerData>();
    player->AddMatchXp(200, 0);
    EXPECT_EQ(2, player->get_Session()->Level);
    EXPECT_EQ(100, player->get_Session()->LevelXp);
    player->get_Session()->WinStreak = 5;
    player->AddMatchXp(0, 0);
    EXPECT_EQ(2, player->get_Session()->Level);
    EXPECT_EQ(130, player->get_Session()->LevelXp) << "the streak's 30";
}
// Each figure has ten coin and run-tally prices that a box reads by its level; the shop
// list holds the five shops by code, each with the default stock of three rows.
TEST_F(PlayerDataContentTest, FiguresHaveTenLevelPricesAndTheShopsShareTheDefaultStock)
{
    const Game::Figures::PlayerDataSources& sources = Game::Figures::PlayerDataSources::Current();
    for (int32_t id : {0, 80, 12, 81, 3, 5, 7, 9})
    {
        Ref<Game::Figures::FigureDefinition> figure = sources.GetFigure(id);
        ASSERT_NE(nullptr, figure.Get()) << id;
        EXPECT_EQ(10, figure->LevelValuesA->Length()) << id;
        EXPECT_EQ(10, figure->LevelValuesB->Length()) << id;
    }
    Ref<Game::Figures::Shop::BoxEntry> entry = ScriptRuntime::New<Game::Figures::Shop::BoxEntry>();
    entry->level = 3;
    Game::Figures::Shop::FigureBox::FillPrices(*entry.Get(), *sources.GetFigure(9).Get());
    EXPECT_EQ(450, entry->coinPrice) << "250 and two steps of 100";
    EXPECT_EQ(45, entry->runTallyPrice);

    Ref<Game::Figures::Shop::ShelfStock> stock = Load<Game::Figures::Shop::ShelfStock>("Config/Shops/DefaultStock");
    ASSERT_NE(nullptr, stock.Get());
    ASSERT_EQ(3, stock->rows->Count());
    EXPECT_EQ(2, (*stock->rows.Get())[1]->slots->Count());
    EXPECT_EQ(7, (*(*(*stock->rows.Get())[1]->slots.Get())[1]->boxes.Get())[0]->figureId);

    Ref<Game::Figures::Shop::ShopList> shops = Load<Game::Figures::Shop::ShopList>("Config/Shops/ShopList");
    ASSERT_NE(nullptr, shops.Get());
    for (int32_t code : {0, 3, 8, 12, 20})
    {
        Ref<Game::Figures::Shop::ShopEntry> shop = shops->FindByCode(code);
        ASSERT_NE(nullptr, shop.Get()) << code;
        EXPECT_EQ(stock.Get(), shop->defaultStock.Get()) << code;
    }
    EXPECT_EQ(nullptr, shops->FindByCode(1).Get());
    EXPECT_EQ(0, shops->FindByKind(0)->code) << "the default shop";
}
} // namespace

namespace
{
// The mission list holds a mission of each kind the tracker counts, the story's fixed
// missions and the successor chain; the story paths name listed missions.
TEST_F(PlayerDataContentTest, TheMissionListHoldsEveryKindTheStoryMissionsAndTheTwoPaths)
{
    Ref<Game::Core::MissionList> missions = Game::Core::AssetRegistry::Instance()->MissionList();
    ASSERT_NE(nullptr, missions.Get());
    std::set<int32_t> kinds;
    for (int32_t i = 0; i < missions->Missions()->Count(); ++i)
        kinds.insert((*missions->Missions())[i]->kind);
    EXPECT_EQ((std::set<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14}), kinds);
    for (int32_t id : {4, 16, 19, 93, 94, 98, 101, 105, 119})
        EXPECT_TRUE(missions->Contains(id)) << id;
    EXPECT_EQ(16, missions->GetMission(4)->nextMissionId);
    EXPECT_EQ(19, missions->GetMission(16)->nextMissionId);
    ASSERT_NE(nullptr, missions->GetMission(16)->locationKey.Get());
    EXPECT_EQ("Harbour", missions->GetMission(16)->locationKey->ToUtf8());
    EXPECT_EQ(2, missions->GetMission(16)->RequirementCount());
    EXPECT_EQ(2, missions->GetMission(94)->TaskCount());
    EXPECT_TRUE(missions->GetMission(123)->idList->Contains(94));
    EXPECT_NE(nullptr, missions->FindTimedEvent(2).Get()) << "the timed events stay beside the missions";

    Ref<Game::Missions::StoryMissionPaths> paths = Game::Core::AssetRegistry::Instance()->StoryMissionPaths();
    ASSERT_NE(nullptr, paths.Get());
    ASSERT_NE(nullptr, paths->FirstPath.Get());
    ASSERT_NE(nullptr, paths->SecondPath.Get());
    EXPECT_EQ(98, (*paths->FirstPath)[0]);
    EXPECT_EQ(105, (*paths->SecondPath)[0]);
    for (const auto* path : {paths->FirstPath.Get(), paths->SecondPath.Get()})
        for (int32_t i = 0; i < path->Length(); ++i)
            EXPECT_TRUE(missions->Contains((*path)[i])) << (*path)[i];
}
} // namespace
