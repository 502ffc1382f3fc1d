#pragma once
// Inside the kit: what cooking makes of points and triangles, and the byte format it is
// kept in. Cooked bytes, little-endian:
//   convex mesh:   "NCVX", u32 format 1, u32 vertex count V (4..255), u32 polygon count
//                  P (4..256), u32 polygon index count I, V × 3 f32 positions, P × u8
//                  polygon sizes (each at least 3, together I), I × u8 vertex indices (< V)
//   triangle mesh: "NTRI", u32 format 1, u32 vertex count V (3..2^24), u32 triangle count
//                  T (1..2^21 - 1), V × 3 f32 positions, T × 3 u32 vertex indices (< V)
// Positions are finite and of magnitude below 1e18; a triangle mesh has at least one
// triangle of some area. Readers check all of it against the bytes really there.

#include <cstdint>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"

namespace PhysicsKit
{
namespace Cooked
{
constexpr uint32_t kMaxHullVertices = 255;
constexpr uint32_t kMaxHullPolygons = 256;
constexpr uint32_t kMaxMeshVertices = 1u << 24;
// The library's bounding-volume tree numbers triangles in 21 bits.
constexpr uint32_t kMaxMeshTriangles = (1u << 21) - 1;

struct ConvexData
{
    std::vector<Vec3> vertices;
    // Each polygon's vertex count, then all polygons' vertex indices in turn.
    std::vector<uint8_t> polygonSizes;
    std::vector<uint8_t> polygonIndices;
};

struct TriangleData
{
    std::vector<Vec3> vertices;
    std::vector<uint32_t> indices;
};

// The hull of the points, simplified to the vertex limit and the polygon limit.
ConvexCookingResult BuildHull(const ConvexMeshDesc& desc, ConvexData& hull);
// The triangles as given (wound the other way with kMeshFlipNormals), without the
// degenerate ones when cleaning; false (and a report) for a description that is not valid
// or that leaves no triangle of any area.
bool BuildTriangles(const TriangleMeshDesc& desc, bool clean, TriangleData& mesh);

bool Write(const ConvexData& hull, OutputStream& stream);
bool Write(const TriangleData& mesh, OutputStream& stream);
// False (and a report) for bytes that do not hold a whole, consistent mesh of the kind.
bool Read(InputData& stream, ConvexData& hull);
bool Read(InputData& stream, TriangleData& mesh);

// Whether a triangle's corners span some area.
bool HasArea(const Vec3& a, const Vec3& b, const Vec3& c);
} // namespace Cooked
} // namespace PhysicsKit
