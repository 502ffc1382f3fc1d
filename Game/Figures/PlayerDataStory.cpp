// The player data's operations the story's sequences call.

#include <cstdint>
#include <string>

#include "Game/Figures/PlayerData.h"
#include "Game/Missions/MissionRecords.h"
#include "Game/Missions/MissionServices.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Figures
{
// Scans the list in order and returns the first record with this id, or null when the list is
// missing, holds null elements only or has no match.
ScriptRuntime::Ref<Game::Missions::CompletedMission> PlayerData::FindOwned(int32_t missionId) const
{
    for (int32_t i = 0; CompletedMissions.Get() != nullptr && i < CompletedMissions->Count(); ++i)
        if ((*CompletedMissions)[i].Get() != nullptr && (*CompletedMissions)[i]->Id == missionId)
            return (*CompletedMissions)[i];
    return nullptr;
}

ScriptRuntime::Ref<Game::Missions::MissionEntry> PlayerData::FindEntry(int32_t missionId) const
{
    for (int32_t i = 0; ActiveMissions.Get() != nullptr && i < ActiveMissions->Count(); ++i)
        if ((*ActiveMissions)[i].Get() != nullptr && (*ActiveMissions)[i]->Id == missionId)
            return (*ActiveMissions)[i];
    return nullptr;
}

bool PlayerData::AnyFigureValueAtLeast(int32_t value) const
{
    for (int32_t i = 0; Figures.Get() != nullptr && i < Figures->Count(); ++i)
        if ((*Figures)[i].Get() != nullptr && (*Figures)[i]->ValueA() >= value)
            return true;
    return false;
}

// The level test and the flag test must hold for the same figure. A flagged figure below the value
// beside an unflagged one above it gives false, which two separate scans would not.
bool PlayerData::HasFlaggedFigureWithValueA(int32_t value) const
{
    for (int32_t i = 0; Figures.Get() != nullptr && i < Figures->Count(); ++i)
        if ((*Figures)[i].Get() != nullptr && (*Figures)[i]->ValueA() >= value && (*Figures)[i]->ToggleFlag())
            return true;
    return false;
}

// The same item may lie in several stacks, so their counts are added up: stacks of 3 and 2 of one
// id give 5. A stack without an item adds nothing.
int32_t PlayerData::CountItems(int32_t itemId) const
{
    int32_t total = 0;
    for (int32_t i = 0; Inventory.Get() != nullptr && i < Inventory->Count(); ++i)
    {
        const ScriptRuntime::Ref<ItemStack>& stack = (*Inventory)[i];
        if (stack.Get() != nullptr && stack->Item.Get() != nullptr && stack->Item->get_Id() == itemId)
            total += stack->Count;
    }
    return total;
}

// The progress goes into a newly made entry only; an entry that already exists comes back with the
// progress it had. The list must exist when an entry is added, and saving is left to the caller.
ScriptRuntime::Ref<Game::Missions::MissionEntry> PlayerData::GetOrCreateEntry(int32_t missionId, int32_t progress)
{
    ScriptRuntime::Ref<Game::Missions::MissionEntry> entry = FindEntry(missionId);
    if (entry.Get() != nullptr)
        return entry;
    entry = ScriptRuntime::New<Game::Missions::MissionEntry>(missionId);
    entry->Progress = progress;
    ActiveMissions->Add(entry);
    return entry;
}

std::vector<ScriptRuntime::Ref<Game::Missions::MissionEntry>> PlayerData::EntriesOfMissionType(int32_t type) const
{
    std::vector<ScriptRuntime::Ref<Game::Missions::MissionEntry>> found;
    for (int32_t i = 0; ActiveMissions.Get() != nullptr && i < ActiveMissions->Count(); ++i)
    {
        const ScriptRuntime::Ref<Game::Missions::MissionEntry>& entry = (*ActiveMissions)[i];
        Game::Missions::MissionShape mission;
        // The order matters: the null test guards the id, and the type is read only once
        // FindMission has filled the shape, so an entry whose mission is unknown is left out.
        if (entry.Get() != nullptr && Game::Missions::MissionServices::Current().FindMission(entry->Id, mission) && mission.type == type)
            found.push_back(entry);
    }
    return found;
}

ScriptRuntime::Ref<Game::Missions::MissionEntry> PlayerData::FindEntryOfMissionType(int32_t type) const
{
    std::vector<ScriptRuntime::Ref<Game::Missions::MissionEntry>> found = EntriesOfMissionType(type);
    return found.empty() ? nullptr : found.front();
}

// With true, the entry is claimed first and the scan below then runs as well. With false, only the
// scan runs: it marks the entry met and leaves it in the list. Both ways end in one save.
void PlayerData::SetEntryCompleted(int32_t missionId, bool complete)
{
    if (complete)
    {
        // The claim records the finish, starts the follow-up and removes the entry, so
        // whether it was tracked is read before.
        const ScriptRuntime::Ref<Game::Missions::MissionEntry> claimed = FindEntry(missionId);
        const bool wasTracked = claimed.Get() != nullptr && claimed->IsTracked;
        CompleteEntry(missionId, true);
        m_MissionReady.Invoke(missionId);
        if (wasTracked)
            TrackNextMission(missionId);
    }
    for (int32_t i = 0; ActiveMissions.Get() != nullptr && i < ActiveMissions->Count(); ++i)
    {
        // Held by value and not as a reference into the list: the handlers run before IsTracked is
        // read, and this keeps the entry alive even if one of them takes it out of the list.
        const ScriptRuntime::Ref<Game::Missions::MissionEntry> entry = (*ActiveMissions)[i];
        if (entry.Get() == nullptr || entry->Id != missionId || entry->IsMet)
            continue;
        NuvroEngine::Debug::Log(System::String::New(std::string(kMissionMetText) + std::to_string(missionId)));
        // Set before the event so that handlers already see the entry as met. The test above skips
        // met entries, so a second call with false announces nothing.
        entry->IsMet = true;
        m_MissionReady.Invoke(missionId);
        if (entry->IsTracked)
            TrackNextMission(missionId);
        // Handlers and the tracking step may have altered the list, so the scan does not go on
        // after them.
        break;
    }
    Save();
}

ScriptRuntime::Ref<Game::Missions::TimedEventRecord> PlayerData::FindTimedEvent(int32_t eventId) const
{
    for (int32_t i = 0; TimedEvents.Get() != nullptr && i < TimedEvents->Count(); ++i)
        if ((*TimedEvents)[i].Get() != nullptr && (*TimedEvents)[i]->Id == eventId)
            return (*TimedEvents)[i];
    return nullptr;
}

// The first record with the id decides. An event that was never recorded counts as not done.
bool PlayerData::IsTimedEventDone(int32_t eventId) const
{
    for (int32_t i = 0; TimedEvents.Get() != nullptr && i < TimedEvents->Count(); ++i)
        if ((*TimedEvents)[i].Get() != nullptr && (*TimedEvents)[i]->Id == eventId)
            return (*TimedEvents)[i]->Finished;
    return false;
}
} // namespace Game::Figures
