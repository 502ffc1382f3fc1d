#pragma once
// Test support: a map trigger whose reaction counts itself and how often it was armed.

#include "Game/Map/Objects/MapTrigger.h"

namespace Game::Map
{
class TestMapTrigger : public MapTrigger
{
public:
    void OnTriggered() override { ++reactions; }
    void ResetTrigger() override
    {
        MapTrigger::ResetTrigger();
        ++resets;
    }

    int reactions = 0;
    int resets = 0;
};
} // namespace Game::Map
