// The player data over the in-memory save store with test sources and mission services:
// the first start, the single instance, saving switched off and after a preset, the
// events' handlers, a stored record that does not decode, the repairs a load makes, the
// reset, the teams, currencies, counters, keys and records, the versus level and rating,
// and the map's ticket counter beside the model.

#include "Game/Figures/PlayerData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Figures/FigureDefinitionMatch.h"
#include "Game/Figures/SaveClasses.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Figures/TestFigures.h"
#include "Game/Figures/TestPlayerDataSources.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/Missions/TestMissionServices.h"
#include "Game/Online/FriendCode.h"
#include "Game/Online/OnlineSession.h"
#include "Platform/Foundation/FoundationTestSupport.h"
#include "Platform/ScriptRuntime/ScriptDateTime.h"
#include "PlatformBindings/Core/CoreBindings.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"

namespace
{
using Game::Figures::FigureDefinition;
using Game::Figures::FigureInstance;
using Game::Figures::PlayerData;
using Game::Figures::PlayerSaveRecord;
using Game::Figures::SaveSystem;
using Game::Figures::TestSaveSystem;
using ScriptRuntime::Ref;

// One log shared by all the Note handlers. Because they append to the same vector, a test can
// check the order between different events and not just how often each one fired. SetUp empties
// it, and some tests empty it again between steps.
std::vector<std::string> s_PlayerDataEvents;
void NoteEvent(const std::string& text)
{
    s_PlayerDataEvents.push_back(text);
}
void NoteChanged()
{
    NoteEvent("changed");
}
void NoteCoins(int32_t coins)
{
    NoteEvent("coins " + std::to_string(coins));
}
void NoteCurrency(int32_t type, int32_t balance)
{
    NoteEvent("currency " + std::to_string(type) + " " + std::to_string(balance));
}
void NoteFigureAdded(Ref<FigureInstance> figure)
{
    // Writes the figure's serial and not its definition id, so the first figure of a new player
    // reads as "added 0".
    NoteEvent("added " + std::to_string(figure->Uid));
}
void NoteCollection()
{
    NoteEvent("collection");
}
void NoteTeam()
{
    NoteEvent("team");
}
void NoteBattleTeam()
{
    NoteEvent("battle team");
}
void NoteKeyUnlocked(Ref<System::String> key)
{
    NoteEvent("unlocked " + key->ToUtf8());
}
void NoteDiscovered(int32_t id)
{
    NoteEvent("discovered " + std::to_string(id));
}
void NoteNewItemsLeft()
{
    // Reads the count from the live instance while the event is being raised, so the text shows
    // how far the list had shrunk at that moment. It needs an instance to be installed.
    NoteEvent("new items " + std::to_string(Game::Figures::PlayerData::Instance()->get_NewItems()->Count()));
}
void NoteCreditUsed(int32_t at)
{
    NoteEvent("credit used " + std::to_string(at));
}
void NoteCounterLowered(int32_t value)
{
    NoteEvent("lowered " + std::to_string(value));
}
void NoteDistrict(int32_t id)
{
    NoteEvent("district " + std::to_string(id));
}
void NoteConversation(Ref<NuvroEngine::Object>)
{
    NoteEvent("conversation");
}
void NoteReset()
{
    NoteEvent("reset");
}

// The present moment in ticks; the clock reads it in microseconds since 1970.
int64_t s_PlayerDataNow = 0;
int64_t ReadPlayerDataClock()
{
    // A tick is 100 nanoseconds, so ten of them make a microsecond. The moment SetUp chooses, 1000
    // seconds after the epoch, is read as 1,000,000,000.
    return (s_PlayerDataNow - System::DateTime::kUnixEpochTicks) / 10;
}

// Each test starts without a player data instance. The first call of Instance() reads the sources
// and the store, so a test changes m_Sources or writes stored values before that call when it
// wants them to count at the first start.
class PlayerDataTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        RegisterCoreBindingsInternalCalls();
        // The instance and the save system's state are static and would otherwise carry over from
        // a test that ran earlier in the same process.
        PlayerData::ResetStatics();
        SaveSystem::ResetStatics();
        s_PlayerDataEvents.clear();
        // A fixed moment instead of the real clock, so the daily mission's start and end times can
        // be placed around it exactly.
        s_PlayerDataNow = System::DateTime::kUnixEpochTicks + 1000 * System::DateTime::kTicksPerSecond;
        System::SetDateTimeClock(&ReadPlayerDataClock);
        // The versus numbers that the tests on ratings calculate with: leaving a match costs 100,
        // and a rating stays between 0 and 5000. They are set before any instance is made, because
        // loading a record may already apply the penalty.
        m_Sources.versus = ScriptRuntime::New<Game::Figures::VersusSettings>();
        m_Sources.versus->LeavePenalty = 100;
        m_Sources.versus->MinRating = 0;
        m_Sources.versus->MaxRating = 5000;
    }
    void TearDown() override
    {
        PlayerData::ResetStatics();
        SaveSystem::ResetStatics();
        System::SetDateTimeClock(nullptr);
        // The fixture's members are destroyed only after TearDown has returned. The script objects
        // they refer to are therefore let go here, before the base class tears down what SetUp
        // started.
        m_Sources.figures.clear();
        m_Sources.versus = nullptr;
        m_Sources.levels = nullptr;
        m_Sources.preset = nullptr;
        m_Figures.Clear();
        ScriptLoopTest::TearDown();
    }
    // Makes the definition and also enters it in the figure catalog of the sources. Loading looks
    // a saved figure's definition up by id, so a figure whose id was not defined here cannot be
    // rebuilt.
    Ref<FigureDefinition> Define(int32_t id)
    {
        Ref<FigureDefinition> definition = m_Figures.Definition(id);
        m_Sources.figures.push_back(definition);
        return definition;
    }
    // Reads the record back through the save system, so a test sees what was really stored and not
    // the state of the living instance.
    Ref<PlayerSaveRecord> StoredRecord() { return SaveSystem::LoadPlayerRecord(); }
    // Stores the record as the player's and makes a new instance read it.
    Ref<PlayerData> LoadRecord(const Ref<PlayerSaveRecord>& record)
    {
        SaveSystem::StorePlayerRecord(record.Get(), false);
        // Instance() would otherwise hand back the living object and the record just stored would
        // not be read. References taken before this call still point to the old player data, so
        // callers must use the one that is returned.
        PlayerData::ResetStatics();
        return PlayerData::Instance();
    }
    static Ref<Game::Figures::FigureSaveData> FigureRecord(int32_t serial, int32_t definitionId, int32_t level = 1)
    {
        Ref<Game::Figures::FigureSaveData> record = ScriptRuntime::New<Game::Figures::FigureSaveData>();
        record->Uid = serial;
        record->DefinitionId = definitionId;
        record->Level = level;
        return record;
    }

    FoundationTestFolders m_Folders;
    TestSaveSystem m_Store;
    Game::Figures::TestPlayerDataSources m_Sources;
    Game::Missions::TestMissionServices m_Missions;
    Game::Figures::TestFigures m_Figures;
};

TEST_F(PlayerDataTest, TheFirstInstanceOnANewDeviceHasTheStartingDataAndStoresOneRecord)
{
    // The sources are read while the first instance is made, so the amount has to be in place
    // before the call below.
    m_Sources.startingCoins = 1234;
    Ref<PlayerData> data = PlayerData::Instance();
    EXPECT_EQ(1234, data->get_Coins());
    EXPECT_EQ(0, data->get_Figures()->Count());
    EXPECT_EQ(0, data->get_Team()->Count());
    EXPECT_EQ(0, data->get_Inventory()->Count());
    EXPECT_EQ(1, data->get_Session()->Level);
    EXPECT_EQ(2500, data->get_Session()->Rating);
    EXPECT_TRUE(Game::Online::FriendCode::IsValid(data->get_Session()->OwnId.Get())) << "given by the first save";
    // The whole first start makes one save, although it also gives the player a friend code. The
    // check at the end shows that asking for the instance again adds none.
    EXPECT_EQ(1, m_Store.saveCount);
    ASSERT_EQ(1u, m_Store.strings.size());
    EXPECT_EQ(SaveSystem::kPlayerRecordKey, m_Store.strings[0].first);
    EXPECT_EQ(1234, StoredRecord()->Coins);
    EXPECT_EQ(0, StoredRecord()->Figures->Count());
    // The mission services log their calls by name, so this shows that the first start asks for
    // the daily mission once and makes no other call that they log.
    EXPECT_EQ((std::vector<std::string>{"daily"}), m_Missions.calls);

    EXPECT_EQ(data.Get(), PlayerData::Instance().Get());
    EXPECT_EQ(1, m_Store.saveCount) << "not initialised again";
}

TEST_F(PlayerDataTest, SavingSwitchedOffStoresNothingAndTheNextSaveStoresEverything)
{
    Ref<PlayerData> data = PlayerData::Instance();
    // The first start has already written its record, so the test counts from here instead of from
    // zero.
    const size_t writes = m_Store.stringWrites.size();
    data->set_SaveEnabled(false);
    // The balance still changes in memory while saving is off: 1000 and 5 make 1005. Nothing is
    // queued for later, but the next save writes the whole state and so includes the change.
    data->AddCurrency(5);
    data->Save();
    EXPECT_EQ(writes, m_Store.stringWrites.size());
    data->set_SaveEnabled(true);
    data->Save();
    EXPECT_EQ(writes + 1, m_Store.stringWrites.size());
    EXPECT_EQ(1005, StoredRecord()->Coins);
}

TEST_F(PlayerDataTest, SpendingCurrencyStopsAtZeroSavesAndAnnouncesTheSavedBalance)
{
    Ref<PlayerData> data = PlayerData::Instance();
    data->add_CoinsChanged(PlayerData::CoinsChangedHandler(&NoteCoins));
    struct Case
    {
        int32_t amount;
        int32_t left;
    };
    // The balance runs on from case to case, so their order matters: 1000 less 400 leaves 600,
    // spending 0 leaves it at 600 but still saves and announces, and spending 601 would give -1
    // and stops at 0.
    for (const Case c : {Case{400, 600}, Case{0, 600}, Case{601, 0}})
    {
        s_PlayerDataEvents.clear();
        const size_t writes = m_Store.stringWrites.size();
        data->SpendCurrency(c.amount);
        EXPECT_EQ(c.left, data->get_Coins()) << c.amount;
        EXPECT_EQ(writes + 1, m_Store.stringWrites.size()) << c.amount;
        EXPECT_EQ(c.left, StoredRecord()->Coins) << "saved, " << c.amount;
        EXPECT_EQ((std::vector<std::string>{"coins " + std::to_string(c.left)}), s_PlayerDataEvents) << c.amount;
    }
    // The handler is found by the function it wraps and not by identity, so a newly made one with
    // the same function removes the one added above.
    data->remove_CoinsChanged(PlayerData::CoinsChangedHandler(&NoteCoins));
}

TEST_F(PlayerDataTest, ATowerEntryFindsTheDatedKeyOfItsKey)
{
    Ref<PlayerData> data = PlayerData::Instance();
    data->AddDatedKey("TowerNorth");
    // Makes an entry with the given key. A null argument leaves the member unset, which is a
    // different case from passing no entry at all, and both must answer false.
    const auto entry = [](const char* key) {
        Ref<Game::Tower::TowerEntry> made = ScriptRuntime::New<Game::Tower::TowerEntry>();
        if (key != nullptr)
            made->Key = System::String::New(key);
        return made;
    };
    EXPECT_TRUE(data->HasDatedKeyFor(entry("TowerNorth")));
    EXPECT_FALSE(data->HasDatedKeyFor(entry("TowerSouth")));
    EXPECT_FALSE(data->HasDatedKeyFor(entry(nullptr))) << "an entry without a key";
    EXPECT_FALSE(data->HasDatedKeyFor(nullptr));
}

TEST_F(PlayerDataTest, AFigureMatchesByItsDefinitionsId)
{
    Ref<FigureInstance> figure = ScriptRuntime::New<FigureInstance>(1, Define(7));
    // Made with a serial alone, so the figure has no definition whose id could be compared. The
    // matcher must answer false for it, as it does for a null figure.
    Ref<FigureInstance> bare = ScriptRuntime::New<FigureInstance>(2);
    Ref<Game::Figures::FigureDefinitionMatch> seven = ScriptRuntime::New<Game::Figures::FigureDefinitionMatch>(7);
    Ref<Game::Figures::FigureDefinitionMatch> eight = ScriptRuntime::New<Game::Figures::FigureDefinitionMatch>(8);
    EXPECT_TRUE(seven->Matches(figure));
    EXPECT_FALSE(eight->Matches(figure));
    EXPECT_FALSE(seven->Matches(bare)) << "a figure without a definition";
    EXPECT_FALSE(seven->Matches(nullptr));
}

TEST_F(PlayerDataTest, AFlaggedFigureCountsOnlyWhenThatSameFigureReachesTheValue)
{
    struct Case
    {
        std::vector<std::pair<int32_t, bool>> figures; // level, flag
        bool expected;
    };
    // The value asked for is 5 and it is inclusive, so a flagged figure at 5 counts and one at 4
    // does not. The fifth case is the telling one: the figure at 7 has no flag and the flagged one
    // is at 2, so neither meets both conditions. In the last case the third figure does, after two
    // that each fail one of them.
    const Case cases[] = {
        {{}, false},
        {{{5, true}}, true},
        {{{4, true}}, false},
        {{{7, false}}, false},
        {{{7, false}, {2, true}}, false},
        {{{2, true}, {6, false}, {5, true}}, true},
    };
    for (const Case& c : cases)
    {
        // Made directly and not through Instance(), so each case works on its own player data with
        // just the figures listed in it.
        Ref<PlayerData> player = ScriptRuntime::New<PlayerData>();
        player->Figures = ScriptRuntime::New<PlayerData::FigureList>();
        for (const auto& [level, flag] : c.figures)
        {
            // The serial is the list's count plus one, so the figures of a case are numbered 1, 2,
            // 3.
            Ref<FigureInstance> figure = ScriptRuntime::New<FigureInstance>(player->Figures->Count() + 1);
            figure->Level = level;
            figure->Flagged = flag;
            player->Figures->Add(figure);
        }
        EXPECT_EQ(c.expected, player->HasFlaggedFigureWithValueA(5)) << c.figures.size() << " figures";
    }
}

TEST_F(PlayerDataTest, APresetProfileFillsTheDataAndNothingIsStoredInThatRunEvenAfterAReset)
{
    Define(3);
    Ref<Game::Figures::PresetProfile> preset = m_Figures.Asset<Game::Figures::PresetProfile>();
    // The serial the preset hands out next. Reading the preset takes it and raises it by one
    // inside the preset itself, which is why the first use below sees 7 and the reload sees 8.
    preset->NextFigureSerial = 7;
    preset->Figures->Add(FigureRecord(1, 3));
    preset->TeamSerials->Add(1);
    // No figure in the preset has serial 9, so the team ends up with one member and not two.
    preset->TeamSerials->Add(9);
    preset->LoadoutItemIds->Add(4);
    preset->SaveData = ScriptRuntime::New<Game::Core::SaveData>();
    preset->SaveData->SetInt(System::String::New("fromPreset"), 2);
    m_Sources.preset = preset;

    Ref<PlayerData> data = PlayerData::Instance();
    EXPECT_TRUE(data->PresetLoaded);
    EXPECT_EQ(7, data->NextFigureSerial);
    // The coins come from the profile, which starts with 500, and not from the 1000 of the
    // sources.
    EXPECT_EQ(500, data->get_Coins());
    ASSERT_EQ(1, data->get_Team()->Count()) << "a serial without a figure is skipped";
    EXPECT_EQ(2, SaveSystem::get_Data()->GetInt(System::String::New("fromPreset").Get(), 0));
    // A reload applies the preset a second time to data that it has already filled. The lists must
    // be replaced or emptied first, or the item id and the team would appear twice.
    EXPECT_TRUE(PlayerData::Reload());
    EXPECT_EQ(8, data->NextFigureSerial) << "each use starts one serial higher";
    EXPECT_EQ(1, data->get_LoadoutItemIds()->Count()) << "a second use lists the preset's ids once";

    // A preset run must leave the stored player untouched. The save is tried before and after a
    // reset, because a reset that cleared the mark left by the preset would let the second one
    // through.
    data->Save();
    data->ResetToDefaults();
    data->Save();
    EXPECT_EQ(0u, m_Store.stringWrites.size());
}

TEST_F(PlayerDataTest, AHandlerAddedTwiceRunsTwiceAndOnceAfterOneRemoval)
{
    Ref<PlayerData> data = PlayerData::Instance();
    data->add_CoinsChanged(PlayerData::CoinsChangedHandler(&NoteCoins));
    // Handlers form a list and not a set, so adding an equal one again is not ignored.
    data->add_CoinsChanged(PlayerData::CoinsChangedHandler(&NoteCoins));
    data->AddCurrency(1);
    EXPECT_EQ(2u, s_PlayerDataEvents.size());
    data->remove_CoinsChanged(PlayerData::CoinsChangedHandler(&NoteCoins));
    data->AddCurrency(1);
    // Two calls from the first change and one from the second make three. A removal therefore
    // takes out one matching handler and leaves the other.
    EXPECT_EQ(3u, s_PlayerDataEvents.size());
}

TEST_F(PlayerDataTest, ACreditUsedCarriesTheCreditsPositionNotTheItemId)
{
    Ref<PlayerData> data = PlayerData::Instance();
    data->add_ItemCreditUsed(PlayerData::ItemCreditUsedHandler(&NoteCreditUsed));
    // Item 9 takes position 0 and item 4 position 1. The second credit for 4 joins the entry that
    // exists, so the list has two entries and not three.
    data->AddItemCredit(9);
    data->AddItemCredit(4);
    data->AddItemCredit(4);
    // Both uses report position 1, where item 4 lies. The second one spends its last credit and
    // removes the entry. Item 5 has no credit, so using it raises no event and changes nothing.
    data->UseItemCredit(4);
    data->UseItemCredit(4);
    data->UseItemCredit(5);
    EXPECT_EQ((std::vector<std::string>{"credit used 1", "credit used 1"}), s_PlayerDataEvents);
    EXPECT_EQ(1, data->get_ItemCredits()->Count());
    EXPECT_TRUE(data->HasItemCredit(9));
    // Using up a credit does not take the item out of the acquired ids, so 9 and 4 both remain,
    // each listed once.
    EXPECT_EQ(2, data->get_AcquiredItemIds()->Count());
}

TEST_F(PlayerDataTest, ClearingTheNewItemsTakesEachOutWithItsOwnChangeAndKeepsTheOwnedOnes)
{
    Ref<PlayerData> data = PlayerData::Instance();
    // The ids go straight into both lists and the handler is added afterwards, so the log holds
    // the changes made by the clearing and nothing else.
    for (int32_t id : {3, 5, 8})
    {
        data->LoadoutItemIds->Add(id);
        data->EquippedItemIds->Add(id);
    }
    data->add_EquippedItemsChanged(PlayerData::EquippedItemsChangedHandler(&NoteNewItemsLeft));
    data->ClearNewItems();
    // The handler writes the number left at the time of each event. Going 2, 1, 0 shows that an
    // item is removed before its event is raised and that the items go one at a time; emptying the
    // list at once would give a 0 first.
    EXPECT_EQ((std::vector<std::string>{"new items 2", "new items 1", "new items 0"}), s_PlayerDataEvents);
    EXPECT_EQ(3, data->get_OwnedItems()->Count());
    data->ClearNewItems();
    EXPECT_EQ(3u, s_PlayerDataEvents.size()) << "nothing to clear, no change";
}

TEST_F(PlayerDataTest, AStoredRecordThatDoesNotDecodeLeavesTheDataAsItWasAndSavesNothing)
{
    // Stored before any instance exists, so the first start finds a record and must not treat the
    // player as new.
    SaveSystem::SetString(SaveSystem::kPlayerRecordKey, "AAEAAAD/////AQAAAAAAAAA=");
    Ref<PlayerData> data = PlayerData::Instance();
    // Instance() has already tried to read the record. Calling Initialise again fails in the same
    // way, and the data keeps the starting 1000 coins.
    EXPECT_FALSE(data->Initialise());
    EXPECT_EQ(1000, data->get_Coins());
    EXPECT_EQ(0, m_Store.saveCount);
    // The text must still be there unchanged. Saving the starting data over it would destroy a
    // player's record just because it could not be read this time.
    EXPECT_EQ("AAEAAAD/////AQAAAAAAAAA=", SaveSystem::GetString(SaveSystem::kPlayerRecordKey, ""));
}

TEST_F(PlayerDataTest, LoadingDropsBadFiguresAndDuplicatesAndRestoresTheBattleTeam)
{
    // Figure 80 has to be in the catalog to be rebuilt. Having it in the collection is also what
    // unlocks the key checked further down, although the record itself does not list that key.
    Define(80);
    Define(5);
    Ref<PlayerSaveRecord> record = ScriptRuntime::New<PlayerSaveRecord>();
    // Serial 0 is valid and negative ones are not. Of the three figures, 0 and 2 stay and -1 is
    // dropped; the team and the battle team lose their -1 in the same way.
    record->Figures->Add(FigureRecord(0, 5, 3));
    record->Figures->Add(FigureRecord(-1, 5));
    record->Figures->Add(FigureRecord(2, 80));
    record->TeamSerials->Add(0);
    record->TeamSerials->Add(-1);
    record->TeamSerials->Add(2);
    record->BattleTeamSerials->Add(2);
    record->BattleTeamSerials->Add(-1);
    record->LoadoutItemIds->Add(4);
    // A repeated id counts once, so 4, 4, 6 load as two ids. The negative discovery and the empty
    // key below are dropped altogether.
    record->LoadoutItemIds->Add(4);
    record->LoadoutItemIds->Add(6);
    record->DiscoveredFigureIds->Add(80);
    record->DiscoveredFigureIds->Add(-3);
    record->MarkedKeys->Add(System::String::Empty());
    record->Coins = 44;

    Ref<PlayerData> data = PlayerData::Instance();
    data->add_KeyUnlocked(PlayerData::KeyUnlockedHandler(&NoteKeyUnlocked));
    data = LoadRecord(record);
    data->add_KeyUnlocked(PlayerData::KeyUnlockedHandler(&NoteKeyUnlocked));
    EXPECT_EQ(2, data->get_Figures()->Count());
    ASSERT_EQ(2, data->get_Team()->Count());
    // The repairs are made in memory. The stored record still lists all three serials and changes
    // only with the next save.
    EXPECT_EQ(3, StoredRecord()->TeamSerials->Count()) << "the stored text itself is not re-saved";
    ASSERT_EQ(1, data->get_BattleTeam()->Count());
    EXPECT_EQ(2, (*data->get_BattleTeam())[0]->Uid);
    EXPECT_EQ(2, data->get_LoadoutItemIds()->Count());
    EXPECT_EQ(1, data->get_DiscoveredFigureIds()->Count());
    EXPECT_EQ(0, data->get_MarkedKeys()->Count());
    EXPECT_TRUE(data->IsUnlocked(PlayerData::kFigure80Key));
    EXPECT_TRUE(s_PlayerDataEvents.empty()) << "the key is added without an event";
    EXPECT_EQ(44, data->get_Coins());
    // The first figure keeps the level 3 of its record, so the repairs around it did not reset the
    // good data.
    EXPECT_EQ(3, (*data->get_Figures())[0]->Level);
}

TEST_F(PlayerDataTest, ASavedFigureThatCannotBeRebuiltIsSkippedAndWrittenBackAsItWas)
{
    Define(5);
    Ref<PlayerSaveRecord> record = ScriptRuntime::New<PlayerSaveRecord>();
    record->Figures->Add(FigureRecord(0, 5));
    // Figure 1 cannot be rebuilt because definition 99 is not in the catalog. Its experience and
    // upgrade are there to show later that the record was kept whole and not just its ids.
    Ref<Game::Figures::FigureSaveData> unknown = FigureRecord(1, 99, 2);
    unknown->Xp = 123;
    unknown->UnlockedUpgradeIds->Add(7);
    record->Figures->Add(unknown);
    // Figure 2 has a known definition, but level 12 is beyond what a figure can be rebuilt with.
    // The level must not be lowered quietly to make it fit.
    Ref<Game::Figures::FigureSaveData> beyond = FigureRecord(2, 5, 12);
    record->Figures->Add(beyond);
    PlayerData::Instance();
    // Starts after the first instance was made, so the messages found below come from loading this
    // record.
    LogCapture log;
    Ref<PlayerData> data = LoadRecord(record);
    ASSERT_EQ(1, data->get_Figures()->Count());
    EXPECT_EQ(0, (*data->get_Figures())[0]->Uid);
    EXPECT_TRUE(log.Contains(std::string(FigureInstance::kNotRebuiltError) + "1, definition 99"));
    EXPECT_TRUE(log.Contains(std::string(FigureInstance::kNotRebuiltError) + "2, definition 5"));

    Ref<PlayerSaveRecord> saved = data->MakeSaveRecord();
    // One living figure and two that were kept aside make three. Without the kept ones the next
    // save would delete figures for good that a later catalog might know again.
    ASSERT_EQ(3, saved->Figures->Count());
    const Ref<Game::Figures::FigureSaveData>& kept = (*saved->Figures.Get())[1];
    EXPECT_EQ(1, kept->Uid);
    EXPECT_EQ(99, kept->DefinitionId);
    EXPECT_EQ(2, kept->Level);
    EXPECT_EQ(123, kept->Xp) << "as it was, not repaired";
    ASSERT_EQ(1, kept->UnlockedUpgradeIds->Count());
    EXPECT_EQ(7, (*kept->UnlockedUpgradeIds.Get())[0]);
    EXPECT_EQ(12, (*saved->Figures.Get())[2]->Level);
}

TEST_F(PlayerDataTest, DiscoveredPaintsComeBackFromTheSaveAndAnOlderSaveWithoutThemHasNone)
{
    Ref<PlayerData> data = PlayerData::Instance();
    data->MarkPaintDiscovered(3);
    data->MarkPaintDiscovered(7);
    Ref<PlayerSaveRecord> saved = data->MakeSaveRecord();
    // The record goes through its byte form and back before it is loaded, so the test covers the
    // encoding of the paint list as well as its use by the player data.
    const std::vector<uint8_t> bytes = Game::Figures::EncodeSaveObject(saved.Get(), nullptr);
    Ref<PlayerSaveRecord> back = ScriptRuntime::StaticRefCast<PlayerSaveRecord>(Game::Figures::DecodeSaveObject(bytes, nullptr));
    ASSERT_NE(nullptr, back);
    Ref<PlayerData> loaded = LoadRecord(back);
    EXPECT_TRUE(loaded->IsPaintDiscovered(3));
    EXPECT_TRUE(loaded->IsPaintDiscovered(7));
    EXPECT_FALSE(loaded->IsPaintDiscovered(5));

    // A record written before the paints were kept lacks the member.
    saved->Coins = 12;
    // An older save is imitated by writing out the present record and copying all its members but
    // the paint list. Reading the result takes the path for a member that is absent, which is not
    // the same as an empty list that was stored.
    ScriptRuntime::SerializationInfo written;
    saved->WriteSerialized(written);
    ScriptRuntime::SerializationInfo older;
    for (const ScriptRuntime::SerializationInfo::Member& member : written.Members())
        if (member.name != "DiscoveredPaintIds")
            older.AddMember(member.name, member.value);
    Ref<PlayerSaveRecord> old = PlayerSaveRecord::FromSerialized(older);
    ASSERT_NE(nullptr, old->DiscoveredPaintIds) << "an empty list, as a new record has";
    EXPECT_EQ(0, old->DiscoveredPaintIds->Count());
    // The paints 3 and 7 were known to the instance loaded before. They must not show through
    // here, and the 12 coins prove that it was this record that was read.
    loaded = LoadRecord(old);
    EXPECT_FALSE(loaded->IsPaintDiscovered(3));
    EXPECT_EQ(12, loaded->get_Coins()) << "the rest of the older save reads as before";
}

TEST_F(PlayerDataTest, ASessionSavedInAMatchTheyLeftLosesTheLeavePenaltyOnLoad)
{
    struct Case
    {
        int32_t matchState;
        int32_t rating;
        int32_t expectedRating;
        // A match state of 3 costs the penalty of 100 and ends the streak: 2500 becomes 2400, and
        // 60 would become -40 but stops at the minimum of 0. With state 2 nothing is lost and the
        // streak of 4 stays.
        int32_t expectedStreak;
    } cases[] = {
        {3, 2500, 2400, 0},
        {3, 60, 0, 0},  // never below the minimum
        {2, 2500, 2500, 4},
    };
    for (const Case& c : cases)
    {
        Ref<PlayerSaveRecord> record = ScriptRuntime::New<PlayerSaveRecord>();
        // Set in every case, so being in a match is not enough for the penalty; the match state
        // decides.
        record->Session->InMatch = true;
        record->Session->MatchState = c.matchState;
        record->Session->SkillRating = c.rating;
        record->Session->WinStreak = 4;
        record->Session->FriendCode = System::String::New("not a code");
        Ref<PlayerData> data = LoadRecord(record);
        const Game::Online::MatchSession* session = data->get_Session();
        EXPECT_EQ(c.expectedRating, session->Rating) << c.matchState;
        EXPECT_EQ(c.expectedStreak, session->WinStreak) << c.matchState;
        // The saved match is over in all cases, with or without the penalty, because a new run
        // cannot go on with it.
        EXPECT_FALSE(session->OnlineBattleInProgress);
        EXPECT_EQ(c.matchState == 3, session->LastBattleLost);
        EXPECT_TRUE(Game::Online::FriendCode::IsValid(session->OwnId.Get())) << "a rejected code is replaced";
    }
}

// A counter apart from the event log, because this event belongs to the session and not to the
// player data. The test sets it to zero itself, as SetUp does not.
int32_t s_NameChanges = 0;
void CountNameChange()
{
    ++s_NameChanges;
}

// The player data's session is the one the online layer works on: installed with the
// instance, kept through a reload (so its subscribers keep hearing it), emptied of friends
// by a reset, and forgotten with the instance.
TEST_F(PlayerDataTest, ThePlayersSessionIsTheOnlineLayersOneThroughLoadsAndResets)
{
    Ref<PlayerData> data = PlayerData::Instance();
    Game::Online::MatchSession* session = data->get_Session();
    ASSERT_EQ(session, Game::Online::MatchSession::Current());
    s_NameChanges = 0;
    // Subscribed on the session object itself. If a reload made a new session, this handler would
    // stay behind on the old one and the later name change would go uncounted.
    session->DisplayNameChanged.Add(&CountNameChange);
    session->AddFriendById(System::String::New("FRIENDAAAAAA"));
    session->WinStreak = 6;
    data->Save();

    // Changed in memory after the save, so the 6 found after the reload can only have come from
    // the store.
    session->WinStreak = 0;
    ASSERT_TRUE(PlayerData::Reload());
    EXPECT_EQ(session, data->get_Session()) << "a reload fills the same session";
    EXPECT_EQ(6, session->WinStreak);
    session->SetDisplayName(System::String::New("Rook"));
    EXPECT_EQ(1, s_NameChanges) << "its subscribers stay";
    EXPECT_EQ(1u, session->Friends.size()) << "a reload keeps whom the session knows";

    // Copied as text before the reset, because the reset gives the same session object a new code.
    const std::string code = System::String::Utf8Of(session->OwnId);
    data->ResetToDefaults();
    EXPECT_EQ(session, Game::Online::MatchSession::Current());
    EXPECT_TRUE(session->Friends.empty());
    EXPECT_EQ(0, session->WinStreak);
    EXPECT_NE(code, System::String::Utf8Of(session->OwnId)) << "a new player has a new friend code";
    EXPECT_TRUE(Game::Online::FriendCode::IsValid(session->OwnId.Get()));

    PlayerData::ResetStatics();
    EXPECT_EQ(nullptr, Game::Online::MatchSession::Current());
    // The reference in data kept the player data alive while no instance was installed, so the
    // session pointer is still good. Installing the same object again makes its session the
    // current one, and installing null takes it away.
    PlayerData::SetInstance(data);
    EXPECT_EQ(session, Game::Online::MatchSession::Current());
    PlayerData::SetInstance(nullptr);
    EXPECT_EQ(nullptr, Game::Online::MatchSession::Current());
}

// Everything of the session but its invites goes through the save file and back: friends
// (offline until the chat reports them), requests with their state, friends still to be
// told, portraits with their marks, the presented values, points, triggers and the chat's
// flags. A friend added saves the player data at once.
TEST_F(PlayerDataTest, TheSessionsFriendsPortraitsAndPresentedValuesGoThroughTheSaveFile)
{
    Game::Online::MatchSession* session = PlayerData::Instance()->get_Session();
    Ref<Game::Online::FriendEntry> friendEntry = ScriptRuntime::New<Game::Online::FriendEntry>();
    friendEntry->id = System::String::New("FRIENDAAAAAA");
    friendEntry->name = System::String::New("Ada");
    friendEntry->Level = 4;
    // Set to online so that the false found after loading shows the flag being dropped and not
    // merely left at its default.
    friendEntry->IsOnline = true;
    // Counted just before the friend is added, because making the instance has already saved once.
    const int32_t savesBefore = m_Store.saveCount;
    session->AddFriend(friendEntry);
    EXPECT_EQ(savesBefore + 1, m_Store.saveCount) << "a friend added is saved at once";
    Ref<Game::Online::FriendRequest> request = ScriptRuntime::New<Game::Online::FriendRequest>();
    request->senderId = System::String::New("ASKERAAAAAAA");
    request->senderName = System::String::New("Bo");
    request->state = Game::Online::FriendRequest::kDeclined;
    session->FriendRequestList.push_back(request);
    session->PendingUnfriends.push_back(System::String::New("GONEAAAAAAAA"));
    session->SetPortrait(System::String::New("Portrait7"));
    session->UnlockPortrait(System::String::New("Portrait7"));
    session->AddPortraitSeenMark(System::String::New("Portrait7"));
    session->SetPortraitSeen(System::String::New("Portrait7").Get(), 1);
    session->PresentedLevel = 3;
    session->PresentedXp = 40;
    session->BattlePoints = 250;
    session->ChatReady = true;
    session->FiredTriggerIds = {5, 9};
    Ref<Game::Online::BattleInvite> invite = ScriptRuntime::New<Game::Online::BattleInvite>();
    invite->senderId = System::String::New("FRIENDAAAAAA");
    session->AddInvite(invite);
    // The values assigned directly to members since the friend was added do not save themselves,
    // so this call is needed before the instance is given up.
    PlayerData::Instance()->Save();

    // Drops the instance, so the next one has to fill a new session from the store. A reload would
    // not do here, as it keeps the session's friends in place.
    PlayerData::ResetStatics();
    const Game::Online::MatchSession* loaded = PlayerData::Instance()->get_Session();
    ASSERT_EQ(1u, loaded->Friends.size());
    EXPECT_EQ("Ada", System::String::Utf8Of(loaded->Friends[0]->name));
    EXPECT_EQ(4, loaded->Friends[0]->Level);
    EXPECT_FALSE(loaded->Friends[0]->IsOnline) << "presence is the chat's to report";
    ASSERT_EQ(1u, loaded->FriendRequestList.size());
    EXPECT_EQ(Game::Online::FriendRequest::kDeclined, loaded->FriendRequestList[0]->state);
    ASSERT_EQ(1u, loaded->PendingUnfriends.size());
    EXPECT_EQ("GONEAAAAAAAA", System::String::Utf8Of(loaded->PendingUnfriends[0]));
    EXPECT_EQ("Portrait7", System::String::Utf8Of(loaded->Portrait));
    EXPECT_TRUE(loaded->IsPortraitUnlocked(System::String::New("Portrait7").Get()));
    EXPECT_TRUE(loaded->IsPortraitSeen(System::String::New("Portrait7").Get()));
    EXPECT_EQ(3, loaded->PresentedLevel);
    EXPECT_EQ(40, loaded->PresentedXp);
    EXPECT_EQ(250, loaded->BattlePoints);
    EXPECT_TRUE(loaded->ChatReady);
    EXPECT_EQ((std::vector<int32_t>{5, 9}), loaded->FiredTriggerIds);
    EXPECT_TRUE(loaded->GetInvites().empty()) << "invites are never saved";
}

// A save from before the session kept its lists reads them as empty and presents its level.
TEST_F(PlayerDataTest, ASessionSavedWithoutItsListsLoadsThemEmptyAndPresentsItsLevel)
{
    Ref<PlayerSaveRecord> record = ScriptRuntime::New<PlayerSaveRecord>();
    record->Session->Level = 5;
    record->Session->LevelXp = 12;
    // Null stands for a member that the older save did not contain. A new record starts with
    // usable members, so they are taken away by hand, and loading has to turn each one into an
    // empty list or text.
    record->Session->Friends = nullptr;
    record->Session->FriendRequests = nullptr;
    record->Session->PendingUnfriends = nullptr;
    record->Session->UnlockedPortraits = nullptr;
    record->Session->PortraitSeenMarks = nullptr;
    record->Session->FiredTriggerIds = nullptr;
    record->Session->Portrait = nullptr;
    // A presented level of 0 marks a save in which it was not kept. It is then taken from the real
    // level and experience, 5 and 12, so the player is not shown a climb from nothing.
    record->Session->PresentedLevel = 0;
    const Game::Online::MatchSession* session = LoadRecord(record)->get_Session();
    EXPECT_TRUE(session->Friends.empty());
    EXPECT_TRUE(session->FriendRequestList.empty());
    EXPECT_TRUE(session->UnlockedPortraits.empty());
    EXPECT_TRUE(session->FiredTriggerIds.empty());
    EXPECT_EQ("", System::String::Utf8Of(session->Portrait));
    EXPECT_EQ(5, session->PresentedLevel);
    EXPECT_EQ(12, session->PresentedXp);
}

TEST_F(PlayerDataTest, AnEarlierSavesEightCharacterFriendCodeLoadsAndIsReplacedByOneOfTheOnlineForm)
{
    Ref<PlayerSaveRecord> record = ScriptRuntime::New<PlayerSaveRecord>();
    // Eight characters were a valid code earlier but are not of the length asked for now. Only the
    // code may be replaced: the name, level, rating and coins of the same record are checked to be
    // as they were saved.
    record->Session->FriendCode = System::String::New("ABCDEFGH");
    record->Session->Name = System::String::New("Rook");
    record->Session->Level = 7;
    record->Session->SkillRating = 2710;
    record->Coins = 55;
    Ref<PlayerData> data = LoadRecord(record);
    const Game::Online::MatchSession* session = data->get_Session();
    EXPECT_EQ(55, data->get_Coins());
    EXPECT_EQ("Rook", System::String::Utf8Of(session->DisplayName));
    EXPECT_EQ(7, session->Level);
    EXPECT_EQ(2710, session->Rating);
    ASSERT_TRUE(Game::Online::FriendCode::IsValid(session->OwnId.Get()));
    EXPECT_EQ(Game::Online::FriendCode::Length, session->OwnId->Length());
    // The new code exists only in memory until the data is saved. If it were not written, the next
    // start would make up yet another one.
    data->Save();
    EXPECT_EQ(System::String::Utf8Of(session->OwnId), System::String::Utf8Of(StoredRecord()->Session->FriendCode)) << "the new code is what is saved";
}

TEST_F(PlayerDataTest, LoadingDropsUnknownMissionsResetsMismatchedProgressAndDiscardsStaleDailies)
{
    Game::Missions::MissionShape typeFour;
    // Mission 10 needs three counters but its saved entry has a single one with the value 7. The
    // old counter cannot be matched to the new ones, so the array is made anew with three zeros
    // and the 7 is lost.
    typeFour.type = 4;
    typeFour.typeFourRequirements = 3;
    m_Missions.missions[10] = typeFour;
    m_Missions.missions[20] = {};
    // One day in ticks. The windows are placed around the fixed clock: one contains the present,
    // one ended a day ago, and one starts tomorrow, which can happen when the device's clock was
    // set back.
    const int64_t day = 86400 * System::DateTime::kTicksPerSecond;
    struct Case
    {
        const char* name;
        int64_t start;
        int64_t end;
        bool kept;
    } cases[] = {
        {"running", s_PlayerDataNow - day, s_PlayerDataNow + day, true},
        {"expired", s_PlayerDataNow - 2 * day, s_PlayerDataNow - day, false},
        {"from the future", s_PlayerDataNow + day, s_PlayerDataNow + 2 * day, false},
    };
    for (const Case& c : cases)
    {
        Ref<PlayerSaveRecord> record = ScriptRuntime::New<PlayerSaveRecord>();
        Ref<Game::Missions::MissionEntry> known = ScriptRuntime::New<Game::Missions::MissionEntry>(10);
        known->TypeFourProgress = ScriptRuntime::NewArray<int32_t>(1);
        (*known->TypeFourProgress)[0] = 7;
        record->ActiveMissions->Add(known);
        // Mission 99 is not known to the mission services, so its entry is dropped in every case
        // and is never part of the counts below.
        record->ActiveMissions->Add(ScriptRuntime::New<Game::Missions::MissionEntry>(99));
        // Mission 55 is not in the list of missions either. It stays only through the current
        // daily mission, so its entry and its completed record stand or fall with that.
        Ref<Game::Missions::MissionEntry> daily = ScriptRuntime::New<Game::Missions::MissionEntry>(55);
        daily->IsDaily = true;
        record->ActiveMissions->Add(daily);
        Ref<Game::Missions::CompletedMission> done = ScriptRuntime::New<Game::Missions::CompletedMission>();
        done->Id = 55;
        record->CompletedMissions->Add(done);
        record->CurrentDailyMission = ScriptRuntime::New<Game::Missions::DailyMission>();
        record->CurrentDailyMission->Id = 55;
        record->CurrentDailyMission->StartTime = c.start;
        record->CurrentDailyMission->EndTime = c.end;

        Ref<PlayerData> data = LoadRecord(record);
        // With the daily running, missions 10 and 55 remain, which makes two. With a stale one
        // only mission 10 does, and the completed record and the daily itself are gone too.
        ASSERT_EQ(c.kept ? 2 : 1, data->get_ActiveMissions()->Count()) << c.name;
        const Ref<Game::Missions::MissionEntry>& first = (*data->get_ActiveMissions())[0];
        EXPECT_EQ(10, first->Id) << c.name;
        ASSERT_EQ(3, first->TypeFourProgress->Length()) << c.name;
        EXPECT_EQ(0, (*first->TypeFourProgress)[0]) << c.name;
        EXPECT_EQ(c.kept ? 1 : 0, data->get_CompletedMissions()->Count()) << c.name;
        EXPECT_EQ(c.kept, data->get_CurrentDailyMission().Get() != nullptr) << c.name;
    }
}

TEST_F(PlayerDataTest, EveryMemberOfTheSaveRecordRoundTrips)
{
    Ref<PlayerSaveRecord> record = ScriptRuntime::New<PlayerSaveRecord>();
    int32_t next = 1;
    record->VisitMembers([&](const char*, auto& member) {
        using Member = std::remove_reference_t<decltype(member)>;
        // Gives the whole numbers 1, 2, 3 and so on, so that two members swapped in the encoding
        // would show up as different values. The test is made at compile time because the visitor
        // also meets lists and objects, to which no number can be assigned.
        if constexpr (std::is_same_v<Member, int32_t>)
            member = next++;
    });
    record->Name = System::String::New("Ann");
    record->Figures->Add(FigureRecord(3, 4));
    // Each list gets one element, with the numbering carried on, so no two lists hold the same
    // value and none is empty.
    for (auto* ids : {&record->TeamSerials, &record->BattleTeamSerials, &record->DiscoveredFigureIds, &record->LoadoutItemIds, &record->AcquiredItemIds,
                      &record->IdListA, &record->IdListB, &record->ExtraListA, &record->ExtraListB, &record->ExtraListC,
                      &record->DiscoveredPaintIds})
        (*ids)->Add(next++);
    record->EquippedItemIds = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    record->EquippedItemIds->Add(next++);
    for (auto* keys : {&record->MarkedKeys, &record->UnlockedKeys, &record->TutorialKeys})
        (*keys)->Add(System::String::New("key" + std::to_string(next++)));
    record->Stats->Add(ScriptRuntime::New<Game::Figures::StatPair>(1, 2));
    record->Inventory->Add(ScriptRuntime::New<Game::Figures::ItemRecord>(3, 4));
    record->DistrictEntries->Add(ScriptRuntime::New<Game::Figures::DistrictEntry>());
    record->ActiveMissions->Add(ScriptRuntime::New<Game::Missions::MissionEntry>(5));
    record->TimedEvents->Add(ScriptRuntime::New<Game::Missions::TimedEventRecord>());
    record->CompletedMissions->Add(ScriptRuntime::New<Game::Missions::CompletedMission>());
    record->DatedKeys->Add(ScriptRuntime::New<Game::Figures::DatedKey>());
    record->ShopRecords->Add(ScriptRuntime::New<Game::Figures::ShopRecord>());
    record->CurrentDailyMission = ScriptRuntime::New<Game::Missions::DailyMission>();
    record->LastDailyMission = ScriptRuntime::New<Game::Missions::DailyMission>();
    record->RewardQueue->Add(ScriptRuntime::New<Game::Figures::PendingReward>());
    record->ItemCredits->Add(ScriptRuntime::New<Game::Figures::ItemCredit>(6, 7));
    record->Tallies->Counter3 = 8;
    record->Session->SkillRating = 9;

    const std::vector<uint8_t> bytes = Game::Figures::EncodeSaveObject(record.Get(), nullptr);
    ASSERT_FALSE(bytes.empty());
    Ref<ScriptRuntime::Object> read = Game::Figures::DecodeSaveObject(bytes, nullptr);
    // The cast on the next line does not check the type, so the decoded object's class is compared
    // first and the test stops if it is another one.
    ASSERT_EQ(ScriptRuntime::ClassOf<PlayerSaveRecord>(), ScriptRuntime::GetObjectClass(read.Get()));
    Ref<PlayerSaveRecord> back = ScriptRuntime::StaticRefCast<PlayerSaveRecord>(read);
    std::vector<std::string> sent;
    std::vector<std::string> received;
    // Builds a visitor that writes one line of text for each member: a number with its value, a
    // list with its count, and anything else as set or none. The text includes the member's name,
    // so a difference tells which member it was.
    auto describe = [](std::vector<std::string>& into) {
        return [&into](const char* name, auto& member) {
            using Member = std::remove_reference_t<decltype(member)>;
            if constexpr (std::is_same_v<Member, int32_t>)
                into.push_back(std::string(name) + " " + std::to_string(member));
            else if constexpr (requires { member->Count(); })
                into.push_back(std::string(name) + (member.Get() != nullptr ? " count " + std::to_string(member->Count()) : " none"));
            else
                into.push_back(std::string(name) + (member.Get() != nullptr ? " set" : " none"));
        };
    };
    record->VisitMembers(describe(sent));
    back->VisitMembers(describe(received));
    // Ties the visited members to the declared number, so a member added to one and forgotten in
    // the other is noticed.
    EXPECT_EQ(size_t(PlayerSaveRecord::kMemberCount), received.size());
    EXPECT_EQ(sent, received);
    EXPECT_EQ("Ann", back->Name->ToUtf8());
    EXPECT_EQ(8, back->Tallies->Counter3);
    EXPECT_EQ(9, back->Session->SkillRating);
    EXPECT_EQ(7, (*back->ItemCredits)[0]->Count);
    // The texts above compare lists by their counts alone. Encoding the decoded record again must
    // give the same bytes, and this covers the contents of the lists and objects too.
    EXPECT_EQ(bytes, Game::Figures::EncodeSaveObject(back.Get(), nullptr));
}

TEST_F(PlayerDataTest, AResetGivesTheStarterFiguresKeepsTheLanguageAndStoresTheResetState)
{
    using NuvroEngine::PlayerPrefs;
    Define(1);
    Define(2);
    Define(3);
    // The ids name definitions that were entered in the catalog above, as a starter figure can be
    // made only from a known definition.
    m_Sources.starterIds = {1, 2, 3};
    Ref<PlayerData> data = PlayerData::Instance();
    // Brings the balance to 1050, so that the 1000 stored afterwards shows the reset's own state
    // was saved and not the one before it.
    data->AddCurrency(50);
    data->add_DataReset(PlayerData::DataResetHandler(&NoteReset));
    PlayerPrefs::SetString(System::String::New(Game::Core::LocalizationService::kLanguagePreferenceKey), System::String::New("FR"));
    // An ordinary preference that stands for all those a reset clears. The language, set just
    // before it, is the one of the three that must survive.
    PlayerPrefs::SetInt(System::String::New("volume"), 3);
    PlayerPrefs::SetInt(System::String::New(SaveSystem::kKeptPreferenceKey), 4);

    data->ResetToDefaults();
    EXPECT_EQ(3, data->get_Figures()->Count());
    EXPECT_EQ(3, data->get_Team()->Count());
    EXPECT_EQ(3, data->get_DiscoveredFigureIds()->Count());
    EXPECT_EQ((std::vector<std::string>{"reset"}), s_PlayerDataEvents);
    EXPECT_EQ("FR", PlayerPrefs::GetString(System::String::New(Game::Core::LocalizationService::kLanguagePreferenceKey))->ToUtf8());
    EXPECT_FALSE(PlayerPrefs::HasKey(System::String::New("volume")));
    EXPECT_FALSE(PlayerPrefs::HasKey(System::String::New(SaveSystem::kKeptPreferenceKey))) << "dropped by the reset's own preference step";
    ASSERT_NE(nullptr, StoredRecord().Get());
    EXPECT_EQ(1000, StoredRecord()->Coins) << "the reset state is what is stored";
    EXPECT_EQ(3, StoredRecord()->Figures->Count());
    // The first start asks for the daily mission and the reset asks for it to be reset. They use
    // different calls, and neither is made twice.
    EXPECT_EQ((std::vector<std::string>{"daily", "reset daily"}), m_Missions.calls);
}

TEST_F(PlayerDataTest, TheTeamHoldsSixAndTheSeventhUnlocksTheFullTeamKey)
{
    Ref<FigureDefinition> definition = Define(5);
    Ref<PlayerData> data = PlayerData::Instance();
    for (int i = 0; i < 7; ++i)
        data->AddFigure(definition);
    // The handlers come after the seven figures were added, so the log starts with the team
    // changes.
    data->add_TeamChanged(PlayerData::TeamChangedHandler(&NoteTeam));
    data->add_KeyUnlocked(PlayerData::KeyUnlockedHandler(&NoteKeyUnlocked));
    for (const Ref<FigureInstance>& figure : *data->get_Figures())
        data->AddToTeam(figure);
    EXPECT_EQ(6, data->get_Team()->Count());
    // Six additions change the team. The seventh finds it full: it raises no team change, unlocks
    // the key instead, and leaves one figure without a place.
    EXPECT_EQ((std::vector<std::string>{"team", "team", "team", "team", "team", "team", std::string("unlocked ") + PlayerData::kFullTeamKey}), s_PlayerDataEvents);
    EXPECT_TRUE(data->IsTeamFull());
    EXPECT_EQ(1, data->CountUnplacedFigures());
}

TEST_F(PlayerDataTest, TeamsAndBattleTeamsKeepTheirRules)
{
    Ref<FigureDefinition> definition = Define(5);
    Ref<PlayerData> data = PlayerData::Instance();
    for (int i = 0; i < 3; ++i)
        data->AddFigure(definition);
    // The references are copies and not views into the list, because figures are removed from that
    // list below and must still be usable afterwards.
    const Ref<FigureInstance> first = (*data->get_Figures())[0];
    const Ref<FigureInstance> second = (*data->get_Figures())[1];
    const Ref<FigureInstance> third = (*data->get_Figures())[2];
    // Owning a figure is not enough for the battle team; it must be in the team first. The attempt
    // is ignored without an error and works once the figure has joined.
    data->AddToBattleTeam(first);
    EXPECT_EQ(0, data->get_BattleTeam()->Count()) << "owned but not in the team";
    data->AddToTeam(first);
    data->AddToTeam(second);
    data->AddToBattleTeam(first);
    data->add_TeamChanged(PlayerData::TeamChangedHandler(&NoteTeam));
    data->add_BattleTeamChanged(PlayerData::BattleTeamChangedHandler(&NoteBattleTeam));
    // Leaving the team takes the figure out of the battle team as well, and that event comes
    // first. Otherwise the battle team would for a moment hold a figure that the team no longer
    // has.
    data->RemoveFromTeam(first);
    EXPECT_EQ((std::vector<std::string>{"battle team", "team"}), s_PlayerDataEvents);

    // The two ways of giving up a figure differ. RemoveFigure takes it from the collection and
    // leaves the team alone, while ReleaseFigure takes it out of both.
    data->RemoveFigure(second);
    EXPECT_TRUE(data->IsInTeam(second)) << "a plain removal leaves the team";
    data->AddToTeam(third);
    data->ReleaseFigure(third);
    EXPECT_FALSE(data->IsInTeam(third));
    EXPECT_FALSE(data->get_Figures()->Contains(third));
}

TEST_F(PlayerDataTest, AFigureAtLevelTenUnlocksBothMilestonesBeforeItIsAnnounced)
{
    Ref<FigureDefinition> definition = Define(5);
    Ref<PlayerData> data = PlayerData::Instance();
    data->add_FigureAdded(PlayerData::FigureAddedHandler(&NoteFigureAdded));
    data->add_CollectionChanged(PlayerData::CollectionChangedHandler(&NoteCollection));
    data->add_KeyUnlocked(PlayerData::KeyUnlockedHandler(&NoteKeyUnlocked));
    // A figure that arrives at level 10 has passed level 5 as well, so both keys unlock, the lower
    // one first. The figure is announced after that, so a handler for added figures can rely on
    // the keys, and the collection event closes the sequence.
    data->AddFigureAtLevel(definition, 10);
    EXPECT_EQ((std::vector<std::string>{std::string("unlocked ") + PlayerData::kFigureLevel5Key, std::string("unlocked ") + PlayerData::kFigureLevel10Key,
                                        "added 0", "collection"}),
              s_PlayerDataEvents);
}

TEST_F(PlayerDataTest, LevelsOfTheTeamAndTheLowestOfADefinition)
{
    Ref<FigureDefinition> definition = Define(5);
    Ref<PlayerData> data = PlayerData::Instance();
    // An empty team has a highest level of 1 but an average of 0, so the average does not divide
    // by a count of zero.
    EXPECT_EQ(1, data->GetTeamMaxLevel());
    EXPECT_EQ(0, data->GetTeamAverageLevel());
    for (int32_t level : {2, 3, 3})
        data->AddFigureAtLevel(definition, level);
    for (const Ref<FigureInstance>& figure : *data->get_Figures())
        data->AddToTeam(figure);
    EXPECT_EQ(3, data->GetTeamMaxLevel());
    // The levels 2, 3 and 3 add up to 8. Divided by three figures this is 2.67, and whole-number
    // division cuts it to 2.
    EXPECT_EQ(2, data->GetTeamAverageLevel());
    const Ref<FigureInstance> firstAtThree = (*data->get_Figures())[1];
    // With the figure at level 2 gone, the two that are left are both at level 3. The release
    // below must then choose between equals, and it takes the one that comes first in the list.
    data->RemoveFigure((*data->get_Figures())[0]);
    data->ReleaseLowestOfDefinition(5);
    ASSERT_EQ(1, data->get_Figures()->Count());
    EXPECT_NE(firstAtThree.Get(), (*data->get_Figures())[0].Get()) << "the first of equal lowest goes";
    EXPECT_EQ(nullptr, data->FindFigureBySerial(99).Get());
}

TEST_F(PlayerDataTest, DiscoveriesAnnounceNewIdsAndAdvanceTheCollectionAchievements)
{
    // Figure 5 is enabled and carries the set's tag. Figure 6 is enabled too but exclusive, so the
    // catalog holds one figure that should count for the collection and one that should not.
    Ref<FigureDefinition> counted = Define(5);
    counted->IsEnabled = true;
    counted->Tags->Add(System::String::New(PlayerData::kSetTag));
    Ref<FigureDefinition> excluded = Define(6);
    excluded->IsEnabled = true;
    excluded->IsExclusive = true;
    m_Missions.targets[PlayerData::kCollectionCountAchievement] = 1;
    Ref<PlayerData> data = PlayerData::Instance();
    // Clears the call that the first start made for the daily mission, so the list compared below
    // holds the achievements alone.
    m_Missions.calls.clear();
    data->add_FigureDiscovered(PlayerData::FigureDiscoveredHandler(&NoteDiscovered));
    data->RegisterDiscovery(5);
    // The id is already known the second time, so there is one event and one round of achievement
    // calls, and not two.
    data->RegisterDiscovery(5);
    EXPECT_EQ((std::vector<std::string>{"discovered 5"}), s_PlayerDataEvents);
    EXPECT_EQ((std::vector<std::string>{std::string("achievement ") + PlayerData::kCollectionCompleteAchievement + " 0",
                                        std::string("achievement ") + PlayerData::kCollectionCountAchievement + " 1",
                                        std::string("achievement ") + PlayerData::kSetCompleteAchievement + " 0"}),
              m_Missions.calls);
    EXPECT_TRUE(data->IsDefinitionDiscovered(counted));
    data->ForgetDiscovery(5);
    EXPECT_FALSE(data->IsDiscovered(5));
}

TEST_F(PlayerDataTest, CurrenciesAnnounceTheirBalanceAndTheQuietAndOtherTypesDoNot)
{
    Ref<PlayerData> data = PlayerData::Instance();
    // The quiet form also takes a negative amount: 1000 less 970 leaves 30, and the spending of 50
    // below then runs into the limit at 0.
    data->AddCoinsQuietly(-970);
    data->add_CoinsChanged(PlayerData::CoinsChangedHandler(&NoteCoins));
    data->add_CurrencyChanged(PlayerData::CurrencyChangedHandler(&NoteCurrency));
    data->SpendCoins(50);
    EXPECT_EQ(0, data->get_Coins());
    // Coins are currency type 0 as well, so one spending raises two events: the coins' own first,
    // then the general one with its type and balance.
    EXPECT_EQ((std::vector<std::string>{"coins 0", "currency 0 0"}), s_PlayerDataEvents);
    s_PlayerDataEvents.clear();
    EXPECT_FALSE(data->CanAfford(2, 1));
    // Type 2 has no balance behind it. Adding to it is ignored, which is why the coins are 100
    // afterwards, from the quiet addition alone, and no event is raised.
    data->AddCurrencyOfType(2, 100);
    data->AddCoinsQuietly(100);
    EXPECT_TRUE(s_PlayerDataEvents.empty());
    EXPECT_EQ(100, data->get_Coins());
    data->AddCurrencyOfType(1, 7);
    EXPECT_EQ((std::vector<std::string>{"currency 1 7"}), s_PlayerDataEvents);
    EXPECT_TRUE(data->CanAfford(1, 7));
    // The comma makes the addition run first: 5 less 2 is 3, and the value of the spending call is
    // what is compared. Spending 9 from the remaining 3 stops at 0.
    EXPECT_EQ(3, (data->AddRunTally(5), data->SpendRunTally(2)));
    EXPECT_EQ(0, data->SpendRunTally(9));
}

TEST_F(PlayerDataTest, StatisticsCountersAndSavedInts)
{
    Ref<PlayerData> data = PlayerData::Instance();
    // Reading an unknown statistic also creates it with the value 0, which is why the list has one
    // entry on the next line and why key 7 comes before key 2.
    EXPECT_EQ(0, data->GetStat(7));
    ASSERT_EQ(1, data->get_Stats()->Count());
    data->SetStat(2, 9);
    data->SetStat(7, 3);
    EXPECT_EQ(7, (*data->get_Stats())[0]->Key) << "replaced in place";
    EXPECT_EQ(3, (*data->get_Stats())[0]->Value);
    EXPECT_EQ(9, data->GetStatsSnapshot()->operator[](2));

    data->add_BattleCounterLowered(PlayerData::BattleCounterLoweredHandler(&NoteCounterLowered));
    data->IncrementBattleCounter();
    data->IncrementBattleCounter();
    // Two increments less 5 would give -3, so the counter stops at 0. The event belongs to the
    // lowering alone and carries the value after the limit, and the increments raise none.
    data->DecrementBattleCounter(5);
    EXPECT_EQ(0, data->get_BattleCounter());
    EXPECT_EQ((std::vector<std::string>{"lowered 0"}), s_PlayerDataEvents);

    // Clearing an int that was never set must be harmless. After that a stored 0 counts as
    // present, so presence depends on the key and not on its value.
    data->ClearSavedInt("door");
    EXPECT_FALSE(data->HasSavedInt("door"));
    data->SetSavedInt("door", 0);
    EXPECT_TRUE(data->HasSavedInt("door"));
    data->DecrementSavedInt("missing");
    // The default of -1 tells a stored 0 from a missing key: lowering an unknown int stores 0
    // instead of going below zero or doing nothing.
    EXPECT_EQ(0, SaveSystem::GetIntOrDefault("missing", -1));
    data->IncrementSavedInt("missing");
    EXPECT_EQ(1, data->GetSavedInt("missing"));
}

TEST_F(PlayerDataTest, KeysMarksAndSmallRecords)
{
    Ref<PlayerData> data = PlayerData::Instance();
    data->add_KeyUnlocked(PlayerData::KeyUnlockedHandler(&NoteKeyUnlocked));
    data->add_DistrictEntryAdded(PlayerData::DistrictEntryAddedHandler(&NoteDistrict));
    data->add_ConversationSeen(PlayerData::ConversationSeenHandler(&NoteConversation));
    LogCapture log;
    data->AddUnlock("door");
    // A key that is already unlocked gives a log line and no second event.
    data->AddUnlock("door");
    EXPECT_EQ(1, log.Count(std::string(PlayerData::kAlreadyUnlockedText) + "door"));
    data->RemoveUnlock("window");
    data->MarkKey("");
    EXPECT_EQ(0, data->get_MarkedKeys()->Count());
    data->AddDistrictEntry(5);
    // The entry is kept once but the event is raised both times, unlike the unlocks above, as the
    // two district lines in the log show.
    data->AddDistrictEntry(5);
    EXPECT_EQ(1, data->get_DistrictEntries()->Count());
    data->AddShopRecordValue("shelf", "box");
    data->AddShopRecordValue("shelf", "box");
    ASSERT_EQ(1, data->ShopRecords->Count());
    EXPECT_EQ(1, (*data->ShopRecords)[0]->Values->Count());

    Ref<NuvroEngine::GameObject> talkObject = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Talk"));
    // A different object with the same name. Seen conversations are remembered by name, so this
    // one counts as seen too and marking it raises no event.
    Ref<NuvroEngine::GameObject> sameNameObject = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Talk"));
    const Ref<NuvroEngine::Object> talk(talkObject.Get());
    const Ref<NuvroEngine::Object> sameName(sameNameObject.Get());
    data->MarkConversationSeen(talk);
    data->MarkConversationSeen(talk);
    data->MarkConversationSeen(sameName);
    EXPECT_TRUE(data->WasConversationSeen(sameName));
    EXPECT_EQ((std::vector<std::string>{"unlocked door", "district 5", "district 5", "conversation"}), s_PlayerDataEvents);
    NuvroEngine::Object::DestroyImmediate(talk.Get());
    NuvroEngine::Object::DestroyImmediate(sameName.Get());

    Ref<System::Collections::Generic::List<Ref<Game::Figures::PendingReward>>> rewards =
        ScriptRuntime::New<System::Collections::Generic::List<Ref<Game::Figures::PendingReward>>>();
    rewards->Add(ScriptRuntime::New<Game::Figures::PendingReward>());
    // A null reward in the list is passed over, so two elements put one into the queue.
    rewards->Add(nullptr);
    data->QueueRewards(rewards);
    ASSERT_EQ(1, data->get_RewardQueue()->Count());
    (*rewards)[0]->Amount = 9;
    EXPECT_EQ(0, (*data->get_RewardQueue())[0]->Amount) << "the queue holds copies";
}

TEST_F(PlayerDataTest, MatchExperienceCarriesOverLevelsAndStopsWhereTheTableEnds)
{
    m_Sources.versus->StreakXpPerWin = 10;
    m_Sources.versus->StreakCap = 3;
    m_Sources.levels = ScriptRuntime::New<Game::Figures::VersusLevelTable>();
    // A row holds the experience needed to leave its level: 100 for level 1, 150 for level 2 and
    // 1000 for level 3.
    for (int32_t xp : {100, 150, 1000})
        m_Sources.levels->Rows->Add(ScriptRuntime::New<Game::Figures::VersusLevelRow>(xp));
    struct Case
    {
        int32_t level;
        int32_t levelXp;
        int32_t streak;
        int32_t win;
        int32_t expectedLevel;
        int32_t expectedXp;
        int32_t expectedStreakTotal;
    } cases[] = {
        {1, 80, 0, 200, 3, 30, 0},
        {1, 90, 0, 10, 2, 0, 0},
        {1, 0, 1, 10, 1, 10, 0},    // a streak of one gives no bonus
        {1, 0, 5, 10, 1, 40, 30},   // five wins capped at three
        {3, 0, 0, 5000, 3, 5000, 0}, // the table's last row: the level stays
    };
    Ref<PlayerData> data = PlayerData::Instance();
    for (const Case& c : cases)
    {
        // One session serves all cases, so a new record is applied to it first. Otherwise the
        // streak experience added up in one case would be counted in the next.
        ScriptRuntime::New<Game::Figures::MatchSessionRecord>()->ApplyTo(*data->get_Session());
        data->get_Session()->Level = c.level;
        data->get_Session()->LevelXp = c.levelXp;
        data->get_Session()->WinStreak = c.streak;
        data->AddMatchXp(c.win, 0);
        EXPECT_EQ(c.expectedLevel, data->get_Session()->Level) << c.win;
        EXPECT_EQ(c.expectedXp, data->get_Session()->LevelXp) << c.win;
        EXPECT_EQ(c.expectedStreakTotal, data->get_Session()->TotalStreakXp) << c.win;
    }
    // The table now goes on to a fourth level, so 2000 would be enough to leave level 3. The new
    // row asks for 0, though, and is treated as the end of the table; entering it could let a
    // player rise without earning anything.
    m_Sources.levels->Rows->Add(ScriptRuntime::New<Game::Figures::VersusLevelRow>(0));
    data->get_Session()->Level = 3;
    data->get_Session()->LevelXp = 0;
    data->AddMatchXp(2000, 0);
    EXPECT_EQ(3, data->get_Session()->Level) << "a row that asks for nothing is never entered";

    // The rating of 2500 less 5000 stops at the minimum of 0. Passing false leaves the presented
    // rating where it was, so it can be shown changing later, and the call with true brings both
    // to 40.
    data->AdjustRating(-5000, false);
    EXPECT_EQ(0, data->get_Session()->Rating);
    EXPECT_EQ(2500, data->get_Session()->PresentedRating);
    data->AdjustRating(40, true);
    EXPECT_EQ(40, data->get_Session()->PresentedRating);
}

TEST_F(PlayerDataTest, TheTicketCounterIsStoredOnEveryChangeAndReadBackByTheNextInstance)
{
    // Stored before the first instance is made, because the counter is read at that time and kept
    // in memory from then on.
    SaveSystem::SetInt(PlayerData::kCurrencyKey, 41);
    Ref<PlayerData> data = PlayerData::Instance();
    EXPECT_EQ(41, data->get_Currency()) << "read when made";
    const int saves = m_Store.saveCount;
    data->add_Changed(PlayerData::ChangeHandler(&NoteChanged));
    data->AddTickets(1);
    EXPECT_EQ(42, SaveSystem::GetIntOrDefault(PlayerData::kCurrencyKey, 0));
    data->SpendTickets(2);
    EXPECT_EQ(40, SaveSystem::GetIntOrDefault(PlayerData::kCurrencyKey, 0));
    // Both changes are saved at once, without a call to Save, and each raises one change event: 41
    // and 1 make 42, less 2 makes 40.
    EXPECT_EQ(saves + 2, m_Store.saveCount);
    EXPECT_EQ(2u, s_PlayerDataEvents.size());
    PlayerData::ResetStatics();
    EXPECT_EQ(40, PlayerData::Instance()->get_Currency());
}

TEST_F(PlayerDataTest, TheTicketCounterStaysBetweenZeroAndTheLargestInt)
{
    struct Case
    {
        int32_t stored;
        bool spend;
        int32_t amount;
        // Spending a negative amount adds, so 5 less -2 is 7. The lowest int has no positive
        // counterpart in 32 bits, so the sum has to be worked out in a wider type before it is
        // limited to the largest int.
        int32_t expected;
    } cases[] = {
        {5, false, 3, 8},
        {5, false, -8, 0},
        {5, true, 9, 0},
        {5, true, -2, 7},
        {INT32_MAX - 1, false, 5, INT32_MAX},
        {5, true, INT32_MIN, INT32_MAX},
        {-3, false, 0, 0}, // a stored value below 0 reads as 0
    };
    for (const Case& c : cases)
    {
        SaveSystem::SetInt(PlayerData::kCurrencyKey, c.stored);
        // The counter is read when an instance is made, so without this the second case would go
        // on with the first one's balance.
        PlayerData::ResetStatics();
        Ref<PlayerData> data = PlayerData::Instance();
        if (c.spend)
            data->SpendTickets(c.amount);
        else
            data->AddTickets(c.amount);
        EXPECT_EQ(c.expected, data->get_Currency()) << c.stored << (c.spend ? " spend " : " add ") << c.amount;
    }
}

TEST_F(PlayerDataTest, TheInstalledStoreTakesTheKeysInTwoSpaces)
{
    SaveSystem::SetInt("Level", 4);
    // The second write replaces the first, so the value read back is 5, and a single delete leaves
    // no older value behind.
    SaveSystem::SetInt("Level", 5);
    EXPECT_EQ(5, SaveSystem::GetIntOrDefault("Level", 7));
    EXPECT_TRUE(SaveSystem::HasKey("Level"));
    // Numbers and texts are looked up separately: a key that holds an int gives the default when
    // it is asked for as a string, and the number is not turned into text.
    EXPECT_EQ("Day", SaveSystem::GetString("Level", "Day")) << "an int key is no string";
    SaveSystem::DeleteKey("Level");
    EXPECT_FALSE(SaveSystem::HasKey("Level"));
}

TEST_F(PlayerDataTest, SupportRecordsCopyIndependentlyAndTheProfileFindsOnlyItsSerials)
{
    Ref<Game::Figures::PlayerTallies> tallies = ScriptRuntime::New<Game::Figures::PlayerTallies>();
    tallies->Counter1 = 2;
    Ref<Game::Figures::PlayerTallies> copy = tallies->Copy();
    // Changes are made to the copy after it was taken, one to a counter that had a value and one
    // to a counter that was 0, and neither may reach the original.
    copy->Counter1 = 5;
    copy->DailyMissionsDone = 1;
    EXPECT_EQ(2, tallies->Counter1);
    EXPECT_EQ(0, tallies->DailyMissionsDone);

    Ref<Game::Figures::PresetProfile> preset = m_Figures.Asset<Game::Figures::PresetProfile>();
    EXPECT_EQ(std::string(Game::Figures::PresetProfile::kDefaultName), preset->Name->ToUtf8());
    EXPECT_EQ(500, preset->Coins);
    preset->NextFigureSerial = 7;
    // The serial is returned before it is raised, so the first call gives the 7 that was set and
    // the second gives 8.
    EXPECT_EQ(7, preset->TakeNextFigureSerial());
    EXPECT_EQ(8, preset->TakeNextFigureSerial());
    preset->Figures->Add(FigureRecord(3, 1));
    EXPECT_EQ(3, preset->FindFigure(3)->Uid);
    // A serial that no figure has gives null, which a caller has to check before using the result.
    EXPECT_EQ(nullptr, preset->FindFigure(4).Get());
}
} // namespace
