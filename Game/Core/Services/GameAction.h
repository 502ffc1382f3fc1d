#pragma once
// The game's delegate with one argument and no result.

#include "Platform/ScriptRuntime/ScriptDelegate.h"

namespace Game::Core
{
template<typename T>
using GameAction = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<T>)>;
} // namespace Game::Core
