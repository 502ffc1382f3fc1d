#pragma once
// The place handed to the map scene's node request: a node of the district map and a
// value the scene's node routine takes with it. The node is held as the component it is
// on the map, so that this record does not reach into the map's navigation.

#include <cstdint>
#include <utility>

#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Story
{
class MapNodeTarget : public ScriptRuntime::Object
{
public:
    const ScriptRuntime::Ref<NuvroEngine::Component>& get_Node() const { return node; }
    void set_Node(ScriptRuntime::Ref<NuvroEngine::Component> value) { node = std::move(value); }
    int32_t get_Value() const { return value; }
    void set_Value(int32_t newValue) { value = newValue; }

    ScriptRuntime::Ref<NuvroEngine::Component> node;
    int32_t value;
};
} // namespace Game::Story
