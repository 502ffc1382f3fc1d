#pragma once
// A daily mission's template as the daily generator reads it: the kind of mission it makes,
// its difficulty (1 to 3, shown as stars), the range the required count is drawn from, the
// reward options summed into the mission's reward and the opponents' level and second
// number ranges; and the two ranges each reward figure's values are drawn from (both ends
// included). The template's fields are filled when its configuration is loaded; the
// constructor sets nothing.

#include "Game/Abilities/ValueRanges.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Missions
{
// What a daily mission asks: beat a named character under a battle rule, defeat tagged
// opponents, or obtain matching figures for a character. The last kind is never drawn.
namespace DailyMissionKind
{
constexpr int32_t kCharacterBattle = 0;
constexpr int32_t kTaggedOpponents = 1;
constexpr int32_t kFigureDelivery = 2;
constexpr int32_t kReserved = 3;
constexpr int32_t kCount = 4;
} // namespace DailyMissionKind

class DailyMissionRewardRanges : public ScriptRuntime::Object
{
public:
    Game::Abilities::IntRange FirstValue;
    Game::Abilities::IntRange SecondValue;
};

// One part of a daily reward: type 0 an amount of a currency (0 main, 1 second), type 1
// an item, type 2 a figure reward record (a record of the mission model's reward kind).
class DailyRewardOption : public ScriptRuntime::Object
{
public:
    static constexpr int32_t kCurrency = 0;
    static constexpr int32_t kItem = 1;
    static constexpr int32_t kFigure = 2;

    void ctor() {}

    int32_t rewardType;
    int32_t currency;
    int32_t spare;
    int32_t amount;
    int32_t itemId;
    ScriptRuntime::Ref<ScriptRuntime::Object> figureReward;
};

class DailyOpponentSettings : public ScriptRuntime::Object
{
public:
    void ctor() {}

    Game::Abilities::IntRange levelRange;
    Game::Abilities::IntRange secondRange;
};

class DailyMissionTemplate : public ScriptRuntime::Object
{
public:
    using RewardOptionArray = ScriptRuntime::Array<ScriptRuntime::Ref<DailyRewardOption>>;

    void ctor() {}
    ScriptRuntime::Ref<DailyMissionRewardRanges> get_RewardRanges() const { return rewardRanges; }

    int32_t kind;
    int32_t difficulty;
    Game::Abilities::IntRange countRange;
    ScriptRuntime::Ref<RewardOptionArray> rewardOptions;
    ScriptRuntime::Ref<DailyOpponentSettings> opponentSettings;
    ScriptRuntime::Ref<DailyMissionRewardRanges> rewardRanges;
};
} // namespace Game::Missions
