#pragma once
// The district map's state that an entry record holds, made new with the record. The map
// screens that read it give it its values; the record only carries it.

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Map
{
class MapEntryState : public ScriptRuntime::Object
{
public:
    void ctor() {}
};
} // namespace Game::Map
