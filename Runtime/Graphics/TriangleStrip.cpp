/*
 * Turns strips into triangle lists in two passes, counting and then writing. Both passes use the
 * same degeneracy test, so the count gives the exact room the writer needs. The exported functions
 * only choose the 16- or 32-bit input type, and the output is 32-bit either way.
 */
#include "Runtime/Graphics/TriangleStrip.h"

namespace
{
template<typename T>
inline bool IsDegenerate(const T* s) { return s[0] == s[1] || s[1] == s[2] || s[0] == s[2]; }

template<typename T>
size_t CountTriangles(const T* indices, size_t count)
{
    size_t triangles = 0;
    // Written as j + 2 < count because count is unsigned: count - 2 would wrap for 0 or 1 indices,
    // while this form runs no iterations.
    for (size_t j = 0; j + 2 < count; ++j)
        triangles += IsDegenerate(indices + j) ? 0 : 1;
    return triangles;
}

template<typename T>
void WriteTriangles(const T* s, size_t count, uint32_t* out)
{
    for (size_t j = 0; j + 2 < count; ++j)
    {
        if (IsDegenerate(s + j))
            continue;
        // Parity comes from the strip position j, not from the triangles written. The strip
        // 0,1,2,3 gives 0,1,2 and then 2,1,3.
        const bool odd = (j & 1) != 0;
        *out++ = odd ? s[j + 1] : s[j];
        *out++ = odd ? s[j] : s[j + 1];
        *out++ = s[j + 2];
    }
}

template<typename T>
void Append(const T* indices, size_t count, dynamic_array<uint32_t>& output)
{
    const size_t triangles = CountTriangles(indices, count);
    if (triangles == 0)
        return;
    const size_t start = output.size();
    output.resize_uninitialized(start + triangles * 3, false);
    // The pointer is taken after the resize, which may move the storage.
    WriteTriangles(indices, count, output.data() + start);
}
}

size_t CountStripTriangles16(const uint16_t* indices, size_t count) { return CountTriangles(indices, count); }
size_t CountStripTriangles32(const uint32_t* indices, size_t count) { return CountTriangles(indices, count); }
void StripToTriangles16(const uint16_t* indices, size_t count, uint32_t* output) { WriteTriangles(indices, count, output); }
void StripToTriangles32(const uint32_t* indices, size_t count, uint32_t* output) { WriteTriangles(indices, count, output); }
void AppendStripTriangles16(const uint16_t* indices, size_t count, dynamic_array<uint32_t>& output) { Append(indices, count, output); }
void AppendStripTriangles32(const uint32_t* indices, size_t count, dynamic_array<uint32_t>& output) { Append(indices, count, output); }
