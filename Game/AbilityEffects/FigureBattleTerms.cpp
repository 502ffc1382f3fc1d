/*
 * Applies damage or a heal to a figure's current health, keeps the result within bounds, and then
 * raises the event that carries the record.
 */
#include "Game/AbilityEffects/FigureBattleTerms.h"

#include <algorithm>

namespace Game::AbilityEffects
{
void FigureBattleTerms::ApplyDamage(Stats& stats, const ScriptRuntime::Ref<Game::Battle::DamageInfo>& record)
{
    // An evaded record leaves health alone but still reaches the damage listeners.
    if (!record->dodged)
    {
        // With 30 health and a total of 40 the difference is -10, stored as 0.
        stats.CurrentHealth = static_cast<int32_t>(std::max<int64_t>(0, int64_t(stats.Health()) - record->Total()));
        stats.NotifyChanged();
    }
    stats.m_Damaged.Invoke(record);
}

void FigureBattleTerms::ApplyHeal(Stats& stats, const ScriptRuntime::Ref<HealInfo>& heal)
{
    const int64_t raised = std::min<int64_t>(stats.ComputeTotal(), int64_t(stats.Health()) + heal->Amount);
    stats.CurrentHealth = static_cast<int32_t>(std::max<int64_t>(0, raised));
    stats.NotifyChanged();
    stats.m_Healed.Invoke(heal);
}
} // namespace Game::AbilityEffects
