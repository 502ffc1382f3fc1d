#pragma once
// The script runtime's checked conversion of a floating value to a 32-bit integer:
// rounded to the nearest integer, halves to the even neighbour, and refused with
// System.OverflowException when the value is not a number or rounds outside int32.

#include <cstdint>

namespace Nuvro::MeshBuilding
{
int32_t CheckedRoundToInt32(double value);
}
