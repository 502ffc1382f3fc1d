#pragma once
// The battle's amount formulas: an ability's damage, heal and status amount for a figure's
// battle stats at the figure's position for the ability (0 to 100, mapped onto the
// ability's ranges at position / 100). The battle, the computer opponent and the
// description texts all ask here, so the same numbers show everywhere. Computed in float
// in the order written; whole numbers round halves to even.

#include <cstdint>

#include "Game/Abilities/AbilityDefinition.h"
#include "Game/Abilities/AmountRounding.h"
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
    // below minimum before a staged ability's stage multiplier applies. In the header, so
    // that a caller working through many hits keeps its work inline; what logs is not.
    static int32_t Damage(const ScriptRuntime::Ref<AbilityDefinition>& abilityRef, const ScriptRuntime::Ref<Stats>& statsRef, int32_t position, bool addPower,
                          bool scalePower, bool addBonus, bool useExtraRange, bool useAltRange, int32_t minimum)
    {
        const AbilityDefinition& ability = Present(abilityRef);
        const Stats& stats = Present(statsRef);
        if (!CarriesDamage(ability))
            return RefuseDamage(ability);
        const float t = PositionFactor(position);
        int32_t base = NearestAmount((useAltRange ? ability.m_AltAmountRange : ability.m_AmountRange).Lerp(t));
        if (useExtraRange)
            base = ExtraBase(ability, t, useAltRange, base);
        const int32_t power = PowerTerm(stats, position, addPower, scalePower);
        const int32_t bonus = addBonus ? stats.BonusAmount() : 0;
        const int32_t amount = Multiplied(stats.AmountMultiplier(), int64_t(power) + base + bonus, minimum);
        return ability.IsStaged() ? StageScaled(ability, amount) : amount;
    }
    // The damage of any holder's range: no kind check, no stage scaling, at least 1.
    static int32_t DamageFromRange(IntRange range, const ScriptRuntime::Ref<Stats>& stats, int32_t position, bool addPower, bool scalePower, bool addBonus);
    // Kind 4 only; at least 1 before stage scaling. The bonus flag adds nothing to a heal.
    static int32_t Heal(const ScriptRuntime::Ref<AbilityDefinition>& ability, const ScriptRuntime::Ref<Stats>& stats, int32_t position, bool addPower, bool scalePower,
                        bool addBonus, bool useExtraRange);
    // A status record's amount: its magnitude, or for a stat change the signed amount
    // pushed further by the user's base stat (half as far for a lowering change).
    static int32_t StatusAmount(const ScriptRuntime::Ref<StatusTimer>& status, const ScriptRuntime::Ref<Stats>& stats, int32_t position);

private:
    template<typename T>
    static T& Present(const ScriptRuntime::Ref<T>& object)
    {
        if (object.Get() == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        return *object.Get();
    }
    static float PositionFactor(int32_t position) { return float(position) / 100.0f; }
    static bool CarriesDamage(const AbilityDefinition& ability)
    {
        return ability.m_Kind == AbilityDefinition::kDamageKind ||
               (ability.m_Kind == AbilityDefinition::kStatusKind && (ability.m_StatusKind == 3 || ability.m_StatusKind == 5));
    }
    // The user's multiplier over the summed terms, at least the floor given.
    static int32_t Multiplied(float multiplier, int64_t terms, int32_t floor)
    {
        const int32_t amount = NearestAmount(multiplier * float(terms));
        return amount > floor ? amount : floor;
    }
    // Logs that the ability carries no damage; gives 0.
    static int32_t RefuseDamage(const AbilityDefinition& ability);
    // The base from the extra effect's ranges where the extra replaces the ability's own;
    // otherwise the base given (with an error when the ability has no extra).
    static int32_t ExtraBase(const AbilityDefinition& ability, float t, bool useAltRange, int32_t base);
    static int32_t PowerTerm(const Stats& stats, int32_t position, bool addPower, bool scalePower)
    {
        if (!addPower)
            return 0;
        int32_t power = stats.PowerAt(float(position));
        if (scalePower)
            power = FloorAmount(stats.PowerMultiplier() * float(power));
        return power;
    }
    static int32_t StageScaled(const AbilityDefinition& ability, int32_t amount);
};
} // namespace Game::Abilities
