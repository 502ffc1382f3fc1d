#pragma once
// Test support: a map navigator that records each destination it is asked to travel to
// and stays where it was told it stands.

#include <cstdint>
#include <vector>

#include "Game/Map/MapNavigator.h"

namespace Game::Map
{
class TestMapNavigator : public MapNavigator
{
public:
    void TravelTo(int32_t destination) override { travels.push_back(destination); }

    std::vector<int32_t> travels;
};
} // namespace Game::Map
