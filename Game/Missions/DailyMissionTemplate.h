#pragma once
// A daily mission's template as the mission generator reads it: the two ranges each reward
// figure's values are drawn from (both ends included). The template's fields are filled
// when its configuration is loaded; the constructor sets nothing.

#include "Game/Abilities/ValueRanges.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace Game::Missions
{
class DailyMissionRewardRanges : public ScriptRuntime::Object
{
public:
    Game::Abilities::IntRange FirstValue;
    Game::Abilities::IntRange SecondValue;
};

class DailyMissionTemplate : public ScriptRuntime::Object
{
public:
    void ctor() {}
    ScriptRuntime::Ref<DailyMissionRewardRanges> get_RewardRanges() const { return rewardRanges; }

    ScriptRuntime::Ref<DailyMissionRewardRanges> rewardRanges;
};
} // namespace Game::Missions
