#pragma once
// A status a side holds against one figure of the other side: while it lasts, that
// figure's abilities of the conversion kind show and play as their alternative abilities
// (the other side's action manager lays them out so whenever it lays out its markers).

#include <cstdint>

#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/Figures/FigureInstance.h"

namespace Game::Battle
{
class ConversionStatus : public Game::Abilities::StatusEffect
{
public:
    // The category and sub-kind of the abilities the status converts.
    static constexpr int32_t kConvertedCategory = 2;
    static constexpr int32_t kConvertedSubKind = 25;

    void ctor() { StatusEffect::ctor(nullptr); }

    // Whether the ability is one the status swaps for its alternative.
    static bool Converts(const Game::Abilities::AbilityDefinition& ability)
    {
        return ability.Kind() == kConvertedCategory && ability.StatusKind() == kConvertedSubKind;
    }

    void OnApply() override {}
    void OnTick() override {}
    void OnReapply() override {}
    void OnDeactivate() override {}
    void OnEnded() override {}
    int32_t Polarity() override { return 1; }
    bool CanStack() override { return false; }
    bool RefreshesExisting() override { return false; }
    bool NeedsAltFraming() override { return false; }

    // The record of the figure whose abilities are converted.
    ScriptRuntime::Ref<Game::Figures::FigureStats> Target;
};
} // namespace Game::Battle
