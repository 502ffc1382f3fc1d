#include "Game/Map/MapClockRecord.h"

namespace Game::Map
{
bool MapClockRecord::InFirstHalf(float dayLength) const
{
    if (!(dayLength > 0.0f))
        return true;
    // Half of a length beyond the whole numbers of the clock is never reached.
    const float half = dayLength * 0.5f;
    if (half >= 2147483648.0f)
        return true;
    return timeOfDay < static_cast<int32_t>(half);
}
} // namespace Game::Map
