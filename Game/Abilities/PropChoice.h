#pragma once
// One entry of an ability's list of props: the resource path of the prop, the range of
// the hit's base amount and its weight among the entries.

#include <cstdint>

#include "Game/Abilities/ValueRanges.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Abilities
{
class PropChoice : public ScriptRuntime::Object
{
public:
    void ctor()
    {
        Path = System::String::New("");
        AmountRange = IntRange(0, 0);
        Weight = 1;
    }

    ScriptRuntime::Ref<System::String> Path;
    IntRange AmountRange;
    int32_t Weight;
};
} // namespace Game::Abilities
