#pragma once

// What the light-culling files share of their lane code: whether the eight-lane forms are
// compiled and the attribute they carry, the corner order of a point light's cube (which
// the batch rectangles must list as the single-light path does), and the transpose of
// eight four-float rows into four eight-lane columns and back.

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
#define NUVRO_LIGHT_CULLING_AVX2 1
#include <immintrin.h>
#define NUVRO_LIGHT_CULLING_WIDE __attribute__((target("avx2")))
#else
#define NUVRO_LIGHT_CULLING_AVX2 0
#endif

namespace LightCullingLanes
{
// Corner k of a point light's cube takes the low (0) or high (1) value of x, y and z.
inline constexpr int kCubeCornerOrder[8][3] = {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}};

#if NUVRO_LIGHT_CULLING_AVX2
// The 4x4 transpose within each 128-bit half: element c of half h of out[r] is element r of
// half h of in[c].
NUVRO_LIGHT_CULLING_WIDE inline void TransposeHalves(const __m256 in[4], __m256 out[4])
{
    const __m256 low01 = _mm256_unpacklo_ps(in[0], in[1]), high01 = _mm256_unpackhi_ps(in[0], in[1]);
    const __m256 low23 = _mm256_unpacklo_ps(in[2], in[3]), high23 = _mm256_unpackhi_ps(in[2], in[3]);
    out[0] = _mm256_shuffle_ps(low01, low23, 0x44);
    out[1] = _mm256_shuffle_ps(low01, low23, 0xEE);
    out[2] = _mm256_shuffle_ps(high01, high23, 0x44);
    out[3] = _mm256_shuffle_ps(high01, high23, 0xEE);
}

// Eight vectors of four floats, rows[k] for lane k, as four vectors of eight: lane k of
// result c is element c of rows[k].
NUVRO_LIGHT_CULLING_WIDE inline void TransposeEight(const __m128 rows[8], __m256 result[4])
{
    __m256 s[4];
    for (int k = 0; k < 4; ++k)
        s[k] = _mm256_insertf128_ps(_mm256_castps128_ps256(rows[k]), rows[k + 4], 1);
    TransposeHalves(s, result);
}

// The inverse: four vectors of eight lanes as eight rows of four, rows[k] holding lane k of
// each column in order.
NUVRO_LIGHT_CULLING_WIDE inline void UntransposeEight(const __m256 columns[4], __m128 rows[8])
{
    __m256 halves[4];
    TransposeHalves(columns, halves);
    for (int k = 0; k < 4; ++k)
    {
        rows[k] = _mm256_castps256_ps128(halves[k]);
        rows[k + 4] = _mm256_extractf128_ps(halves[k], 1);
    }
}
#endif
} // namespace LightCullingLanes
