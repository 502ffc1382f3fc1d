#pragma once
// One entry of the tower screen as the rest of the game keys records by it: its text key.

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Tower
{
class TowerEntry : public ScriptRuntime::Object
{
public:
    const ScriptRuntime::Ref<System::String>& get_Key() const { return Key; }

    ScriptRuntime::Ref<System::String> Key;
};
} // namespace Game::Tower
