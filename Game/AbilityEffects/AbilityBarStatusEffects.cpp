#include "Game/AbilityEffects/AbilityBarStatusEffects.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::AbilityEffects
{
namespace
{
ScriptRuntime::Ref<AbilitySwapConditions> s_SwapConditions;
}

ScriptRuntime::Ref<AbilitySwapConditions> AbilitySwapConditions::Instance()
{
    if (s_SwapConditions == nullptr)
        s_SwapConditions = ScriptRuntime::New<AbilitySwapConditions>();
    return s_SwapConditions;
}

std::vector<std::pair<AbilitySealEffect::BarRef, ScriptRuntime::Ref<AbilitySealEffect>>>& AbilitySealEffect::Sealed()
{
    static std::vector<std::pair<BarRef, ScriptRuntime::Ref<AbilitySealEffect>>> sealed;
    return sealed;
}

bool AbilitySealEffect::HoldsBar(const BarRef& bar)
{
    for (const auto& entry : Sealed())
        if (entry.first.Get() == bar.Get())
            return true;
    return false;
}

void AbilitySealEffect::ResetStatics()
{
    Sealed().clear();
}

void AbilitySwapConditions::ResetStatics()
{
    s_SwapConditions = nullptr;
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::AbilityBarStatusEffect, Game::Abilities::StatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects", "AbilityBarStatusEffect")
{
    c.Field("definition", &Game::AbilityEffects::AbilityBarStatusEffect::m_Definition);
    c.Field("abilityBar", &Game::AbilityEffects::AbilityBarStatusEffect::m_AbilityBar);
}

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::AbilitySwapConditions, ScriptRuntime::Object, "Game.AbilityEffects.dll", "Game.AbilityEffects", "AbilitySwapConditions")
{
    c.Method("AcceptAny", &Game::AbilityEffects::AbilitySwapConditions::AcceptAny);
}
