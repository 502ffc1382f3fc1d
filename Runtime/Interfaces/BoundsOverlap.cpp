/*
 * Compares each box with the four query boxes axis by axis and stops at the first overlapping
 * pair.
 */
#include "Runtime/Interfaces/BoundsOverlap.h"

#include <cmath>

bool AnyBoundsOverlap4(const QueryBoxes4& queries, const CenterExtentBox* bounds, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const CenterExtentBox& box = bounds[i];
        for (int q = 0; q < 4; ++q)
        {
            // Centres 3 apart with half-extents 1 and 2 pass, as 3 <= 3; a NaN fails.
            if (std::fabs(box.center[0] - queries.centerX[q]) <= box.extent[0] + queries.extentX[q] &&
                std::fabs(box.center[1] - queries.centerY[q]) <= box.extent[1] + queries.extentY[q] &&
                std::fabs(box.center[2] - queries.centerZ[q]) <= box.extent[2] + queries.extentZ[q])
                return true;
        }
    }
    return false;
}
