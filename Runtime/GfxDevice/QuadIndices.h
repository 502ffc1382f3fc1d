#pragma once
// Quads as triangles: each quad (a, b, c, d) becomes (a, b, c) and (a, c, d), the
// winding the quads had. Graphics APIs without a quad primitive draw these instead.

#include <cstddef>
#include <cstdint>

// Triangle indices written for `quadIndexCount` quad indices; a trailing partial quad is dropped.
inline size_t QuadTriangleIndexCount(size_t quadIndexCount)
{
    return quadIndexCount / 4 * 6;
}

// Converts a quad index list; `offset` is added to every index. Returns the indices written.
template <typename Source, typename Destination>
size_t ConvertQuadIndicesToTriangles(const Source* quads, size_t quadIndexCount, Destination* triangles, uint32_t offset = 0)
{
    const size_t quadCount = quadIndexCount / 4;
    for (size_t q = 0; q < quadCount; ++q)
    {
        const Source* quad = quads + q * 4;
        Destination* out = triangles + q * 6;
        out[0] = Destination(quad[0] + offset);
        out[1] = Destination(quad[1] + offset);
        out[2] = Destination(quad[2] + offset);
        out[3] = Destination(quad[0] + offset);
        out[4] = Destination(quad[2] + offset);
        out[5] = Destination(quad[3] + offset);
    }
    return quadCount * 6;
}

// The triangle indices of the unindexed quad list first, first + 1, ... of `vertexCount` vertices.
template <typename Destination>
size_t MakeQuadListTriangleIndices(uint32_t first, size_t vertexCount, Destination* triangles)
{
    const size_t quadCount = vertexCount / 4;
    for (size_t q = 0; q < quadCount; ++q)
    {
        const uint32_t a = first + uint32_t(q * 4);
        Destination* out = triangles + q * 6;
        out[0] = Destination(a);
        out[1] = Destination(a + 1);
        out[2] = Destination(a + 2);
        out[3] = Destination(a);
        out[4] = Destination(a + 2);
        out[5] = Destination(a + 3);
    }
    return quadCount * 6;
}
