#pragma once
// The record of one heal: the health asked for, the health it will really add (worked out
// when it is made, against the target's maximum), healer and healed figure, whether it
// still applies, and whether the target was already full. Effects that refuse a heal clear
// Enabled and the amount on its way to the target.

#include <cstdint>

#include "Game/Figures/FigureInstance.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::AbilityEffects
{
class HealInfo : public ScriptRuntime::Object
{
public:
    using Stats = Game::Figures::FigureStats;

    // An amount alone: nothing applied yet, no figures.
    void ctor(int32_t amount);
    // The figures alone, no amount.
    void ctor(ScriptRuntime::Ref<Stats> source, ScriptRuntime::Ref<Stats> target);
    // A real heal: what it adds stops at the target's maximum health. A missing target
    // raises null-reference.
    void ctor(ScriptRuntime::Ref<Stats> source, ScriptRuntime::Ref<Stats> target, int32_t amount);

    int32_t Amount;
    int32_t Applied;
    ScriptRuntime::Ref<Stats> Source;
    ScriptRuntime::Ref<Stats> Target;
    bool Enabled;
    bool WasFull;
};
} // namespace Game::AbilityEffects
