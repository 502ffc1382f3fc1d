#pragma once
// A serialized dice roll: a count of dice with a number of faces each, plus a bonus. A roll
// draws each die in order from the engine's shared generator and never gives less than 0.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::AbilityEffects
{
class DiceRoll : public ScriptRuntime::Object
{
public:
    void ctor(int32_t count, int32_t sides, int32_t bonus)
    {
        Count = count;
        Sides = sides;
        Bonus = bonus;
    }

    int32_t Roll() const { return RollStatic(Count, Sides, Bonus); }
    // Each die gives 1 to sides (1 when a die has no faces); no count, or a negative
    // one, rolls no dice.
    static int32_t RollStatic(int32_t count, int32_t sides, int32_t bonus);

    int32_t Count;
    int32_t Sides;
    int32_t Bonus;
};
} // namespace Game::AbilityEffects
