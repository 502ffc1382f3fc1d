// The strided and sprite vertex transforms: one template per family, instantiated under
// the exported names. A point starts from column 3 and takes columns 0, 1 and 2 in by
// fused multiply-add; a direction starts as column 0 times x and takes columns 1 and 2
// in the same way.

#include "Runtime/Math/VertexTransformKernels.h"

#include <cmath>
#include <cstring>

#include "Runtime/Math/FmaClones.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
// m is column-major, so m[12 + row] is the translation and each step of 4 moves one column on.
// With a scale of 2 and a translation of 1 on x, p[0] = 3 gives 2 * 3 + 1 = 7. Each fmaf rounds
// once, so changing the order of the steps can change the last bits of the result. out must not
// overlap p, because row 0 is stored before row 1 reads its input.
NUVRO_KERNEL_INLINE void StridedTransformPoint(const float* m, const float* p, float* out)
{
    for (int row = 0; row < 3; ++row)
    {
        float acc = std::fmaf(m[row], p[0], m[12 + row]);
        acc = std::fmaf(m[4 + row], p[1], acc);
        out[row] = std::fmaf(m[8 + row], p[2], acc);
    }
}

// The first term is a plain product because there is no translation to start from; column 3 is
// never read. The same matrix as above takes d[0] = 3 to 6, not 7. As with points, out must not
// overlap d.
NUVRO_KERNEL_INLINE void StridedTransformDirection(const float* m, const float* d, float* out)
{
    for (int row = 0; row < 3; ++row)
    {
        float acc = m[row] * d[0];
        acc = std::fmaf(m[4 + row], d[1], acc);
        out[row] = std::fmaf(m[8 + row], d[2], acc);
    }
}

// Layout and CopiedWords are compile-time values, so each instantiation holds only the steps it
// needs. Only src is tested against the end: copySource must supply as many vertices as the source
// range. stride must be positive, and a range that ends inside a vertex still processes that
// vertex, so 2.5 strides give three.
template <TransformVerticesLayout Layout, int CopiedWords>
NUVRO_KERNEL_INLINE void TransformVerticesStridedLoop(const void* sourceBegin, const void* sourceEnd, const void* copySource,
                                         const Matrix4x4f* matrix, void* destination, int stride)
{
    // XYZNT counts 3 + 3 + 4 = 10 floats; with two copied words outFloats is 12, or 48 bytes per
    // vertex.
    constexpr size_t transformedFloats = Layout == kTransformVerticesXYZ ? 3 : Layout == kTransformVerticesXYZN ? 6 : 10;
    constexpr size_t outFloats = transformedFloats + CopiedWords;
    const float* m = matrix->m_Data;
    const uint8_t* src = static_cast<const uint8_t*>(sourceBegin);
    const uint8_t* end = static_cast<const uint8_t*>(sourceEnd);
    // With CopiedWords at 0 this pointer is never read, so copySource does not matter then.
    [[maybe_unused]] const uint8_t* copy = static_cast<const uint8_t*>(copySource);
    uint8_t* dst = static_cast<uint8_t*>(destination);
    for (; src < end; src += stride, dst += outFloats * 4)
    {
        float in[transformedFloats];
        float out[outFloats];
        // memcpy puts no alignment demand on the source, and only the transformed floats are read,
        // not the whole stride.
        std::memcpy(in, src, sizeof(in));
        StridedTransformPoint(m, in, out);
        if constexpr (Layout != kTransformVerticesXYZ)
            StridedTransformDirection(m, in + 3, out + 3);
        if constexpr (Layout == kTransformVerticesXYZNT)
        {
            StridedTransformDirection(m, in + 6, out + 6);
            out[9] = in[9];
        }
        if constexpr (CopiedWords > 0)
        {
            // The words move as raw bytes, so a packed colour or an integer arrives bit for bit
            // even though out is a float array.
            std::memcpy(out + transformedFloats, copy, CopiedWords * 4);
            copy += stride;
        }
        // The vertex is completed in out first, so the destination gets exactly outFloats * 4
        // bytes and needs no alignment.
        std::memcpy(dst, out, sizeof(out));
    }
}

// Only the position depends on the vertex; the normal, tangent and colour are the same for the
// whole range, and the texture coordinate is passed through.
template <TransformVerticesLayout Layout>
NUVRO_KERNEL_INLINE void TransformSpriteVerticesLoop(const void* sourceBegin, const void* sourceEnd, const Matrix4x4f* matrix,
                                        void* destination, uint32_t color)
{
    constexpr size_t directionFloats = Layout == kTransformVerticesXYZ ? 0 : Layout == kTransformVerticesXYZN ? 3 : 7;
    // Position, directions, one colour word, two texture coordinates: for XYZNT 3 + 7 + 1 + 2 = 13
    // floats, or 52 bytes.
    constexpr size_t outFloats = 3 + directionFloats + 1 + 2;
    const float* m = matrix->m_Data;
    // Depends on the matrix alone, so it is built once before the loop. The order matters: XYZN
    // takes the first three entries and XYZNT all seven.
    float constant[7] = {-m[8], -m[9], -m[10], m[0], m[1], m[2], -1.0f};
    const uint8_t* src = static_cast<const uint8_t*>(sourceBegin);
    const uint8_t* end = static_cast<const uint8_t*>(sourceEnd);
    uint8_t* dst = static_cast<uint8_t*>(destination);
    for (; src < end; src += 20, dst += outFloats * 4)
    {
        float in[5];
        float out[outFloats];
        std::memcpy(in, src, sizeof(in));
        StridedTransformPoint(m, in, out);
        for (size_t i = 0; i < directionFloats; ++i)
            out[3 + i] = constant[i];
        // Copies the bits of the colour; assigning it to a float would convert its value.
        std::memcpy(out + 3 + directionFloats, &color, 4);
        // Indexing from the end puts the texture coordinate in the last two floats for every
        // layout.
        out[outFloats - 2] = in[3];
        out[outFloats - 1] = in[4];
        std::memcpy(dst, out, sizeof(out));
    }
}
}

// The pasted name must match the declaration in the header, and the layout token must also
// complete a kTransformVertices enumerator.
#define NUVRO_DEFINE_STRIDED(layout, k)                                                                                \
    extern "C" NUVRO_FMA_CLONES void s_TransformVertices_Strided_##layout##_##k##_NEON(                              \
        const void* sourceBegin, const void* sourceEnd, const void* copySource, const Matrix4x4f* matrix,            \
        void* destination, int stride)                                                                                 \
    {                                                                                                                  \
        TransformVerticesStridedLoop<kTransformVertices##layout, k>(sourceBegin, sourceEnd, copySource, matrix,     \
                                                                    destination, stride);                              \
    }
#define NUVRO_DEFINE_STRIDED_ROW(layout)                                                                               \
    NUVRO_DEFINE_STRIDED(layout, 0)                                                                                    \
    NUVRO_DEFINE_STRIDED(layout, 1)                                                                                    \
    NUVRO_DEFINE_STRIDED(layout, 2)                                                                                    \
    NUVRO_DEFINE_STRIDED(layout, 3)                                                                                    \
    NUVRO_DEFINE_STRIDED(layout, 4)                                                                                    \
    NUVRO_DEFINE_STRIDED(layout, 5)
// Three rows of six define eighteen functions, which the table below then lists by layout and word
// count.
NUVRO_DEFINE_STRIDED_ROW(XYZ)
NUVRO_DEFINE_STRIDED_ROW(XYZN)
NUVRO_DEFINE_STRIDED_ROW(XYZNT)
#undef NUVRO_DEFINE_STRIDED_ROW
#undef NUVRO_DEFINE_STRIDED

#define NUVRO_STRIDED_ROW(layout)                                                                                      \
    {                                                                                                                  \
        s_TransformVertices_Strided_##layout##_0_NEON, s_TransformVertices_Strided_##layout##_1_NEON,                \
            s_TransformVertices_Strided_##layout##_2_NEON, s_TransformVertices_Strided_##layout##_3_NEON,            \
            s_TransformVertices_Strided_##layout##_4_NEON, s_TransformVertices_Strided_##layout##_5_NEON             \
    }
const TransformVerticesStridedFunction s_TransformVerticesStrided[3][6] = {
    NUVRO_STRIDED_ROW(XYZ),
    NUVRO_STRIDED_ROW(XYZN),
    NUVRO_STRIDED_ROW(XYZNT),
};
#undef NUVRO_STRIDED_ROW

// No direction floats here, so the colour follows the position at byte 12.
extern "C" NUVRO_FMA_CLONES void s_TransformSpriteVertices_XYZ_NEON(const void* sourceBegin, const void* sourceEnd,
                                                                    const Matrix4x4f* matrix, void* destination,
                                                                    uint32_t color)
{
    TransformSpriteVerticesLoop<kTransformVerticesXYZ>(sourceBegin, sourceEnd, matrix, destination, color);
}

// The normal takes bytes 12 to 23, which moves the colour to byte 24.
extern "C" NUVRO_FMA_CLONES void s_TransformSpriteVertices_XYZN_NEON(const void* sourceBegin, const void* sourceEnd,
                                                                     const Matrix4x4f* matrix, void* destination,
                                                                     uint32_t color)
{
    TransformSpriteVerticesLoop<kTransformVerticesXYZN>(sourceBegin, sourceEnd, matrix, destination, color);
}

// Normal and tangent take 28 bytes after the position, which moves the colour to byte 40.
extern "C" NUVRO_FMA_CLONES void s_TransformSpriteVertices_XYZNT_NEON(const void* sourceBegin, const void* sourceEnd,
                                                                      const Matrix4x4f* matrix, void* destination,
                                                                      uint32_t color)
{
    TransformSpriteVerticesLoop<kTransformVerticesXYZNT>(sourceBegin, sourceEnd, matrix, destination, color);
}
