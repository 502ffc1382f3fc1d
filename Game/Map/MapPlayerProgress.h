#pragma once
// What the district map reads and writes of the player's data beyond the figures and
// currency that PlayerData holds today: the map clock with the two
// readiness flags that allow writing them, the profile record, the numbered progress
// entries, and the daily-mission sets the reward calendar counts. The application layer
// installs the player data's source; tests install their own. Times are seconds since the epoch in UTC.

#include <cstdint>

#include "Game/Map/MapClockRecord.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Map
{
class MapPlayerProgress
{
public:
    virtual ~MapPlayerProgress() = default;

    // Both of the player data's readiness flags (loaded, and allowed to save).
    virtual bool IsReady() = 0;
    // Writes the clock (in memory; BuildProfileRecord saves it).
    virtual void SetCycleValues(const MapClockRecord& clock) = 0;
    // Reads back what SetCycleValues wrote into the record; false, with the record
    // untouched, when the source keeps no clock (the base form).
    virtual bool ReadCycleValues(MapClockRecord& clock)
    {
        (void)clock;
        return false;
    }
    virtual ScriptRuntime::Ref<ScriptRuntime::Object> BuildProfileRecord() = 0;
    // Makes the progress entry of the id with the value unless it exists.
    virtual void GetOrCreateEntry(int32_t id, int32_t value) = 0;

    virtual int32_t CompletedDailySetCount() = 0;
    // False when no daily-mission set was completed yet.
    virtual bool LastCompletedDailySetCreated(int64_t& seconds) = 0;
    // False when no daily-mission set is current.
    virtual bool CurrentDailySetCreated(int64_t& seconds) = 0;
    // Moves the map clock's time of day on by the units.
    virtual void AdvanceTimeOfDay(int32_t units) { (void)units; }
    // Empties the player data's two lists that last for one map day.
    virtual void ClearDayLists() {}
    // Whether the player holds a record of the map task. None here.
    virtual bool HasTaskRecord(int32_t taskId) { return (void)taskId, false; }

    // The installed source, or null.
    static MapPlayerProgress* Installed();
    // Installs the source (null removes it); the caller keeps ownership.
    static void Install(MapPlayerProgress* source);
};
} // namespace Game::Map
