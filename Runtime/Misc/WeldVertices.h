#pragma once
// Merging of vertices that share a position, for collision meshes: positions (and
// optional per-vertex attribute records) are compacted in place and the triangle
// indices rewritten to the surviving vertices.

#include <cstdint>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

// One per-vertex attribute record: four floats compared with a tolerance of 1e-6 and
// four integers compared exactly.
struct WeldVertexAttribute
{
    float values[4];
    int32_t integers[4];
};

// True when at least one vertex was merged. The remap always gets one entry per input
// vertex: the surviving vertex that replaces it. Without a merge the positions,
// attributes and indices are left as they were. An index outside the vertices, or an
// attribute array of another length than the positions, is refused with an error and
// nothing is changed (the remap is then the identity).
bool WeldVertices(dynamic_array<Vector3f>& positions, dynamic_array<WeldVertexAttribute>& attributes, dynamic_array<uint32_t>& indices,
                  dynamic_array<int32_t>& remap);
bool WeldVertexPositions(dynamic_array<Vector3f>& positions, dynamic_array<uint32_t>& indices, dynamic_array<int32_t>& remap);

// The bucket hash of a position: its float bits combined as x + 11y - 17z (wrapping),
// kept to 31 bits and folded by the shifts 12 and 22.
inline uint32_t WeldPositionHash(const Vector3f& position)
{
    uint32_t x, y, z;
    __builtin_memcpy(&x, &position.x, 4);
    __builtin_memcpy(&y, &position.y, 4);
    __builtin_memcpy(&z, &position.z, 4);
    const uint32_t e = (x + 11u * y - 17u * z) & 0x7fffffffu;
    return (e >> 12) ^ e ^ (e >> 22);
}
