#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Core
{
// An entry of the battle list, found by its id.
class BattleEntry : public ScriptRuntime::Object
{
public:
    int32_t Id;
};
} // namespace Game::Core
