#pragma once
// Four floats loaded into lanes from wherever they lie: the one load of the canvas's lane
// code (bounds, overlap tests, matrix columns), as a copy, so that no alignment is assumed.

#include <cstring>

#include "Runtime/Math/FourLanes.h"

namespace UI
{
inline FourLanes::Lanes4 LoadCanvasLanes(const void* values)
{
    FourLanes::Lanes4 lanes;
    std::memcpy(&lanes, values, sizeof(lanes));
    return lanes;
}
} // namespace UI
