#pragma once
// After a save has loaded: decides which of the story's two paths the player is on and
// makes sure the story mission after the last finished one is active. Mission 101 opens
// the paths; 98 starts the first and 105 the second; finishing 94 moves a player of the
// first onto the second, finishing 119 a player of the second onto the first. Mission 93
// comes with one item 55.

#include <cstdint>

#include "Game/Figures/PlayerData.h"
#include "Game/Missions/Model/MissionList.h"
#include "Game/Missions/Model/StoryMissionPaths.h"

namespace Game::Missions
{
class StoryPathResumer
{
public:
    static constexpr int32_t kPathsOpenMission = 101;
    static constexpr int32_t kFirstPathStart = 98;
    static constexpr int32_t kToFirstPathMission = 119;
    static constexpr int32_t kSecondPathStart = 105;
    static constexpr int32_t kToSecondPathMission = 94;
    static constexpr int32_t kItemMission = 93;
    static constexpr int32_t kItemMissionItem = 55;
    // The unlock key that sends a player who has begun neither path down the first.
    static constexpr const char* kFirstPathKey = "StoryFirstPath";

    static constexpr const char* kFirstPathText = "Story: resuming along the first path";
    static constexpr const char* kSecondPathText = "Story: resuming along the second path";
    static constexpr const char* kBeginFirstText = "Story: no path begun, starting the first";
    static constexpr const char* kBeginSecondText = "Story: no path begun, starting the second";
    static constexpr const char* kLastFinishedText = "Story: last finished story mission: ";
    static constexpr const char* kSuccessorActiveText = "Story: next story mission already active: ";
    static constexpr const char* kSuccessorStartedText = "Story: next story mission started: ";
    static constexpr const char* kItemGivenText = "Story: the mission's item is given: ";

    StoryPathResumer(const MissionList* list, const StoryMissionPaths* paths) : m_List(list), m_Paths(paths) {}

    void Resume(Game::Figures::PlayerData& player) const;
    void ResumePath(Game::Figures::PlayerData& player, bool firstPath) const;
    void StartStoryMission(Game::Figures::PlayerData& player, const MissionDefinition& mission) const;

private:
    const MissionList* m_List;
    const StoryMissionPaths* m_Paths;
};
} // namespace Game::Missions
