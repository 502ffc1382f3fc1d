#pragma once
// The district map's day clock as the player data keeps it between visits: the day
// counter, the time of day in clock units and the days passed while each district was
// current, as (district, days) pairs. The hub reads it back when the map starts and
// writes it on day changes, before the map leaves its scene and when it is disabled.

#include <cstdint>
#include <utility>
#include <vector>

namespace Game::Map
{
class MapClockRecord
{
public:
    int32_t day = 0;
    int32_t timeOfDay = 0;
    std::vector<std::pair<int32_t, int32_t>> districtDays;

    // Whether the time lies in the day half of a day of `dayLength` units: below half of
    // the length, truncated to whole units. A clock of no length stands still in the day
    // half.
    bool InFirstHalf(float dayLength) const;
};
} // namespace Game::Map
