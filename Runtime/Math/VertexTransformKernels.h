#pragma once
// Vertex streams transformed by one 4x4 matrix, and products of matrix arrays. Matrices
// are column-major (Matrix4x4f). A point takes columns 0-2 scaled by x, y, z plus column
// 3; a direction takes columns 0-2 only; the fourth component is never stored.
//
// Strided source vertex: position (3 floats), then for XYZN a normal at byte 12 and for
// XYZNT a tangent (4 floats) at byte 24; vertices are `stride` bytes apart. k further
// 32-bit words (k = 0..5, the digit in the name) are read through `copySource`, which
// advances by the same stride. Destination, tightly packed: position, normal (XYZN,
// XYZNT), tangent with its w unchanged (XYZNT), then the k words: 12, 24 or 40 bytes
// plus 4k per vertex.
//
// Sprite source vertex: 20 bytes, position then texture coordinate. Destination:
// position, normal = -(column 2) for XYZN and XYZNT, tangent = (column 0, -1) for XYZNT,
// the colour word, the texture coordinate: 24, 36 or 52 bytes.
//
// An empty range (begin == end) writes nothing. No routine writes past the last vertex
// or matrix it processes; normals and tangents are not renormalised.

#include <cstddef>
#include <cstdint>

class Matrix4x4f;

extern "C"
{
using TransformVerticesStridedFunction = void (*)(const void* sourceBegin, const void* sourceEnd, const void* copySource,
                                                  const Matrix4x4f* matrix, void* destination, int stride);

#define NUVRO_DECLARE_STRIDED(layout, k)                                                                               \
    void s_TransformVertices_Strided_##layout##_##k##_NEON(const void* sourceBegin, const void* sourceEnd,          \
                                                           const void* copySource, const Matrix4x4f* matrix,        \
                                                           void* destination, int stride);
#define NUVRO_DECLARE_STRIDED_ROW(layout)                                                                              \
    NUVRO_DECLARE_STRIDED(layout, 0)                                                                                   \
    NUVRO_DECLARE_STRIDED(layout, 1)                                                                                   \
    NUVRO_DECLARE_STRIDED(layout, 2)                                                                                   \
    NUVRO_DECLARE_STRIDED(layout, 3)                                                                                   \
    NUVRO_DECLARE_STRIDED(layout, 4)                                                                                   \
    NUVRO_DECLARE_STRIDED(layout, 5)
NUVRO_DECLARE_STRIDED_ROW(XYZ)
NUVRO_DECLARE_STRIDED_ROW(XYZN)
NUVRO_DECLARE_STRIDED_ROW(XYZNT)
#undef NUVRO_DECLARE_STRIDED_ROW
#undef NUVRO_DECLARE_STRIDED

void s_TransformSpriteVertices_XYZ_NEON(const void* sourceBegin, const void* sourceEnd, const Matrix4x4f* matrix,
                                        void* destination, uint32_t color);
void s_TransformSpriteVertices_XYZN_NEON(const void* sourceBegin, const void* sourceEnd, const Matrix4x4f* matrix,
                                         void* destination, uint32_t color);
void s_TransformSpriteVertices_XYZNT_NEON(const void* sourceBegin, const void* sourceEnd, const Matrix4x4f* matrix,
                                          void* destination, uint32_t color);

// destination = transpose(source); the two may be the same matrix.
void TransposeMatrix4x4_NEON(const Matrix4x4f* source, Matrix4x4f* destination);
// result[i] = a[i] * b[i], in index order.
void MultiplyMatrixArray4x4_NEON(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* result, size_t count);
// result[i] = (base * a[i]) * b[i], in index order.
void MultiplyMatrixArrayWithBase4x4_NEON(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b,
                                         Matrix4x4f* result, size_t count);
}

enum TransformVerticesLayout
{
    kTransformVerticesXYZ = 0,
    kTransformVerticesXYZN = 1,
    kTransformVerticesXYZNT = 2,
};

// Rows: the three layouts above; columns: the number of copied words, 0 to 5.
extern const TransformVerticesStridedFunction s_TransformVerticesStrided[3][6];
