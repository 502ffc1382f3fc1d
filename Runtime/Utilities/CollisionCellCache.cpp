/*
 * Stores one collision plane and two integers per space cell and dominant direction, and finds
 * them again from any position in that cell. Insert and Lookup both go through ComputeKey, so they
 * agree only when given the same cellSize: position 5 at size 1 and position 10 at size 2 both
 * fall in cell 5.
 */
#include "Runtime/Utilities/CollisionCellCache.h"

#include <cmath>

#include "Runtime/Utilities/CityHash.h"

namespace
{
// floor(value) as int32; NaN becomes 0 and out-of-range values saturate.
int32_t CellCoordinate(float value)
{
    // A double holds both int32 limits exactly, so the comparisons below are exact too.
    const double cell = std::floor(double(value));
    if (!(cell == cell))
        return 0;
    if (cell <= -2147483648.0)
        return INT32_MIN;
    if (cell >= 2147483647.0)
        return INT32_MAX;
    return int32_t(cell);
}

// 0/1 for x, 2/3 for y, 4/5 for z; the odd code when the component is zero or negative.
uint64_t DirectionCode(const Vector3f& direction)
{
    const float ax = std::fabs(direction.x), ay = std::fabs(direction.y), az = std::fabs(direction.z);
    // Ties go to x, then y: (1, 1, 0) gives 0.
    if (ax >= ay && ax >= az)
        return direction.x > 0.0f ? 0 : 1;
    if (ay >= az)
        return direction.y > 0.0f ? 2 : 3;
    return direction.z > 0.0f ? 4 : 5;
}
} // namespace

uint64_t CollisionCellCache::ComputeKey(const Vector3f& position, const Vector3f& direction, float cellSize)
{
    const int32_t cell[3] = {CellCoordinate(position.x / cellSize), CellCoordinate(position.y / (4.0f * cellSize)),
                             CellCoordinate(position.z / cellSize)};
    // Codes 0 to 5 change only the low three bits, so the six keys of a cell differ but share one
    // KeyHash value.
    return CityHash64(cell, sizeof(cell)) ^ DirectionCode(direction);
}

bool CollisionCellCache::Insert(const Vector3f& position, const Vector3f& direction, const Vector3f& planePoint,
                                const Vector3f& planeNormal, int32_t value1, int32_t value2, float cellSize)
{
    Cell& cell = m_Cells[ComputeKey(position, direction, cellSize)];
    cell = Cell{{planePoint.x, planePoint.y, planePoint.z}, {planeNormal.x, planeNormal.y, planeNormal.z}, value1, value2};
    return true;
}

bool CollisionCellCache::Lookup(const Vector3f& position, const Vector3f& direction, Vector3f& planePoint, Vector3f& planeNormal,
                                int32_t& value1, int32_t& value2, float cellSize) const
{
    auto found = m_Cells.find(ComputeKey(position, direction, cellSize));
    // A miss leaves all the output arguments untouched.
    if (found == m_Cells.end())
        return false;
    const Cell& cell = found->second;
    planePoint = Vector3f(cell.planePoint[0], cell.planePoint[1], cell.planePoint[2]);
    planeNormal = Vector3f(cell.planeNormal[0], cell.planeNormal[1], cell.planeNormal[2]);
    value1 = cell.value1;
    value2 = cell.value2;
    return true;
}
