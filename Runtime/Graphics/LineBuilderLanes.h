#pragma once
// The line builder's passes over many points at once, in the widest lane form this
// processor runs: sixteen lanes (AVX-512), eight (AVX2) or four (the portable form).
// Every form gives the bytes of the point-by-point arithmetic.

#include <cstdint>

class Matrix4x4f;
struct LinePoints;
struct Vector3f;

// What the plain vertices of a run of points are made of, each array indexed by point.
struct LinePlainPoints
{
    const LinePoints* line;
    const Matrix4x4f* output;
    const float* curveWidths;
    const float* us;
    const uint32_t* colours; // packed RGBA8; null where every point has `colour`
    uint32_t colour;
    const float* widths;     // null for every factor 1; point i reads widths[i - widthShift]
    int32_t widthShift;
    float widthMultiplier;
    float depthBias;
};

namespace LineBuilderLanes
{
// The lanes of the form in use: how many sections the bends are cut into.
int LaneCount();

// The build matrix applied to positions 0.. in whole blocks that end by `count`, written
// to points toFirst..; returns the first position not transformed.
int32_t TransformPoints(LinePoints& line, const Matrix4x4f& build, const Vector3f* positions, int32_t count, int32_t toFirst);

// An open line's positions from `transformed` on (a multiple of LaneCount(), with the block
// before it in place and the points before `prepared` prepared) transformed in blocks up to
// `count`, the last one only up to it where the positions do not fill it, with the segment
// lengths, width ratios and normals of the points one behind each block: points prepared..
// prepared + LaneCount() - 1, where prepared = transformed - LaneCount() + 1. Advances both;
// true when it stops at such a block with a point coincident with the point before it,
// which is left unprepared, else every position is transformed. Called again once that
// block is prepared, it goes on after it.
bool TransformAndPreparePoints(LinePoints& line, const Matrix4x4f& build, const Vector3f* positions, int32_t count, float widthMultiplier,
                               float remembered[3], int32_t& transformed, int32_t& prepared);

// Segment lengths, width ratios and normals of blocks of LaneCount() points from i
// (i >= 1) that end by `end`, up to the first block with a point coincident with the point
// before it; returns the first point not prepared.
int32_t PreparePoints(LinePoints& line, int32_t i, int32_t end, float widthMultiplier, float remembered[3]);

// The distances along the line at points 0..count - 1 from their segment lengths, in the
// blocks of kLineDistanceBlock; returns the last one (0 for no points). With `distances`
// null only that total is worked out.
float SumDistances(const float* lengths, float* distances, int32_t count);

// The mitre offsets of joints from `first` in whole blocks that end by `end`; returns the
// first joint not done.
int32_t PrepareMitres(LinePoints& line, int32_t first, int32_t end);

// PreparePoints and PrepareMitres in blocks of four, whatever form is in use: for the points
// and joints that the widest form's blocks leave over.
int32_t PreparePointsInFours(LinePoints& line, int32_t i, int32_t end, float widthMultiplier, float remembered[3]);
int32_t PrepareMitresInFours(LinePoints& line, int32_t first, int32_t end);

// Bends the normals of the sections [starts[k], starts[k + 1]) for k < LaneCount(), side
// by side. Each section starts after a point that does not bend (or at point 1), so its
// chain starts from that point's normal. `firstLength` is the length of a loop's segment
// before point 1, which has no stored length.
void BendSections(LinePoints& line, const int32_t* starts, float widthMultiplier, float firstLength);

// Writes the plain vertices of interior points from `first`, for a line without rounded
// corners, in whole blocks of LaneCount() points, the last of them ending at `end` over
// points already written: all of them where there are at least LaneCount(), else none.
// Returns the first point not written. The mitre offsets of those points are worked out
// from the normals and width ratios as PrepareMitres does, not read from cornerOffsets
// (which is left as it is), and the points' depth-biased z is not stored back.
int32_t WritePlainPoints(uint8_t*& cursor, const LinePlainPoints& input, int32_t first, int32_t end);

// Each point's place on the line from i = first in whole blocks that end by `end`: t is the
// distance in `places` (or with `perSegment` the index i) over `scale`, the place t clamped
// to 0..1 and the u t, or t x scale where `scaled`. Returns the first point not done.
int32_t PlacePoints(float* places, float* us, int32_t first, int32_t end, bool perSegment, bool scaled, float scale);

// For tests: the eight- and sixteen-lane forms may be turned off, so that every form's
// bytes can be compared on one machine.
void AllowWideLanes(bool allowed);
void AllowSixteenLanes(bool allowed);
} // namespace LineBuilderLanes
