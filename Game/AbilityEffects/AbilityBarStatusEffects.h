#pragma once
// The statuses that work on a side's ability bar, as far as their neighbours read them:
// the bar status keeps the ability definition it was made for (the slot's shown one at
// that moment) and the slot; the swap status hands the bar's definition switch a
// condition that accepts anything, one object kept for every swap.

#include <utility>
#include <vector>

#include "Game/Abilities/AbilityBar.h"
#include "Game/Abilities/AbilityDefinition.h"
#include "Game/Abilities/Status/StatusEffect.h"

namespace Game::AbilityEffects
{
class AbilityBarStatusEffect : public Game::Abilities::StatusEffect
{
public:
    ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> get_Definition() const { return m_Definition; }
    ScriptRuntime::Ref<ScriptRuntime::Object> get_AbilityBar() const { return m_AbilityBar; }

    ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> m_Definition;
    // The ability bar slot the status was made from.
    ScriptRuntime::Ref<ScriptRuntime::Object> m_AbilityBar;
};

// The seal of one of a side's ability bars.
class AbilitySealEffect : public Game::Abilities::StatusEffect
{
public:
    using BarRef = ScriptRuntime::Ref<Game::Abilities::AbilityBar>;

    // Whether a seal holds the bar (other effects keep such a bar disabled).
    static bool HoldsBar(const BarRef& bar);
    static void ResetStatics();

    // The bars held, each by its one seal, in the order they were sealed.
    static std::vector<std::pair<BarRef, ScriptRuntime::Ref<AbilitySealEffect>>>& Sealed();
};

// The swap status's conditions, made once on first use.
class AbilitySwapConditions : public ScriptRuntime::Object
{
public:
    static ScriptRuntime::Ref<AbilitySwapConditions> Instance();
    static void ResetStatics();

    bool AcceptAny(ScriptRuntime::Ref<ScriptRuntime::Object>) const { return true; }
};
} // namespace Game::AbilityEffects
