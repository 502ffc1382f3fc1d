/*
 * Builds, copies and stamps the mission records, and registers them with the script runtime. A
 * mission entry's lists and arrays may be null until a getter first makes them, so code that reads
 * the fields directly must allow for null. A daily mission gets its UTC span on construction, and
 * the later questions about time left compare that span with the clock. Construction and those
 * comparisons share one debug offset, held in a static for the whole process.
 */
#include "Game/Missions/MissionRecords.h"

#include <string>

#include "Game/Core/Helpers/TypedLists/SavedCopies.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/ScriptDateTime.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Missions
{
using ScriptRuntime::Ref;

// Sets only the members that do not start as zero, false or null; the collections stay null until
// a getter, a reset or a copy fills them.
void MissionEntry::ctor()
{
    Id = -1;
    StartStamp = System::String::Empty();
}

void MissionEntry::ctor(int32_t id)
{
    // Must come before the assignment, because the plain constructor sets Id to -1.
    ctor();
    Id = id;
}

// Stores the list it makes, so later calls return the same one and keys added through the result
// stay with the entry. StampStart replaces the list, so a reference held across that call no
// longer belongs to the entry.
Ref<System::Collections::Generic::List<Ref<System::String>>> MissionEntry::GetVisitedKeys()
{
    if (VisitedKeys.Get() == nullptr)
        VisitedKeys = ScriptRuntime::New<System::Collections::Generic::List<Ref<System::String>>>();
    return VisitedKeys;
}

Ref<MissionEntry::IntList> MissionEntry::get_CountedIds()
{
    if (CreditedIds.Get() == nullptr)
        CreditedIds = ScriptRuntime::New<IntList>();
    return CreditedIds;
}

// Task counts live in TypeFourProgress. The array made here has length 0, so a caller must check
// Length or set a sized array with set_TaskCounts before indexing a slot.
Ref<MissionEntry::IntArray> MissionEntry::get_TaskCounts()
{
    if (TypeFourProgress.Get() == nullptr)
        TypeFourProgress = ScriptRuntime::NewArray<int32_t>(0);
    return TypeFourProgress;
}

// The counterpart for requirements, backed by TypeZeroProgress, with the same zero length until
// set_RequirementCounts supplies a sized array.
Ref<MissionEntry::IntArray> MissionEntry::get_RequirementCounts()
{
    if (TypeZeroProgress.Get() == nullptr)
        TypeZeroProgress = ScriptRuntime::NewArray<int32_t>(0);
    return TypeZeroProgress;
}

void MissionEntry::StampStart()
{
    // The stamp is the local clock's tick count written as decimal digits; the daily debug offset
    // does not enter into it.
    StartStamp = System::String::New(std::to_string(System::DateTime::Now().Ticks()));
    VisitedKeys = ScriptRuntime::New<System::Collections::Generic::List<Ref<System::String>>>();
}

void MissionEntry::EnsureStartTime()
{
    // Null is tested first because Length needs an object. An entry that already has a stamp keeps
    // both its stamp and its visited keys.
    if (StartStamp.Get() == nullptr || StartStamp->Length() == 0)
        StampStart();
}

// Replaces the collections instead of clearing them, so anyone holding the old ones keeps the old
// contents. Progress, the flags, the start stamp and the visited keys are left alone.
void MissionEntry::ResetProgress()
{
    CreditedIds = ScriptRuntime::New<IntList>();
    TypeZeroProgress = ScriptRuntime::NewArray<int32_t>(0);
    TypeFourProgress = ScriptRuntime::NewArray<int32_t>(0);
}

// StartStamp is deliberately absent from the copied values: the clone keeps the empty one from its
// constructor, so EnsureStartTime will stamp it afresh.
Ref<MissionEntry> MissionEntry::Clone() const
{
    Ref<MissionEntry> clone = ScriptRuntime::New<MissionEntry>(Id);
    clone->Progress = Progress;
    clone->IsStarted = IsStarted;
    clone->IsMet = IsMet;
    clone->IsCompleted = IsCompleted;
    clone->IsTracked = IsTracked;
    clone->IsAcknowledged = IsAcknowledged;
    clone->IsDaily = IsDaily;
    clone->completedDirectly = completedDirectly;
    clone->ResetProgress();
    clone->VisitedKeys = ScriptRuntime::New<System::Collections::Generic::List<Ref<System::String>>>();
    return clone;
}

// Unlike Clone, this also carries the start stamp, so EnsureStartTime on the copy of a stamped
// entry changes nothing.
Ref<MissionEntry> MissionEntry::Copy() const
{
    Ref<MissionEntry> copy = ScriptRuntime::New<MissionEntry>(Id);
    copy->Progress = Progress;
    copy->IsStarted = IsStarted;
    copy->IsMet = IsMet;
    copy->IsCompleted = IsCompleted;
    copy->IsTracked = IsTracked;
    copy->IsAcknowledged = IsAcknowledged;
    copy->IsDaily = IsDaily;
    copy->completedDirectly = completedDirectly;
    copy->TypeZeroProgress = Game::Core::CopyOfSaved(TypeZeroProgress);
    copy->TypeFourProgress = Game::Core::CopyOfSaved(TypeFourProgress);
    // A null list stays null in the copy, which keeps "never made" apart from "made but empty";
    // the visited keys below follow the same rule.
    if (CreditedIds.Get() != nullptr)
    {
        copy->CreditedIds = ScriptRuntime::New<IntList>();
        for (int32_t id : *CreditedIds.Get())
            copy->CreditedIds->Add(id);
    }
    copy->StartStamp = StartStamp;
    if (VisitedKeys.Get() != nullptr)
    {
        copy->VisitedKeys = ScriptRuntime::New<System::Collections::Generic::List<Ref<System::String>>>();
        for (int32_t i = 0; i < VisitedKeys->Count(); ++i)
            copy->VisitedKeys->Add((*VisitedKeys.Get())[i]);
    }
    return copy;
}

// All five fields are plain integers, so the copy shares nothing with the original.
Ref<CompletedMission> CompletedMission::Copy() const
{
    Ref<CompletedMission> copy = ScriptRuntime::New<CompletedMission>();
    copy->Id = Id;
    copy->Day = Day;
    copy->Stat0 = Stat0;
    copy->Stat1 = Stat1;
    copy->Stat2 = Stat2;
    return copy;
}

namespace
{
// Shared by all daily missions in the process, in ticks; a positive value moves the daily clock
// forward.
int64_t s_DailyDebugTimeOffset = 0;

// The LL keeps the product in 64 bits: 86,400 seconds of 10,000,000 ticks make 864,000,000,000,
// far beyond a 32-bit integer.
constexpr int64_t kTicksPerDay = 24LL * 60 * 60 * System::DateTime::kTicksPerSecond;

// A content record's own copy: its script method Clone (a reward record's Copy), or the
// record itself when its class has neither.
Ref<ScriptRuntime::Object> CloneContent(const Ref<ScriptRuntime::Object>& record)
{
    // Unset content is allowed, so Copy can pass its fields here without checking them.
    if (record.Get() == nullptr)
        return nullptr;
    const ScriptRuntime::Class* klass = ScriptRuntime::GetObjectClass(record.Get());
    // Clone wins when a class has both methods; Copy is looked up only when Clone is not found.
    // Both are sought by name with no parameters.
    const ScriptRuntime::Method* clone = ScriptRuntime::FindMethod(klass, "Clone", 0);
    if (clone == nullptr)
        clone = ScriptRuntime::FindMethod(klass, "Copy", 0);
    if (clone == nullptr)
        return record;
    ScriptRuntime::Object* exception = nullptr;
    Ref<ScriptRuntime::Object> copy(ScriptRuntime::Invoke(clone, record.Get(), nullptr, &exception));
    // If the script method throws, the exception goes no further and the original record is
    // returned, so the mission and its copy then share it.
    return exception == nullptr ? copy : record;
}
} // namespace

void DailyMission::ctor()
{
    Id = 0;
    Kind = 0;
    CharacterKey = System::String::New("");
    RewardItemId = -1;
    FigureRewards = ScriptRuntime::New<ObjectList>();
    Difficulty = 1;
    // Both clocks get the same shift, so their difference, which StampAssigned uses as the zone
    // offset, is not changed by it.
    StampAssigned(System::DateTime::UtcNow().Ticks() + s_DailyDebugTimeOffset, System::DateTime::Now().Ticks() + s_DailyDebugTimeOffset);
}

// The constructor stamps the new record with the present moment, so the time fields must be
// overwritten below for the copy to keep the original draw and span.
Ref<DailyMission> DailyMission::Copy() const
{
    Ref<DailyMission> copy = ScriptRuntime::New<DailyMission>();
    copy->Id = Id;
    copy->Kind = Kind;
    copy->CharacterKey = CharacterKey;
    copy->Task = CloneContent(Task);
    copy->Requirement = CloneContent(Requirement);
    copy->BattleRule = CloneContent(BattleRule);
    // A null team stays null, while a null reward list becomes an empty one in the copy.
    if (OpponentTeam.Get() != nullptr)
    {
        copy->OpponentTeam = ScriptRuntime::NewArray<ObjectRef>(OpponentTeam->Length());
        for (int32_t i = 0; i < OpponentTeam->Length(); ++i)
            (*copy->OpponentTeam)[i] = CloneContent((*OpponentTeam)[i]);
    }
    copy->CoinReward = CoinReward;
    copy->SecondCurrencyReward = SecondCurrencyReward;
    copy->RewardItemId = RewardItemId;
    copy->FigureRewards = ScriptRuntime::New<ObjectList>();
    if (FigureRewards.Get() != nullptr)
        for (const ObjectRef& reward : *FigureRewards.Get())
            copy->FigureRewards->Add(CloneContent(reward));
    copy->Difficulty = Difficulty;
    copy->AssignedAt = AssignedAt;
    copy->StartTime = StartTime;
    copy->EndTime = EndTime;
    copy->CompletedAt = CompletedAt;
    return copy;
}

void DailyMission::StampAssigned(int64_t utcTicks, int64_t localTicks)
{
    // Ticks count from a midnight, so the remainder is the time since local midnight. For a draw
    // at 15:00 local and 13:00 UTC, the local day ends one tick before 24:00; taking off the
    // two-hour difference puts EndTime one tick before 22:00 UTC.
    const int64_t localMidnight = localTicks - localTicks % kTicksPerDay;
    const int64_t localEnd = localMidnight + kTicksPerDay - 1;
    AssignedAt = localTicks;
    StartTime = utcTicks;
    // The local day's end in UTC, at the zone offset of the draw.
    EndTime = localEnd - (localTicks - utcTicks);
}

int64_t DailyMission::TicksRemaining() const
{
    return TicksRemaining(System::DateTime::UtcNow().Ticks() + s_DailyDebugTimeOffset);
}

int32_t DailyMission::SecondsRemaining() const
{
    // Divides before narrowing: a full day's ticks do not fit in 32 bits, but its 86,400 seconds
    // do. With 9,999,999 ticks left the result is 0.
    return static_cast<int32_t>(TicksRemaining() / System::DateTime::kTicksPerSecond);
}

bool DailyMission::IsExpired() const
{
    // Judged in whole seconds, so the mission counts as expired from the moment SecondsRemaining
    // reaches 0, although some ticks may be left.
    return IsExpired(System::DateTime::UtcNow().Ticks() + s_DailyDebugTimeOffset);
}

void DailyMission::MarkCompleted()
{
    CompletedAt = System::DateTime::Now().Ticks();
}

int64_t DailyMission::DebugTimeOffset()
{
    return s_DailyDebugTimeOffset;
}

// Replaces the offset instead of adding to it. Missions already drawn keep their stamps; only
// comparisons with the clock and later draws shift.
void DailyMission::SetDebugTimeOffset(int64_t ticks)
{
    s_DailyDebugTimeOffset = ticks;
}
} // namespace Game::Missions

// The quoted names are separate from the C++ identifiers, so renaming a member in C++ does not
// change the name it is registered under.
NUVRO_SCRIPT_CLASS(Game::Missions::MissionEntry, ScriptRuntime::Object, "Game.Missions.dll", "Game.Missions", "MissionEntry")
{
    using Game::Missions::MissionEntry;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Id", &MissionEntry::Id);
    c.Field("Progress", &MissionEntry::Progress);
    c.Field("IsStarted", &MissionEntry::IsStarted);
    c.Field("IsMet", &MissionEntry::IsMet);
    c.Field("IsCompleted", &MissionEntry::IsCompleted);
    c.Field("IsTracked", &MissionEntry::IsTracked);
    c.Field("IsAcknowledged", &MissionEntry::IsAcknowledged);
    c.Field("IsDaily", &MissionEntry::IsDaily);
    c.Field("completedDirectly", &MissionEntry::completedDirectly);
    c.Field("TypeZeroProgress", &MissionEntry::TypeZeroProgress);
    c.Field("TypeFourProgress", &MissionEntry::TypeFourProgress);
    c.Field("CreditedIds", &MissionEntry::CreditedIds);
    c.Field("StartStamp", &MissionEntry::StartStamp);
    c.Field("VisitedKeys", &MissionEntry::VisitedKeys);
    c.Method("GetVisitedKeys", &MissionEntry::GetVisitedKeys);
    c.Method("Copy", &MissionEntry::Copy);
    c.Method("get_CountedIds", &MissionEntry::get_CountedIds);
    c.Method("get_CollectedKeys", &MissionEntry::get_CollectedKeys);
    c.Method("get_TaskCounts", &MissionEntry::get_TaskCounts);
    c.Method("set_TaskCounts", &MissionEntry::set_TaskCounts);
    c.Method("get_RequirementCounts", &MissionEntry::get_RequirementCounts);
    c.Method("set_RequirementCounts", &MissionEntry::set_RequirementCounts);
    c.Method("StampStart", &MissionEntry::StampStart);
    c.Method("EnsureStartTime", &MissionEntry::EnsureStartTime);
    c.Method("ResetProgress", &MissionEntry::ResetProgress);
    c.Method("Clone", &MissionEntry::Clone);
}

// Only the fields are registered; Copy is for C++ callers, and a lookup by name would not find it.
NUVRO_SCRIPT_CLASS(Game::Missions::CompletedMission, ScriptRuntime::Object, "Game.Missions.dll", "Game.Missions", "CompletedMission")
{
    using Game::Missions::CompletedMission;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Id", &CompletedMission::Id);
    c.Field("Day", &CompletedMission::Day);
    c.Field("Stat0", &CompletedMission::Stat0);
    c.Field("Stat1", &CompletedMission::Stat1);
    c.Field("Stat2", &CompletedMission::Stat2);
}

NUVRO_SCRIPT_CLASS(Game::Missions::TimedEventRecord, ScriptRuntime::Object, "Game.Missions.dll", "Game.Missions", "TimedEventRecord")
{
    using Game::Missions::TimedEventRecord;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Id", &TimedEventRecord::Id);
    c.Field("StartValue", &TimedEventRecord::StartValue);
    c.Field("StartTime", &TimedEventRecord::StartTime);
    c.Field("Active", &TimedEventRecord::Active);
    c.Field("Finished", &TimedEventRecord::Finished);
    c.Field("EndValue", &TimedEventRecord::EndValue);
    c.Field("FinishedAt", &TimedEventRecord::FinishedAt);
}

NUVRO_SCRIPT_CLASS(Game::Missions::DailyMission, ScriptRuntime::Object, "Game.Missions.dll", "Game.Missions", "DailyMission")
{
    using Game::Missions::DailyMission;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Id", &DailyMission::Id);
    c.Field("Kind", &DailyMission::Kind);
    c.Field("CharacterKey", &DailyMission::CharacterKey);
    c.Field("Task", &DailyMission::Task);
    c.Field("Requirement", &DailyMission::Requirement);
    c.Field("BattleRule", &DailyMission::BattleRule);
    c.Field("OpponentTeam", &DailyMission::OpponentTeam);
    c.Field("CoinReward", &DailyMission::CoinReward);
    c.Field("SecondCurrencyReward", &DailyMission::SecondCurrencyReward);
    c.Field("RewardItemId", &DailyMission::RewardItemId);
    c.Field("FigureRewards", &DailyMission::FigureRewards);
    c.Field("Difficulty", &DailyMission::Difficulty);
    c.Field("AssignedAt", &DailyMission::AssignedAt);
    c.Field("StartTime", &DailyMission::StartTime);
    c.Field("EndTime", &DailyMission::EndTime);
    c.Field("CompletedAt", &DailyMission::CompletedAt);
    c.Method("Copy", &DailyMission::Copy);
    // Clone and Copy give the same result for a daily mission, unlike MissionEntry, whose Clone
    // starts with empty collections.
    c.Method("Clone", &DailyMission::Clone);
    c.Method("MarkCompleted", &DailyMission::MarkCompleted);
    c.Method("get_assignedAt", &DailyMission::get_assignedAt);
    c.Method("get_completedAt", &DailyMission::get_completedAt);
}

// Carries no serializable flag, unlike the other records here, in keeping with a target that is
// not saved.
NUVRO_SCRIPT_CLASS(Game::Missions::DailyTarget, ScriptRuntime::Object, "Game.Missions.dll", "Game.Missions", "DailyTarget")
{
    using Game::Missions::DailyTarget;
    c.Field("Kind", &DailyTarget::Kind);
    c.Field("ObjectKey", &DailyTarget::ObjectKey);
    c.Field("Text", &DailyTarget::Text);
}
