// The player data's side of the missions: starting, completing and removing active
// entries, the tracked mission, the daily missions, and the timed events of the map with
// the day advance they can hold back.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Figures/PlayerData.h"
#include "Game/Missions/MissionRecords.h"
#include "Game/Missions/MissionServices.h"
#include "Platform/ScriptRuntime/ScriptDateTime.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Figures
{
using Game::Missions::CompletedMission;
using Game::Missions::MissionEntry;
using Game::Missions::MissionServices;
using Game::Missions::MissionShape;
using Game::Missions::TimedEventRecord;
using ScriptRuntime::Ref;

namespace
{
void LogMissionInfo(const std::string& text)
{
    NuvroEngine::Debug::Log(System::String::New(text));
}

// The definition of the mission; a mission the list does not know reads as an ordinary
// mission of type 0 without requirements or follow-up.
MissionShape MissionDefinitionOf(int32_t missionId)
{
    MissionShape shape;
    MissionServices::Current().FindMission(missionId, shape);
    return shape;
}

// A negative requirement count is read as 0 and gives an empty array.
Ref<MissionEntry::IntArray> ZeroedProgress(int32_t slots)
{
    return ScriptRuntime::NewArray<int32_t>(std::max(slots, 0));
}

// The start is kept as the text of the current tick count, and the entry begins with a new, empty
// list of visited keys.
void StampStart(MissionEntry& entry)
{
    entry.StartStamp = System::String::New(std::to_string(System::DateTime::Now().Ticks()));
    entry.VisitedKeys = ScriptRuntime::New<System::Collections::Generic::List<Ref<System::String>>>();
}
} // namespace

// Builds the entry but does not add it to ActiveMissions; the callers do that. The mission type
// decides which progress the entry gets, and credited returns how many prerequisites counted at
// once.
Ref<MissionEntry> PlayerData::MakeMissionEntry(int32_t missionId, bool daily, bool stamp, int32_t& credited)
{
    const MissionShape mission = MissionDefinitionOf(missionId);
    Ref<MissionEntry> entry = ScriptRuntime::New<MissionEntry>(missionId);
    entry->IsStarted = true;
    entry->IsDaily = daily;
    if (stamp)
        StampStart(*entry.Get());
    credited = 0;
    if (mission.type == 4)
        entry->TypeFourProgress = ZeroedProgress(mission.typeFourRequirements);
    else if (mission.type == 0)
        entry->TypeZeroProgress = ZeroedProgress(mission.typeZeroRequirements);
    else if (mission.type == 13)
    {
        // Type 13 counts prerequisites that are already met and still active. With prerequisites
        // 5, 8 and 9, of which 5 and 8 are met, CreditedIds becomes 5 and 8, and both Progress and
        // credited become 2.
        for (int32_t i = 0; i < ActiveMissions->Count(); ++i)
        {
            const Ref<MissionEntry>& other = (*ActiveMissions.Get())[i];
            if (other.Get() == nullptr || !other->IsMet)
                continue;
            bool isPrerequisite = false;
            for (int32_t id : mission.prerequisiteIds)
                isPrerequisite = isPrerequisite || id == other->Id;
            if (!isPrerequisite)
                continue;
            // Made on the first credit, so an entry without credits gets no list from here.
            if (entry->CreditedIds.Get() == nullptr)
                entry->CreditedIds = ScriptRuntime::New<MissionEntry::IntList>();
            entry->CreditedIds->Add(other->Id);
            ++entry->Progress;
            ++credited;
        }
    }
    return entry;
}

void PlayerData::CheckMissionCollection()
{
    MissionServices& missions = MissionServices::Current();
    const std::vector<int32_t> ids = missions.MissionIds();
    // Without a list there is nothing to collect.
    if (ids.empty())
        return;
    // The first id for which HasOwned is false ends the check, so the achievement is reported only
    // when it holds for the whole list.
    for (int32_t id : ids)
        if (!HasOwned(id))
            return;
    missions.AddAchievementProgress(kMissionCollectionAchievement, 0);
}

// The common path of the StartMission calls. A mission that is active or already completed is left
// alone without a log line, so starting twice is harmless. The entry joins the list first, then
// come the events, the tracking, the credited progress and last the save.
void PlayerData::StartMissionWith(int32_t missionId, bool daily, bool announced, bool save)
{
    if (FindEntry(missionId).Get() != nullptr || FindCompletedMission(missionId).Get() != nullptr)
        return;
    LogMissionInfo(std::string(kMissionStartedText) + std::to_string(missionId));
    int32_t credited = 0;
    // The stamp is the opposite of announced: an announced mission gets no start time or visited
    // list here.
    Ref<MissionEntry> entry = MakeMissionEntry(missionId, daily, !announced, credited);
    // An announced entry carries at least an empty array, so its TypeFourProgress is not null
    // whatever the mission type.
    if (announced && entry->TypeFourProgress.Get() == nullptr)
        entry->TypeFourProgress = ZeroedProgress(0);
    // Added before the event, so handlers can already find the entry by its id.
    ActiveMissions->Add(entry);
    m_MissionStarted.Invoke(missionId, announced);
    // The only active mission becomes the tracked one. With a single entry the call sets the mark
    // and does not flip it.
    if (ActiveMissions->Count() == 1)
        ToggleTrackedMission(missionId);
    if (credited > 0)
    {
        // Credits alone may be enough: with a requiredCount of 2 and two prerequisites already
        // met, the mission is met as soon as it starts.
        if (entry->Progress >= MissionDefinitionOf(missionId).requiredCount)
            MissionServices::Current().MarkMet(missionId);
        NotifyEntryUpdated(missionId);
    }
    if (save)
        Save();
}

void PlayerData::StartMission(int32_t missionId, MissionStart kind)
{
    StartMissionWith(missionId, kind == MissionStart::Daily, false, true);
}

// A bool as second argument selects this overload and decides about saving; a daily mission needs
// the MissionStart overload.
void PlayerData::StartMission(int32_t missionId, bool save)
{
    StartMissionWith(missionId, false, false, save);
}

void PlayerData::StartMissionAnnounced(int32_t missionId)
{
    StartMissionWith(missionId, false, true, true);
}

// Completes a mission whether or not it was started. One that is already completed is only logged,
// so it gets no second record.
void PlayerData::CompleteMissionNow(int32_t missionId, bool save)
{
    LogMissionInfo(std::string(kMissionCompletedNowText) + std::to_string(missionId));
    if (FindCompletedMission(missionId).Get() != nullptr)
        return;
    Ref<MissionEntry> entry = FindEntry(missionId);
    if (entry.Get() == nullptr)
    {
        int32_t credited = 0;
        entry = MakeMissionEntry(missionId, false, true, credited);
        const MissionShape mission = MissionDefinitionOf(missionId);
        // Type 14 is given its full count, so the progress agrees with the IsMet set below.
        if (mission.type == 14)
            entry->Progress = mission.requiredCount;
        // CompleteEntry looks the mission up among the active ones and returns if it is not there,
        // so the new entry has to be listed first. No start event is raised on this path.
        ActiveMissions->Add(entry);
    }
    entry->IsMet = true;
    CompleteEntry(missionId, false);
    if (save)
        Save();
}

// Turns an active entry into a completed record, starts the follow-up, hands on the tracking and
// only then removes the entry. The close flag decides only whether the update event is raised; the
// completed event and the save come either way.
void PlayerData::CompleteEntry(int32_t missionId, bool close)
{
    // A claim is made once: a second claim of the same mission (a reward screen's close
    // after a tap, or the finish after both) finds no entry and must not record, start the
    // follow-up or announce again.
    if (FindEntry(missionId).Get() == nullptr)
        return;
    const MissionShape mission = MissionDefinitionOf(missionId);
    int32_t handledAt = -1;
    // Starting the follow-up appends to the list, so the walk reads the count each step.
    for (int32_t i = 0; i < ActiveMissions->Count(); ++i)
    {
        // Held by value and not as a reference into the list, because starting the follow-up
        // appends to that list and may move its elements.
        Ref<MissionEntry> entry = (*ActiveMissions.Get())[i];
        if (entry.Get() == nullptr || entry->Id != missionId)
            continue;
        entry->IsCompleted = true;
        // The record keeps the day and the first three stats as they stand now, before the
        // follow-up starts.
        Ref<CompletedMission> done = ScriptRuntime::New<CompletedMission>();
        done->Id = missionId;
        done->Day = DayIndex;
        done->Stat0 = GetStat(0);
        done->Stat1 = GetStat(1);
        done->Stat2 = GetStat(2);
        CompletedMissions->Add(done);
        if (entry->IsDaily)
            CompleteDailyMission(CurrentDailyMission);
        // A negative id means no follow-up. The finished entry is still listed, so the count is at
        // least 2 and StartMissionWith does not track the new mission by itself.
        if (mission.nextMissionId >= 0)
            StartMission(mission.nextMissionId, MissionStart::Ordinary);
        // Runs after the follow-up was added, so that mission can be chosen. If it is the only
        // other entry, it becomes the tracked one.
        if (entry->IsTracked)
            TrackNextMission(missionId);
        handledAt = i;
    }
    if (handledAt >= 0)
    {
        // Removed after the walk, so no position shifts during it. The follow-up was appended
        // behind the entry, which leaves handledAt valid.
        ActiveMissions->RemoveAt(handledAt);
        if (close)
            m_MissionUpdated.Invoke(missionId);
    }
    // An id of -1 tells handlers that no mission is tracked any more. TrackNextMission cannot
    // report this earlier, as the finished entry still counted then.
    if (ActiveMissions->Count() == 0)
        m_TrackedMissionChanged.Invoke(-1);
    // Raised after the move, so handlers find the mission among the completed ones and no longer
    // among the active.
    m_MissionCompleted.Invoke(missionId);
    MissionServices::Current().CheckNewTimedEvents();
    if (mission.kind == 1)
        CheckCategoryComplete();
    Save();
}

// Drops an active entry without recording it as completed. The update event is raised even when no
// entry had the id.
void PlayerData::RemoveEntry(int32_t missionId)
{
    LogMissionInfo(std::string(kMissionRemovedText) + std::to_string(missionId));
    int32_t lastAt = -1;
    for (int32_t i = 0; i < ActiveMissions->Count(); ++i)
    {
        const Ref<MissionEntry>& entry = (*ActiveMissions.Get())[i];
        if (entry.Get() == nullptr || entry->Id != missionId)
            continue;
        // Another mission is chosen while this entry is still listed, so its id is passed as the
        // one to avoid.
        if (entry->IsTracked)
            TrackNextMission(missionId);
        lastAt = i;
    }
    if (lastAt >= 0)
        ActiveMissions->RemoveAt(lastAt);
    m_MissionUpdated.Invoke(missionId);
}

// Raises the update event only if the mission is active; an unknown id passes silently.
void PlayerData::NotifyEntryUpdated(int32_t missionId)
{
    for (int32_t i = 0; i < ActiveMissions->Count(); ++i)
        if ((*ActiveMissions.Get())[i].Get() != nullptr && (*ActiveMissions.Get())[i]->Id == missionId)
            m_MissionUpdated.Invoke(missionId);
}

void PlayerData::AcknowledgeEntry(int32_t missionId)
{
    for (int32_t i = 0; i < ActiveMissions->Count(); ++i)
    {
        const Ref<MissionEntry>& entry = (*ActiveMissions.Get())[i];
        if (entry.Get() == nullptr || entry->Id != missionId)
            continue;
        entry->IsAcknowledged = true;
        m_MissionAcknowledged.Invoke(missionId);
    }
}

// Flips the named mission's mark and clears all others, so at most one entry is tracked. If the
// mission was the tracked one, the mark moves on to another entry.
void PlayerData::ToggleTrackedMission(int32_t missionId)
{
    if (ActiveMissions->Count() == 1)
    {
        const Ref<MissionEntry>& only = (*ActiveMissions.Get())[0];
        if (only.Get() == nullptr)
            return;
        // A lone entry is always tracked, whichever id was asked for, so it cannot be switched off
        // here.
        only->IsTracked = true;
        m_TrackedMissionChanged.Invoke(only->Id);
        return;
    }
    bool wasTracked = false;
    for (int32_t i = 0; i < ActiveMissions->Count(); ++i)
    {
        const Ref<MissionEntry>& entry = (*ActiveMissions.Get())[i];
        if (entry.Get() == nullptr)
            continue;
        if (entry->Id == missionId)
        {
            wasTracked = wasTracked || entry->IsTracked;
            entry->IsTracked = !entry->IsTracked;
        }
        else
            entry->IsTracked = false;
    }
    m_TrackedMissionChanged.Invoke(missionId);
    // With missions 5 and 8 active and 5 tracked, toggling 5 clears it and announces 5; then 8 is
    // marked and announced. Handlers get both events, and the last one names the tracked mission.
    if (wasTracked && missionId > 0)
        TrackNextMission(missionId);
}

// Switches tracking on but not off: an entry that is already tracked is left alone, where a toggle
// would pass the mark on. A lone entry still goes through, which repeats its event.
void PlayerData::TrackMission(int32_t missionId)
{
    const Ref<MissionEntry> entry = FindEntry(missionId);
    if (ActiveMissions->Count() == 1 || (entry.Get() != nullptr && !entry->IsTracked))
        ToggleTrackedMission(missionId);
}

// The first pass looks for a mission of kind 0, and the second takes any other entry, both in list
// order and without avoidId. The mark is only set here; the callers in this code clear the old
// entry or remove it.
void PlayerData::TrackNextMission(int32_t avoidId)
{
    Ref<MissionEntry> chosen;
    for (int32_t i = 0; i < ActiveMissions->Count() && chosen.Get() == nullptr; ++i)
    {
        const Ref<MissionEntry>& entry = (*ActiveMissions.Get())[i];
        if (entry.Get() != nullptr && entry->Id != avoidId && MissionDefinitionOf(entry->Id).kind == 0)
            chosen = entry;
    }
    for (int32_t i = 0; i < ActiveMissions->Count() && chosen.Get() == nullptr; ++i)
    {
        const Ref<MissionEntry>& entry = (*ActiveMissions.Get())[i];
        if (entry.Get() != nullptr && entry->Id != avoidId)
            chosen = entry;
    }
    if (chosen.Get() != nullptr)
    {
        chosen->IsTracked = true;
        m_TrackedMissionChanged.Invoke(chosen->Id);
    }
    // If the avoided mission is the only entry left, nothing is chosen and no event is raised,
    // since the count is still 1.
    if (ActiveMissions->Count() == 0)
        m_TrackedMissionChanged.Invoke(-1);
}

bool PlayerData::HasUnmetMissionOfType(int32_t type) const
{
    for (const Ref<MissionEntry>& entry : EntriesOfMissionType(type))
        if (!entry->IsMet)
            return true;
    return false;
}

ScriptRuntime::Ref<PlayerData::List<Ref<MissionEntry>>> PlayerData::GetEntriesOfType(int32_t type) const
{
    Ref<List<Ref<MissionEntry>>> found = ScriptRuntime::New<List<Ref<MissionEntry>>>();
    // The list is new, but its entries are the active ones themselves, so changes to an entry
    // reach the player data.
    for (const Ref<MissionEntry>& entry : EntriesOfMissionType(type))
        found->Add(entry);
    return found;
}

Ref<MissionEntry> PlayerData::GetTrackedEntry() const
{
    for (int32_t i = 0; i < ActiveMissions->Count(); ++i)
    {
        const Ref<MissionEntry>& entry = (*ActiveMissions.Get())[i];
        // A completed entry stays listed, and possibly tracked, while CompleteEntry runs, so it is
        // passed over here.
        if (entry.Get() != nullptr && entry->IsTracked && !entry->IsCompleted)
            return entry;
    }
    return nullptr;
}

void PlayerData::ForgetCompletedMission(int32_t missionId)
{
    // Walks backwards, so a removal shifts only positions already checked and repeated records of
    // the mission all go.
    for (int32_t i = CompletedMissions->Count() - 1; i >= 0; --i)
        if ((*CompletedMissions.Get())[i].Get() != nullptr && (*CompletedMissions.Get())[i]->Id == missionId)
            CompletedMissions->RemoveAt(i);
}

// The tally and LastDailyMission are set before the two events, so handlers read the new values.
// Without a daily mission nothing happens, which lets CompleteEntry pass on CurrentDailyMission
// unchecked.
void PlayerData::CompleteDailyMission(const Ref<Game::Missions::DailyMission>& daily)
{
    if (daily.Get() == nullptr)
        return;
    LogMissionInfo(std::string(kDailyCompletedText) + std::to_string(daily->Id));
    daily->MarkCompleted();
    ++Tallies->DailyMissionsDone;
    LastDailyMission = daily;
    m_DailyMissionCounted.Invoke(daily->Id);
    m_DailyMissionCompleted.Invoke(daily->Id);
}

// Clears the previous daily mission from the active and the completed list before replacing it.
// StartMissionWith refuses an id found in either, so without this the same mission could not be
// started on a later day. A null leaves no current daily mission.
void PlayerData::SetCurrentDailyMission(const Ref<Game::Missions::DailyMission>& daily)
{
    if (CurrentDailyMission.Get() != nullptr)
    {
        const int32_t previousId = CurrentDailyMission->Id;
        RemoveEntry(previousId);
        for (int32_t i = 0; i < CompletedMissions->Count(); ++i)
            if ((*CompletedMissions.Get())[i].Get() != nullptr && (*CompletedMissions.Get())[i]->Id == previousId)
            {
                CompletedMissions->RemoveAt(i);
                // Stops after the first match, so the shifted positions behind it are not read.
                break;
            }
    }
    CurrentDailyMission = daily;
}

void PlayerData::CheckCategoryComplete()
{
    for (int32_t id : MissionServices::Current().KindOneMissionIds())
        if (!IsMissionCompleted(id))
            return;
    MissionServices::Current().AddAchievementProgress(kCategoryCompleteAchievement, 0);
}

// Starting is idempotent: an event that already has a record gets that record back unchanged, also
// when it is finished.
Ref<TimedEventRecord> PlayerData::StartTimedEvent(int32_t eventId)
{
    Ref<TimedEventRecord> existing = FindTimedEvent(eventId);
    if (existing.Get() != nullptr)
        return existing;
    Ref<Game::Missions::TimedEventDefinition> definition = MissionServices::Current().FindTimedEvent(eventId);
    Ref<TimedEventRecord> record = ScriptRuntime::New<TimedEventRecord>();
    record->Id = eventId;
    // The definition's Track names the stat to read. FinishTimedEvent reads the same one into
    // EndValue, so the two values can be compared; without a definition both are 0.
    record->StartValue = definition.Get() != nullptr ? GetStat(definition->Track) : 0;
    record->StartTime = TimeOfDay;
    record->Active = true;
    TimedEvents->Add(record);
    return record;
}

void PlayerData::FinishTimedEvent(int32_t eventId)
{
    Ref<Game::Missions::TimedEventDefinition> definition = MissionServices::Current().FindTimedEvent(eventId);
    for (int32_t i = 0; i < TimedEvents->Count(); ++i)
    {
        const Ref<TimedEventRecord>& record = (*TimedEvents.Get())[i];
        if (record.Get() == nullptr || record->Id != eventId)
            continue;
        record->Finished = true;
        record->EndValue = definition.Get() != nullptr ? GetStat(definition->Track) : 0;
        // The finish is stored in ticks of the real clock, while StartTime holds the game's
        // TimeOfDay, so the two cannot be subtracted.
        record->FinishedAt = System::DateTime::Now().Ticks();
    }
}

bool PlayerData::IsTimedEventFinished(int32_t eventId) const
{
    for (int32_t i = 0; i < TimedEvents->Count(); ++i)
        if ((*TimedEvents.Get())[i].Get() != nullptr && (*TimedEvents.Get())[i]->Id == eventId && (*TimedEvents.Get())[i]->Finished)
            return true;
    return false;
}

// Gathers the timed events that may hold the time back, then moves TimeOfDay only if the target
// falls into none of their windows.
void PlayerData::AdvanceTimeOfDay(int32_t steps)
{
    std::vector<Ref<Game::Missions::TimedEventDefinition>> due;
    for (const Ref<Game::Missions::TimedEventDefinition>& definition : MissionServices::Current().TimedEvents())
    {
        if (definition.Get() == nullptr)
            continue;
        Ref<TimedEventRecord> record = FindTimedEvent(definition->Id);
        Ref<CompletedMission> required = FindCompletedMission(definition->RequiredMissionId);
        // An event can only hold the time once its required mission has been completed.
        if (required.Get() == nullptr)
            continue;
        if (record.Get() != nullptr && static_cast<int64_t>(record->StartValue) + definition->RunLength < DayIndex)
            continue;
        // The delay counts from the day of completion: finished on day 10 with DelayDays of 3, the
        // event is passed over until DayIndex is 13. The sum is made in 64 bits so that large
        // values cannot overflow.
        if (static_cast<int64_t>(DayIndex) < static_cast<int64_t>(required->Day) + definition->DelayDays)
            continue;
        const int64_t windowEnd = static_cast<int64_t>(definition->StartDay) + definition->WindowDays;
        // True before the window and up to its last day. With StartDay 20 and WindowDays 3, a
        // TimeOfDay of 18 or 23 passes and 24 does not.
        const bool notEnded = definition->StartDay >= TimeOfDay || (TimeOfDay >= definition->StartDay && TimeOfDay <= windowEnd);
        if (!notEnded || (record.Get() != nullptr && record->Finished))
            continue;
        // Keeps a definition that the service lists twice from being logged twice below.
        bool listed = false;
        for (const Ref<Game::Missions::TimedEventDefinition>& other : due)
            listed = listed || other.Get() == definition.Get();
        if (!listed)
            due.push_back(definition);
    }
    const int64_t target = static_cast<int64_t>(TimeOfDay) + steps;
    bool blocked = false;
    for (const Ref<Game::Missions::TimedEventDefinition>& definition : due)
    {
        // Only the target counts, and both ends belong to the window. With a window of 20 to 23
        // and a TimeOfDay of 18, 2 steps reach 20 and are held, while 1 step reaches 19 and is
        // not.
        if (target < definition->StartDay || target > static_cast<int64_t>(definition->StartDay) + definition->WindowDays)
            continue;
        LogMissionInfo(std::string(kDayHeldByEventText) + std::to_string(definition->Id));
        // The loop goes on after a hit, so each event that holds the time gets its own log line.
        blocked = true;
    }
    // A held advance is refused whole; TimeOfDay does not move part of the way up to the window.
    if (blocked)
    {
        LogMissionInfo(kDayNotAdvancedText);
        return;
    }
    TimeOfDay = static_cast<int32_t>(target);
}
} // namespace Game::Figures
