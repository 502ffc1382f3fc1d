#pragma once
// A timed event of the district map as the hub announces it when it starts and ends: its
// id, how long it lasts in the hub's clock units (seconds) and whether the map's places
// show a countdown for it.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptObject.h"

namespace Game::Map
{
class MapTimedEvent : public ScriptRuntime::Object
{
public:
    void ctor() { Id = -1; }

    int32_t Id;
    int32_t Duration;
    bool ShowsCountdown;
};
} // namespace Game::Map
