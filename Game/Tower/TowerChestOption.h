#pragma once
// One possible reward of a chest floor: its weight in the roll and the range, both ends
// included, its amount is drawn from. Its position in the floor's list is its kind.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptObject.h"

namespace Game::Tower
{
class TowerChestOption : public ScriptRuntime::Object
{
public:
    // The kinds, by position in a chest floor's option list.
    enum Kind : int32_t
    {
        kHealOne = 0,
        kHealTeam = 1,
        kRevive = 2,
        kBattleBonus = 3,
        kKindCount = 4,
    };

    void ctor()
    {
        Weight = 50;
        MinAmount = 5;
        MaxAmount = 10;
    }

    int32_t Weight;
    int32_t MinAmount;
    int32_t MaxAmount;
};

// A figure a finished tower gives: the figure definition and the level it is made at.
class TowerCompletionReward : public ScriptRuntime::Object
{
public:
    int32_t FigureId;
    int32_t Level;
};
} // namespace Game::Tower
