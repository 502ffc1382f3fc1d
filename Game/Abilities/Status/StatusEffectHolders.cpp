#include "Game/Abilities/Status/StatusEffectHolders.h"

namespace Game::Abilities::StatusHolders
{
namespace
{
template<typename Select>
void EndFromLast(EffectList& effects, Select select)
{
    for (int32_t i = effects.Count() - 1; i >= 0; --i)
    {
        if (i >= effects.Count())
            continue;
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

bool AnyNeedsAltFraming(const ScriptRuntime::Ref<EffectList>& effects)
{
    for (const ScriptRuntime::Ref<StatusEffect>& effect : *effects)
        if (effect->NeedsAltFraming())
            return true;
    return false;
}
} // namespace Game::Abilities::StatusHolders
