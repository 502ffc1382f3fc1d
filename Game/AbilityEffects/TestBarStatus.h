#pragma once
// Test support: a bar status of a figure on one of its side's bars, which does nothing but
// hold the bar.

#include "Game/AbilityEffects/AbilityBarStatusEffects.h"

namespace Game::AbilityEffects
{
class TestBarStatus : public AbilityBarStatusEffect
{
public:
    void ctor(ScriptRuntime::Ref<Game::Abilities::AbilityBar> bar)
    {
        StatusEffect::ctor(nullptr);
        m_AbilityBar = std::move(bar);
    }
    void OnApply() override {}
    void OnTick() override {}
    void OnReapply() override {}
    void OnDeactivate() override {}
    void OnEnded() override {}
    int32_t Polarity() override { return 2; }
    bool CanStack() override { return true; }
    bool RefreshesExisting() override { return false; }
    bool NeedsAltFraming() override { return false; }
};
} // namespace Game::AbilityEffects
