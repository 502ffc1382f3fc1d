#include "Modules/Terrain/Public/SpeedTreeWind.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>

#if defined(__x86_64__) && defined(__GNUC__)
#define NUVRO_WIND_LANES 1
#include <immintrin.h>

#include "Runtime/Math/SixteenLanes.h"
#define NUVRO_WIND_SIXTEEN __attribute__((target("avx512f")))
#define NUVRO_WIND_SIXTEEN_INLINE __attribute__((target("avx512f"), always_inline)) inline
// The steps both lane forms share are compiled for the narrower target, so that either inlines them.
#define NUVRO_WIND_EIGHT __attribute__((target("avx2")))
#define NUVRO_WIND_EIGHT_INLINE __attribute__((target("avx2"), always_inline)) inline
#else
#define NUVRO_WIND_LANES 0
#endif

#include "Runtime/Logging/DebugAssert.h"

const char* const kSpeedTreeWindVectorNames[kWindVectorCount] = {
    "_ST_WindVector",      "_ST_WindGlobal",        "_ST_WindBranch",       "_ST_WindBranchTwitch", "_ST_WindBranchWhip",
    "_ST_WindBranchAnchor", "_ST_WindBranchAdherences", "_ST_WindTurbulences", "_ST_WindLeaf1Ripple",  "_ST_WindLeaf1Tumble",
    "_ST_WindLeaf1Twitch", "_ST_WindLeaf2Ripple",   "_ST_WindLeaf2Tumble",  "_ST_WindLeaf2Twitch",  "_ST_WindFrondRipple",
};

namespace
{
constexpr float kWindTransitionEpsilon = 1e-6f;
constexpr float kMinimumTwitchFrequency = 1.1920929e-7f;

Vector3f NormalizedOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 0.0f ? v / length : Vector3f(0, 0, 0);
}

// A curve position for the table's strength: the points D and E with weight f of E. A sample
// is (1 - f)·curve[D] + f·curve[E].
struct CurvePosition
{
    int d = 0, e = 0;
    float f = 0.0f;
};

CurvePosition CurvePositionFor(float strength)
{
    CurvePosition position;
    const float x = 9.0f * strength;
    if (!std::isfinite(x))
        return position;
    const float truncated = std::trunc(x);
    if (truncated > 8.0f)
    {
        position.d = position.e = 9;
        return position;
    }
    if (truncated < 0.0f)
        return position;
    position.d = int(truncated);
    position.e = position.d + 1;
    position.f = x - truncated;
    return position;
}

// How far a transition from start to end has come at time, from 0 to 1.
float TransitionFraction(double time, double start, double end)
{
    return float(std::clamp((time - start) / (end - start), 0.0, 1.0));
}

// The time from which a transition from start to end has run its course, its fraction 1 at
// every later time: none for a transition without duration (the blend lands on its target),
// its end for end > start (time >= end makes the quotient at least 1, before the clamp), and
// never otherwise (an end before the start, or a NaN).
double CourseRunFrom(double start, double end)
{
    if (end == start)
        return -std::numeric_limits<double>::infinity();
    return end > start ? end : std::numeric_limits<double>::infinity();
}

// What a transition's span is, worked out when it starts: none (end == start: the blend lands on
// its target), finite and positive (the lane form's TransitionFractionAt then clamps by the
// times), or another (NaN, infinite or negative: clamped as std::clamp does).
enum TransitionSpan : uint8_t
{
    kNoSpan = 0,
    kFinitePositiveSpan,
    kOtherSpan,
};

uint8_t SpanOf(double start, double end)
{
    if (end == start)
        return kNoSpan;
    const double span = end - start;
    return span > 0.0 && span < std::numeric_limits<double>::infinity() ? kFinitePositiveSpan : kOtherSpan;
}

// The reciprocal of a finite positive span where it is a normal number, so that a product by it
// lies within three units in its last place of the quotient by the span; zero otherwise (a
// product of zero, which RoundsAsTheQuotient refuses, so the fraction is divided).
double SpanReciprocal(double start, double end)
{
    const double reciprocal = 1.0 / (end - start);
    return SpanOf(start, end) == kFinitePositiveSpan && std::isnormal(reciprocal) ? reciprocal : 0.0;
}

// The settled-from time of a wind that has not settled: no time compares at least equal to it.
constexpr double kNotSettled = std::numeric_limits<double>::quiet_NaN();

// Where the direction is u of the way through its transition: a smoothstep through the half-way
// direction, in the first half (from the start to the half-way direction) or the second (from
// there to the target), with weight h of that half's end.
struct DirectionBlend
{
    bool firstHalf;
    float h;
};

DirectionBlend DirectionBlendAt(float u)
{
    const float g = 0.5f * u + 0.5f * u * u * (3.0f - 2.0f * u);
    if (g < 0.5f)
        return {true, 2.0f * g};
    return {false, (g - 0.5f) * 2.0f};
}

// The strength the table and the curves see: clamped to [0, 1], NaN kept.
float TableStrength(float strength)
{
    strength = strength > 1.0f ? 1.0f : strength;
    return strength < 0.0f ? 0.0f : strength;
}

float TwitchTerm(float frequency, float sharpness)
{
    return frequency < kMinimumTwitchFrequency ? 0.0f : (1.0f / frequency) * sharpness * 10.0f;
}

// The scalar form's branch anchor row: the anchor's unit direction and its length, both zero
// for an anchor that is not of positive length.
void WriteAnchorRow(const Vector3f& anchor, float* row)
{
    const float anchorLength = Magnitude(anchor);
    const Vector3f anchorUnit = anchorLength > 0.0f ? anchor / anchorLength : Vector3f(0, 0, 0);
    row[0] = anchorUnit.x;
    row[1] = anchorUnit.y;
    row[2] = anchorUnit.z;
    row[3] = anchorLength > 0.0f ? anchorLength : 0.0f;
}

// Where a parameter lies in the parameter block, in floats.
#define NUVRO_WIND_PARAMETER(field) int(offsetof(SParams, field) / sizeof(float))
constexpr int kOscillation = NUVRO_WIND_PARAMETER(m_afOscillation);
constexpr int kGlobalDistance = NUVRO_WIND_PARAMETER(m_afGlobalDistance);
constexpr int kGlobalAdherence = NUVRO_WIND_PARAMETER(m_afGlobalDirectionAdherence);
constexpr int kBranch1Distance = NUVRO_WIND_PARAMETER(BranchLevel1.m_afDistance);
constexpr int kBranch1Adherence = NUVRO_WIND_PARAMETER(BranchLevel1.m_afDirectionAdherence);
constexpr int kBranch1Whip = NUVRO_WIND_PARAMETER(BranchLevel1.m_afWhip);
constexpr int kBranch2Distance = NUVRO_WIND_PARAMETER(BranchLevel2.m_afDistance);
constexpr int kBranch2Adherence = NUVRO_WIND_PARAMETER(BranchLevel2.m_afDirectionAdherence);
constexpr int kBranch2Whip = NUVRO_WIND_PARAMETER(BranchLevel2.m_afWhip);
constexpr int kLeaf1Ripple = NUVRO_WIND_PARAMETER(LeafGroup1.m_afRippleDistance);
constexpr int kLeaf1Flip = NUVRO_WIND_PARAMETER(LeafGroup1.m_afTumbleFlip);
constexpr int kLeaf1Twist = NUVRO_WIND_PARAMETER(LeafGroup1.m_afTumbleTwist);
constexpr int kLeaf1TumbleAdherence = NUVRO_WIND_PARAMETER(LeafGroup1.m_afTumbleDirectionAdherence);
constexpr int kLeaf1Throw = NUVRO_WIND_PARAMETER(LeafGroup1.m_afTwitchThrow);
constexpr int kLeaf2Ripple = NUVRO_WIND_PARAMETER(LeafGroup2.m_afRippleDistance);
constexpr int kLeaf2Flip = NUVRO_WIND_PARAMETER(LeafGroup2.m_afTumbleFlip);
constexpr int kLeaf2Twist = NUVRO_WIND_PARAMETER(LeafGroup2.m_afTumbleTwist);
constexpr int kLeaf2TumbleAdherence = NUVRO_WIND_PARAMETER(LeafGroup2.m_afTumbleDirectionAdherence);
constexpr int kLeaf2Throw = NUVRO_WIND_PARAMETER(LeafGroup2.m_afTwitchThrow);
constexpr int kFrondRipple = NUVRO_WIND_PARAMETER(m_afFrondRippleDistance);
#undef NUVRO_WIND_PARAMETER

constexpr int TableComponent(int vector, int component)
{
    return 4 * vector + component;
}

// A curve the table samples: the table component its sample goes to and where its ten points
// start in the parameter block (in floats).
struct SampledCurve
{
    int lane, first;
};
constexpr SampledCurve kTableCurves[] = {
    {TableComponent(kWindGlobal, 1), kGlobalDistance},
    {TableComponent(kWindBranch, 1), kBranch1Distance},
    {TableComponent(kWindBranch, 3), kBranch2Distance},
    {TableComponent(kWindBranchWhip, 0), kBranch1Whip},
    {TableComponent(kWindBranchWhip, 1), kBranch2Whip},
    {TableComponent(kWindBranchAdherences, 0), kGlobalAdherence},
    {TableComponent(kWindBranchAdherences, 1), kBranch1Adherence},
    {TableComponent(kWindBranchAdherences, 2), kBranch2Adherence},
    {TableComponent(kWindLeaf1Ripple, 1), kLeaf1Ripple},
    {TableComponent(kWindLeaf1Tumble, 1), kLeaf1Flip},
    {TableComponent(kWindLeaf1Tumble, 2), kLeaf1Twist},
    {TableComponent(kWindLeaf1Tumble, 3), kLeaf1TumbleAdherence},
    {TableComponent(kWindLeaf1Twitch, 0), kLeaf1Throw},
    {TableComponent(kWindLeaf2Ripple, 1), kLeaf2Ripple},
    {TableComponent(kWindLeaf2Tumble, 1), kLeaf2Flip},
    {TableComponent(kWindLeaf2Tumble, 2), kLeaf2Twist},
    {TableComponent(kWindLeaf2Tumble, 3), kLeaf2TumbleAdherence},
    {TableComponent(kWindLeaf2Twitch, 0), kLeaf2Throw},
    {TableComponent(kWindFrondRipple, 1), kFrondRipple},
};
// The adherences multiplied by the first branch level's length when their option is set.
constexpr int kBranch1AdherenceComponent = TableComponent(kWindBranchAdherences, 1);
constexpr int kBranch2AdherenceComponent = TableComponent(kWindBranchAdherences, 2);
// The frequencies whose samples give the two leaf groups' twitch terms.
constexpr int kLeaf1TwitchFrequency = 5;
constexpr int kLeaf2TwitchFrequency = 8;

// Where the kept points of each sampled curve lie in their 32 lanes: the ten frequencies in
// lanes 0-9; a copy of the first leaf group's twitch frequency in lane 10, so that both twitch
// frequencies share a quarter (lanes 8-11) with the last two; the first table row's curves from
// lane 11 on; in the second kept row (lanes 16-31) the second table row's curves at their own
// lanes of that row, so that its samples are stored as they are made, and the third and fourth
// rows' curves in the lanes between them.
constexpr int kTwitchCopyLane = 10;
constexpr int kFirstRowKeptLane = 11;

constexpr bool HoldsSecondRowCurve(int lane)
{
    for (const SampledCurve& curve : kTableCurves)
        if (curve.lane == 16 + lane)
            return true;
    return false;
}

constexpr int KeptLaneOf(int curve)
{
    const int row = kTableCurves[curve].lane / 16;
    if (row == 1)
        return 16 + kTableCurves[curve].lane % 16;
    // The curves before this one that are kept in the same row as it.
    int before = 0;
    for (int other = 0; other < curve; ++other)
        if (kTableCurves[other].lane / 16 != 1 && (kTableCurves[other].lane / 16 == 0) == (row == 0))
            ++before;
    if (row == 0)
        return kFirstRowKeptLane + before;
    for (int lane = 0; lane < 16; ++lane)
        if (!HoldsSecondRowCurve(lane) && before-- == 0)
            return 16 + lane;
    return -1;
}

// The kept lane of each table curve, where each lane's curve starts in the parameter block (in
// floats), and the lanes that hold a curve (the others stay zero).
struct KeptPoints
{
    int32_t laneOfCurve[std::size(kTableCurves)] = {};
    int32_t first[32] = {};
    uint32_t lanes = 0;
};
constexpr KeptPoints MakeKeptPoints()
{
    KeptPoints kept;
    auto keep = [&](int lane, int first) {
        kept.first[lane] = first;
        kept.lanes |= 1u << lane;
    };
    for (int m = 0; m < 10; ++m)
        keep(m, kOscillation + 10 * m);
    keep(kTwitchCopyLane, kOscillation + 10 * kLeaf1TwitchFrequency);
    for (int curve = 0; curve < int(std::size(kTableCurves)); ++curve)
    {
        kept.laneOfCurve[curve] = KeptLaneOf(curve);
        keep(kept.laneOfCurve[curve], kTableCurves[curve].first);
    }
    return kept;
}
constexpr KeptPoints kKeptPoints = MakeKeptPoints();
static_assert(std::popcount(kKeptPoints.lanes) == kFirstRowKeptLane + int(std::size(kTableCurves)), "every sampled curve in a lane of its own");
constexpr bool CurvesKeptInTheirRows()
{
    for (int curve = 0; curve < int(std::size(kTableCurves)); ++curve)
        if (kKeptPoints.laneOfCurve[curve] < kFirstRowKeptLane || kKeptPoints.laneOfCurve[curve] >= 32 ||
            (kKeptPoints.laneOfCurve[curve] < 16) != (kTableCurves[curve].lane < 16))
            return false;
    return true;
}
static_assert(CurvesKeptInTheirRows(), "the first table row's curves in the first kept row, the others in the second");

// Where each of the ten phases goes in the table.
constexpr int kPhaseTableComponents[10] = {
    TableComponent(kWindGlobal, 0),      TableComponent(kWindBranch, 0),      TableComponent(kWindBranch, 2),      TableComponent(kWindLeaf1Ripple, 0),
    TableComponent(kWindLeaf1Tumble, 0), TableComponent(kWindLeaf1Twitch, 2), TableComponent(kWindLeaf2Ripple, 0), TableComponent(kWindLeaf2Tumble, 0),
    TableComponent(kWindLeaf2Twitch, 2), TableComponent(kWindFrondRipple, 0),
};
constexpr int kAnchorComponent = TableComponent(kWindBranchAnchor, 0);
// The components made from the parameters alone, in the order they are written.
constexpr int kParameterComponents[] = {
    TableComponent(kWindGlobal, 2),       TableComponent(kWindGlobal, 3),       TableComponent(kWindBranchTwitch, 0), TableComponent(kWindBranchTwitch, 1),
    TableComponent(kWindBranchTwitch, 2), TableComponent(kWindBranchTwitch, 3), TableComponent(kWindTurbulences, 0),  TableComponent(kWindTurbulences, 1),
    TableComponent(kWindLeaf1Ripple, 2),  TableComponent(kWindLeaf2Ripple, 2),  TableComponent(kWindFrondRipple, 2),  TableComponent(kWindFrondRipple, 3),
};

bool SameBits(float a, float b)
{
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

#if NUVRO_WIND_LANES
// The widest lane form this processor runs: 16, 8 or 0 (none).
int WidestWindLanes()
{
    return ProcessorHasSixteenLanes() ? 16 : ProcessorHasEightLanes() ? 8 : 0;
}

// Asked once before main, so that an advance reads one value. A wind advanced before it is set
// takes the scalar form, which gives the same tables.
int s_WindLaneWidth = WidestWindLanes();

// The lanes of one sixteen-float table row that a family of components fills, and for a
// pick, which lane of the source each of them takes.
struct RowLanes
{
    uint16_t mask = 0;
    int32_t source[16] = {};
};

constexpr RowLanes SampledRowLanes(int row)
{
    RowLanes lanes;
    for (int curve = 0; curve < int(std::size(kTableCurves)); ++curve)
        if (kTableCurves[curve].lane / 16 == row)
        {
            lanes.mask = uint16_t(lanes.mask | 1u << (kTableCurves[curve].lane % 16));
            lanes.source[kTableCurves[curve].lane % 16] = kKeptPoints.laneOfCurve[curve];
        }
    return lanes;
}

constexpr RowLanes PhaseRowLanes(int row)
{
    RowLanes lanes;
    for (int phase = 0; phase < 10; ++phase)
        if (kPhaseTableComponents[phase] / 16 == row)
        {
            lanes.mask = uint16_t(lanes.mask | 1u << (kPhaseTableComponents[phase] % 16));
            lanes.source[kPhaseTableComponents[phase] % 16] = phase;
        }
    return lanes;
}

constexpr RowLanes kSampledLanes[4] = {SampledRowLanes(0), SampledRowLanes(1), SampledRowLanes(2), SampledRowLanes(3)};
constexpr RowLanes kPhaseLanes[4] = {PhaseRowLanes(0), PhaseRowLanes(1), PhaseRowLanes(2), PhaseRowLanes(3)};

// Whether every sample of a table row comes from one of the two rows the samples are made in.
constexpr bool SamplesLieIn(int row, int sampledRow)
{
    for (int lane = 0; lane < 16; ++lane)
        if ((kSampledLanes[row].mask >> lane & 1u) != 0 && kSampledLanes[row].source[lane] / 16 != sampledRow)
            return false;
    return true;
}

// A table row holding samples and phases, picked in one step from two sources: its samples'
// row (lanes 0-15) and the phases (lanes 16 on).
constexpr RowLanes MergedRowLanes(int row)
{
    RowLanes lanes;
    lanes.mask = uint16_t(kSampledLanes[row].mask | kPhaseLanes[row].mask);
    for (int lane = 0; lane < 16; ++lane)
        if ((kSampledLanes[row].mask >> lane & 1u) != 0)
            lanes.source[lane] = kSampledLanes[row].source[lane] % 16;
        else if ((kPhaseLanes[row].mask >> lane & 1u) != 0)
            lanes.source[lane] = 16 + kPhaseLanes[row].source[lane];
    return lanes;
}
constexpr RowLanes kMergedLanes[4] = {MergedRowLanes(0), {}, MergedRowLanes(2), MergedRowLanes(3)};
static_assert(SamplesLieIn(0, 0) && SamplesLieIn(2, 1) && SamplesLieIn(3, 1), "the first table row's samples are all in the first sampled row, the third's and fourth's in the second");
static_assert((kSampledLanes[0].mask & kPhaseLanes[0].mask) == 0 && (kSampledLanes[2].mask & kPhaseLanes[2].mask) == 0 &&
                  (kSampledLanes[3].mask & kPhaseLanes[3].mask) == 0,
              "no lane holds both a sample and a phase (a merged pick takes the sample, the scalar form the phase written after it)");
constexpr bool SecondRowKeptInPlace()
{
    for (int lane = 0; lane < 16; ++lane)
        if ((kSampledLanes[1].mask >> lane & 1u) != 0 && kSampledLanes[1].source[lane] != 16 + lane)
            return false;
    return true;
}
static_assert(SecondRowKeptInPlace(), "the second table row's samples lie at their lanes of the second kept row");
static_assert(kSampledLanes[3].mask < 1u << 12 && kPhaseLanes[3].mask < 1u << 12, "the last row has twelve components");
static_assert(kPhaseLanes[1].mask == 0, "no phase in the second row");
static_assert(kBranch1AdherenceComponent / 16 == 1 && kBranch2AdherenceComponent / 16 == 1, "the adherences lie in the second row");

// Lanes 0-7 and lanes 4q to 4q+3. The zeroing forms are used because g++ 12 warns of the
// undefined lanes the plain ones start from.
NUVRO_WIND_SIXTEEN_INLINE __m256 FirstEight(__m512 v)
{
    return _mm256_castpd_ps(_mm512_maskz_extractf64x4_pd(0xF, _mm512_castps_pd(v), 0));
}

template<int kQuarter>
NUVRO_WIND_SIXTEEN_INLINE __m128 Quarter(__m512 v)
{
    return _mm512_maskz_extractf32x4_ps(0xF, v, kQuarter);
}

// Sixteen samples between the kept curve points, as the scalar form takes them.
NUVRO_WIND_SIXTEEN_INLINE __m512 SampledLanes(const float* low, const float* high, __m512 lowWeight, __m512 highWeight)
{
    return _mm512_add_ps(_mm512_mul_ps(lowWeight, _mm512_loadu_ps(low)), _mm512_mul_ps(highWeight, _mm512_loadu_ps(high)));
}

// Point `point` of every sampled curve, gathered into the two rows of 32 kept lanes and stored
// as such, so that the loads of the samples that follow take their bytes from these stores
// (after a copy float by float they wait until every store is written); returns the first row.
// The masked forms are used for the warning the plain one gives, as above.
NUVRO_WIND_SIXTEEN_INLINE __m512 GatherKeptPoints(const SParams& parameters, int point, float* kept)
{
    const __m512i offset = _mm512_set1_epi32(point);
    const __m512i firstRow = _mm512_add_epi32(_mm512_loadu_si512(kKeptPoints.first), offset);
    const __m512i secondRow = _mm512_add_epi32(_mm512_loadu_si512(kKeptPoints.first + 16), offset);
    const __m512 first = _mm512_mask_i32gather_ps(_mm512_setzero_ps(), uint16_t(kKeptPoints.lanes), firstRow, &parameters, 4);
    _mm512_storeu_ps(kept, first);
    _mm512_storeu_ps(kept + 16, _mm512_mask_i32gather_ps(_mm512_setzero_ps(), uint16_t(kKeptPoints.lanes >> 16), secondRow, &parameters, 4));
    return first;
}

// The phase steps in double as the scalar form takes them, phases 0-7 and 8-9 stored as they
// are loaded next time (the last two by the forms that read and write unaligned); returns the
// ten phases in the first lanes.
NUVRO_WIND_SIXTEEN_INLINE __m512 StepPhasesInSixteenLanes(const double* frequencies, float* phases, float* steps, double dt)
{
    const __m256 firstSteps = _mm512_maskz_cvtpd_ps(0xFF, _mm512_mul_pd(_mm512_loadu_pd(frequencies), _mm512_set1_pd(dt)));
    const __m128 lastSteps = _mm_cvtpd_ps(_mm_mul_pd(_mm_loadu_pd(frequencies + 8), _mm_set1_pd(dt)));
    const __m256 firstPhases = _mm256_add_ps(_mm256_loadu_ps(phases), firstSteps);
    const __m128 lastPhases = _mm_add_ps(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(phases + 8))), lastSteps);
    _mm256_storeu_ps(steps, firstSteps);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(steps + 8), _mm_castps_si128(lastSteps));
    _mm256_storeu_ps(phases, firstPhases);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(phases + 8), _mm_castps_si128(lastPhases));
    return _mm512_insertf32x4(_mm512_castps256_ps512(firstPhases), lastPhases, 2);
}

// The phases stepped, then picked into their table components.
NUVRO_WIND_SIXTEEN_INLINE void AdvancePhasesInSixteenLanes(const double* frequencies, float* phases, float* steps, float* table, double dt)
{
    const __m512 phaseLanes = StepPhasesInSixteenLanes(frequencies, phases, steps, dt);
    for (int row : {0, 2, 3})
        _mm512_mask_storeu_ps(table + 16 * row, kPhaseLanes[row].mask,
                              _mm512_maskz_permutexvar_ps(kPhaseLanes[row].mask, _mm512_loadu_si512(kPhaseLanes[row].source), phaseLanes));
}

// Whether a product q, at least 0 and within three units in its last place of a quotient, rounds
// to the same float as that quotient: q is a float's normal number of at most 1, and its 29 bits
// below a float's precision lie at least eight units from half a float's unit in the last place,
// where rounding to the nearest float turns (so no rounding turn lies between the two).
NUVRO_WIND_EIGHT_INLINE bool RoundsAsTheQuotient(double q)
{
    constexpr uint64_t kHalfFloatUnit = uint64_t(1) << 28;
    constexpr uint64_t kMargin = 8;
    constexpr uint64_t kLeastNormal = std::bit_cast<uint64_t>(double(std::numeric_limits<float>::min()));
    const uint64_t bits = std::bit_cast<uint64_t>(q);
    const bool normalUpToOne = bits - kLeastNormal <= std::bit_cast<uint64_t>(1.0) - kLeastNormal;
    return normalUpToOne && ((bits - kHalfFloatUnit + kMargin) & (2 * kHalfFloatUnit - 1)) >= 2 * kMargin;
}

// TransitionFraction from the product of the time since the start and the span's kept
// reciprocal, its clamp taken by predicted branches where the times alone settle it. For a
// transition of finite positive span, the differences from the start round monotonically, so
// from the start to the end the quotient lies in [0, 1] and is its own clamp, and from the end on
// it is at least 1 (an infinite time included). The product lies within three units in the last
// place of the quotient (see SpanReciprocal), so where RoundsAsTheQuotient holds it gives the
// quotient's float without waiting for a division.
// Other times and transitions, and a product near a rounding turn, take TransitionFraction
// itself. Whether the span is finite and positive was worked out when the transition started
// (SpanOf), so no test of the times waits for their loads here.
NUVRO_WIND_EIGHT_INLINE float TransitionFractionAt(double time, double start, double end, double product, bool finitePositiveSpan)
{
    if (finitePositiveSpan)
    {
        if (time >= end)
            return 1.0f;
        if (time >= start && RoundsAsTheQuotient(product))
        {
            DebugAssert(SameBits(float(product), TransitionFraction(time, start, end)));
            return float(product);
        }
    }
    return TransitionFraction(time, start, end);
}

// DirectionBlendAt without its halvings and doublings, for a u of at least 2^-125: with s the
// sum u + u·u·(3 - 2u), g rounds to s / 2 (a halving is exact while it stays a normal float, and
// a halved square too small for that weighs nothing beside u either way), so g < 0.5 where s < 1,
// 2g is s, and (g - 0.5)·2 is s - 1 (exact for s in [1, 2]); checked for every float up to 1.
// Below 2^-125 the halving of u loses its last bit, so smaller weights and NaN take
// DirectionBlendAt itself.
NUVRO_WIND_EIGHT_INLINE DirectionBlend DirectionBlendWithoutHalving(float u)
{
    if (!(u >= 0x1p-125f))
        return DirectionBlendAt(u);
    const float s = u + u * u * (3.0f - 2.0f * u);
    if (s < 1.0f)
        return {true, s};
    return {false, s - 1.0f};
}

// A direction in the first three lanes, zero in the fourth.
NUVRO_WIND_EIGHT_INLINE __m128 LoadDirection(const Vector3f& direction)
{
    // x and y by the eight-byte load that takes any address (a direction's floats are only four-byte aligned).
    return _mm_insert_ps(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&direction.x))), _mm_load_ss(&direction.z), 0x20);
}

// The length of the first three lanes in the first, with the sums in the order of the scalar
// dot product.
NUVRO_WIND_EIGHT_INLINE __m128 LengthOfFirstThree(__m128 v)
{
    const __m128 squares = _mm_mul_ps(v, v);
    __m128 sum = _mm_add_ss(squares, _mm_movehdup_ps(squares));
    sum = _mm_add_ss(sum, _mm_movehl_ps(squares, squares));
    return _mm_sqrt_ss(sum);
}

// The length of the first three lanes and those lanes divided by it (zero when it is not
// positive).
NUVRO_WIND_EIGHT_INLINE __m128 NormalizedOrZeroLanes(__m128 v, __m128& length)
{
    length = LengthOfFirstThree(v);
    const __m128 lengths = _mm_shuffle_ps(length, length, 0);
    return _mm_and_ps(_mm_div_ps(v, lengths), _mm_cmpgt_ps(lengths, _mm_setzero_ps()));
}

// The same without the length, zero taken by a branch: a blended direction is almost always of
// positive length, and a predicted branch holds back neither the quotient nor what waits for it.
NUVRO_WIND_EIGHT_INLINE __m128 NormalizedOrZeroByBranch(__m128 v)
{
    const __m128 length = LengthOfFirstThree(v);
    if (!_mm_comigt_ss(length, _mm_setzero_ps()))
        return _mm_setzero_ps();
    return _mm_div_ps(v, _mm_shuffle_ps(length, length, 0));
}

// Point `point` of every sampled curve, gathered into the 32 kept lanes eight at a time and
// stored as such: the samples' eight-float loads that follow take their bytes from these stores,
// where after a copy float by float they wait until every narrow store is written. Lanes that
// hold no curve stay zero. Returns the lanes of the first sixteen at or above twice the least
// twitch frequency.
NUVRO_WIND_EIGHT_INLINE unsigned GatherKeptPointsInEightLanes(const SParams& parameters, int point, float* kept)
{
    static constexpr auto kLaneMasks = [] {
        std::array<int32_t, 32> masks = {};
        for (int lane = 0; lane < 32; ++lane)
            masks[size_t(lane)] = (kKeptPoints.lanes >> lane & 1u) != 0 ? -1 : 0;
        return masks;
    }();
    const __m256i offset = _mm256_set1_epi32(point);
    const __m256 limit = _mm256_set1_ps(2.0f * kMinimumTwitchFrequency);
    const float* base = reinterpret_cast<const float*>(&parameters);
    unsigned aboveLimit = 0;
    for (int quarter = 0; quarter < 4; ++quarter)
    {
        const __m256i indices = _mm256_add_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(kKeptPoints.first + 8 * quarter)), offset);
        const __m256 mask = _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLaneMasks.data() + 8 * quarter)));
        const __m256 points = _mm256_mask_i32gather_ps(_mm256_setzero_ps(), base, indices, mask, 4);
        _mm256_storeu_ps(kept + 8 * quarter, points);
        if (quarter < 2)
            aboveLimit |= unsigned(_mm256_movemask_ps(_mm256_cmp_ps(points, limit, _CMP_GE_OQ))) << (8 * quarter);
    }
    return aboveLimit;
}

// The eight-lane form's table stores: every sampled and phase component stored from its lane of a
// four-float half by a plain store (a masked store of eight is far slower on some processors, and
// the lanes between are other values' own), two neighbouring components by one where they lie in
// the first or last two lanes of one half. A source numbers the 32 kept lanes, then the ten phases
// from 32 on; half h holds sources 4h to 4h + 3.
struct LaneStore
{
    int component = 0;
    int source = 0;
    int count = 0;
};
constexpr int kPhaseSource = 32;
constexpr int kLaneStoreCount = [] {
    int count = 0;
    for (int component = 0; component < 4 * kWindVectorCount; ++component)
        for (const SampledCurve& curve : kTableCurves)
            count += curve.lane == component ? 1 : 0;
    return count + 10;
}();
struct LaneStores
{
    LaneStore stores[kLaneStoreCount];
    int count = 0;
};
constexpr LaneStores MakeLaneStores()
{
    int sources[4 * kWindVectorCount] = {};
    for (int& source : sources)
        source = -1;
    for (int curve = 0; curve < int(std::size(kTableCurves)); ++curve)
        sources[kTableCurves[curve].lane] = kKeptPoints.laneOfCurve[curve];
    for (int m = 0; m < 10; ++m)
        sources[kPhaseTableComponents[m]] = kPhaseSource + m;
    LaneStores stores;
    for (int component = 0; component < 4 * kWindVectorCount; ++component)
    {
        const int source = sources[component];
        if (source < 0)
            continue;
        const bool pair = source % 2 == 0 && component + 1 < 4 * kWindVectorCount && sources[component + 1] == source + 1 && (source < kPhaseSource) == (source + 1 < kPhaseSource);
        stores.stores[stores.count++] = {component, source, pair ? 2 : 1};
        if (pair)
            ++component;
    }
    return stores;
}
constexpr LaneStores kLaneStores = MakeLaneStores();

// Stores one entry of kLaneStores from its half.
template<int kStore>
NUVRO_WIND_EIGHT_INLINE void StoreLanes(float* table, const __m128* halves)
{
    constexpr LaneStore store = kLaneStores.stores[kStore];
    constexpr int lane = store.source % 4;
    const __m128 half = halves[store.source / 4];
    if constexpr (store.count == 2)
    {
        static_assert(lane == 0 || lane == 2, "a pair lies in the first or last two lanes of its half");
        if constexpr (lane == 0)
            _mm_storel_pi(reinterpret_cast<__m64*>(table + store.component), half);
        else
            _mm_storeh_pi(reinterpret_cast<__m64*>(table + store.component), half);
    }
    else if constexpr (lane == 0)
        _mm_store_ss(table + store.component, half);
    else
    {
        const int bits = _mm_extract_ps(half, lane);
        std::memcpy(table + store.component, &bits, sizeof(bits));
    }
}

// The stores of kLaneStores whose sources are phases (kPhasesOnly) or all of them.
template<bool kPhasesOnly, int... kStores>
NUVRO_WIND_EIGHT_INLINE void StoreTableLanes(float* table, const __m128* halves, std::integer_sequence<int, kStores...>)
{
    auto storeOne = [table, halves]<int kStore>(std::integral_constant<int, kStore>) __attribute__((target("avx2"), always_inline)) {
        if constexpr (!kPhasesOnly || kLaneStores.stores[kStore].source >= kPhaseSource)
            StoreLanes<kStore>(table, halves);
    };
    (storeOne(std::integral_constant<int, kStores>()), ...);
}

// The lanes of eight samples whose bit is set in lanes multiplied by length.
NUVRO_WIND_EIGHT_INLINE __m256 DirectionalLanesScaled(__m256 samples, unsigned lanes, float length)
{
    const __m256i bits = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    const __m256i set = _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(int(lanes)), bits), bits);
    return _mm256_blendv_ps(samples, _mm256_mul_ps(samples, _mm256_set1_ps(length)), _mm256_castsi256_ps(set));
}

// The ten phases' halves (0-3, 4-7, 8-9) after the sample halves, where kLaneStores finds them.
NUVRO_WIND_EIGHT_INLINE void PutPhaseHalves(__m128* halves, __m256 firstPhases, __m128 lastPhases)
{
    halves[kPhaseSource / 4] = _mm256_castps256_ps128(firstPhases);
    halves[kPhaseSource / 4 + 1] = _mm256_extractf128_ps(firstPhases, 1);
    halves[kPhaseSource / 4 + 2] = lastPhases;
}

// The phase steps in double as the scalar form takes them, from the ten frequencies in double,
// steps and phases stored; returns phases 0-7 and phases 8-9 (in the first two lanes).
NUVRO_WIND_EIGHT_INLINE void StepPhasesInEightLanes(__m256d frequencies03, __m256d frequencies47, __m128d frequencies89, float* phases, float* steps,
                                                    double dt, __m256& firstPhasesOut, __m128& lastPhasesOut)
{
    const __m256d dtLanes = _mm256_set1_pd(dt);
    const __m256 firstSteps = _mm256_set_m128(_mm256_cvtpd_ps(_mm256_mul_pd(frequencies47, dtLanes)), _mm256_cvtpd_ps(_mm256_mul_pd(frequencies03, dtLanes)));
    const __m128 lastSteps = _mm_cvtpd_ps(_mm_mul_pd(frequencies89, _mm_set1_pd(dt)));
    const __m256 firstPhases = _mm256_add_ps(_mm256_loadu_ps(phases), firstSteps);
    const __m128 lastPhases = _mm_add_ps(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(phases + 8))), lastSteps);
    _mm256_storeu_ps(steps, firstSteps);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(steps + 8), _mm_castps_si128(lastSteps));
    _mm256_storeu_ps(phases, firstPhases);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(phases + 8), _mm_castps_si128(lastPhases));
    firstPhasesOut = firstPhases;
    lastPhasesOut = lastPhases;
}

// The phases stepped from the kept frequencies, then stored into their table components.
NUVRO_WIND_EIGHT_INLINE void AdvancePhasesInEightLanes(const double* frequencies, float* phases, float* steps, float* table, double dt)
{
    __m256 firstPhases;
    __m128 lastPhases;
    StepPhasesInEightLanes(_mm256_loadu_pd(frequencies), _mm256_loadu_pd(frequencies + 4), _mm_loadu_pd(frequencies + 8), phases, steps, dt, firstPhases,
                           lastPhases);
    __m128 halves[kPhaseSource / 4 + 3];
    PutPhaseHalves(halves, firstPhases, lastPhases);
    StoreTableLanes<true>(table, halves, std::make_integer_sequence<int, kLaneStores.count>());
}
#endif
} // namespace

void SetWindLaneWidth(int widest)
{
#if NUVRO_WIND_LANES
    s_WindLaneWidth = std::min(widest >= 16 ? 16 : widest >= 8 ? 8 : 0, WidestWindLanes());
#else
    (void)widest;
#endif
}

void SpeedTreeWind::SetDirectionAndStrength(const Vector4f& wind)
{
    const Vector3f direction(wind.x, wind.y, wind.z);
    if (direction.x != m_vTargetDirection.x || direction.y != m_vTargetDirection.y || direction.z != m_vTargetDirection.z)
    {
        m_vTargetDirection = direction;
        m_dSettledFrom = kNotSettled;
        // 0 for the same direction, 1 for the opposite one: a reversal takes the whole
        // response time, a tiny turn half of it.
        const float change = 1.0f - (Dot(m_vDirection, direction) + 1.0f) * 0.5f;
        const float response = m_sParams.m_fDirectionResponse;
        m_dDirectionStartTime = m_dLastTime;
        m_dDirectionEndTime = m_dLastTime + double(response * change + response * 0.5f * (1.0f - change));
        m_vDirectionStart = m_vDirection;
        m_vMidDirection = NormalizedOrZero((m_vDirection + direction) * 0.5f);
        m_uDirectionSpan = SpanOf(m_dDirectionStartTime, m_dDirectionEndTime);
        m_adSpanReciprocals[0] = SpanReciprocal(m_dDirectionStartTime, m_dDirectionEndTime);
        m_bDirectionRunItsCourse = false;
    }
    if (wind.w != m_fTargetStrength)
    {
        const float change = std::fabs(wind.w - m_fStrength);
        const float response = m_sParams.m_fStrengthResponse;
        m_dStrengthStartTime = m_dLastTime;
        m_dStrengthEndTime = m_dLastTime + double(response * change + response * 0.5f * (1.0f - change));
        m_fStrengthStart = m_fStrength;
        m_fTargetStrength = wind.w;
        m_uStrengthSpan = SpanOf(m_dStrengthStartTime, m_dStrengthEndTime);
        m_adSpanReciprocals[1] = SpanReciprocal(m_dStrengthStartTime, m_dStrengthEndTime);
        auto inUnitRange = [](float strength) { return strength >= 0.0f && strength <= 1.0f; };
        m_bStrengthsInUnitRange = inUnitRange(m_fStrengthStart) && inUnitRange(m_fTargetStrength);
        m_dSettledFrom = kNotSettled;
    }
    m_dSettleTime = std::max(CourseRunFrom(m_dDirectionStartTime, m_dDirectionEndTime), CourseRunFrom(m_dStrengthStartTime, m_dStrengthEndTime));
}

bool SpeedTreeWind::IsInTransition() const
{
    for (int i = 0; i < 3; ++i)
        if (std::fabs(m_vDirection[i] - m_vTargetDirection[i]) > kWindTransitionEpsilon)
            return true;
    return std::fabs(m_fStrength - m_fTargetStrength) > kWindTransitionEpsilon;
}

Vector3f SpeedTreeWind::ComputeBranchAnchor() const
{
    const Vector3f anchorDirection = NormalizedOrZero(Vector3f(m_vDirection.x, m_vDirection.y + m_sParams.m_fAnchorOffset, m_vDirection.z));
    const float distance = m_fMaxBranchLevel1Length * m_sParams.m_fAnchorDistanceScale;
    return Vector3f(BranchWindAnchor0 + anchorDirection.x * distance, BranchWindAnchor1 + anchorDirection.y * distance,
                    BranchWindAnchor2 + anchorDirection.z * distance);
}

// Direction: u of the way through its transition.
inline Vector3f SpeedTreeWind::BlendedDirection(float u) const
{
    const DirectionBlend blend = DirectionBlendAt(u);
    if (blend.firstHalf)
        return m_vDirectionStart * (1.0f - blend.h) + m_vMidDirection * blend.h;
    return m_vMidDirection * (1.0f - blend.h) + m_vTargetDirection * blend.h;
}

// Strength: a smoothstep, s of the way through its transition. A transition without
// duration lands on its target at once (the callers' test).
inline float SpeedTreeWind::SmoothedStrength(float s) const
{
    const float w = s * s * (3.0f - 2.0f * s);
    return m_fTargetStrength * w + m_fStrengthStart * (1.0f - w);
}

// Writes the components made from the parameters alone and has every other kept part made
// again from the parameters. The components no form ever writes stay zero from the start.
void SpeedTreeWind::KeepParameterComponents()
{
    const SParams& p = m_sParams;
    const float values[] = {p.m_fGlobalHeight == 0.0f ? 1.0f : 1.0f / p.m_fGlobalHeight,
                            p.m_fGlobalHeightExponent,
                            p.BranchLevel1.m_fTwitch,
                            p.BranchLevel1.m_fTwitchFreqScale,
                            p.BranchLevel2.m_fTwitch,
                            p.BranchLevel2.m_fTwitchFreqScale,
                            p.BranchLevel1.m_fTurbulence,
                            p.BranchLevel2.m_fTurbulence,
                            p.LeafGroup1.m_fLeewardScalar,
                            p.LeafGroup2.m_fLeewardScalar,
                            p.m_fFrondRippleTile,
                            p.m_fFrondRippleLightingScalar};
    static_assert(std::size(values) == std::size(kParameterComponents), "a value for every parameter component");
    for (size_t i = 0; i < std::size(values); ++i)
        m_afShaderTable[kParameterComponents[i]] = values[i];
    m_uDirectionalLanes = uint16_t((m_abOptions[kWindOptionBranchDirectional1] ? 1u << (kBranch1AdherenceComponent % 16) : 0u) |
                                   (m_abOptions[kWindOptionBranchDirectional2] ? 1u << (kBranch2AdherenceComponent % 16) : 0u));
    // With no distance to the branch tips, the anchor is its parameter coordinates plus the offset
    // direction times a zero: that adds a zero to each coordinate, which changes none but a -0
    // (which a +0 turns into +0), and coordinates that are all zero give a zero row whatever their
    // signs. The direction still reaches the row through a -0 beside coordinates that are not
    // zero, and an infinite offset makes the row hang on whether the direction holds a NaN
    // (which no blend gives, so that rule only errs on the safe side); those make it at every
    // turn.
    const float distance = m_fMaxBranchLevel1Length * p.m_fAnchorDistanceScale;
    const float coordinates[] = {BranchWindAnchor0, BranchWindAnchor1, BranchWindAnchor2};
    bool allZero = true, negativeZero = false;
    for (float coordinate : coordinates)
    {
        allZero = allZero && coordinate == 0.0f;
        negativeZero = negativeZero || (coordinate == 0.0f && std::signbit(coordinate));
    }
    m_bAnchorFixed = distance == 0.0f && !std::isinf(p.m_fAnchorOffset) && (allZero || !negativeZero);
    if (m_bAnchorFixed)
        WriteAnchorRow(ComputeBranchAnchor(), m_afShaderTable + kAnchorComponent);
    m_iSegmentLow = m_iSegmentHigh = -1;
    m_bSampled = false;
    m_bAnchorKept = false;
    m_bDirectionRunItsCourse = false;
    m_dSettledFrom = kNotSettled;
    m_bKept = true;
}

// Points low and high of every sampled curve, each in its curve's lane.
void SpeedTreeWind::KeepSegment(int low, int high)
{
    if (low == m_iSegmentLow && high == m_iSegmentHigh)
        return;
    const char* parameters = reinterpret_cast<const char*>(&m_sParams);
    auto keep = [&](int lane, int first) {
        std::memcpy(&m_afSegmentLow[lane], parameters + sizeof(float) * size_t(first + low), sizeof(float));
        std::memcpy(&m_afSegmentHigh[lane], parameters + sizeof(float) * size_t(first + high), sizeof(float));
    };
    for (int lane = 0; lane < kKeptLanes; ++lane)
        if ((kKeptPoints.lanes >> lane & 1u) != 0)
            keep(lane, kKeptPoints.first[lane]);
    // The weights are not negative and add up to one within a rounding, so a sample between
    // two points at least twice the limit stays above it (a NaN point fails the test).
    auto aboveLimit = [&](int lane) { return m_afSegmentLow[lane] >= 2.0f * kMinimumTwitchFrequency && m_afSegmentHigh[lane] >= 2.0f * kMinimumTwitchFrequency; };
    m_bTwitchAboveLimit = aboveLimit(kLeaf1TwitchFrequency) && aboveLimit(kLeaf2TwitchFrequency);
    m_iSegmentLow = int8_t(low);
    m_iSegmentHigh = int8_t(high);
    KeepSegmentTruncation();
}

// For a curve position of the kept segment's first point: weight x - t of the second point and
// (t + 1) - x of the first, with t the truncation of x. Both give CurvePositionFor's bits: for
// x of at least one, x - t is exact and a multiple of 2^-23 below one, so 1 - (x - t) is exact
// too and equals (t + 1) - x; below one, t + 1 is one; and t = -0 for the first segment keeps
// the weight of a zero x (of either sign) +0, as x - trunc(x) gives it.
void SpeedTreeWind::KeepSegmentTruncation()
{
    m_afSegmentTruncation[0] = m_iSegmentLow == 0 ? -0.0f : float(m_iSegmentLow);
    m_afSegmentTruncation[1] = float(m_iSegmentLow + 1);
}

// Whether what the advance kept is what the current parameters make: the parameter-only
// components, the kept curve points and the anchor row. A write to the parameters that does not
// mark the kept part stale breaks it.
bool SpeedTreeWind::KeptPartMatchesParameters() const
{
    if (!m_bKept)
        return true;
    SpeedTreeWind fresh;
    fresh.SetParams(*this);
    fresh.KeepParameterComponents();
    auto same = [](float a, float b) { return SameBits(a, b) || (std::isnan(a) && std::isnan(b)); };
    bool matches = fresh.m_uDirectionalLanes == m_uDirectionalLanes && fresh.m_bAnchorFixed == m_bAnchorFixed;
    for (int component : kParameterComponents)
        matches = matches && same(fresh.m_afShaderTable[component], m_afShaderTable[component]);
    if (m_iSegmentLow >= 0)
    {
        fresh.KeepSegment(m_iSegmentLow, m_iSegmentHigh);
        for (int lane = 0; lane < kKeptLanes; ++lane)
            matches = matches && same(fresh.m_afSegmentLow[lane], m_afSegmentLow[lane]) && same(fresh.m_afSegmentHigh[lane], m_afSegmentHigh[lane]);
        matches = matches && fresh.m_bTwitchAboveLimit == m_bTwitchAboveLimit;
    }
    if (m_bAnchorKept || m_bAnchorFixed)
    {
        float row[4];
        WriteAnchorRow(ComputeBranchAnchor(), row);
        for (int component = 0; component < 4; ++component)
            matches = matches && same(row[component], m_afShaderTable[kAnchorComponent + component]);
    }
    return matches;
}

// The scalar form's direction and branch anchor row, made again only when the blended
// direction changes its bits (the parameters they also come from are kept).
void SpeedTreeWind::KeepDirectionAndAnchor(const Vector3f& blended)
{
    if (m_bAnchorKept && SameBits(blended.x, m_afBlendedDirection[0]) && SameBits(blended.y, m_afBlendedDirection[1]) &&
        SameBits(blended.z, m_afBlendedDirection[2]))
        return;
    m_vDirection = NormalizedOrZero(blended);
    m_afShaderTable[TableComponent(kWindVector, 0)] = m_vDirection.x;
    m_afShaderTable[TableComponent(kWindVector, 1)] = m_vDirection.y;
    m_afShaderTable[TableComponent(kWindVector, 2)] = m_vDirection.z;
    if (!m_bAnchorFixed)
        WriteAnchorRow(ComputeBranchAnchor(), m_afShaderTable + kAnchorComponent);
    m_afBlendedDirection[0] = blended.x;
    m_afBlendedDirection[1] = blended.y;
    m_afBlendedDirection[2] = blended.z;
    m_bAnchorKept = true;
    m_bDirectionRunItsCourse = false;
}

// The scalar form's samples of every curve at the table strength, with what is made from
// them: the adherences' options, the twitch terms and the frequencies.
void SpeedTreeWind::SampleCurves(float strength)
{
    const CurvePosition position = CurvePositionFor(strength);
    KeepSegment(position.d, position.e);
    const float lowWeight = 1.0f - position.f;
    const float highWeight = position.f;
    // Every sample in one pass over the kept points, then each into its place.
    float samples[kKeptLanes];
    for (int kept = 0; kept < kKeptLanes; ++kept)
        samples[kept] = lowWeight * m_afSegmentLow[kept] + highWeight * m_afSegmentHigh[kept];
    for (int curve = 0; curve < int(std::size(kTableCurves)); ++curve)
        m_afShaderTable[kTableCurves[curve].lane] = samples[kKeptPoints.laneOfCurve[curve]];
    for (int component : {kBranch1AdherenceComponent, kBranch2AdherenceComponent})
        if ((m_uDirectionalLanes & (1u << (component % 16))) != 0)
            m_afShaderTable[component] *= m_fMaxBranchLevel1Length;
    const float* frequencies = samples;
    for (int m = 0; m < 10; ++m)
        m_adFrequencies[m] = double(frequencies[m]);
    m_afShaderTable[TableComponent(kWindLeaf1Twitch, 1)] = TwitchTerm(frequencies[kLeaf1TwitchFrequency], m_sParams.LeafGroup1.m_fTwitchSharpness);
    m_afShaderTable[TableComponent(kWindLeaf2Twitch, 1)] = TwitchTerm(frequencies[kLeaf2TwitchFrequency], m_sParams.LeafGroup2.m_fTwitchSharpness);
    m_afShaderTable[TableComponent(kWindVector, 3)] = strength;
    m_fSampledStrength = strength;
    m_bSampled = true;
}

// From the settle time on both transitions have run their course, so an advance from there
// gives the same table as the one before but for the phases.
void SpeedTreeWind::NoteWhetherSettled(double time)
{
    m_dSettledFrom = time >= m_dSettleTime ? m_dSettleTime : kNotSettled;
}

void SpeedTreeWind::AdvancePhases(double dt)
{
    // The steps and phases in one pass (which the compiler runs in lanes), then the phases
    // into their components.
    for (int m = 0; m < 10; ++m)
    {
        m_afPhaseStep[m] = float(dt * m_adFrequencies[m]);
        m_afPhase[m] += m_afPhaseStep[m];
    }
    for (int m = 0; m < 10; ++m)
        m_afShaderTable[kPhaseTableComponents[m]] = m_afPhase[m];
}

// The advance and its forms each start a cache line: where the same code lay across line
// boundaries otherwise, the advance ran some 3% slower.
[[gnu::aligned(64)]] void SpeedTreeWind::Advance(bool enabled, double time)
{
    const double dt = m_dLastTime == -1.0 ? 0.0 : time - m_dLastTime;
    m_dLastTime = time;
    if (!enabled || !m_bKept)
    {
        AdvanceAfterChange(enabled, time, dt);
        return;
    }
    AdvanceEnabled(time, dt);
}

void SpeedTreeWind::AdvanceAfterChange(bool enabled, double time, double dt)
{
    if (!enabled)
    {
        WriteNoWindTable();
        m_bKept = false;
        return;
    }
    KeepParameterComponents();
    AdvanceEnabled(time, dt);
}

inline void SpeedTreeWind::AdvanceEnabled(double time, double dt)
{
    DebugAssertMsg(KeptPartMatchesParameters(), "what the wind keeps between advances differs from what its parameters make");
#if NUVRO_WIND_LANES
    if (s_WindLaneWidth == 16)
    {
        AdvanceInSixteenLanes(time, dt);
        return;
    }
    if (s_WindLaneWidth == 8)
    {
        AdvanceInEightLanes(time, dt);
        return;
    }
#endif
    AdvanceInScalars(time, dt);
}

// An enabled advance in scalar steps (kept apart from Advance, so that the lane form does not
// pay for this one's stack frame).
[[gnu::aligned(64)]] void SpeedTreeWind::AdvanceInScalars(double time, double dt)
{
    // A settled wind blends to the same direction and strength as at the last advance.
    if (time >= m_dSettledFrom)
    {
        AdvancePhases(dt);
        return;
    }
    float u = 1.0f;
    if (m_dDirectionEndTime != m_dDirectionStartTime)
        u = TransitionFraction(time, m_dDirectionStartTime, m_dDirectionEndTime);
    const Vector3f blended = BlendedDirection(u);
    m_fStrength = m_dStrengthEndTime != m_dStrengthStartTime ? SmoothedStrength(TransitionFraction(time, m_dStrengthStartTime, m_dStrengthEndTime))
                                                             : m_fTargetStrength;
    const float strength = TableStrength(m_fStrength);
    KeepDirectionAndAnchor(blended);
    if (!m_bSampled || !SameBits(strength, m_fSampledStrength))
        SampleCurves(strength);
    AdvancePhases(dt);
    NoteWhetherSettled(time);
}

#if NUVRO_WIND_LANES
// The direction and anchor row in four-float lanes and the strength, as the scalar form makes
// them, for both lane forms.
NUVRO_WIND_EIGHT_INLINE float SpeedTreeWind::AdvanceTransitionsInLanes(double time)
{
    // Both transitions' products of the time since their start and their span's reciprocal in one
    // multiplication, each fraction taken from its own by TransitionFractionAt.
    const __m128d starts = _mm_setr_pd(m_dDirectionStartTime, m_dStrengthStartTime);
    const __m128d products = _mm_mul_pd(_mm_sub_pd(_mm_set1_pd(time), starts), _mm_load_pd(m_adSpanReciprocals));
    // The direction's fraction, and whether the direction has run its course (no span, or a
    // finite positive one from its end on; a NaN time has not): then the fraction is 1 and the
    // blend the one at the end, which an advance that has kept it once leaves alone. An advance
    // at a time back before the end takes its fraction again.
    float u = 1.0f;
    bool courseRun = true;
    if (m_uDirectionSpan == kFinitePositiveSpan)
    {
        if (!(time >= m_dDirectionEndTime))
        {
            u = TransitionFractionAt(time, m_dDirectionStartTime, m_dDirectionEndTime, _mm_cvtsd_f64(products), true);
            courseRun = false;
        }
    }
    else if (m_uDirectionSpan != kNoSpan)
    {
        u = TransitionFraction(time, m_dDirectionStartTime, m_dDirectionEndTime);
        courseRun = false;
    }
    const bool blendKept = courseRun && m_bDirectionRunItsCourse;
    m_fStrength = m_uStrengthSpan != kNoSpan ? SmoothedStrength(TransitionFractionAt(time, m_dStrengthStartTime, m_dStrengthEndTime,
                                                                                     _mm_cvtsd_f64(_mm_unpackhi_pd(products, products)),
                                                                                     m_uStrengthSpan == kFinitePositiveSpan))
                                             : m_fTargetStrength;
    DebugAssert(m_uDirectionSpan == SpanOf(m_dDirectionStartTime, m_dDirectionEndTime) && m_uStrengthSpan == SpanOf(m_dStrengthStartTime, m_dStrengthEndTime));
    DebugAssert(SameBits(m_adSpanReciprocals[0], SpanReciprocal(m_dDirectionStartTime, m_dDirectionEndTime)) &&
                SameBits(m_adSpanReciprocals[1], SpanReciprocal(m_dStrengthStartTime, m_dStrengthEndTime)));
    // A blend of two strengths in [0, 1] stays in [0, 1] (see m_bStrengthsInUnitRange), so its
    // clamp is left out by a predicted branch and waits for nothing.
    const float strength = m_bStrengthsInUnitRange ? m_fStrength : TableStrength(m_fStrength);
    DebugAssert(SameBits(strength, TableStrength(m_fStrength)));
    float* table = m_afShaderTable;

    DebugAssert(!blendKept || (m_bAnchorKept && SameBits(BlendedDirection(1.0f).x, m_afBlendedDirection[0]) &&
                               SameBits(BlendedDirection(1.0f).y, m_afBlendedDirection[1]) && SameBits(BlendedDirection(1.0f).z, m_afBlendedDirection[2])));
    if (!blendKept)
    {
        // The blend of BlendedDirection in the first three lanes (the fourth, which no sum or
        // comparison reads, is NaN for a NaN weight).
        const DirectionBlend blend = DirectionBlendWithoutHalving(u);
        DebugAssert(blend.firstHalf == DirectionBlendAt(u).firstHalf && SameBits(blend.h, DirectionBlendAt(u).h));
        __m128 from = LoadDirection(m_vMidDirection), to = LoadDirection(m_vTargetDirection);
        if (blend.firstHalf)
        {
            to = from;
            from = LoadDirection(m_vDirectionStart);
        }
        const __m128 blendedLanes = _mm_add_ps(_mm_mul_ps(from, _mm_set1_ps(1.0f - blend.h)), _mm_mul_ps(to, _mm_set1_ps(blend.h)));
        // A turn under way blends to other bits almost every advance, so it is normalised without
        // the comparison with the kept blend, whose operations would wait for the blend for nothing
        // (normalising the kept blend again gives the kept bits).
        const bool turnUnderWay = m_uDirectionSpan == kFinitePositiveSpan && !courseRun;
        const __m128i sameDirection = _mm_cmpeq_epi32(_mm_castps_si128(blendedLanes), _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_afBlendedDirection)));
        if (turnUnderWay || !m_bAnchorKept || (_mm_movemask_epi8(sameDirection) & 0xFFF) != 0xFFF)
        {
            const __m128 direction = NormalizedOrZeroByBranch(blendedLanes);
            if (!m_bAnchorFixed)
            {
                // Adding -0 keeps every x and z as it is, +0 and NaN included.
                const __m128 offsetDirection = _mm_add_ps(direction, _mm_setr_ps(-0.0f, m_sParams.m_fAnchorOffset, -0.0f, -0.0f));
                __m128 length;
                const __m128 anchorDirection = NormalizedOrZeroLanes(offsetDirection, length);
                const float distance = m_fMaxBranchLevel1Length * m_sParams.m_fAnchorDistanceScale;
                const __m128 anchor = _mm_add_ps(_mm_loadu_ps(&BranchWindAnchor0), _mm_mul_ps(anchorDirection, _mm_set1_ps(distance)));
                __m128 anchorLength;
                const __m128 anchorUnit = NormalizedOrZeroLanes(anchor, anchorLength);
                const __m128 keptLength = _mm_and_ps(anchorLength, _mm_cmpgt_ss(anchorLength, _mm_setzero_ps()));
                _mm_storeu_ps(table + kAnchorComponent, _mm_insert_ps(anchorUnit, keptLength, 0x30));
            }
            _mm_storel_pi(reinterpret_cast<__m64*>(table), direction);
            _mm_store_ss(table + 2, _mm_movehl_ps(direction, direction));
            _mm_storel_pi(reinterpret_cast<__m64*>(&m_vDirection.x), direction);
            _mm_store_ss(&m_vDirection.z, _mm_movehl_ps(direction, direction));
            _mm_storeu_ps(m_afBlendedDirection, blendedLanes);
            m_bAnchorKept = true;
        }
        m_bDirectionRunItsCourse = courseRun;
    }
    return strength;
}

// The kept parts as the scalar form makes them, in lanes: the direction and anchor row in
// four-float lanes, every sample from the kept curve points in two rows (the second table
// row's at their own lanes, stored as they are made, the other rows' picked into them), and
// the phases picked into their components; a row holding both is picked from its samples' row
// and the phases in one step and stored once.
[[gnu::aligned(64)]] NUVRO_WIND_SIXTEEN void SpeedTreeWind::AdvanceInSixteenLanes(double time, double dt)
{
    if (time >= m_dSettledFrom)
    {
        AdvancePhasesInSixteenLanes(m_adFrequencies, m_afPhase, m_afPhaseStep, m_afShaderTable, dt);
        return;
    }
    const float strength = AdvanceTransitionsInLanes(time);
    float* table = m_afShaderTable;

    if (!m_bSampled || !SameBits(strength, m_fSampledStrength))
    {
        // CurvePositionFor for a table strength (in [0, 1] or NaN): x is in [0, 9] or NaN, x = 9
        // has no fraction, and NaN takes the first point with weight 0.
        const float x = 9.0f * strength;
        // NaN told from the bits the comparison above has taken, by integer steps, which cost
        // little where a floating-point comparison would wait for the strength.
        const bool nan = (std::bit_cast<uint32_t>(strength) & 0x7FFFFFFFu) > 0x7F800000u;
        const int truncated = _mm_cvttss_si32(_mm_set_ss(x)); // not used for NaN
        const int low = nan ? 0 : truncated;
        const int high = nan ? 0 : std::min(truncated + 1, 9);
        if (low != m_iSegmentLow || high != m_iSegmentHigh)
        {
            // KeepSegment in lanes: a copy of each point, and the twitch note as it takes it.
            static_assert(kKeptLanes == 32 && kLeaf1TwitchFrequency < 16 && kLeaf2TwitchFrequency < 16, "the twitch frequencies lie in the first kept row");
            const __m512 limit = _mm512_set1_ps(2.0f * kMinimumTwitchFrequency);
            const __mmask16 aboveLimit = _mm512_cmp_ps_mask(GatherKeptPoints(m_sParams, low, m_afSegmentLow), limit, _CMP_GE_OQ) &
                                         _mm512_cmp_ps_mask(GatherKeptPoints(m_sParams, high, m_afSegmentHigh), limit, _CMP_GE_OQ);
            constexpr unsigned kTwitchLanes = 1u << kLeaf1TwitchFrequency | 1u << kLeaf2TwitchFrequency;
            m_bTwitchAboveLimit = (aboveLimit & kTwitchLanes) == kTwitchLanes;
            m_iSegmentLow = int8_t(low);
            m_iSegmentHigh = int8_t(high);
            KeepSegmentTruncation();
        }
        // The weights from the kept segment's truncation, which a segment that stays needs no
        // step to make. They take NaN by a branch, which is predicted where a mask would hold
        // them back.
        __m512 highWeight = _mm512_setzero_ps(), lowWeight = _mm512_set1_ps(1.0f);
        if (!nan)
        {
            // In lanes from one broadcast of x (the zeroing forms keep g++ from taking both
            // differences in a scalar and broadcasting each).
            const __m512 xLanes = _mm512_set1_ps(x);
            highWeight = _mm512_maskz_sub_ps(0xFFFF, xLanes, _mm512_set1_ps(m_afSegmentTruncation[0]));
            lowWeight = _mm512_maskz_sub_ps(0xFFFF, _mm512_set1_ps(m_afSegmentTruncation[1]), xLanes);
        }
        DebugAssert(low == CurvePositionFor(strength).d && high == CurvePositionFor(strength).e &&
                    SameBits(_mm_cvtss_f32(Quarter<0>(highWeight)), CurvePositionFor(strength).f) &&
                    SameBits(_mm_cvtss_f32(Quarter<0>(lowWeight)), 1.0f - CurvePositionFor(strength).f));
        // Every sample in two rows (the frequencies first), then picked into the table's rows.
        const __m512 frequencies = SampledLanes(m_afSegmentLow, m_afSegmentHigh, lowWeight, highWeight);
        const __m512 lastSamples = SampledLanes(m_afSegmentLow + 16, m_afSegmentHigh + 16, lowWeight, highWeight);
        // The second row's samples lie at their lanes; the rows that also hold phases are picked
        // with them and stored once, below.
        __m512 secondRow = lastSamples;
        if (m_uDirectionalLanes != 0) // seldom set
            secondRow = _mm512_mask_mul_ps(secondRow, m_uDirectionalLanes, secondRow, _mm512_set1_ps(m_fMaxBranchLevel1Length));
        _mm512_mask_storeu_ps(table + 16, kSampledLanes[1].mask, secondRow);
        _mm512_storeu_pd(m_adFrequencies, _mm512_maskz_cvtps_pd(0xFF, FirstEight(frequencies)));
        const __m128 lastFrequencies = Quarter<2>(frequencies);
        _mm_storeu_pd(m_adFrequencies + 8, _mm_cvtps_pd(lastFrequencies));
        // Both twitch terms in one division, as TwitchTerm takes each (a NaN frequency is not
        // below the limit), from the quarter that holds both twitch frequencies: the second leaf
        // group's in its first lane, the first group's copy in its third. The limit is tested
        // only where a sample can fall below it, by a predicted branch, which holds back neither
        // the terms nor their stores.
        static_assert(kLeaf2TwitchFrequency == 8 && kTwitchCopyLane == 10, "the twitch frequencies in lanes 0 and 2 of the third quarter");
        const __m128 twitchFrequencies = lastFrequencies;
        const __m128 sharpness = _mm_setr_ps(m_sParams.LeafGroup2.m_fTwitchSharpness, 0.0f, m_sParams.LeafGroup1.m_fTwitchSharpness, 0.0f);
        __m128 twitch = _mm_mul_ps(_mm_mul_ps(_mm_div_ps(_mm_set1_ps(1.0f), twitchFrequencies), sharpness), _mm_set1_ps(10.0f));
        if (!m_bTwitchAboveLimit)
            twitch = _mm_and_ps(twitch, _mm_cmpnlt_ps(twitchFrequencies, _mm_set1_ps(kMinimumTwitchFrequency)));
        _mm_store_ss(table + TableComponent(kWindLeaf2Twitch, 1), twitch);
        _mm_store_ss(table + TableComponent(kWindLeaf1Twitch, 1), _mm_movehl_ps(twitch, twitch));
        // The strength is stored from the bits the comparison above has moved to an integer
        // register: an integer store takes no place among the floating-point operations waiting
        // for the strength's chain, which bound a changing advance.
        const uint32_t strengthBits = std::bit_cast<uint32_t>(strength);
        std::memcpy(&m_fSampledStrength, &strengthBits, sizeof(strengthBits));
        m_bSampled = true;
        const __m512 phaseLanes = StepPhasesInSixteenLanes(m_adFrequencies, m_afPhase, m_afPhaseStep, dt);
        constexpr int kStrengthComponent = TableComponent(kWindVector, 3);
        static_assert(kStrengthComponent < 16 && (kMergedLanes[0].mask & (1u << kStrengthComponent)) == 0,
                      "the strength lies in the first row, in a lane the row's store leaves alone");
        std::memcpy(table + kStrengthComponent, &strengthBits, sizeof(strengthBits));
        for (int row : {0, 2, 3})
            _mm512_mask_storeu_ps(table + 16 * row, kMergedLanes[row].mask,
                                  _mm512_permutex2var_ps(row == 0 ? frequencies : lastSamples, _mm512_loadu_si512(kMergedLanes[row].source), phaseLanes));
    }
    else
        AdvancePhasesInSixteenLanes(m_adFrequencies, m_afPhase, m_afPhaseStep, m_afShaderTable, dt);
    NoteWhetherSettled(time);
}

// The sixteen-lane form's steps in eight-float lanes: the samples made in the four quarters of
// the kept rows, and each table block that holds samples or phases picked from its samples'
// quarter and its phases' window and stored once, its other lanes left alone.
[[gnu::aligned(64)]] NUVRO_WIND_EIGHT void SpeedTreeWind::AdvanceInEightLanes(double time, double dt)
{
    if (time >= m_dSettledFrom)
    {
        AdvancePhasesInEightLanes(m_adFrequencies, m_afPhase, m_afPhaseStep, m_afShaderTable, dt);
        return;
    }
    const float strength = AdvanceTransitionsInLanes(time);
    float* table = m_afShaderTable;
    if (m_bSampled && SameBits(strength, m_fSampledStrength))
    {
        AdvancePhasesInEightLanes(m_adFrequencies, m_afPhase, m_afPhaseStep, table, dt);
        NoteWhetherSettled(time);
        return;
    }
    // The curve position as the sixteen-lane form takes it.
    const float x = 9.0f * strength;
    const bool nan = (std::bit_cast<uint32_t>(strength) & 0x7FFFFFFFu) > 0x7F800000u;
    const int truncated = _mm_cvttss_si32(_mm_set_ss(x)); // not used for NaN
    const int low = nan ? 0 : truncated;
    const int high = nan ? 0 : std::min(truncated + 1, 9);
    if (low != m_iSegmentLow || high != m_iSegmentHigh)
    {
        // KeepSegment in lanes: a copy of each point, and the twitch note as it takes it.
        static_assert(kKeptLanes == 32 && kLeaf1TwitchFrequency < 16 && kLeaf2TwitchFrequency < 16, "the twitch frequencies lie in the first sixteen kept lanes");
        const unsigned aboveLimit = GatherKeptPointsInEightLanes(m_sParams, low, m_afSegmentLow) & GatherKeptPointsInEightLanes(m_sParams, high, m_afSegmentHigh);
        constexpr unsigned kTwitchLanes = 1u << kLeaf1TwitchFrequency | 1u << kLeaf2TwitchFrequency;
        m_bTwitchAboveLimit = (aboveLimit & kTwitchLanes) == kTwitchLanes;
        m_iSegmentLow = int8_t(low);
        m_iSegmentHigh = int8_t(high);
        KeepSegmentTruncation();
    }
    __m256 highWeight = _mm256_setzero_ps(), lowWeight = _mm256_set1_ps(1.0f);
    if (!nan)
    {
        const __m256 xLanes = _mm256_set1_ps(x);
        highWeight = _mm256_sub_ps(xLanes, _mm256_set1_ps(m_afSegmentTruncation[0]));
        lowWeight = _mm256_sub_ps(_mm256_set1_ps(m_afSegmentTruncation[1]), xLanes);
    }
    DebugAssert(low == CurvePositionFor(strength).d && high == CurvePositionFor(strength).e &&
                SameBits(_mm256_cvtss_f32(highWeight), CurvePositionFor(strength).f) &&
                SameBits(_mm256_cvtss_f32(lowWeight), 1.0f - CurvePositionFor(strength).f));
    // Every sample in the four quarters of the kept rows, the frequencies in the first.
    __m256 samples[kKeptLanes / 8];
    for (int quarter = 0; quarter < kKeptLanes / 8; ++quarter)
        samples[quarter] = _mm256_add_ps(_mm256_mul_ps(lowWeight, _mm256_loadu_ps(m_afSegmentLow + 8 * quarter)),
                                         _mm256_mul_ps(highWeight, _mm256_loadu_ps(m_afSegmentHigh + 8 * quarter)));
    const __m256d frequencies03 = _mm256_cvtps_pd(_mm256_castps256_ps128(samples[0]));
    const __m256d frequencies47 = _mm256_cvtps_pd(_mm256_extractf128_ps(samples[0], 1));
    const __m128 lastFrequencies = _mm256_castps256_ps128(samples[1]);
    const __m128d frequencies89 = _mm_cvtps_pd(lastFrequencies);
    _mm256_storeu_pd(m_adFrequencies, frequencies03);
    _mm256_storeu_pd(m_adFrequencies + 4, frequencies47);
    _mm_storeu_pd(m_adFrequencies + 8, frequencies89);
    // Both twitch terms in one division, as the sixteen-lane form takes them.
    static_assert(kLeaf2TwitchFrequency == 8 && kTwitchCopyLane == 10, "the twitch frequencies in lanes 0 and 2 of the third quarter");
    const __m128 sharpness = _mm_setr_ps(m_sParams.LeafGroup2.m_fTwitchSharpness, 0.0f, m_sParams.LeafGroup1.m_fTwitchSharpness, 0.0f);
    __m128 twitch = _mm_mul_ps(_mm_mul_ps(_mm_div_ps(_mm_set1_ps(1.0f), lastFrequencies), sharpness), _mm_set1_ps(10.0f));
    if (!m_bTwitchAboveLimit)
        twitch = _mm_and_ps(twitch, _mm_cmpnlt_ps(lastFrequencies, _mm_set1_ps(kMinimumTwitchFrequency)));
    _mm_store_ss(table + TableComponent(kWindLeaf2Twitch, 1), twitch);
    _mm_store_ss(table + TableComponent(kWindLeaf1Twitch, 1), _mm_movehl_ps(twitch, twitch));
    const uint32_t strengthBits = std::bit_cast<uint32_t>(strength);
    std::memcpy(&m_fSampledStrength, &strengthBits, sizeof(strengthBits));
    m_bSampled = true;
    __m256 firstPhases;
    __m128 lastPhases;
    StepPhasesInEightLanes(frequencies03, frequencies47, frequencies89, m_afPhase, m_afPhaseStep, dt, firstPhases, lastPhases);
    std::memcpy(table + TableComponent(kWindVector, 3), &strengthBits, sizeof(strengthBits));
    // The adherences multiplied by the first branch level's length where their option is set:
    // lanes of the last quarter, whose other lanes the options leave alone.
    static_assert(kBranch1AdherenceComponent / 8 == 3 && kBranch2AdherenceComponent / 8 == 3, "the adherences lie in the last kept quarter");
    const __m256 lastQuarter = m_uDirectionalLanes != 0 ? DirectionalLanesScaled(samples[3], m_uDirectionalLanes >> 8, m_fMaxBranchLevel1Length) // seldom set
                                                        : samples[3];
    __m128 halves[kPhaseSource / 4 + 3];
    for (int quarter = 0; quarter < kKeptLanes / 8; ++quarter)
    {
        const __m256 lanes = quarter == 3 ? lastQuarter : samples[quarter];
        halves[2 * quarter] = _mm256_castps256_ps128(lanes);
        halves[2 * quarter + 1] = _mm256_extractf128_ps(lanes, 1);
    }
    PutPhaseHalves(halves, firstPhases, lastPhases);
    StoreTableLanes<false>(table, halves, std::make_integer_sequence<int, kLaneStores.count>());
    NoteWhetherSettled(time);
}
#endif

void SpeedTreeWind::WriteNoWindTable()
{
    // Components a value list leaves out are not written (the anchor length among them).
    struct Entry
    {
        int vector, count;
        float values[4];
    };
    static constexpr Entry kNoWind[kWindVectorCount] = {
        {0, 4, {1, 0, 0, 0}}, {1, 4, {0, 0, 1, 1}}, {2, 4, {0, 0, 0, 0}}, {3, 4, {0, 0, 0, 0}}, {4, 2, {0, 0}},
        {5, 3, {0, 0, 0}},    {6, 3, {0, 0, 0}},    {7, 2, {0, 0}},       {8, 3, {0, 0, 1}},    {9, 4, {0, 0, 0, 0}},
        {10, 3, {0, 0, 0}},   {11, 3, {0, 0, 1}},   {12, 4, {0, 0, 0, 0}}, {13, 3, {0, 0, 0}},  {14, 4, {0, 0, 0, 1}},
    };
    for (const Entry& entry : kNoWind)
        for (int c = 0; c < entry.count; ++c)
            m_afShaderTable[4 * entry.vector + c] = entry.values[c];
}

void SpeedTreeWindPhases::Clear()
{
    m_fLastTime = 0.0f;
    m_bResync = false;
    std::fill(std::begin(m_afPhase), std::end(m_afPhase), 0.0f);
}

void SpeedTreeWindPhases::Advance(const SpeedTreeWind& wind)
{
    if (m_bResync)
    {
        std::copy(wind.GetPhases(), wind.GetPhases() + 10, m_afPhase);
        m_bResync = false;
        return;
    }
    for (int m = 0; m < 10; ++m)
        m_afPhase[m] += wind.GetPhaseSteps()[m];
}
