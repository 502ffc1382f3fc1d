#pragma once
// The district map's day clock as the player data keeps it between visits: the day
// counter, the time of day in clock units and the third value saved beside them. The hub
// reads it back when the map starts and writes it on day changes, before the map leaves
// its scene and when it is disabled.

#include <cstdint>

namespace Game::Map
{
class MapClockRecord
{
public:
    int32_t day = 0;
    int32_t timeOfDay = 0;
    int32_t marker = 0;

    // Whether the time lies in the day half of a day of `dayLength` units: below half of
    // the length, truncated to whole units. A clock of no length stands still in the day
    // half.
    bool InFirstHalf(float dayLength) const;
};
} // namespace Game::Map
