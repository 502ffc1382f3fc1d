#include "Game/Missions/DailyMissionTemplate.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Missions::DailyMissionRewardRanges, ScriptRuntime::Object, "Game.Missions.dll", "Game.Missions", "DailyMissionRewardRanges")
{
    c.Field("FirstValue", &Game::Missions::DailyMissionRewardRanges::FirstValue);
    c.Field("SecondValue", &Game::Missions::DailyMissionRewardRanges::SecondValue);
}

NUVRO_SCRIPT_CLASS(Game::Missions::DailyMissionTemplate, ScriptRuntime::Object, "Game.Missions.dll", "Game.Missions", "DailyMissionTemplate")
{
    c.Field("rewardRanges", &Game::Missions::DailyMissionTemplate::rewardRanges);
    c.Method("get_RewardRanges", &Game::Missions::DailyMissionTemplate::get_RewardRanges);
}
