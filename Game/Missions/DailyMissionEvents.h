#pragma once
// What the map's reward calendar reaches of the missions: the daily-mission manager's
// event, raised when the player completes a day's set of daily missions, and the reward
// pop-ups that show (and grant) a figure pack or an amount, with the achievements'
// progress. The missions install them; none is installed outside the map's scenes.

#include <cstdint>
#include <string>

#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"

namespace Game::Missions
{
class DailyMissionManager
{
public:
    virtual ~DailyMissionManager() = default;

    // The live manager, or null.
    static DailyMissionManager* Instance();
    static void Install(DailyMissionManager* manager);

    ScriptRuntime::InterlockedEvent<> SetCompleted;
};

class RewardPopups
{
public:
    virtual ~RewardPopups() = default;
    // A pack reward of the variant made from the pack configuration, on the pack pop-up.
    virtual void ShowPackReward(int32_t variant) = 0;
    // A reward record of the kind, count and amount, on the reward pop-up, which grants it.
    virtual void ShowReward(int32_t kind, int32_t count, int32_t amount) = 0;
    virtual void AddAchievementProgress(const std::string& achievementId, int32_t step, float amount) = 0;

    // The installed pop-ups, or null.
    static RewardPopups* Instance();
    static void Install(RewardPopups* popups);
};
} // namespace Game::Missions
