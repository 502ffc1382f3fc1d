// The CPU skinning kernels: one template over the bones per vertex and the vertex layout,
// instantiated under the exported names. Blending, then position, normal and tangent, in
// the order SkinningKernels.h states, with the fused steps spelled out as fmaf.

#include "Runtime/Math/SkinningKernels.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "Runtime/Math/FmaClones.h"

namespace
{
// Passed as a template argument, so the layout is settled at compile time and a kernel holds just
// the transforms its vertices need.
enum SkinLayout
{
    kSkinPosition,         // 12 bytes
    kSkinPositionNormal,   // 24 bytes
    kSkinPositionNormalTangent,  // 40 bytes
    kSkinPositionTangent,  // 28 bytes: tangent at byte 12
};

// The stride of source and destination alike. The last value, 40, also catches a layout not named
// here, so a new one needs its own case.
constexpr size_t SkinVertexSize(SkinLayout layout)
{
    return layout == kSkinPosition ? 12 : layout == kSkinPositionNormal ? 24 : layout == kSkinPositionTangent ? 28 : 40;
}

// One bone stores an index alone; otherwise each bone takes a 4-byte weight and a 4-byte index, so
// 2 * 8 = 16 and 4 * 8 = 32.
constexpr size_t SkinInfluenceSize(int bones)
{
    return bones == 1 ? 4 : bones == 2 ? 16 : 32;
}

// Blends the palette matrices of one influence record into `blended`; one bone returns
// the palette matrix itself.
template <int Bones>
NUVRO_KERNEL_INLINE const float* BlendSkinMatrix(const float* palette, const uint8_t* influence, float* blended)
{
    if constexpr (Bones == 1)
    {
        uint32_t index;
        std::memcpy(&index, influence, 4);
        // A matrix is 16 floats, so index 2 gives palette + 32. `blended` stays unwritten, and
        // callers must use the returned pointer.
        return palette + size_t(index) * 16;
    }
    else
    {
        float weights[Bones];
        uint32_t indices[Bones];
        std::memcpy(weights, influence, sizeof(weights));
        // The indices start after all the weights: at byte 8 for two bones, at byte 16 for four.
        std::memcpy(indices, influence + sizeof(weights), sizeof(indices));
        const float* first = palette + size_t(indices[0]) * 16;
        for (int i = 0; i < 16; ++i)
            blended[i] = first[i] * weights[0];
        // A bone of weight 0 is still read and multiplied, so its index must be in range too, and
        // an infinite element in its matrix turns the sum into NaN.
        for (int bone = 1; bone < Bones; ++bone)
        {
            const float* m = palette + size_t(indices[bone]) * 16;
            for (int i = 0; i < 16; ++i)
                blended[i] = std::fmaf(m[i], weights[bone], blended[i]);
        }
        return blended;
    }
}

// Row `row` of the column-major matrix is m[row], m[4 + row], m[8 + row], with the translation at
// m[12 + row]. `out` must not overlap `p`, since row 0 is stored before row 1 reads its input.
NUVRO_KERNEL_INLINE void SkinTransformPoint(const float* m, const float* p, float* out)
{
    for (int row = 0; row < 3; ++row)
    {
        float acc = m[row] * p[0];
        acc = std::fmaf(m[4 + row], p[1], acc);
        acc = std::fmaf(m[8 + row], p[2], acc);
        out[row] = acc + m[12 + row];
    }
}

// Leaving out m[12 + row] keeps a translation from bending directions. The rest of the matrix
// applies as it stands, so a scale of 2 doubles the length.
NUVRO_KERNEL_INLINE void SkinTransformDirection(const float* m, const float* d, float* out)
{
    for (int row = 0; row < 3; ++row)
    {
        float acc = m[row] * d[0];
        acc = std::fmaf(m[4 + row], d[1], acc);
        out[row] = std::fmaf(m[8 + row], d[2], acc);
    }
}

template <int Bones, SkinLayout Layout>
NUVRO_KERNEL_INLINE void SkinVerticesLoop(const float* palette, const void* source, const void* sourceEnd, const void* influences,
                             void* destination)
{
    constexpr size_t vertexSize = SkinVertexSize(Layout);
    constexpr size_t floats = vertexSize / 4;
    const uint8_t* src = static_cast<const uint8_t*>(source);
    const uint8_t* end = static_cast<const uint8_t*>(sourceEnd);
    const uint8_t* influence = static_cast<const uint8_t*>(influences);
    uint8_t* dst = static_cast<uint8_t*>(destination);
    // The three pointers advance in step, with one influence record per vertex. The range should
    // be a whole number of vertices: the loop tests just the start of each, so 30 bytes of 24-byte
    // vertices would run twice.
    for (; src < end; src += vertexSize, dst += vertexSize, influence += SkinInfluenceSize(Bones))
    {
        float blended[16];
        const float* m = BlendSkinMatrix<Bones>(palette, influence, blended);
        // The whole vertex is copied in before anything is stored, so destination may equal
        // source. `out` starts uninitialised, so the branches below must fill every float of the
        // layout.
        float in[floats];
        float out[floats];
        std::memcpy(in, src, vertexSize);
        SkinTransformPoint(m, in, out);
        if constexpr (Layout == kSkinPositionNormal || Layout == kSkinPositionNormalTangent)
            SkinTransformDirection(m, in + 3, out + 3);
        if constexpr (Layout == kSkinPositionNormalTangent)
        {
            SkinTransformDirection(m, in + 6, out + 6);
            out[9] = in[9];
        }
        // Without a normal the tangent moves up to floats 3..5 and its w to float 6.
        if constexpr (Layout == kSkinPositionTangent)
        {
            SkinTransformDirection(m, in + 3, out + 3);
            out[6] = in[6];
        }
        std::memcpy(dst, out, vertexSize);
    }
}
}

// Nothing ties the name to the bone count and layout given here; a mismatched line would compile
// and walk the arrays with the wrong strides.
#define NUVRO_DEFINE_SKIN_KERNEL(name, bones, layout)                                                                  \
    extern "C" NUVRO_FMA_CLONES void name(const float* palette, const void* source, const void* sourceEnd,           \
                                          const void* influences, void* destination)                                \
    {                                                                                                                  \
        SkinVerticesLoop<bones, layout>(palette, source, sourceEnd, influences, destination);                         \
    }

NUVRO_DEFINE_SKIN_KERNEL(s_SkinVertices_NEON, 1, kSkinPositionNormal)
NUVRO_DEFINE_SKIN_KERNEL(s_SkinVertices_NoNormals_NEON, 1, kSkinPosition)
NUVRO_DEFINE_SKIN_KERNEL(s_SkinVertices_Tangents_NEON, 1, kSkinPositionNormalTangent)
NUVRO_DEFINE_SKIN_KERNEL(s_SkinVertices2Bones_NEON, 2, kSkinPositionNormal)
NUVRO_DEFINE_SKIN_KERNEL(s_SkinVertices2Bones_NoNormals_NEON, 2, kSkinPosition)
NUVRO_DEFINE_SKIN_KERNEL(s_SkinVertices2Bones_Tangents_NEON, 2, kSkinPositionNormalTangent)
NUVRO_DEFINE_SKIN_KERNEL(s_SkinVertices4Bones_NEON, 4, kSkinPositionNormal)
NUVRO_DEFINE_SKIN_KERNEL(s_SkinVertices4Bones_NoNormals_NEON, 4, kSkinPosition)
NUVRO_DEFINE_SKIN_KERNEL(s_SkinVertices4Bones_Tangents_NEON, 4, kSkinPositionNormalTangent)
#undef NUVRO_DEFINE_SKIN_KERNEL

NUVRO_FMA_CLONES void SkinVerticesTangentsNoNormals(const float* palette, const void* source, const void* sourceEnd,
                                                    const void* influences, void* destination, int bonesPerVertex)
{
    // The bone count is known only at run time but the loop takes it as a template argument, so
    // each supported count gets its own instance.
    switch (bonesPerVertex)
    {
    case 1: SkinVerticesLoop<1, kSkinPositionTangent>(palette, source, sourceEnd, influences, destination); break;
    case 2: SkinVerticesLoop<2, kSkinPositionTangent>(palette, source, sourceEnd, influences, destination); break;
    case 4: SkinVerticesLoop<4, kSkinPositionTangent>(palette, source, sourceEnd, influences, destination); break;
    default: break;
    }
}
