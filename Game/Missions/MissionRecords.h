#pragma once
// The mission records the player data keeps and saves: an active mission's entry, the
// record of a completed mission, the progress of a timed event and the day's daily
// mission. Plain serializable records; their rules belong to the mission code.

#include <cstdint>
#include <utility>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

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

// The day's daily mission: the mission it stands for and the span it runs in, as ticks.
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

class DailyMission : public ScriptRuntime::Object
{
public:
    void ctor() { Id = -1; }
    ScriptRuntime::Ref<DailyMission> Copy() const;

    int32_t Id;
    int64_t StartTime;
    int64_t EndTime;
    // When the mission was completed, as ticks; 0 while it is not.
    int64_t CompletedAt;

    // True once the moment (ticks) has reached the end of the span.
    bool IsExpired(int64_t now) const { return now >= EndTime; }
    // Stores the present moment as the completion.
    void MarkCompleted();
};
} // namespace Game::Missions
