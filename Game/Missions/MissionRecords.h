#pragma once
// The mission records the player data keeps and saves: an active mission's entry, the
// record of a completed mission, the progress of a timed event and the day's daily
// mission. Plain serializable records; their rules belong to the mission code.

#include <cstdint>
#include <utility>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptDateTime.h"

namespace Game::Missions
{
class MissionEntry : public ScriptRuntime::Object
{
public:
    using IntArray = ScriptRuntime::Array<int32_t>;
    using IntList = System::Collections::Generic::List<int32_t>;

    // Id -1, no progress, every flag clear, no progress arrays, no credited ids.
    void ctor();
    void ctor(int32_t id);
    // A new entry with the same values; the arrays and the list are copied.
    ScriptRuntime::Ref<MissionEntry> Copy() const;

    int32_t Id;
    int32_t Progress;
    bool IsStarted;
    bool IsMet;
    bool IsCompleted;
    bool IsTracked;
    bool IsAcknowledged;
    bool IsDaily;
    // Completed from the mission's detail view without its requirements met; a save
    // written before the flag existed reads it as clear.
    bool completedDirectly;
    // One progress slot per requirement, for missions of type 0 and of type 4.
    ScriptRuntime::Ref<IntArray> TypeZeroProgress;
    ScriptRuntime::Ref<IntArray> TypeFourProgress;
    ScriptRuntime::Ref<IntList> CreditedIds;
    // When the entry was started, as text; empty when it was not stamped.
    ScriptRuntime::Ref<System::String> StartStamp;

    // The keys of the map objects and characters the mission has visited, made empty on
    // first use. They are not written to the save.
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<System::String>>> GetVisitedKeys();
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<System::String>>> VisitedKeys;

    // The counters under the names the mission screens read, each made empty on first
    // access: the ids counted once, the keys collected once (the visited keys), one count per
    // task and one per requirement.
    ScriptRuntime::Ref<IntList> get_CountedIds();
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<System::String>>> get_CollectedKeys() { return GetVisitedKeys(); }
    ScriptRuntime::Ref<IntArray> get_TaskCounts();
    void set_TaskCounts(ScriptRuntime::Ref<IntArray> counts) { TypeFourProgress = std::move(counts); }
    ScriptRuntime::Ref<IntArray> get_RequirementCounts();
    void set_RequirementCounts(ScriptRuntime::Ref<IntArray> counts) { TypeZeroProgress = std::move(counts); }
    // Stamps the start with the current time (as the player data's start writes it) and
    // empties the collected keys; the second only when the entry has no stamp yet.
    void StampStart();
    void EnsureStartTime();
    // Fresh empty counted ids and count arrays.
    void ResetProgress();
    // A new entry with the same id, count and flags and fresh empty collections (unlike
    // Copy, which copies them).
    ScriptRuntime::Ref<MissionEntry> Clone() const;
};

class CompletedMission : public ScriptRuntime::Object
{
public:
    void ctor() { Id = -1; }
    ScriptRuntime::Ref<CompletedMission> Copy() const;

    int32_t Id;
    int32_t Day;
    int32_t Stat0;
    int32_t Stat1;
    int32_t Stat2;
};

class TimedEventRecord : public ScriptRuntime::Object
{
public:
    void ctor() { Id = -1; }

    int32_t Id;
    int32_t StartValue;
    int32_t StartTime;
    bool Active;
    bool Finished;
    int32_t EndValue;
    // The finish as ticks (100 ns since 0001-01-01); 0 before the finish.
    int64_t FinishedAt;
};

// What today's daily mission asks the player to seek out: kind 0 an object named by its
// key text, kind 2 the text itself; other kinds name nothing on the map. Not saved.
class DailyTarget : public ScriptRuntime::Object
{
public:
    void ctor() {}

    int32_t Kind;
    ScriptRuntime::Ref<System::String> ObjectKey;
    ScriptRuntime::Ref<System::String> Text;
};

// The day's daily mission, as the player data keeps and saves it. The span it runs in is
// held as UTC ticks (StartTime when it was drawn, EndTime the last tick of that local
// day), so the player data can judge a saved mission without knowing the time zone;
// AssignedAt is the local date and time of the draw. The content records (a mission
// task, requirement, battle rule, opponent team members and reward records) are the
// mission model's classes, held here by their common base.
class DailyMission : public ScriptRuntime::Object
{
public:
    using ObjectRef = ScriptRuntime::Ref<ScriptRuntime::Object>;
    using ObjectArray = ScriptRuntime::Array<ObjectRef>;
    using ObjectList = System::Collections::Generic::List<ObjectRef>;

    // Daily ids are 10000 plus the weekday of the draw (Sunday 0).
    static constexpr int32_t kFirstId = 10000;

    // Id 0, kind 0, no reward item, difficulty 1, an empty reward list, drawn now (plus
    // the debug shift of the daily clock) and never completed.
    void ctor();
    // A new record with every field copied; the content records are cloned with their own
    // Clone and the team and reward list are new containers.
    ScriptRuntime::Ref<DailyMission> Copy() const;
    ScriptRuntime::Ref<DailyMission> Clone() const { return Copy(); }

    int32_t Id;
    int32_t Kind;
    ScriptRuntime::Ref<System::String> CharacterKey;
    ObjectRef Task;
    ObjectRef Requirement;
    ObjectRef BattleRule;
    ScriptRuntime::Ref<ObjectArray> OpponentTeam;
    int32_t CoinReward;
    int32_t SecondCurrencyReward;
    int32_t RewardItemId;
    ScriptRuntime::Ref<ObjectList> FigureRewards;
    int32_t Difficulty;
    // Local ticks of the draw; 0 before a draw.
    int64_t AssignedAt;
    int64_t StartTime;
    int64_t EndTime;
    // When the mission was claimed, as local ticks; 0 while it is not.
    int64_t CompletedAt;

    // Stamps the draw at the moment (UTC and local ticks, both already shifted by the
    // debug offset): the span runs to the last tick of the local day.
    void StampAssigned(int64_t utcTicks, int64_t localTicks);
    // What is left of the span at the UTC moment (ticks; zero or below once it ended).
    int64_t TicksRemaining(int64_t utcNow) const { return EndTime - utcNow; }
    // The same against the clock now, shifted by the debug offset.
    int64_t TicksRemaining() const;
    // Whole seconds left, the fraction cut off.
    int32_t SecondsRemaining() const;
    // True once fewer than one whole second is left, so also in the span's last second.
    bool IsExpired(int64_t utcNow) const { return TicksRemaining(utcNow) / System::DateTime::kTicksPerSecond <= 0; }
    bool IsExpired() const;
    // True when the draw lies after the moment (the device clock was set back).
    bool IsAssignedAfter(int64_t utcNow) const { return StartTime > utcNow; }
    // Stores the present local moment (without the debug shift) as the completion.
    void MarkCompleted();
    int64_t get_assignedAt() const { return AssignedAt; }
    int64_t get_completedAt() const { return CompletedAt; }

    // The shift testers put on the daily clock (ticks); it moves expiry and the draw's
    // date. Not saved; zero at the start of every run.
    static int64_t DebugTimeOffset();
    static void SetDebugTimeOffset(int64_t ticks);
};
} // namespace Game::Missions
