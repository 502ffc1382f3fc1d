#pragma once
// The cleansing and queries the two holders of status effects (a side's action manager and
// a figure) share over their lists. Ending an effect takes it off its holder's list, so
// the walks go from the last to the first and skip places past a list that shrank.

#include <cstdint>

#include "Game/Abilities/Status/StatusEffect.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"

namespace Game::Abilities::StatusHolders
{
using EffectList = System::Collections::Generic::List<ScriptRuntime::Ref<StatusEffect>>;

// Ends every effect of the polarity, and with onlyRemovable only those that are removable.
void EndEffectsOfPolarity(const ScriptRuntime::Ref<EffectList>& effects, int32_t polarity, bool onlyRemovable);
void EndAllEffects(const ScriptRuntime::Ref<EffectList>& effects);
// Whether any held effect asks for the alternative framing of the battle camera.
bool AnyNeedsAltFraming(const ScriptRuntime::Ref<EffectList>& effects);

// The alternate-framing statuses: one class of status, above the battle, asks the battle
// camera for its figure's alternate framing while its flag is set. That class installs its
// test here once, as its library loads; without one no effect asks for it.
using AlternateFramingTest = bool (*)(StatusEffect& effect);
void SetAlternateFramingTest(AlternateFramingTest test);
bool AnyAsksAlternateFraming(const ScriptRuntime::Ref<EffectList>& effects);
} // namespace Game::Abilities::StatusHolders
