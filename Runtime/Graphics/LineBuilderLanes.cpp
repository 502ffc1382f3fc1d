#include "Runtime/Graphics/LineBuilderLanes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "Runtime/Graphics/LineBuilder.h"
#include "Runtime/Graphics/LineParameters.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Math/EightLanes.h"
#include "Runtime/Math/FourLanes.h"
#include "Runtime/Math/SixteenLanes.h"

// The wide forms are compiled through g++'s target pragmas, so clang builds the portable one.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define NUVRO_LINE_WIDE_LANES 1
#include <immintrin.h>
#else
#define NUVRO_LINE_WIDE_LANES 0
#endif

namespace
{
// Whether MultiplyPoint3 by m is the identity's: its first three columns and translation hold
// exactly the identity's bits (ones, and zeros of positive sign).
bool IsIdentityPointTransform(const Matrix4x4f& matrix)
{
    static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            if (std::memcmp(&matrix.m_Data[4 * column + row], &kIdentity[4 * column + row], sizeof(float)) != 0)
                return false;
    return true;
}

// The portable form: four lanes.
namespace PortableLines
{
using Lanes = FourLanes::Lanes4;
using FourLanes::SquareRoot;

[[gnu::always_inline]] inline Lanes MaxLanes(Lanes x, Lanes bound)
{
    return FourLanes::Max4(x, bound);
}

[[gnu::always_inline]] inline Lanes MinLanes(Lanes x, Lanes bound)
{
    return FourLanes::Min4(x, bound);
}

// Whether x >= bound in every lane (NaN is not).
[[gnu::always_inline]] inline bool EveryLaneAtLeast(Lanes x, float bound)
{
    const FourLanes::Bits4 mask = x >= bound;
    return (mask[0] & mask[1] & mask[2] & mask[3]) != 0;
}

// Whether bound <= x < infinity in every lane (NaN is not).
[[gnu::always_inline]] inline bool EveryLaneFiniteAtLeast(Lanes x, float bound)
{
    const FourLanes::Bits4 mask = (x >= bound) & (x < __builtin_inff());
    return (mask[0] & mask[1] & mask[2] & mask[3]) != 0;
}

// Bit k set where lane k of the mask is.
[[gnu::always_inline]] inline uint32_t LaneBits(FourLanes::Bits4 mask)
{
    return FourLanes::LaneBits4(mask);
}

// a's lanes from the second on, then b's first.
[[gnu::always_inline]] inline Lanes DownOneLane(Lanes a, Lanes b)
{
    return __builtin_shufflevector(a, b, 1, 2, 3, 4);
}

// The first `count` floats from `from`, 0 in the other lanes; nothing past them is read.
[[gnu::always_inline]] inline Lanes LoadFirstLanes(const float* from, int32_t count)
{
    Lanes lanes = {};
    for (int k = 0; k < count; ++k)
        lanes[k] = from[k];
    return lanes;
}

// The first `count` lanes stored at `to`; nothing past them is written.
[[gnu::always_inline]] inline void StoreFirstLanes(float* to, Lanes lanes, int32_t count)
{
    for (int k = 0; k < count; ++k)
        to[k] = lanes[k];
}

#include "Runtime/Graphics/LineBuilderLaneKernels.inl"
} // namespace PortableLines

#if NUVRO_LINE_WIDE_LANES
#pragma GCC push_options
#pragma GCC target("avx2")
namespace EightLaneLines
{
using Lanes = float __attribute__((vector_size(32)));

[[gnu::always_inline]] inline Lanes SquareRoot(Lanes v)
{
    return Lanes(_mm256_sqrt_ps(__m256(v)));
}

// The processor's maximum and minimum: x only where x > bound (x < bound), else bound, NaN
// and zeros of either sign included, in one instruction instead of a comparison and a blend.
[[gnu::always_inline]] inline Lanes MaxLanes(Lanes x, Lanes bound)
{
    return Lanes(_mm256_max_ps(__m256(x), __m256(bound)));
}

[[gnu::always_inline]] inline Lanes MinLanes(Lanes x, Lanes bound)
{
    return Lanes(_mm256_min_ps(__m256(x), __m256(bound)));
}

using Indices = int32_t __attribute__((vector_size(32)));

// Whether x >= bound in every lane (NaN is not), by a comparison straight into the sign bits
// it tests.
[[gnu::always_inline]] inline bool EveryLaneAtLeast(Lanes x, float bound)
{
    return _mm256_movemask_ps(_mm256_cmp_ps(__m256(x), _mm256_set1_ps(bound), _CMP_GE_OQ)) == 0xFF;
}

// Whether bound <= x < infinity in every lane (NaN is not).
[[gnu::always_inline]] inline bool EveryLaneFiniteAtLeast(Lanes x, float bound)
{
    const __m256 atLeast = _mm256_cmp_ps(__m256(x), _mm256_set1_ps(bound), _CMP_GE_OQ);
    const __m256 finite = _mm256_cmp_ps(__m256(x), _mm256_set1_ps(__builtin_inff()), _CMP_LT_OQ);
    return _mm256_movemask_ps(_mm256_and_ps(atLeast, finite)) == 0xFF;
}

// Bit k set where lane k of the mask is.
[[gnu::always_inline]] inline uint32_t LaneBits(Indices mask)
{
    return uint32_t(_mm256_movemask_ps(__m256(mask)));
}

// a's lanes from the second on, then b's first.
[[gnu::always_inline]] inline Lanes DownOneLane(Lanes a, Lanes b)
{
    return __builtin_shufflevector(a, b, 1, 2, 3, 4, 5, 6, 7, 8);
}

// The first `count` floats from `from`, 0 in the other lanes; nothing past them is read.
[[gnu::always_inline]] inline Lanes LoadFirstLanes(const float* from, int32_t count)
{
    const Indices lane = {0, 1, 2, 3, 4, 5, 6, 7};
    const Indices mask = lane < count;
    return Lanes(_mm256_maskload_ps(from, __m256i(mask)));
}

// The first `count` lanes stored at `to`; nothing past them is written.
[[gnu::always_inline]] inline void StoreFirstLanes(float* to, Lanes lanes, int32_t count)
{
    const Indices lane = {0, 1, 2, 3, 4, 5, 6, 7};
    const Indices mask = lane < count;
    _mm256_maskstore_ps(to, __m256i(mask), __m256(lanes));
}

// The even (or odd) floats of a, then those of b: in each half the two vectors' even floats
// side by side (one shuffle inside the halves), then the middle quarters swapped.
template<bool Odd>
[[gnu::always_inline]] inline Lanes EvenOrOddLanes(Lanes a, Lanes b)
{
    const __m256 halves = _mm256_shuffle_ps(__m256(a), __m256(b), Odd ? 0xDD : 0x88);
    return Lanes(_mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(halves), 0xD8)));
}

// Eight points of three floats each, a holding floats 0-7, b 8-15 and c 16-23, split into
// their x, y and z: each half of the three vectors put together holds four whole points
// (points 0-3 in the low halves, 4-7 in the high ones), whose components shuffles inside the
// halves then gather, instead of permutes across the vector and blends.
[[gnu::always_inline]] inline void ComponentsOfThree(Lanes a, Lanes b, Lanes c, Lanes& x, Lanes& y, Lanes& z)
{
    const __m256 p03 = _mm256_blend_ps(__m256(a), __m256(b), 0xF0);            // x0 y0 z0 x1 | x4 y4 z4 x5
    const __m256 p14 = _mm256_permute2f128_ps(__m256(a), __m256(c), 0x21);      // y1 z1 x2 y2 | y5 z5 x6 y6
    const __m256 p25 = _mm256_blend_ps(__m256(b), __m256(c), 0xF0);            // z2 x3 y3 z3 | z6 x7 y7 z7
    const __m256 xy = _mm256_shuffle_ps(p14, p25, _MM_SHUFFLE(2, 1, 3, 2));    // x2 y2 x3 y3
    const __m256 yz = _mm256_shuffle_ps(p03, p14, _MM_SHUFFLE(1, 0, 2, 1));    // y0 z0 y1 z1
    x = Lanes(_mm256_shuffle_ps(p03, xy, _MM_SHUFFLE(2, 0, 3, 0)));
    y = Lanes(_mm256_shuffle_ps(yz, xy, _MM_SHUFFLE(3, 1, 2, 0)));
    z = Lanes(_mm256_shuffle_ps(yz, p25, _MM_SHUFFLE(3, 0, 3, 1)));
}

// The quads (a[k], b[k], c[k], d[k]) of the eight lanes in lane order: each half's 4 x 4
// transpose by shuffles inside the halves gives the quads of lanes k and k + 4 in one
// vector, which whole-half moves then put in order.
[[gnu::always_inline]] inline void InterleaveQuadsByHalves(Lanes a, Lanes b, Lanes c, Lanes d, Lanes quads[4])
{
    const __m256 ab0 = _mm256_unpacklo_ps(__m256(a), __m256(b)), ab1 = _mm256_unpackhi_ps(__m256(a), __m256(b));
    const __m256 cd0 = _mm256_unpacklo_ps(__m256(c), __m256(d)), cd1 = _mm256_unpackhi_ps(__m256(c), __m256(d));
    const __m256 q04 = _mm256_shuffle_ps(ab0, cd0, _MM_SHUFFLE(1, 0, 1, 0)), q15 = _mm256_shuffle_ps(ab0, cd0, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 q26 = _mm256_shuffle_ps(ab1, cd1, _MM_SHUFFLE(1, 0, 1, 0)), q37 = _mm256_shuffle_ps(ab1, cd1, _MM_SHUFFLE(3, 2, 3, 2));
    quads[0] = Lanes(_mm256_permute2f128_ps(q04, q15, 0x20));
    quads[1] = Lanes(_mm256_permute2f128_ps(q26, q37, 0x20));
    quads[2] = Lanes(_mm256_permute2f128_ps(q04, q15, 0x31));
    quads[3] = Lanes(_mm256_permute2f128_ps(q26, q37, 0x31));
}

#define NUVRO_LINE_QUADS_IN_HALVES
#define NUVRO_LINE_EVEN_ODD_IN_LANES
#define NUVRO_LINE_THREES_IN_LANES
#include "Runtime/Graphics/LineBuilderLaneKernels.inl"
#undef NUVRO_LINE_THREES_IN_LANES
#undef NUVRO_LINE_QUADS_IN_HALVES
#undef NUVRO_LINE_EVEN_ODD_IN_LANES
} // namespace EightLaneLines
#pragma GCC pop_options

#pragma GCC push_options
#pragma GCC target("avx512f")
namespace SixteenLaneLines
{
using Lanes = float __attribute__((vector_size(64)));

[[gnu::always_inline]] inline Lanes SquareRoot(Lanes v)
{
    // The masked form with every lane set: the plain one reads an undefined vector.
    return Lanes(_mm512_mask_sqrt_ps(__m512(v), __mmask16(0xFFFF), __m512(v)));
}

// As in the eight-lane form; the masked forms with every lane set, as for the square root.
[[gnu::always_inline]] inline Lanes MaxLanes(Lanes x, Lanes bound)
{
    return Lanes(_mm512_mask_max_ps(__m512(x), __mmask16(0xFFFF), __m512(x), __m512(bound)));
}

[[gnu::always_inline]] inline Lanes MinLanes(Lanes x, Lanes bound)
{
    return Lanes(_mm512_mask_min_ps(__m512(x), __mmask16(0xFFFF), __m512(x), __m512(bound)));
}

// Whether x >= bound in every lane (NaN is not), by a comparison straight into a mask
// register, not a vector comparison whose mask is turned into a vector and tested back.
[[gnu::always_inline]] inline bool EveryLaneAtLeast(Lanes x, float bound)
{
    return _mm512_cmp_ps_mask(__m512(x), _mm512_set1_ps(bound), _CMP_GE_OQ) == 0xFFFF;
}

// Whether bound <= x < infinity in every lane (NaN is not), for x of +0 or more or NaN: the
// bits of such floats are in the order of their values, so one unsigned comparison of the
// bits less the bound's takes the whole range, by integer operations that leave the
// floating-point pipes to the arithmetic. A NaN's bits lie outside the range whatever its sign.
[[gnu::always_inline]] inline bool EveryLaneFiniteAtLeast(Lanes x, float bound)
{
    const __m512i low = _mm512_set1_epi32(__builtin_bit_cast(int32_t, bound));
    const __m512i span = _mm512_set1_epi32(int32_t(0x7F800000u - uint32_t(__builtin_bit_cast(int32_t, bound))));
    return _mm512_cmp_epu32_mask(_mm512_sub_epi32(__m512i(x), low), span, _MM_CMPINT_LT) == 0xFFFF;
}

// Bit k set where lane k of the mask is.
[[gnu::always_inline]] inline uint32_t LaneBits(int32_t __attribute__((vector_size(64))) mask)
{
    return _mm512_test_epi32_mask(__m512i(mask), __m512i(mask));
}

// a's lanes from the second on, then b's first, by an alignment of the two, which this
// processor runs at twice the rate of the two-vector permute the compiler picks for that
// pattern; the masked form with every lane set, as for the square root.
[[gnu::always_inline]] inline Lanes DownOneLane(Lanes a, Lanes b)
{
    return Lanes(_mm512_mask_alignr_epi32(__m512i(a), __mmask16(0xFFFF), __m512i(b), __m512i(a), 1));
}

// The first `count` floats from `from`, 0 in the other lanes; nothing past them is read.
[[gnu::always_inline]] inline Lanes LoadFirstLanes(const float* from, int32_t count)
{
    const __mmask16 mask = __mmask16((1u << count) - 1u);
    return Lanes(_mm512_maskz_loadu_ps(mask, from));
}

// The first `count` lanes stored at `to`; nothing past them is written.
[[gnu::always_inline]] inline void StoreFirstLanes(float* to, Lanes lanes, int32_t count)
{
    const __mmask16 mask = __mmask16((1u << count) - 1u);
    _mm512_mask_storeu_ps(to, mask, __m512(lanes));
}

#include "Runtime/Graphics/LineBuilderLaneKernels.inl"
} // namespace SixteenLaneLines
#pragma GCC pop_options

LaneWidthSwitches s_LineLanes;
#endif
} // namespace

int LineBuilderLanes::LaneCount()
{
#if NUVRO_LINE_WIDE_LANES
    if (s_LineLanes.UseSixteenLanes())
        return SixteenLaneLines::kLanes;
    if (s_LineLanes.UseEightLanes())
        return EightLaneLines::kLanes;
#endif
    return PortableLines::kLanes;
}

int32_t LineBuilderLanes::TransformPoints(LinePoints& line, const Matrix4x4f& build, const Vector3f* positions, int32_t count, int32_t toFirst)
{
#if NUVRO_LINE_WIDE_LANES
    if (s_LineLanes.UseSixteenLanes())
        return SixteenLaneLines::TransformPointsInLanes(line, build, positions, count, toFirst);
    if (s_LineLanes.UseEightLanes())
        return EightLaneLines::TransformPointsInLanes(line, build, positions, count, toFirst);
#endif
    return PortableLines::TransformPointsInLanes(line, build, positions, count, toFirst);
}

bool LineBuilderLanes::TransformAndPreparePoints(LinePoints& line, const Matrix4x4f& build, const Vector3f* positions, int32_t count,
                                                 float widthMultiplier, float remembered[3], int32_t& transformed, int32_t& prepared)
{
#if NUVRO_LINE_WIDE_LANES
    if (s_LineLanes.UseSixteenLanes())
        return SixteenLaneLines::TransformAndPreparePointsInLanes(line, build, positions, count, widthMultiplier, remembered, transformed, prepared);
    if (s_LineLanes.UseEightLanes())
        return EightLaneLines::TransformAndPreparePointsInLanes(line, build, positions, count, widthMultiplier, remembered, transformed, prepared);
#endif
    return PortableLines::TransformAndPreparePointsInLanes(line, build, positions, count, widthMultiplier, remembered, transformed, prepared);
}

int32_t LineBuilderLanes::PreparePoints(LinePoints& line, int32_t i, int32_t end, float widthMultiplier, float remembered[3])
{
#if NUVRO_LINE_WIDE_LANES
    if (s_LineLanes.UseSixteenLanes())
        return SixteenLaneLines::PreparePointsInLanes(line, i, end, widthMultiplier, remembered);
    if (s_LineLanes.UseEightLanes())
        return EightLaneLines::PreparePointsInLanes(line, i, end, widthMultiplier, remembered);
#endif
    return PortableLines::PreparePointsInLanes(line, i, end, widthMultiplier, remembered);
}

float LineBuilderLanes::SumDistances(const float* lengths, float* distances, int32_t count)
{
#if NUVRO_LINE_WIDE_LANES
    if (s_LineLanes.UseSixteenLanes())
        return SixteenLaneLines::SumDistancesInLanes(lengths, distances, count);
    if (s_LineLanes.UseEightLanes())
        return EightLaneLines::SumDistancesInLanes(lengths, distances, count);
#endif
    return PortableLines::SumDistancesInLanes(lengths, distances, count);
}

int32_t LineBuilderLanes::PrepareMitres(LinePoints& line, int32_t first, int32_t end)
{
#if NUVRO_LINE_WIDE_LANES
    if (s_LineLanes.UseSixteenLanes())
        return SixteenLaneLines::PrepareMitresInLanes(line, first, end);
    if (s_LineLanes.UseEightLanes())
        return EightLaneLines::PrepareMitresInLanes(line, first, end);
#endif
    return PortableLines::PrepareMitresInLanes(line, first, end);
}

int32_t LineBuilderLanes::PreparePointsInFours(LinePoints& line, int32_t i, int32_t end, float widthMultiplier, float remembered[3])
{
    return PortableLines::PreparePointsInLanes(line, i, end, widthMultiplier, remembered);
}

int32_t LineBuilderLanes::PrepareMitresInFours(LinePoints& line, int32_t first, int32_t end)
{
    return PortableLines::PrepareMitresInLanes(line, first, end);
}

void LineBuilderLanes::BendSections(LinePoints& line, const int32_t* starts, float widthMultiplier, float firstLength)
{
#if NUVRO_LINE_WIDE_LANES
    if (s_LineLanes.UseSixteenLanes())
        return SixteenLaneLines::BendSectionsInLanes(line, starts, widthMultiplier, firstLength);
    if (s_LineLanes.UseEightLanes())
        return EightLaneLines::BendSectionsInLanes(line, starts, widthMultiplier, firstLength);
#endif
    PortableLines::BendSectionsInLanes(line, starts, widthMultiplier, firstLength);
}

int32_t LineBuilderLanes::WritePlainPoints(uint8_t*& cursor, const LinePlainPoints& input, int32_t first, int32_t end)
{
#if NUVRO_LINE_WIDE_LANES
    if (s_LineLanes.UseSixteenLanes())
        return SixteenLaneLines::WritePlainPointsInLanes(cursor, input, first, end);
    if (s_LineLanes.UseEightLanes())
        return EightLaneLines::WritePlainPointsInLanes(cursor, input, first, end);
#endif
    return PortableLines::WritePlainPointsInLanes(cursor, input, first, end);
}

int32_t LineBuilderLanes::PlacePoints(float* places, float* us, int32_t first, int32_t end, bool perSegment, bool scaled, float scale)
{
#if NUVRO_LINE_WIDE_LANES
    if (s_LineLanes.UseSixteenLanes())
        return SixteenLaneLines::PlacePointsInLanes(places, us, first, end, perSegment, scaled, scale);
    if (s_LineLanes.UseEightLanes())
        return EightLaneLines::PlacePointsInLanes(places, us, first, end, perSegment, scaled, scale);
#endif
    return PortableLines::PlacePointsInLanes(places, us, first, end, perSegment, scaled, scale);
}

void LineBuilderLanes::AllowWideLanes(bool allowed)
{
#if NUVRO_LINE_WIDE_LANES
    s_LineLanes.eightLanesAllowed = allowed;
#else
    (void)allowed;
#endif
}

void LineBuilderLanes::AllowSixteenLanes(bool allowed)
{
#if NUVRO_LINE_WIDE_LANES
    s_LineLanes.sixteenLanesAllowed = allowed;
#else
    (void)allowed;
#endif
}
