#pragma once
// The battle's amount formulas: an ability's damage, heal and status amount for a figure's
// battle stats at the figure's position for the ability (0 to 100, mapped onto the
// ability's ranges at position / 100). The battle, the computer opponent and the
// description texts all ask here, so the same numbers show everywhere. Computed in float
// in the order written; whole numbers round halves to even.

#include <cstdint>

#include "Game/Abilities/AbilityDefinition.h"
#include "Game/Abilities/StatusTimer.h"
#include "Game/Abilities/ValueRanges.h"
#include "Game/Figures/FigureInstance.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::Abilities
{
class BattleFormulas : public ScriptRuntime::Object
{
public:
    using Stats = Game::Figures::FigureStats;

    static constexpr const char* kNoDamageKindError = "BattleFormulas.Damage: the ability carries no damage; ability ";
    static constexpr const char* kNoHealKindError = "BattleFormulas.Heal: the ability is no heal; ability ";
    static constexpr const char* kMissingExtraError = "BattleFormulas: the ability has no extra effect to take its ranges from; ability ";
    static constexpr const char* kNoStageLevelError = "BattleFormulas: the staged ability has no stage level to scale by; ability ";
    static constexpr const char* kStatusTraceText = "BattleFormulas.StatusAmount: mode ";

    // The colour of a level that has reached the top of its level table (bytes 255, 228, 72).
    static const NuvroEngine::Color MaxLevelColour;

    // Kinds 0, and 2 with status kind 3 or 5; any other logs an error and gives 0. Never
    // below minimum before a staged ability's stage multiplier applies.
    static int32_t Damage(const ScriptRuntime::Ref<AbilityDefinition>& ability, const ScriptRuntime::Ref<Stats>& stats, int32_t position, bool addPower, bool scalePower,
                          bool addBonus, bool useExtraRange, bool useAltRange, int32_t minimum);
    // The damage of any holder's range: no kind check, no stage scaling, at least 1.
    static int32_t DamageFromRange(IntRange range, const ScriptRuntime::Ref<Stats>& stats, int32_t position, bool addPower, bool scalePower, bool addBonus);
    // Kind 4 only; at least 1 before stage scaling. The bonus flag adds nothing to a heal.
    static int32_t Heal(const ScriptRuntime::Ref<AbilityDefinition>& ability, const ScriptRuntime::Ref<Stats>& stats, int32_t position, bool addPower, bool scalePower,
                        bool addBonus, bool useExtraRange);
    // A status record's amount: its magnitude, or for a stat change the signed amount
    // pushed further by the user's base stat (half as far for a lowering change).
    static int32_t StatusAmount(const ScriptRuntime::Ref<StatusTimer>& status, const ScriptRuntime::Ref<Stats>& stats, int32_t position);

private:
    static int32_t PowerTerm(Stats& stats, int32_t position, bool addPower, bool scalePower);
    static int32_t StageScaled(const AbilityDefinition& ability, int32_t amount);
};
} // namespace Game::Abilities
