#pragma once
// Puts a stat modifier of one mode on each of two sides, with an amount for each and no
// time limit, and ends at its first update: the two modifiers then live by their own rules.

#include <cstdint>

#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/Battle/ActionManager.h"

namespace Game::AbilityEffects
{
class PairedStatusEffect : public Game::Abilities::StatusEffect
{
public:
    void ctor(ScriptRuntime::Ref<Game::Battle::ActionManager> sideA, ScriptRuntime::Ref<Game::Battle::ActionManager> sideB, int32_t amountA,
              int32_t amountB, int32_t amountC, ScriptRuntime::Ref<ScriptRuntime::Object> owner);

    void OnApply() override;
    void OnTick() override { End(); }
    void OnReapply() override {}
    void OnDeactivate() override {}
    void OnEnded() override {}
    int32_t Polarity() override { return 2; }
    bool CanStack() override { return false; }
    bool RefreshesExisting() override { return false; }
    bool NeedsAltFraming() override { return false; }

    ScriptRuntime::Ref<Game::Battle::ActionManager> SideB;
    ScriptRuntime::Ref<Game::Battle::ActionManager> SideA;
    // The mode of both modifiers, the amount of side A's and the amount of side B's.
    int32_t AmountA;
    int32_t AmountB;
    int32_t AmountC;
};
} // namespace Game::AbilityEffects
