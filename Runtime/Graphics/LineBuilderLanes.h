#pragma once
// The line builder's passes over many points at once, in the widest lane form this
// processor runs: sixteen lanes (AVX-512), eight (AVX2) or four (the portable form).
// Every form gives the bytes of the point-by-point arithmetic.

#include <cstdint>

struct LinePoints;

namespace LineBuilderLanes
{
// The lanes of the form in use: how many sections the bends are cut into.
int LaneCount();

// Bends the normals of the sections [starts[k], starts[k + 1]) for k < LaneCount(), side
// by side. Each section starts after a point that does not bend (or at point 1), so its
// chain starts from that point's normal. `firstLength` is the length of a loop's segment
// before point 1, which has no stored length.
void BendSections(LinePoints& line, const int32_t* starts, float widthMultiplier, float firstLength);

// For tests: the eight- and sixteen-lane forms may be turned off, so that every form's
// bytes can be compared on one machine.
void AllowWideLanes(bool allowed);
void AllowSixteenLanes(bool allowed);
} // namespace LineBuilderLanes
