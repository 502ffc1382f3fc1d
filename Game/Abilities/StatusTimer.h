#pragma once
// The parameter record of a status effect, serialized inside ability definitions and their
// extras: chance and evasion gate, amount, variant, durations, texts and the ranges a
// status amount is interpolated from.

#include <cstdint>

#include "Game/Abilities/ValueRanges.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Abilities
{
class StatusTimer : public ScriptRuntime::Object
{
public:
    // Mode of a stat change, whose amount grows with the user's base stat.
    static constexpr int32_t kStatChangeMode = 1;

    void ctor();

    float Chance;
    bool ApplyOnEvade;
    int32_t Value;
    int32_t Mode;
    float Duration;
    float Strength;
    ScriptRuntime::Ref<System::String> ObjectA;
    ScriptRuntime::Ref<System::String> ObjectB;
    IntRange AmountRange;
    IntRange AltAmountRange;
    FloatRange Range1;
    FloatRange Range2;
    FloatRange Range3;
    FloatRange Range4;
    bool Flag;
};
} // namespace Game::Abilities
