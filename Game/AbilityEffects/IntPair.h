#pragma once
// A plain pair of ints other parts of the game store.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::AbilityEffects
{
class IntPair : public ScriptRuntime::Object
{
public:
    void ctor(int32_t first, int32_t second)
    {
        First = first;
        Second = second;
    }

    int32_t First;
    int32_t Second;
};
} // namespace Game::AbilityEffects
