#pragma once
// The place handed to the map scene's node request: a node of the district map's
// walkable graph and a value the scene's node routine takes with it.

#include <cstdint>
#include <utility>

#include "Game/Map/Navigation/MapNode.h"

namespace Game::Story
{
class MapNodeTarget : public ScriptRuntime::Object
{
public:
    const ScriptRuntime::Ref<Game::Map::MapNode>& get_Node() const { return node; }
    void set_Node(ScriptRuntime::Ref<Game::Map::MapNode> value) { node = std::move(value); }
    int32_t get_Value() const { return value; }
    void set_Value(int32_t newValue) { value = newValue; }

    ScriptRuntime::Ref<Game::Map::MapNode> node;
    int32_t value;
};
} // namespace Game::Story
