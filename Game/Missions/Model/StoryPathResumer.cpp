/*
 * Turns the player's finished missions into at most one mission to start. Resume picks the path,
 * ResumePath walks the finished list back to the newest main mission and looks up its follower in
 * that path, and StartStoryMission hands over the item where one is due and starts the follower.
 * The resumer changes nothing of its own between calls, so resuming again over unchanged progress
 * arrives at the same mission.
 */
#include "Game/Missions/Model/StoryPathResumer.h"

#include <string>

#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Missions
{
using Game::Figures::PlayerData;
using ScriptRuntime::Ref;

namespace
{
void LogStory(const std::string& text)
{
    NuvroEngine::Debug::Log(System::String::New(text));
}

// Either answer is enough, so a start mission that is still active puts the player on its path
// just as a finished one does.
bool Begun(const PlayerData& player, int32_t missionId)
{
    return player.HasRecord(missionId) || player.HasOwned(missionId);
}
} // namespace

void StoryPathResumer::Resume(PlayerData& player) const
{
    if (!player.HasOwned(kPathsOpenMission))
        return;
    // The first path's start is asked about first: a player who has begun both 98 and 105 is
    // judged by 94 alone, and 119 is not looked at.
    if (Begun(player, kFirstPathStart))
    {
        const bool first = !player.HasOwned(kToSecondPathMission);
        LogStory(first ? kFirstPathText : kSecondPathText);
        ResumePath(player, first);
        return;
    }
    if (Begun(player, kSecondPathStart))
    {
        const bool first = player.HasOwned(kToFirstPathMission);
        LogStory(first ? kFirstPathText : kSecondPathText);
        ResumePath(player, first);
        return;
    }
    const bool first = player.IsUnlocked(kFirstPathKey);
    LogStory(first ? kBeginFirstText : kBeginSecondText);
    player.StartMission(first ? kFirstPathStart : kSecondPathStart, PlayerData::MissionStart::Ordinary);
}

void StoryPathResumer::ResumePath(PlayerData& player, bool firstPath) const
{
    if (m_List == nullptr || m_Paths == nullptr)
        return;
    const ScriptRuntime::Array<int32_t>* path = firstPath ? m_Paths->FirstPath.Get() : m_Paths->SecondPath.Get();
    if (path == nullptr)
        return;
    Ref<MissionDefinition> last;
    const auto& finished = player.get_CompletedMissions();
    // Read from the end, so the latest finished main mission wins; ids the list does not know and
    // missions of other categories are passed over.
    for (int32_t i = finished->Count() - 1; i >= 0 && last.Get() == nullptr; --i)
    {
        const CompletedMission* record = (*finished)[i].Get();
        Ref<MissionDefinition> mission = record != nullptr ? m_List->GetMission(record->Id) : nullptr;
        if (mission.Get() != nullptr && mission->category == MissionCategory::kMain)
            last = mission;
    }
    if (last.Get() == nullptr)
        return;
    LogStory(kLastFinishedText + System::String::Utf8Of(last->title));
    // The first place of the mission that has a next one: a mission standing both early and
    // last in the path resumes after its early place.
    int32_t at = -1;
    // The bound leaves out the last place, which has no follower, and lets an empty path fall
    // through. In 98, 93, 94, 110, 119, 130, 110 a finished 110 is found at index 3 and leads to
    // 119.
    for (int32_t i = 0; i + 1 < path->Length() && at < 0; ++i)
        if ((*path)[i] == last->id)
            at = i;
    if (at < 0)
        return;
    const Ref<MissionDefinition> successor = m_List->GetMission((*path)[at + 1]);
    if (successor.Get() == nullptr)
        return;
    if (player.HasRecord(successor->id))
        LogStory(kSuccessorActiveText + System::String::Utf8Of(successor->title));
    else
        LogStory(kSuccessorStartedText + System::String::Utf8Of(successor->title));
    // Reached for an already active successor too, so a player who holds mission 93 but no item 55
    // is given one on the next resume.
    StartStoryMission(player, *successor.Get());
}

void StoryPathResumer::StartStoryMission(PlayerData& player, const MissionDefinition& mission) const
{
    if (mission.id == kItemMission && player.CountItems(kItemMissionItem) == 0)
    {
        LogStory(kItemGivenText + std::to_string(kItemMissionItem));
        player.AddItemById(kItemMissionItem, 1);
    }
    // An active or finished mission is left as it is, counters and all.
    player.StartMission(mission.id, PlayerData::MissionStart::Ordinary);
}
} // namespace Game::Missions
