#pragma once
// One step of the repeated-use penalty table in the game settings: from this many
// consecutive uses of one ability on, its amounts are reduced by the fraction.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Abilities
{
class RepeatPenaltyStep : public ScriptRuntime::Object
{
public:
    static constexpr const char* kUsesTooltip = "After this amount of uses, diminishing returns takes affect on the ability.";

    int32_t Uses;
    // 0 takes nothing away, 1 everything.
    float Reduction;
};
} // namespace Game::Abilities
