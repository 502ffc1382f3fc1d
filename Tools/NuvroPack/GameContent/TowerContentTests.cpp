// The towers as the default bundle holds them (the three of the carousel's folder in their
// manifest order, their floors top first, the chest's four kinds, the prize floors, the
// reward figures, the opponent profile of every battle and the prize of every prize id as
// the tower screen's link finds them), and the manifest's tower lines that are refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Game/App/AssetRegistry.h"
#include "Game/App/SharedConfig.h"
#include "Game/Figures/FigureCatalog.h"
#include "Game/Figures/PrizeCatalog.h"
#include "Game/Map/GameContext.h"
#include "Game/Tower/Link/GameTowerScreenLink.h"
#include "Game/Tower/TowerDefinition.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "Tools/NuvroPack/GameContent/DefaultBundleTestFixture.h"
#include "Tools/NuvroPack/GameContent/RecordingContentWriter.h"

// Declared outside the unnamed namespace below on purpose: inside it they would be different
// functions, local to this file, and the calls would not reach the real writers.
void WriteTowerContent(GameContentWriter& writer);
void WriteTowerOpponentsContent(GameContentWriter& writer);

namespace
{
using Game::Tower::TowerChestOption;
using Game::Tower::TowerDefinition;
using Game::Tower::TowerFloor;
using ScriptRuntime::Ref;

// Serves two kinds of tests: those that load the finished towers from the default bundle, and
// those that run the writers on a few manifest lines through MakingContentWriter and look at the
// failures it recorded.
class TowerContentTest : public DefaultBundleTest
{
protected:
    void ResetGameStatics() override { Game::Core::AssetRegistry::ResetStatics(); }
    // Loads by the path the manifest gives, such as "Towers/Sprout". The tests check the result
    // for null before they read from it.
    static Ref<TowerDefinition> Tower(const char* path)
    {
        return NuvroEngine::Resources::Load<TowerDefinition>(System::String::New(path));
    }
    // Copies a script list into a vector so that gtest can compare and print it. A null list gives
    // an empty vector, so a floor without prizes needs no case of its own.
    static std::vector<int32_t> Ids(const Ref<TowerFloor::IdList>& list)
    {
        std::vector<int32_t> ids;
        for (int32_t i = 0; list != nullptr && i < list->Count(); ++i)
            ids.push_back((*list)[i]);
        return ids;
    }
};

// The map is keyed by tower id, so the order in which LoadAll returns the towers does not matter,
// while a missing, additional or renamed tower breaks the equality. Any tower added to the folder
// has to be added here.
TEST_F(TowerContentTest, TheCarouselsFolderHoldsTheThreeTowers)
{
    auto towers = NuvroEngine::Resources::LoadAll<TowerDefinition>(System::String::New(TowerDefinition::kListFolder));
    ASSERT_NE(nullptr, towers.Get());
    std::map<std::string, int32_t> sortOrders;
    for (int32_t i = 0; i < towers->Length(); ++i)
        sortOrders[System::String::Utf8Of((*towers)[i]->Id)] = (*towers)[i]->SortOrder;
    EXPECT_EQ((std::map<std::string, int32_t>{{"ridge", 2}, {"sprout", 1}, {"summit", 3}}), sortOrders);
}

TEST_F(TowerContentTest, TheFourFloorTowerEndsOnABattleAndHoldsAChestOfEveryKindAndPrizeFloors)
{
    Ref<TowerDefinition> tower = Tower("Towers/Sprout");
    ASSERT_NE(nullptr, tower.Get());
    EXPECT_EQ("Tower_Sprout_Name", System::String::Utf8Of(tower->NameKey));
    EXPECT_EQ("TowerIconSprout", System::String::Utf8Of(tower->ListIcon));
    EXPECT_EQ("TowerBadgeSprout", System::String::Utf8Of(tower->ListBadge));
    ASSERT_EQ(4, tower->FloorCount());
    // Index 0 is the top, where the climb ends, so the indices below run downwards: battle, chest,
    // then the two prize floors.
    const Ref<TowerFloor>& top = (*tower->Floors)[0];
    EXPECT_EQ(TowerFloor::kBattleFloor, top->Type);
    EXPECT_EQ(103, top->OpponentId);
    ASSERT_EQ(2, top->Opponents->Count());
    EXPECT_EQ(3, (*top->Opponents)[0]->FigureId);
    EXPECT_EQ(4, (*top->Opponents)[0]->Level);
    EXPECT_FALSE(top->HasPrize);

    const Ref<TowerFloor>& chest = (*tower->Floors)[1];
    EXPECT_EQ(TowerFloor::kChestFloor, chest->Type);
    ASSERT_EQ(TowerChestOption::kKindCount, chest->ChestOptions->Count());
    // The index is the option's kind, so swapping two words of the manifest's chest line fails
    // here: the 20 has to be the revive's, whose range of 5 to 10 is checked next.
    const int32_t weights[] = {40, 30, 20, 10};
    for (int32_t kind = 0; kind < TowerChestOption::kKindCount; ++kind)
        EXPECT_EQ(weights[kind], (*chest->ChestOptions)[kind]->Weight) << kind;
    EXPECT_EQ(5, (*chest->ChestOptions)[TowerChestOption::kRevive]->MinAmount);
    EXPECT_EQ(10, (*chest->ChestOptions)[TowerChestOption::kRevive]->MaxAmount);

    EXPECT_TRUE((*tower->Floors)[2]->HasPrize);
    // The ids are compared in order, as the manifest's "prize=" list gives them. Prize 40 is on
    // both this floor and the one below, so an id may be used by several floors.
    EXPECT_EQ((std::vector<int32_t>{40, 41}), Ids((*tower->Floors)[2]->PrizeIds));
    EXPECT_TRUE((*tower->Floors)[3]->HasPrize);
    EXPECT_EQ((std::vector<int32_t>{40}), Ids((*tower->Floors)[3]->PrizeIds));

    ASSERT_EQ(1, tower->CompletionRewards->Count());
    EXPECT_EQ(5, (*tower->CompletionRewards)[0]->FigureId);
    EXPECT_EQ(3, (*tower->CompletionRewards)[0]->Level);
}

// Covers a tower with more than one tower.reward line: both figures are kept, in the order of
// their lines.
TEST_F(TowerContentTest, TheFiveFloorTowerGivesTwoRewardFigures)
{
    Ref<TowerDefinition> tower = Tower("Towers/Ridge");
    ASSERT_NE(nullptr, tower.Get());
    EXPECT_EQ(5, tower->FloorCount());
    EXPECT_EQ(TowerFloor::kBattleFloor, (*tower->Floors)[0]->Type);
    ASSERT_EQ(2, tower->CompletionRewards->Count());
    EXPECT_EQ(7, (*tower->CompletionRewards)[0]->FigureId);
    EXPECT_EQ(9, (*tower->CompletionRewards)[1]->FigureId);
}

// A writer that makes the scriptable objects it is asked for, so that the tower area's
// checks of the floors run, over a figure catalog of the figures 3 and 5.
class MakingContentWriter : public RecordingContentWriter
{
public:
    // The catalog has to be there before a writer area starts, since the tower area fetches it as
    // soon as it is constructed. The cases below use 3 as an opponent and 5 as a reward, and 4 and
    // 6 as figures that do not exist.
    MakingContentWriter()
    {
        Ref<Game::Core::FigureCatalog> catalog = NuvroEngine::ScriptableObject::CreateInstance<Game::Core::FigureCatalog>();
        catalog->Figures = ScriptRuntime::New<Game::Core::FigureCatalog::FigureList>();
        for (int32_t id : {3, 5})
        {
            Ref<Game::Figures::FigureDefinition> figure = NuvroEngine::ScriptableObject::CreateInstance<Game::Figures::FigureDefinition>();
            figure->Id = id;
            catalog->Figures->Add(figure);
            // The figures go into the map only so that the destructor destroys them. No asset is
            // asked for under such a key; it just has to differ from the others.
            m_Made["figure " + std::to_string(id)] = figure;
        }
        m_Made[Game::Core::AssetRegistry::kFigureCatalogPath] = catalog;
    }
    // Destroys whatever the map holds, so each case of a test starts without the last one's
    // objects. The cast requires everything put into m_Made to be an engine object, including what
    // a test adds itself.
    ~MakingContentWriter() override
    {
        for (auto& [path, made] : m_Made)
            NuvroEngine::Object::DestroyImmediate(static_cast<NuvroEngine::Object*>(made.Get()), true);
    }
    // Still calls the base class so that its recording takes place, but drops its result and
    // returns a real object. That object is stored under its path first, so AssetObjectAt finds it
    // afterwards.
    ScriptRuntime::Object* NewAssetOfClass(ScriptRuntime::Class* klass, const std::string& path) override
    {
        RecordingContentWriter::NewAssetOfClass(klass, path);
        Ref<NuvroEngine::ScriptableObject> made =
            NuvroEngine::ScriptableObject::CreateInstance(Ref<System::Type>(static_cast<System::Type*>(ScriptRuntime::GetTypeObject(klass))));
        m_Made[path] = made;
        return made.Get();
    }
    // A path nobody has made or put in gives null, which is how a missing asset looks to the
    // writer under test.
    ScriptRuntime::Object* AssetObjectAt(const std::string& path) override
    {
        auto found = m_Made.find(path);
        return found != m_Made.end() ? found->second.Get() : nullptr;
    }

    // Open to the tests, which may put further assets in before they run a writer, as the opponent
    // test does with its shared config.
    std::map<std::string, Ref<ScriptRuntime::Object>> m_Made;
};

// Each case carries one mistake and expects exactly one failure, so it also shows that a mistake
// does not set off further reports.
TEST_F(TowerContentTest, TowerLinesThatCannotMakeAClimbableTowerAreRefused)
{
    // Shared by most cases: one valid tower without floors, and the prizes 1 and 2. A case that
    // uses it has to give at least one floor that is accepted, or "has no tower.floor" is reported
    // too.
    const std::string tower = "tower.asset = Towers/T t 1 Name Icon Badge\ntower.prize = 1 10 Coins\ntower.prize = 2 20 Ticket\n";
    const struct
    {
        // Where a floor line is the bad one, a good "battle 7" or "battle 8" usually stands above
        // it. The refused floor is dropped, and the good one keeps the tower from being empty and
        // the chest from being on top. The chest-on-top case needs no such line, because that
        // floor is reported but still added.
        const char* what;
        std::string lines;
        const char* failure; // empty: none
    } cases[] = {
        {"all well", tower + "tower.reward = Towers/T 5 2\ntower.floor = Towers/T battle 7 3:2 prize=1,2\ntower.floor = Towers/T chest 1:1-2 0:1-1 9:1-1 0:1-1\n", ""},
        {"a tower outside the folder", "tower.asset = Other/T t 1 Name Icon Badge\n", "lies outside Towers/"},
        {"a tower line too short", "tower.asset = Towers/T t 1 Name\n", "tower.asset \"Towers/T t 1 Name\""},
        {"no floor", tower, "has no tower.floor"},
        {"a chest on top", tower + "tower.floor = Towers/T chest 1:1-2 1:1-1 1:1-1 1:1-1\n", "a chest on its top floor"},
        {"a floor of no tower", tower + "tower.floor = Towers/T battle 7\ntower.floor = Towers/U battle 7\n", "names the tower Towers/U"},
        {"an unknown opponent figure", tower + "tower.floor = Towers/T battle 8\ntower.floor = Towers/T battle 7 4:2\n", "names the figure 4"},
        {"an unknown reward figure", tower + "tower.reward = Towers/T 6 1\ntower.floor = Towers/T battle 7\n", "names the figure 6"},
        {"a prize that is no number", tower + "tower.floor = Towers/T battle 8\ntower.floor = Towers/T battle 7 prize=1,x\n", "prize id that is no number: x"},
        {"a prize no tower.prize writes", tower + "tower.floor = Towers/T battle 8\ntower.floor = Towers/T battle 7 prize=2,3\n", "names the prize 3"},
        {"a prize line without its icon", tower + "tower.prize = 3 30\ntower.floor = Towers/T battle 7\n", "tower.prize \"3 30\""},
        {"a prize id twice", tower + "tower.prize = 2 5 Coins\ntower.floor = Towers/T battle 7\n", "tower.prize \"2 5 Coins\""},
        {"three chest options", tower + "tower.floor = Towers/T battle 7\ntower.floor = Towers/T chest 1:1-2 1:1-1 1:1-1\n", "gives 3 chest options"},
        {"a range upside down", tower + "tower.floor = Towers/T battle 7\ntower.floor = Towers/T chest 1:5-2 1:1-1 1:1-1 1:1-1\n", "\"1:5-2\""},
        {"only the revive weighs", tower + "tower.floor = Towers/T battle 7\ntower.floor = Towers/T chest 0:1-2 0:1-1 5:1-1 0:1-1\n", "nothing to roll"},
    };
    for (const auto& c : cases)
    {
        // A new writer for each case, so that neither failures nor assets carry over from the one
        // before.
        MakingContentWriter writer;
        std::string error;
        ASSERT_TRUE(writer.m_Manifest.Parse(c.lines, error)) << error;
        WriteTowerContent(writer);
        // Asked for the refused cases too: every kind of tower line has to be read even after an
        // earlier one has failed, or the manifest would list its key as unread.
        EXPECT_TRUE(writer.m_Manifest.UnreadKeys().empty()) << c.what;
        if (std::string(c.failure).empty())
        {
            EXPECT_TRUE(writer.m_Failures.empty()) << c.what << ": " << (writer.m_Failures.empty() ? "" : writer.m_Failures[0]);
            continue;
        }
        // The count is asserted first, since the next line reads the first failure. A failed
        // assertion leaves the whole test, so the cases after it do not run.
        ASSERT_EQ(1u, writer.m_Failures.size()) << c.what << ": " << (writer.m_Failures.empty() ? "" : writer.m_Failures[0]);
        EXPECT_NE(std::string::npos, writer.m_Failures[0].find(c.failure)) << c.what << ": " << writer.m_Failures[0];
    }
}

// Checks the joins between assets that are written apart: a floor holds only ids, and the screen's
// link has to find a profile or a prize behind each of them.
TEST_F(TowerContentTest, EveryBattleOfTheTowersFindsItsOpponentProfileAndEveryPrizeIdItsPrize)
{
    Game::Tower::GameTowerScreenLink link;
    std::vector<int32_t> profileIds;
    int32_t battles = 0, prizes = 0;
    for (const char* path : {"Towers/Sprout", "Towers/Ridge", "Towers/Summit"})
    {
        SCOPED_TRACE(path);
        Ref<TowerDefinition> tower = Tower(path);
        ASSERT_NE(nullptr, tower.Get());
        for (int32_t i = 0; i < tower->FloorCount(); ++i)
        {
            const Ref<TowerFloor>& floor = (*tower->Floors)[i];
            // Chest floors have no opponent and are not counted, so Sprout's four floors give
            // three battles.
            if (floor->Type != TowerFloor::kBattleFloor)
                continue;
            ++battles;
            const std::optional<Game::Tower::TowerOpponentProfile> profile = link.FindOpponent(floor->OpponentId);
            ASSERT_TRUE(profile.has_value()) << floor->OpponentId;
            EXPECT_FALSE(profile->plainName.empty());
            EXPECT_FALSE(profile->nameKey.empty());
            EXPECT_FALSE(profile->portrait.empty());
            // The list runs across all three towers, so a profile that two battles share is caught
            // even when they are in different towers.
            EXPECT_EQ(std::find(profileIds.begin(), profileIds.end(), profile->profileId), profileIds.end()) << "one profile a battle";
            profileIds.push_back(profile->profileId);
            const std::vector<int32_t> ids = Ids(floor->PrizeIds);
            // An id the link cannot find would make its result shorter than the list asked for.
            EXPECT_EQ(ids.size(), link.PrizesByIds(ids).size()) << "the draw sees every prize the floor names";
            prizes += static_cast<int32_t>(ids.size());
        }
    }
    // The totals guard against a loop that passes because it met too few floors. Prizes are
    // counted per floor and not per id: Sprout adds 3 with 40, 41 and 40 again. A change to the
    // manifest's floors has to be followed here.
    EXPECT_EQ(9, battles);
    EXPECT_EQ(7, prizes);
    // Opponent 103 is the one on Sprout's top floor, so the loop has already asserted that its
    // profile exists before it is dereferenced here.
    EXPECT_EQ("PortraitOldOakCrowned", link.FindOpponent(103)->alternativePortrait);
    Ref<Game::Figures::PrizeCatalog> catalog = Game::Core::AssetRegistry::Instance()->PrizeCatalog();
    ASSERT_NE(nullptr, catalog.Get());
    ASSERT_NE(nullptr, catalog->GetById(43).Get());
    EXPECT_EQ("PrizeTicket", System::String::Utf8Of(catalog->GetById(43)->SpriteName));
    ASSERT_NE(nullptr, Game::Core::AssetRegistry::Instance()->SharedConfig()->GetEntry(Game::Map::GameContext::kEncounterLocationId).Get())
        << "the map's entries stay beside the towers' opponents";
}

// Runs the tower area and then the opponent area over one writer, with a shared config that
// already holds an entry, as the opponents are added to a config that the map uses as well.
TEST_F(TowerContentTest, OpponentLinesThatLeaveABattleWithoutItsProfileAreRefused)
{
    // Two battles, against 7 and 8. The line for 7 is good in every case, so what a case tests is
    // the line for 8, or its absence, or a second line for 7.
    const std::string tower = "tower.asset = Towers/T t 1 Name Icon Badge\ntower.floor = Towers/T battle 7\ntower.floor = Towers/T battle 8\n";
    const std::string seven = "tower.opponent = 7 107 Seven seven_name PortraitSeven\n";
    const struct
    {
        const char* what;
        std::string lines;
        const char* failure; // empty: none
    } cases[] = {
        {"all well", tower + seven + "tower.opponent = 8 108 Eight eight_name PortraitEight PortraitEightCrowned\n", ""},
        {"a battle without its opponent", tower + seven, "the opponent 8, which no tower.opponent writes"},
        {"a line without its portrait", tower + seven + "tower.opponent = 8 108 Eight eight_name\n", "tower.opponent \"8 108 Eight eight_name\""},
        {"an opponent id that is no number", tower + seven + "tower.opponent = x 108 Eight eight_name Portrait\n", "tower.opponent \"x 108"},
        {"an opponent id twice", tower + seven + "tower.opponent = 7 108 Eight eight_name Portrait\ntower.opponent = 8 109 Nine nine_name Portrait\n",
         "another entry has"},
        {"a profile number the map's place has", tower + seven + "tower.opponent = 8 21 Eight eight_name Portrait\n", "another entry has"},
    };
    for (const auto& c : cases)
    {
        MakingContentWriter writer;
        Ref<Game::Core::SharedConfig> config = NuvroEngine::ScriptableObject::CreateInstance<Game::Core::SharedConfig>();
        config->entries = ScriptRuntime::New<System::Collections::Generic::List<Ref<Game::Core::SharedConfigEntry>>>();
        Ref<Game::Core::SharedConfigEntry> place = NuvroEngine::ScriptableObject::CreateInstance<Game::Core::SharedConfigEntry>();
        // Takes number 21 in advance, so the last case, which gives opponent 8 the profile number
        // 21, collides with an entry no tower line wrote.
        place->number = 21;
        config->entries->Add(place);
        // Has to be in the map before the writers run, since they can only get at assets by path.
        // Both objects are then destroyed together with the writer.
        writer.m_Made[Game::Core::AssetRegistry::kSharedConfigPath] = config;
        writer.m_Made["place"] = place;
        std::string error;
        ASSERT_TRUE(writer.m_Manifest.Parse(c.lines, error)) << error;
        WriteTowerContent(writer);
        WriteTowerOpponentsContent(writer);
        // Asked after both writers, because the tower area leaves the tower.opponent lines unread.
        EXPECT_TRUE(writer.m_Manifest.UnreadKeys().empty()) << c.what;
        if (std::string(c.failure).empty())
        {
            EXPECT_TRUE(writer.m_Failures.empty()) << c.what << ": " << (writer.m_Failures.empty() ? "" : writer.m_Failures[0]);
            // "8 108 Eight ..." is found by the opponent id 8 and carries 108 as its number; the
            // optional last word, the crowned portrait, ends up in textD.
            ASSERT_NE(nullptr, config->FindByAltNumber(8).Get());
            EXPECT_EQ(108, config->FindByAltNumber(8)->number);
            EXPECT_EQ("PortraitEightCrowned", System::String::Utf8Of(config->FindByAltNumber(8)->textD));
            // The place that was there before and the two opponents: the writer adds to the list
            // and does not replace it.
            EXPECT_EQ(3, config->entries->Count());
            continue;
        }
        // A refused line leaves its battle without a profile too, which is said after it.
        ASSERT_FALSE(writer.m_Failures.empty()) << c.what;
        // Only the first failure is compared, so the report about the refused line has to come
        // before the one about the battle it leaves without a profile.
        EXPECT_NE(std::string::npos, writer.m_Failures[0].find(c.failure)) << c.what << ": " << writer.m_Failures[0];
    }
}
} // namespace
