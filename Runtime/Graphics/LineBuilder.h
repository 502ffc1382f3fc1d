#pragma once
// Turns a polyline into the vertices of a ribbon that faces the camera (or lies in the
// local x-y plane): each point is widened by the width curve, coloured from the gradient,
// interior points are joined by mitres or rounded corners and open ends get rounded caps.
// The builder works in a "build space" (the camera's view space for view alignment) where
// the ribbon is widened in x and y, and maps the vertices back with the output matrix.
//
// Vertex layouts, packed:
//   plain (24 bytes): position float3, colour RGBA8, uv float2
//   lit   (52 bytes): position float3, normal float3, tangent float4, colour RGBA8, uv float2
// Vertex order per point: 2 for a plain point, 2 x (K + 1) for a rounded corner of K
// corner vertices (2 at point 1 of a loop), 2 x (K + 2) for a cap of K cap vertices.
//
// Reads nothing global but which lane form runs (the processor's, unless a test narrows it)
// and allocates only its working block from the calling thread's temporary allocator, so
// line and trail geometry jobs run it on worker threads.

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

struct LineParameters;
struct VertexChannelsInfo;

inline constexpr uint32_t kLineVertexSize = 24;
inline constexpr uint32_t kLineVertexLitSize = 52;
// The most vertices one line may have: their lit vertices stay below 2 GB.
inline constexpr uint32_t kLineMaxVertices = uint32_t(INT32_MAX / kLineVertexLitSize);

// The distances along a line are summed in blocks of this many points from point 0: each
// block's running sums in a fixed tree (each lane adds the lane 1, then 2, 4 and 8 below
// it), then the distance at the block's start added to them. Every lane width adds the
// same floats in the same order, and no chain runs through every point.
inline constexpr int32_t kLineDistanceBlock = 16;

// The working arrays of one line; e points (n + 2 for a loop, else n).
struct LinePoints
{
    float (*points)[4];       // build-space points
    float* segmentLengths;    // length of the segment ending at each point, 0 where none
    float* widthRatios;       // x-y length of that segment / (2 x width multiplier)
    float (*normals)[2];      // unit 2D normal of each point
    float (*cornerOffsets)[2]; // mitre offset of each interior point, per half width
    float* distances = nullptr; // if not null: the sum of the segment lengths up to each point, in blocks
    int32_t count;
    int32_t numCornerVertices;
    int32_t numCapVertices;
    int32_t alignment;
    bool loop;
};

namespace LineBuilder
{
// The channels of the plain and the lit layout, for the draws' vertex declarations.
const VertexChannelsInfo& GetVertexChannels(bool lit);

// Vertices Build writes for the line; 0 for fewer than two points (three for a loop) and
// for a line of more than kLineMaxVertices, which is not built.
uint32_t CountVertices(int32_t pointCount, bool loop, int32_t numCornerVertices, int32_t numCapVertices);

// Writes the whole line at `cursor` (sized by the caller, see CountVertices) and advances
// it; returns the vertex count. `widths` may be null (every factor 1). With `loop` only
// positions 0..n-2 are read: the last position repeats the first.
uint32_t Build(uint8_t*& cursor, const LineParameters& parameters, const Matrix4x4f& buildMatrix, const Matrix4x4f& outputMatrix,
               const Vector3f* positions, const float* widths, int32_t pointCount, bool loop, float depthBias);

// Fills the working arrays (whose count, loop and alignment are set) from the positions;
// returns the total length, never below 1e-6.
float PreparePoints(LinePoints& line, const Matrix4x4f& buildMatrix, const Vector3f* positions, float widthMultiplier);

void WriteVertex(uint8_t*& cursor, const Matrix4x4f& outputMatrix, const Vector3f& position, ColorRGBA32 color, float u, float v);
// `pairVector` gives the tangent: (y, -x, 0) through the output matrix's rotation part.
void WriteVertexLit(uint8_t*& cursor, const Matrix4x4f& outputMatrix, const Vector3f& position, ColorRGBA32 color, float u, float v,
                    const float pairVector[2]);

// The mitre offset of interior point k + 1, per half width, between normals k + 1 and k + 2,
// joint by joint: the lanes' mitres give the same bits.
void PrepareMitre(LinePoints& line, int32_t k);

// The vertices of point i at half width = width / 2 in the plain or lit layout.
void EmitPoint(int32_t index, uint8_t*& cursor, const Matrix4x4f& outputMatrix, const LinePoints& line, float width, float u, ColorRGBA32 color,
               bool lit);
void EmitCorner(int32_t index, uint8_t*& cursor, const Matrix4x4f& outputMatrix, const LinePoints& line, float width, float u, ColorRGBA32 color,
                bool lit);
// side 0 starts the line, 1 ends it.
void EmitCap(int32_t index, int side, uint8_t*& cursor, const Matrix4x4f& outputMatrix, const LinePoints& line, float width, float u,
             ColorRGBA32 color, bool lit);
} // namespace LineBuilder
