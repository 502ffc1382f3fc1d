/*
 * Ends the effects in a holder's list that a test selects, and answers whether one of them asks
 * for another camera framing. Both ending calls share EndFromLast, and the queries stop at the
 * first yes.
 */
#include "Game/Abilities/Status/StatusEffectHolders.h"

namespace Game::Abilities::StatusHolders
{
namespace
{
AlternateFramingTest s_AlternateFramingTest = nullptr;

template<typename Select>
void EndFromLast(EffectList& effects, Select select)
{
    for (int32_t i = effects.Count() - 1; i >= 0; --i)
    {
        // One End may take several effects off. If the last of four removes three, one is left,
        // and places 2 and 1 are skipped before 0 is visited.
        if (i >= effects.Count())
            continue;
        // This reference keeps the effect alive while End takes it off the list.
        ScriptRuntime::Ref<StatusEffect> effect = effects[i];
        if (select(*effect))
            effect->End();
    }
}
} // namespace

void EndEffectsOfPolarity(const ScriptRuntime::Ref<EffectList>& effects, int32_t polarity, bool onlyRemovable)
{
    EndFromLast(*effects, [&](StatusEffect& effect) { return effect.Polarity() == polarity && (!onlyRemovable || effect.IsRemovable()); });
}

void EndAllEffects(const ScriptRuntime::Ref<EffectList>& effects)
{
    EndFromLast(*effects, [](StatusEffect&) { return true; });
}

void SetAlternateFramingTest(AlternateFramingTest test)
{
    s_AlternateFramingTest = test;
}

bool AnyAsksAlternateFraming(const ScriptRuntime::Ref<EffectList>& effects)
{
    // A null list counts as empty here; the other walks need a list.
    if (s_AlternateFramingTest == nullptr || effects == nullptr)
        return false;
    for (const ScriptRuntime::Ref<StatusEffect>& effect : *effects)
        if (s_AlternateFramingTest(*effect))
            return true;
    return false;
}

bool AnyNeedsAltFraming(const ScriptRuntime::Ref<EffectList>& effects)
{
    for (const ScriptRuntime::Ref<StatusEffect>& effect : *effects)
        if (effect->NeedsAltFraming())
            return true;
    return false;
}
} // namespace Game::Abilities::StatusHolders
