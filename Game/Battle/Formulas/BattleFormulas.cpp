/*
 * Turns an ability, a bare range or a status record, plus a figure's stats, into a whole amount.
 * Damage and heals interpolate a range at the position, round, add their terms, multiply and apply
 * the floor, and only then scale by stage where the ability is staged. Status amounts take their
 * own path without multiplier, floor or stage. An ability of an unsuitable kind logs an error and
 * gives 0; a null reference throws. No state is kept between calls.
 */
#include "Game/Battle/Formulas/BattleFormulas.h"

#include <string>

#include "Game/Abilities/AmountRounding.h"
#include "Game/Battle/Tuning/BattleTuning.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Mathf.h"

namespace Game::Abilities
{
using ScriptRuntime::Ref;

const NuvroEngine::Color BattleFormulas::MaxLevelColour{1.0f, 0.8941177f, 0.2823529f, 1.0f};

namespace
{
void LogAbilityError(const char* text, const AbilityDefinition& ability)
{
    NuvroEngine::Debug::LogError(System::String::New(text + std::to_string(ability.m_Id)));
}

// The extra effect whose ranges replace the ability's own, when one is asked for and its
// kind says so. A missing extra keeps the ability's own ranges, with an error.
const AbilityExtra* ReplacingExtra(const AbilityDefinition& ability, bool useExtraRange)
{
    if (!useExtraRange)
        return nullptr;
    if (ability.m_Extra.Get() == nullptr)
    {
        LogAbilityError(BattleFormulas::kMissingExtraError, ability);
        return nullptr;
    }
    // An extra of another kind is valid and leaves the ability's own ranges in use, so nothing is
    // logged.
    return ability.m_Extra->Kind == AbilityExtra::kReplacesRangesKind ? ability.m_Extra.Get() : nullptr;
}
} // namespace

int32_t BattleFormulas::StageScaled(const AbilityDefinition& ability, int32_t amount)
{
    if (!ability.IsStaged())
        return amount;
    const auto& levels = ability.m_Stages->Levels;
    if (levels.Get() == nullptr || levels->Count() == 0 || (*levels.Get())[0].Get() == nullptr)
    {
        LogAbilityError(kNoStageLevelError, ability);
        return amount;
    }
    return NearestAmount((*levels.Get())[0]->Multiplier * float(amount));
}

int32_t BattleFormulas::RefuseDamage(const AbilityDefinition& ability)
{
    LogAbilityError(kNoDamageKindError, ability);
    return 0;
}

int32_t BattleFormulas::ExtraBase(const AbilityDefinition& ability, float t, bool useAltRange, int32_t base)
{
    if (const AbilityExtra* extra = ReplacingExtra(ability, true))
        return NearestAmount((useAltRange ? extra->AltAmountRange : extra->AmountRange).Lerp(t));
    return base;
}

int32_t BattleFormulas::DamageFromRange(IntRange range, const Ref<Stats>& statsRef, int32_t position, bool addPower, bool scalePower, bool addBonus)
{
    Stats& stats = Present(statsRef);
    const int32_t base = NearestAmount(range.Lerp(PositionFactor(position)));
    const int32_t power = PowerTerm(stats, position, addPower, scalePower);
    const int32_t bonus = addBonus ? stats.BonusAmount() : 0;
    // The sum is widened to 64 bits, so large terms cannot overflow before the multiplier. For 10
    // to 20 at position 50, power 20 and bonus 2, that is 15 + 20 + 2 = 37.
    return Multiplied(stats.AmountMultiplier(), int64_t(power) + base + bonus, 1);
}

int32_t BattleFormulas::Heal(const Ref<AbilityDefinition>& abilityRef, const Ref<Stats>& statsRef, int32_t position, bool addPower, bool scalePower, bool /*addBonus*/,
                             bool useExtraRange)
{
    const AbilityDefinition& ability = Present(abilityRef);
    Stats& stats = Present(statsRef);
    if (ability.m_Kind != AbilityDefinition::kHealKind)
    {
        LogAbilityError(kNoHealKindError, ability);
        return 0;
    }
    const AbilityExtra* extra = ReplacingExtra(ability, useExtraRange);
    const IntRange range = extra != nullptr ? extra->AmountRange : ability.m_AmountRange;
    const int32_t base = NearestAmount(range.Lerp(PositionFactor(position)));
    const int32_t power = PowerTerm(stats, position, addPower, scalePower);
    return StageScaled(ability, Multiplied(stats.AmountMultiplier(), int64_t(power) + base, 1));
}

int32_t BattleFormulas::StatusAmount(const Ref<StatusTimer>& statusRef, const Ref<Stats>& statsRef, int32_t position)
{
    const StatusTimer& status = Present(statusRef);
    Stats& stats = Present(statsRef);
    NuvroEngine::Debug::Log(System::String::New(kStatusTraceText + std::to_string(status.Mode) + ", position " + std::to_string(position)));
    const float t = PositionFactor(position);
    const int32_t value = NearestAmount(status.AmountRange.Lerp(t));
    // Outside the stat-change mode the sign is dropped and the stats are not used, though they
    // must still be present.
    if (status.Mode != StatusTimer::kStatChangeMode)
        return NuvroEngine::Mathf::Abs(value);
    // The middle of the range, not the value at the position, decides the direction. For -4 to 2
    // at position 100 the value is 2 but the middle is -1, so the change lowers. A middle of
    // exactly 0 lowers too.
    const float middle = status.AmountRange.Lerp(0.5f);
    const float factor = Game::Battle::BattleTuning::Current().PositionFactorRange().Lerp(t);
    const float strength = float(stats.BaseStat());
    if (middle > 0.0f)
        return int32_t(int64_t(value) + NearestAmount(factor * strength));
    // Halving comes before rounding: factor 1.0 and base stat 5 give 2.5, rounded to 2, so -7
    // becomes -9.
    return int32_t(int64_t(value) - NearestAmount(factor * strength * 0.5f));
}
} // namespace Game::Abilities

NUVRO_SCRIPT_CLASS(Game::Abilities::BattleFormulas, ScriptRuntime::Object, "Game.Abilities.dll", "Game.Abilities", "BattleFormulas")
{
    using Game::Abilities::BattleFormulas;
    c.Method("Damage", &BattleFormulas::Damage);
    c.Method("DamageFromRange", &BattleFormulas::DamageFromRange);
    c.Method("Heal", &BattleFormulas::Heal);
    c.Method("StatusAmount", &BattleFormulas::StatusAmount);
}
