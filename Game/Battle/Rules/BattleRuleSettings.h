#pragma once
// The tuning of one battle rule: periods, values and counts each rule kind reads, and the
// numbers the rule battle hands to its set-up and its results.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptObject.h"

namespace Game::Battle
{
class BattleRuleSettings : public ScriptRuntime::Object
{
public:
    void ctor();

    float get_Interval() const { return Interval; }
    float get_ValueA() const { return ValueA; }
    float get_ValueB() const { return ValueB; }
    int32_t get_Count() const { return Count; }
    int32_t get_IntC() const { return IntC; }
    int32_t get_IntD() const { return IntD; }
    int32_t get_MatchValueA() const { return MatchValueA; }
    int32_t get_CurrencyReward() const { return CurrencyReward; }
    int32_t get_MatchValueB() const { return MatchValueB; }
    int32_t get_PointsReward() const { return PointsReward; }

    // Kinds 0 and 1: the seconds between two spawns.
    float Interval;
    // Kind 0: the hazard's two floats; kind 4: the mark's seconds; kind 7: the bonus
    // period; kind 5: a new fuse's bounds; kind 9: the lock status's seconds and the lock's.
    float ValueA;
    float ValueB;
    // Kind 0: the hazard's count; kind 3: the guard's charges.
    int32_t Count;
    int32_t IntC;
    int32_t IntD;
    // Copied into the battle set-up's two tuning numbers when the rule is chosen.
    int32_t MatchValueA;
    int32_t CurrencyReward;
    int32_t MatchValueB;
    int32_t PointsReward;
};
} // namespace Game::Battle
