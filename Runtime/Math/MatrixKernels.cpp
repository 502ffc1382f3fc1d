// The bulk copy and product of 4x4 matrices. Each result column of the product starts
// as column 0 of the left matrix times the first element of the right matrix's column
// and then takes columns 1, 2 and 3 in by fused multiply-add, in that order. The fused
// operations are spelled out with fmaf, so every machine computes the same bits; on
// x86 a clone compiled for processors with FMA units is picked at load time.

#include <cmath>
#include <cstring>

#include "Runtime/Math/Matrix4x4.h"

// Sanitizer runtimes are not up yet when load-time resolvers run, so sanitizer builds
// take the portable code only.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__) && \
    !defined(__SANITIZE_ADDRESS__)
#define NUVRO_FMA_CLONES __attribute__((target_clones("fma", "default")))
#else
#define NUVRO_FMA_CLONES
#endif

extern "C" void CopyMatrix4x4_NEON(const float* source, float* destination)
{
    for (int column = 0; column < 4; ++column)
        std::memcpy(destination + column * 4, source + column * 4, 16);
}

extern "C" NUVRO_FMA_CLONES void MultiplyMatrices4x4_NEON(const Matrix4x4f* lhs, const Matrix4x4f* rhs, Matrix4x4f* out)
{
    const float* a = lhs->m_Data;
    const float* b = rhs->m_Data;
    float* r = out->m_Data;
    // Row-inner loops over one column of four lets the compiler keep each column in a
    // vector register; the order of the operations is the same either way.
    for (int column = 0; column < 4; ++column)
    {
        const float* bc = b + column * 4;
        float acc[4];
        for (int row = 0; row < 4; ++row)
            acc[row] = a[row] * bc[0];
        for (int row = 0; row < 4; ++row)
            acc[row] = std::fmaf(a[4 + row], bc[1], acc[row]);
        for (int row = 0; row < 4; ++row)
            acc[row] = std::fmaf(a[8 + row], bc[2], acc[row]);
        for (int row = 0; row < 4; ++row)
            acc[row] = std::fmaf(a[12 + row], bc[3], acc[row]);
        for (int row = 0; row < 4; ++row)
            r[column * 4 + row] = acc[row];
    }
}
