#pragma once
// What each type of accessory effect does to the side it aims at, installed as the
// accessory runner's effect logic when the library loads: stat modifiers and stat scale
// changes that an undo reverses, the action meter's fill (one-off) and nothing for the other
// meter targets, damage to one figure or spread over its team, status effects the runner
// owns, a weighted random drop, changes of a side's accessory charge, and the share of each
// hit the accessory takes on its figure. Draws are seeded by the runner online.

#include <cstdint>
#include <vector>

#include "Game/Battle/AccessoryGauge.h"

namespace Game::AbilityEffects
{
class AccessoryEffectExecution : public Game::Battle::AccessoryEffectLogic
{
public:
    using StatsRef = ScriptRuntime::Ref<Game::Figures::FigureStats>;
    using Effect = Game::Battle::AccessoryEffect;
    using Runner = Game::Battle::AccessoryEffectRunner;

    // A team member whose definition's name is this stands outside a spread hit's count.
    static constexpr const char* kExcludedTag = "Companion";
    static constexpr const char* kResistedKey = "battle_resisted";
    static constexpr const char* kStatText = "AccessoryEffect.Stat";
    static constexpr const char* kMeterTargetText = "AccessoryEffect.MeterTarget";
    // Where the cleanse before a debuff ward shows its screen effect on the overlay camera.
    static constexpr float kCleanseScreenX = -56.0f;
    static constexpr float kCleanseScreenY = 110.0f;

    static AccessoryEffectExecution& Instance();

    void Apply(Runner& runner, const Game::Battle::AccessoryTarget& target, Effect& record, bool undo) override;
    uint32_t UseOf(const Effect& record, bool undo) const override;
    void ShareDamage(Runner& runner, Effect& effect, Game::Battle::DamageInfo& info) override;
    void ShowCue(Runner& runner, Game::Battle::AccessoryVisualCue& cue) override;
    void OnVisualEvent(Runner& runner, const std::string& name) override;
    void Release(Runner& runner) override;

    // A flat amount on stat 0..4 (negated by an undo).
    static void ApplyStatModifier(const Effect& record, bool undo, const StatsRef& stats);
    // The stat's scale moved by FloatValue; the health's keeps the health lost. An undo
    // that follows its own change puts the scale back exactly.
    void ApplyStatChange(const Runner& runner, const Effect& record, bool undo, const StatsRef& stats);
    static void ApplyMeterChange(Runner& runner, const Effect& record, bool undo, const Game::Battle::AccessoryTarget& target);
    static void ApplyDamage(Runner& runner, const Effect& record, const Game::Battle::AccessoryTarget& target);
    // Kind 1 is rolled against the target's resistance; kind 12 (the debuff ward) cleanses
    // from the runner's side first.
    void ApplyStatusEffect(Runner& runner, const Effect& record, const Game::Battle::AccessoryTarget& target);
    static void RollRandomDrop(Runner& runner, const Effect& record, const Game::Battle::AccessoryTarget& target);
    // The shares of a hit of amount over n counted members: every member's, and the
    // target's with the remainder.
    static void SpreadShares(int32_t amount, int32_t counted, int32_t& share, int32_t& targetShare);

private:
    struct ScaleChange
    {
        const Runner* runner;
        const Game::Figures::FigureStats* stats;
        int32_t stat;
        float delta;
        float before;
        float after;
    };
    std::vector<ScaleChange> m_ScaleChanges;
};
} // namespace Game::AbilityEffects
