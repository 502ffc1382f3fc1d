#pragma once

// What the light-culling files share of their lane code: whether the eight-lane forms are
// compiled and the attribute they carry, the corner order of a point light's cube (which
// the batch rectangles must list as the single-light path does), and the transpose of
// eight four-float rows into four eight-lane columns.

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
// Eight vectors of four floats, rows[k] for lane k, as four vectors of eight: lane k of
// result c is element c of rows[k].
NUVRO_LIGHT_CULLING_WIDE inline void TransposeEight(const __m128 rows[8], __m256 result[4])
{
    __m256 s[4];
    for (int k = 0; k < 4; ++k)
        s[k] = _mm256_insertf128_ps(_mm256_castps128_ps256(rows[k]), rows[k + 4], 1);
    const __m256 xy01 = _mm256_unpacklo_ps(s[0], s[1]), zw01 = _mm256_unpackhi_ps(s[0], s[1]);
    const __m256 xy23 = _mm256_unpacklo_ps(s[2], s[3]), zw23 = _mm256_unpackhi_ps(s[2], s[3]);
    result[0] = _mm256_shuffle_ps(xy01, xy23, 0x44);
    result[1] = _mm256_shuffle_ps(xy01, xy23, 0xEE);
    result[2] = _mm256_shuffle_ps(zw01, zw23, 0x44);
    result[3] = _mm256_shuffle_ps(zw01, zw23, 0xEE);
}
#endif
} // namespace LightCullingLanes
