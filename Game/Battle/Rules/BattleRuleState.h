#pragma once
// Which rule the coming or running battle uses: one record for the process, written by the
// screens that start a rule battle, read by the rule driver when the fight starts and on
// every pass of its routines (no settings ends them), partly cleared by the screens that
// leave a battle. Never saved.

#include <cstdint>

#include "Game/Battle/Rules/BattleRule.h"

namespace Game::Battle
{
class BattleRuleDriver;

struct BattleRuleState
{
    // A rule battle has been chosen; the roulette shows the chosen rule before it spins.
    static inline bool Active = false;
    // The chosen rule's number (its kind, as writers put it), found in the catalogue by id.
    static inline int32_t RuleNumber = 0;
    static inline ScriptRuntime::Ref<BattleRule> Rule;
    static inline ScriptRuntime::Ref<BattleRuleSettings> Settings;
    // A rule battle is set up and its scene not yet left.
    static inline bool Pending = false;
    static inline bool StartWithBattle = false;
    static inline bool ShowBanner = false;
    static inline bool UseAlternateSettings = false;
    static inline ScriptRuntime::Ref<BattleRuleDriver> Instance;

    // The rule, its settings and the four flags.
    static void Reset()
    {
        Rule = nullptr;
        Settings = nullptr;
        Active = false;
        Pending = false;
        StartWithBattle = false;
        ShowBanner = false;
    }
    // Everything, the driver too (the script runtime's restart).
    static void ResetStatics()
    {
        Reset();
        RuleNumber = 0;
        UseAlternateSettings = false;
        Instance = nullptr;
    }
};
} // namespace Game::Battle
