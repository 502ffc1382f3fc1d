// What the district map reads and writes through the progress source the application layer
// installs: the clock is the player data's day and time of day (the marker stays the
// scene's), written to memory and saved only with the profile record, which a player data
// that may not save does not store; the daily-mission sets are the player data's count,
// last and current set, their creation in whole seconds since the epoch.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Game/App/AssetRegistry.h"
#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/MapPlayerProgress.h"
#include "Game/Missions/Model/TestMissionList.h"
#include "Platform/ScriptRuntime/ScriptDateTime.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Figures::PlayerData;
using Game::Map::MapPlayerProgress;
using ScriptRuntime::Ref;

// Each test runs on fresh player data and talks to it in two ways: directly through m_Data, and
// through m_Progress, the source that the map code uses. A test writes on one side and checks the
// other, so a value that fails to pass through the adapter shows up as a mismatch.
class MapSourcesTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        Game::Core::TestResourceTable::Install();
        Game::Core::AssetRegistry::ResetStatics();
        // The reset comes before Instance() is taken, so m_Data refers to the player data that the
        // adapter will also reach through Instance(), not to one left by an earlier test.
        PlayerData::ResetStatics();
        m_Data = PlayerData::Instance();
        m_Progress = MapPlayerProgress::Installed();
        // The source is installed by a static object's constructor in MapSources.cpp, not by this
        // fixture. A fatal failure here also keeps the test body from running, so the tests can
        // use m_Progress without checking it.
        ASSERT_NE(nullptr, m_Progress);
    }
    void TearDown() override
    {
        // The fixture's own reference is dropped before the statics are reset, and the base
        // fixture is torn down last, in reverse of SetUp.
        m_Data = nullptr;
        PlayerData::ResetStatics();
        Game::Core::TestResourceTable::Clear();
        Game::Core::AssetRegistry::ResetStatics();
        ScriptLoopTest::TearDown();
    }

    // As a member it exists before SetUp runs and outlives TearDown. Tests compare saveCount with
    // a value taken beforehand rather than with a fixed number.
    Game::Figures::TestSaveSystem m_Saves;
    Ref<PlayerData> m_Data;
    MapPlayerProgress* m_Progress = nullptr;
};

TEST_F(MapSourcesTest, TheClockIsThePlayerDatasDayAndTimeWithTheScenesDistrictDays)
{
    m_Data->set_DayIndex(4);
    m_Data->set_TimeOfDay(30);
    Game::Map::MapClockRecord clock;
    // The player data has no counters yet, so ReadCycleValues finds an empty snapshot and must
    // leave this pair alone while it overwrites the day and the time.
    clock.districtDays = {{1, 9}};
    ASSERT_TRUE(m_Progress->ReadCycleValues(clock));
    EXPECT_EQ(4, clock.day);
    EXPECT_EQ(30, clock.timeOfDay);
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{1, 9}}), clock.districtDays);

    const int saves = m_Saves.saveCount;
    clock.day = 6;
    clock.timeOfDay = 12;
    m_Progress->SetCycleValues(clock);
    EXPECT_EQ(6, m_Data->get_DayIndex());
    EXPECT_EQ(12, m_Data->get_TimeOfDay());
    EXPECT_EQ(saves, m_Saves.saveCount) << "the clock's setters write memory only";
}

// The days each district has seen are the player data's counters keyed by the district,
// which a mission's completion record copies; once written they are read back in place
// of the scene's.
TEST_F(MapSourcesTest, TheDistrictDaysAreThePlayerDatasCountersOnceWritten)
{
    Game::Map::MapClockRecord clock;
    // Written out of key order on purpose: ReadCycleValues gathers the counters in a std::map, so
    // they come back sorted by district.
    clock.districtDays = {{2, 5}, {0, 3}};
    m_Progress->SetCycleValues(clock);
    EXPECT_EQ(3, m_Data->GetStat(0));
    EXPECT_EQ(0, m_Data->GetStat(1));
    EXPECT_EQ(5, m_Data->GetStat(2));

    Game::Map::MapClockRecord read;
    read.districtDays = {{1, 9}};
    ASSERT_TRUE(m_Progress->ReadCycleValues(read));
    // District 1 was never written, yet it comes back with 0 days, and the 9 the scene held is
    // gone: once there are counters, the whole list is replaced, not merged.
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{0, 3}, {1, 0}, {2, 5}}), read.districtDays);
}

TEST_F(MapSourcesTest, TheProfileRecordSavesTheClockOnlyWhileThePlayerDataMaySave)
{
    Game::Map::MapClockRecord clock;
    clock.day = 8;
    clock.timeOfDay = 20;
    m_Progress->SetCycleValues(clock);
    // Turned off only after the clock was set, since the setters do not look at this flag.
    // BuildProfileRecord then takes its early branch, which returns null and must leave the save
    // count as it was.
    m_Data->set_SaveEnabled(false);
    EXPECT_FALSE(m_Progress->IsReady());
    const int saves = m_Saves.saveCount;
    EXPECT_EQ(nullptr, m_Progress->BuildProfileRecord().Get());
    EXPECT_EQ(saves, m_Saves.saveCount);

    m_Data->set_SaveEnabled(true);
    EXPECT_TRUE(m_Progress->IsReady());
    EXPECT_NE(nullptr, m_Progress->BuildProfileRecord().Get());
    EXPECT_EQ(saves + 1, m_Saves.saveCount);
    // Loading the record back shows that the stored copy carries the clock, not just that a store
    // took place.
    Ref<Game::Figures::PlayerSaveRecord> stored = Game::Figures::SaveSystem::LoadPlayerRecord();
    ASSERT_NE(nullptr, stored.Get());
    EXPECT_EQ(8, stored->DayIndex);
    EXPECT_EQ(20, stored->TimeOfDay);
}

TEST_F(MapSourcesTest, TheDailySetsAreThePlayerDatasCountAndSetsInEpochSeconds)
{
    constexpr int64_t kEpoch = System::DateTime::kUnixEpochTicks;
    constexpr int64_t kSecond = System::DateTime::kTicksPerSecond;
    int64_t seconds = 77;
    EXPECT_EQ(0, m_Progress->CompletedDailySetCount());
    EXPECT_FALSE(m_Progress->LastCompletedDailySetCreated(seconds)) << "no set completed yet";
    EXPECT_FALSE(m_Progress->CurrentDailySetCreated(seconds)) << "no current set";

    struct Case
    {
        int64_t ticks;
        int64_t seconds;
    };
    // Seconds round down on both sides of the epoch. Half a second past a full day still gives
    // 86400, while one tick before the epoch gives -1, where plain integer division would give 0.
    // Exactly one second before stays -1, and one more tick makes it -2.
    const Case cases[] = {
        {kEpoch, 0},
        {kEpoch + 86400 * kSecond + kSecond / 2, 86400},
        {kEpoch - 1, -1},
        {kEpoch - kSecond, -1},
        {kEpoch - kSecond - 1, -2},
    };
    for (const Case& c : cases)
    {
        Ref<Game::Missions::DailyMission> daily = ScriptRuntime::New<Game::Missions::DailyMission>();
        daily->Id = 3;
        daily->StartTime = c.ticks;
        m_Data->SetCurrentDailyMission(daily);
        ASSERT_TRUE(m_Progress->CurrentDailySetCreated(seconds)) << c.ticks;
        EXPECT_EQ(c.seconds, seconds) << c.ticks;
    }

    // Counted from the present value, so the check is on the step of one that CompleteDailyMission
    // adds.
    const int32_t completed = m_Data->get_Tallies()->DailyMissionsDone;
    Ref<Game::Missions::DailyMission> done = ScriptRuntime::New<Game::Missions::DailyMission>();
    done->Id = 4;
    m_Data->CompleteDailyMission(done);
    EXPECT_EQ(completed + 1, m_Progress->CompletedDailySetCount());
    // The start time is set after the set was completed and is still seen, so the player data
    // holds this same object rather than a copy.
    done->StartTime = kEpoch + 5 * kSecond;
    ASSERT_TRUE(m_Progress->LastCompletedDailySetCreated(seconds));
    EXPECT_EQ(5, seconds);
}

TEST_F(MapSourcesTest, EntriesTaskRecordsAndTheTimeAdvanceReachThePlayerData)
{
    EXPECT_FALSE(m_Progress->HasTaskRecord(37));
    // No listed mission has this id, so both calls take the plain-record branch. The first creates
    // the entry with progress 2; the second finds it and its 5 is ignored.
    m_Progress->GetOrCreateEntry(37, 2);
    m_Progress->GetOrCreateEntry(37, 5);
    EXPECT_TRUE(m_Progress->HasTaskRecord(37));
    EXPECT_FALSE(m_Progress->HasTaskRecord(38));
    ASSERT_EQ(1, m_Data->get_ActiveMissions()->Count());
    EXPECT_EQ(2, (*m_Data->get_ActiveMissions())[0]->Progress) << "an existing entry is kept";

    m_Data->set_TimeOfDay(5);
    m_Progress->AdvanceTimeOfDay(3);
    EXPECT_EQ(8, m_Data->get_TimeOfDay());
}

// The handler is a plain function without state of its own, so the ids it hears go into this
// file-level list. The fixture does not clear it; a test must do so before subscribing.
std::vector<int32_t> s_Started;
void NoteStarted(int32_t id, bool)
{
    s_Started.push_back(id);
}

// A letter's entry of a mission the list holds is a started mission, announced as one
// (the missions panel lists started entries only); an entry already there is kept.
TEST_F(MapSourcesTest, AnEntryOfAListedMissionStartsThatMissionOnce)
{
    Game::Missions::TestMissionList missions;
    Ref<Game::Missions::MissionDefinition> side = NuvroEngine::ScriptableObject::CreateInstance<Game::Missions::MissionDefinition>();
    side->id = 40;
    side->category = Game::Missions::MissionCategory::kSide;
    // Being in the list is what makes IsMissionKnown(40) true and sends the first call below to
    // StartMission instead of the plain record.
    missions.list->missions->Add(side);
    s_Started.clear();
    m_Data->add_MissionStarted(PlayerData::MissionStartedHandler(&NoteStarted));
    m_Progress->GetOrCreateEntry(40, 0);
    // The entry now exists, so this call goes to the player data's GetOrCreateEntry, which raises
    // no second start event.
    m_Progress->GetOrCreateEntry(40, 0);
    ASSERT_NE(nullptr, m_Data->FindEntry(40).Get());
    EXPECT_TRUE(m_Data->FindEntry(40)->IsStarted);
    EXPECT_EQ(std::vector<int32_t>{40}, s_Started);
    EXPECT_EQ(1, m_Data->get_ActiveMissions()->Count());
    NuvroEngine::Object::DestroyImmediate(side.Get());
}
TEST_F(MapSourcesTest, TheMapHubStartsOnThePlayersClockAndSavesItBack)
{
    m_Data->set_DayIndex(3);
    m_Data->set_TimeOfDay(70);
    Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("hub"));
    // Made inactive before the component is added, so that the hub starts only through the
    // explicit Start() call, after its fields are set.
    host->SetActive(false);
    Ref<Game::Map::GameEvents> hub = host->AddComponent<Game::Map::GameEvents>();
    hub->DayLength = 100.0f;
    // Both values differ from the player data's 3 and 70, so the checks after Start() pass only if
    // the hub really took the player's clock.
    hub->Day = 9;
    hub->TimeOfDay = 10;
    hub->Start();
    EXPECT_EQ(3, hub->Day);
    EXPECT_EQ(70, hub->TimeOfDay);
    EXPECT_FALSE(hub->IsFirstHalf) << "70 of 100 is the second half";

    hub->Day = 4;
    hub->TimeOfDay = 5;
    const int saves = m_Saves.saveCount;
    // One call must both write the clock to the player data and store the profile, hence exactly
    // one more save.
    hub->SaveCycle(true);
    EXPECT_EQ(4, m_Data->get_DayIndex());
    EXPECT_EQ(5, m_Data->get_TimeOfDay());
    EXPECT_EQ(saves + 1, m_Saves.saveCount);
    NuvroEngine::Object::DestroyImmediate(host.Get());
}
} // namespace
