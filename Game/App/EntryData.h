#pragma once

#include <cstdint>

#include "Game/Map/EntryState/MapEntryState.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Core
{
// A number, a text and the district map's state, kept together in the map's data.
class EntryData : public ScriptRuntime::Object
{
public:
    void ctor();

    int32_t Number;
    ScriptRuntime::Ref<System::String> Text;
    ScriptRuntime::Ref<Map::MapEntryState> State;
};
} // namespace Game::Core
