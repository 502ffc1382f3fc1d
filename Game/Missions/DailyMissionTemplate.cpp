/*
 * Registers the daily template and the reward and opponent records it refers to with the script
 * runtime, binding each field's name to its C++ member; no game logic runs here.
 */
#include "Game/Missions/DailyMissionTemplate.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Missions::DailyMissionRewardRanges, ScriptRuntime::Object, "Game.Missions.dll", "Game.Missions", "DailyMissionRewardRanges")
{
    c.Field("FirstValue", &Game::Missions::DailyMissionRewardRanges::FirstValue);
    c.Field("SecondValue", &Game::Missions::DailyMissionRewardRanges::SecondValue);
}

NUVRO_SCRIPT_CLASS(Game::Missions::DailyRewardOption, ScriptRuntime::Object, "Game.Missions.dll", "Game.Missions", "DailyRewardOption")
{
    using Game::Missions::DailyRewardOption;
    c.Flags(ScriptRuntime::kClassSerializable);
    // The type decides which of the later fields carry the reward: for 0 the currency and amount,
    // for 1 itemId, for 2 figureReward.
    c.Field("rewardType", &DailyRewardOption::rewardType);
    c.Field("currency", &DailyRewardOption::currency);
    c.Field("spare", &DailyRewardOption::spare);
    c.Field("amount", &DailyRewardOption::amount);
    c.Field("itemId", &DailyRewardOption::itemId);
    // Held as a plain object reference, so code that reads it has to cast it to the reward
    // record's type first.
    c.Field("figureReward", &DailyRewardOption::figureReward);
}

NUVRO_SCRIPT_CLASS(Game::Missions::DailyOpponentSettings, ScriptRuntime::Object, "Game.Missions.dll", "Game.Missions", "DailyOpponentSettings")
{
    using Game::Missions::DailyOpponentSettings;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("levelRange", &DailyOpponentSettings::levelRange);
    c.Field("secondRange", &DailyOpponentSettings::secondRange);
}

NUVRO_SCRIPT_CLASS(Game::Missions::DailyMissionTemplate, ScriptRuntime::Object, "Game.Missions.dll", "Game.Missions", "DailyMissionTemplate")
{
    using Game::Missions::DailyMissionTemplate;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("kind", &DailyMissionTemplate::kind);
    c.Field("difficulty", &DailyMissionTemplate::difficulty);
    c.Field("countRange", &DailyMissionTemplate::countRange);
    c.Field("rewardOptions", &DailyMissionTemplate::rewardOptions);
    c.Field("opponentSettings", &DailyMissionTemplate::opponentSettings);
    // The same ranges are reachable as a field and through the getter, which returns the reference
    // itself, so a change made through it alters the template's own ranges.
    c.Field("rewardRanges", &DailyMissionTemplate::rewardRanges);
    c.Method("get_RewardRanges", &DailyMissionTemplate::get_RewardRanges);
}
