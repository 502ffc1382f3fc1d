// The bulk copy and product of 4x4 matrices. Each result column of the product starts
// as column 0 of the left matrix times the first element of the right matrix's column
// and then takes columns 1, 2 and 3 in by fused multiply-add, in that order. The fused
// operations are spelled out with fmaf, so every machine computes the same bits; on
// x86 a clone compiled for processors with FMA units is picked at load time.

#include <cmath>
#include <cstring>

#include "Runtime/Math/FmaClones.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/VertexTransformKernels.h"

extern "C" void CopyMatrix4x4_NEON(const float* source, float* destination)
{
    for (int column = 0; column < 4; ++column)
        std::memcpy(destination + column * 4, source + column * 4, 16);
}

namespace
{
// r = a * b column by column. a is held in locals before anything is stored, and each
// column of b is read whole before its result column is written, so r may be a or b.
NUVRO_KERNEL_INLINE void MultiplyColumnMajor4x4(const float* a, const float* b, float* r)
{
    float left[16];
    for (int i = 0; i < 16; ++i)
        left[i] = a[i];
    for (int column = 0; column < 4; ++column)
    {
        const float bc[4] = {b[column * 4], b[column * 4 + 1], b[column * 4 + 2], b[column * 4 + 3]};
        float acc[4];
        for (int row = 0; row < 4; ++row)
            acc[row] = left[row] * bc[0];
        for (int row = 0; row < 4; ++row)
            acc[row] = std::fmaf(left[4 + row], bc[1], acc[row]);
        for (int row = 0; row < 4; ++row)
            acc[row] = std::fmaf(left[8 + row], bc[2], acc[row]);
        for (int row = 0; row < 4; ++row)
            acc[row] = std::fmaf(left[12 + row], bc[3], acc[row]);
        for (int row = 0; row < 4; ++row)
            r[column * 4 + row] = acc[row];
    }
}
}

extern "C" NUVRO_FMA_CLONES void MultiplyMatrices4x4_NEON(const Matrix4x4f* lhs, const Matrix4x4f* rhs, Matrix4x4f* out)
{
    MultiplyColumnMajor4x4(lhs->m_Data, rhs->m_Data, out->m_Data);
}

extern "C" void TransposeMatrix4x4_NEON(const Matrix4x4f* source, Matrix4x4f* destination)
{
    float copy[16];
    std::memcpy(copy, source->m_Data, sizeof(copy));
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            destination->m_Data[column * 4 + row] = copy[row * 4 + column];
}

extern "C" NUVRO_FMA_CLONES void MultiplyMatrixArray4x4_NEON(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* result,
                                                             size_t count)
{
    for (size_t i = 0; i < count; ++i)
        MultiplyColumnMajor4x4(a[i].m_Data, b[i].m_Data, result[i].m_Data);
}

extern "C" NUVRO_FMA_CLONES void MultiplyMatrixArrayWithBase4x4_NEON(const Matrix4x4f* base, const Matrix4x4f* a,
                                                                     const Matrix4x4f* b, Matrix4x4f* result, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        float baseTimesA[16];
        MultiplyColumnMajor4x4(base->m_Data, a[i].m_Data, baseTimesA);
        MultiplyColumnMajor4x4(baseTimesA, b[i].m_Data, result[i].m_Data);
    }
}
