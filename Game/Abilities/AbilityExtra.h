#pragma once
// An ability's extra effect, a record serialized inside its definition: when it applies,
// what it does by kind, its chance and side, the status it adds, and the inline values and
// ranges that replace the definition's own where its kind says so.

#include <cstdint>

#include "Game/Abilities/StatusTimer.h"
#include "Game/Abilities/ValueRanges.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Abilities
{
class AbilityExtra : public ScriptRuntime::Object
{
public:
    // The kind whose ranges take the place of the definition's in the amount formulas.
    static constexpr int32_t kReplacesRangesKind = 4;

    void ctor();

    int32_t ApplyAtStart;
    int32_t Kind;
    float Chance;
    bool OnOpposingSide;
    int32_t StatusCode;
    ScriptRuntime::Ref<StatusTimer> Status;
    bool Evadable;
    int32_t StatusId;
    int32_t SecondMinimum;
    float StatusValueA;
    float StatusValueB;
    ScriptRuntime::Ref<System::String> StatusObjectA;
    ScriptRuntime::Ref<System::String> StatusObjectB;
    IntRange AmountRange;
    IntRange AltAmountRange;
    FloatRange StatusRange1;
    FloatRange StatusRange2;
    FloatRange StatusRange3;
    FloatRange StatusRange4;
    bool StatusFlag;
};
} // namespace Game::Abilities
