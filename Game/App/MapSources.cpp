// What the district map reads and writes of the player's progress, answered from the
// player data: the map clock's day and time of day, the readiness to write them, the
// saved profile, the progress entries (a listed mission's started as the player's
// missions start) and mission records, and the daily-mission sets the
// reward calendar counts. Installed when the game's library loads.
//
// The player data keeps no third clock value, so the marker the hub saves beside the day
// and the time of day stays the scene's own.

#include <cstdint>
#include <map>

#include "Game/Figures/PlayerData.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Map/MapPlayerProgress.h"
#include "Game/Missions/MissionServices.h"
#include "Platform/ScriptRuntime/ScriptDateTime.h"

namespace Game::Core
{
namespace
{
using Figures::PlayerData;
using ScriptRuntime::Ref;

// Seconds since the epoch of a moment in date-time ticks, rounded down.
int64_t SecondsOfTicks(int64_t ticks)
{
    const int64_t sinceEpoch = ticks - System::DateTime::kUnixEpochTicks;
    const int64_t perSecond = System::DateTime::kTicksPerSecond;
    return sinceEpoch >= 0 ? sinceEpoch / perSecond : -((-sinceEpoch + perSecond - 1) / perSecond);
}

bool CreatedSeconds(const Ref<Missions::DailyMission>& daily, int64_t& seconds)
{
    if (daily.Get() == nullptr)
        return false;
    seconds = SecondsOfTicks(daily->StartTime);
    return true;
}

class PlayerDataMapProgress final : public Map::MapPlayerProgress
{
public:
    bool IsReady() override { return PlayerData::Instance()->get_SaveEnabled(); }
    // The setters write memory only; the profile record saves them. The days each
    // district has seen are the player data's counters keyed by the district (what the
    // mission completions and the timed tasks' records read); while it keeps none the
    // scene's stay as they are.
    void SetCycleValues(const Map::MapClockRecord& clock) override
    {
        Ref<PlayerData> data = PlayerData::Instance();
        data->set_DayIndex(clock.day);
        data->set_TimeOfDay(clock.timeOfDay);
        for (const auto& [district, days] : clock.districtDays)
            data->SetStat(district, days);
    }
    bool ReadCycleValues(Map::MapClockRecord& clock) override
    {
        Ref<PlayerData> data = PlayerData::Instance();
        clock.day = data->get_DayIndex();
        clock.timeOfDay = data->get_TimeOfDay();
        std::map<int32_t, int32_t> districts;
        const Ref<System::Collections::Generic::Dictionary<int32_t, int32_t>> stats = data->GetStatsSnapshot();
        for (const auto& entry : stats->Entries())
            districts[entry.key] = entry.value;
        if (!districts.empty())
            clock.districtDays.assign(districts.begin(), districts.end());
        return true;
    }
    // The saved record, stored; none while the player data may not save (it logs why).
    Ref<ScriptRuntime::Object> BuildProfileRecord() override
    {
        Ref<PlayerData> data = PlayerData::Instance();
        if (data->PresetLoaded || !data->get_SaveEnabled())
        {
            data->Save();
            return nullptr;
        }
        Ref<Figures::PlayerSaveRecord> record = data->MakeSaveRecord();
        Figures::SaveSystem::StorePlayerRecord(record.Get(), true);
        return record;
    }
    // A mission of the mission list (a letter's) starts as the player's missions start, so
    // that the missions panel lists it and hears of it; any other id is a plain record.
    void GetOrCreateEntry(int32_t id, int32_t value) override
    {
        Ref<PlayerData> data = PlayerData::Instance();
        if (data->FindEntry(id).Get() == nullptr && Missions::MissionServices::Current().IsMissionKnown(id))
            data->StartMission(id, false);
        else
            data->GetOrCreateEntry(id, value);
    }
    int32_t CompletedDailySetCount() override
    {
        const Ref<Figures::PlayerTallies>& tallies = PlayerData::Instance()->get_Tallies();
        return tallies.Get() != nullptr ? tallies->DailyMissionsDone : 0;
    }
    bool LastCompletedDailySetCreated(int64_t& seconds) override { return CreatedSeconds(PlayerData::Instance()->get_LastDailyMission(), seconds); }
    bool CurrentDailySetCreated(int64_t& seconds) override { return CreatedSeconds(PlayerData::Instance()->get_CurrentDailyMission(), seconds); }
    void AdvanceTimeOfDay(int32_t units) override { PlayerData::Instance()->AdvanceTimeOfDay(units); }
    bool HasTaskRecord(int32_t taskId) override { return PlayerData::Instance()->HasRecord(taskId); }
};

PlayerDataMapProgress s_PlayerDataMapProgress;

struct MapSourcesInstaller
{
    MapSourcesInstaller() { Map::MapPlayerProgress::Install(&s_PlayerDataMapProgress); }
};
const MapSourcesInstaller s_MapSourcesInstaller;
} // namespace
} // namespace Game::Core
