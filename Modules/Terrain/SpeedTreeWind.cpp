#include "Modules/Terrain/Public/SpeedTreeWind.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>

#if defined(__x86_64__) && defined(__GNUC__)
#define NUVRO_WIND_SIXTEEN_LANES 1
#include <immintrin.h>

#include "Runtime/Math/SixteenLanes.h"
#define NUVRO_WIND_SIXTEEN __attribute__((target("avx512f")))
#define NUVRO_WIND_SIXTEEN_INLINE __attribute__((target("avx512f"), always_inline)) inline
#else
#define NUVRO_WIND_SIXTEEN_LANES 0
#endif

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

// A curve position for the table's strength: the points D and E with weight f of E.
struct CurvePosition
{
    int d = 0, e = 0;
    float f = 0.0f;
    float Sample(const float* curve) const { return (1.0f - f) * curve[d] + f * curve[e]; }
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

#if NUVRO_WIND_SIXTEEN_LANES
bool s_WindSixteenLanesAllowed = true;

bool UseWindSixteenLanes()
{
    return ProcessorHasSixteenLanes() && s_WindSixteenLanesAllowed;
}

// Where a parameter lies in the parameter block, in floats.
#define NUVRO_WIND_PARAMETER(field) int(offsetof(SParams, field) / sizeof(float))
constexpr int kOscillation = NUVRO_WIND_PARAMETER(m_afOscillation);
constexpr int kGlobalHeight = NUVRO_WIND_PARAMETER(m_fGlobalHeight);
constexpr int kGlobalDistance = NUVRO_WIND_PARAMETER(m_afGlobalDistance);
constexpr int kGlobalAdherence = NUVRO_WIND_PARAMETER(m_afGlobalDirectionAdherence);
constexpr int kBranch1Distance = NUVRO_WIND_PARAMETER(BranchLevel1.m_afDistance);
constexpr int kBranch1Adherence = NUVRO_WIND_PARAMETER(BranchLevel1.m_afDirectionAdherence);
constexpr int kBranch1Whip = NUVRO_WIND_PARAMETER(BranchLevel1.m_afWhip);
constexpr int kBranch1Turbulence = NUVRO_WIND_PARAMETER(BranchLevel1.m_fTurbulence);
constexpr int kBranch2Distance = NUVRO_WIND_PARAMETER(BranchLevel2.m_afDistance);
constexpr int kBranch2Adherence = NUVRO_WIND_PARAMETER(BranchLevel2.m_afDirectionAdherence);
constexpr int kBranch2Whip = NUVRO_WIND_PARAMETER(BranchLevel2.m_afWhip);
constexpr int kBranch2Turbulence = NUVRO_WIND_PARAMETER(BranchLevel2.m_fTurbulence);
constexpr int kLeaf1Ripple = NUVRO_WIND_PARAMETER(LeafGroup1.m_afRippleDistance);
constexpr int kLeaf1Flip = NUVRO_WIND_PARAMETER(LeafGroup1.m_afTumbleFlip);
constexpr int kLeaf1Twist = NUVRO_WIND_PARAMETER(LeafGroup1.m_afTumbleTwist);
constexpr int kLeaf1TumbleAdherence = NUVRO_WIND_PARAMETER(LeafGroup1.m_afTumbleDirectionAdherence);
constexpr int kLeaf1Throw = NUVRO_WIND_PARAMETER(LeafGroup1.m_afTwitchThrow);
constexpr int kLeaf1Leeward = NUVRO_WIND_PARAMETER(LeafGroup1.m_fLeewardScalar);
constexpr int kLeaf2Ripple = NUVRO_WIND_PARAMETER(LeafGroup2.m_afRippleDistance);
constexpr int kLeaf2Flip = NUVRO_WIND_PARAMETER(LeafGroup2.m_afTumbleFlip);
constexpr int kLeaf2Twist = NUVRO_WIND_PARAMETER(LeafGroup2.m_afTumbleTwist);
constexpr int kLeaf2TumbleAdherence = NUVRO_WIND_PARAMETER(LeafGroup2.m_afTumbleDirectionAdherence);
constexpr int kLeaf2Throw = NUVRO_WIND_PARAMETER(LeafGroup2.m_afTwitchThrow);
constexpr int kLeaf2Leeward = NUVRO_WIND_PARAMETER(LeafGroup2.m_fLeewardScalar);
constexpr int kFrondRipple = NUVRO_WIND_PARAMETER(m_afFrondRippleDistance);
constexpr int kFrondTile = NUVRO_WIND_PARAMETER(m_fFrondRippleTile);
constexpr int kParameterFloats = int(sizeof(SParams) / sizeof(float));
#undef NUVRO_WIND_PARAMETER

// A window of sixteen parameters from `first` sampled as one curve: lane i holds the sample
// of the curve that starts i floats after `first`, for every curve that starts in the
// window. Its reads stay inside the parameter block for every curve point.
NUVRO_WIND_SIXTEEN_INLINE __m512 SampledWindow(const float* low, const float* high, __m512 lowWeight, __m512 highWeight, int first)
{
    return _mm512_add_ps(_mm512_mul_ps(lowWeight, _mm512_loadu_ps(low + first)), _mm512_mul_ps(highWeight, _mm512_loadu_ps(high + first)));
}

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

// Lanes of two sources: entries below 16 name lanes of the first, the others lanes of the
// second.
NUVRO_WIND_SIXTEEN_INLINE __m512 Pick(__m512 first, __m512i lanes, __m512 second)
{
    return _mm512_permutex2var_ps(first, lanes, second);
}

// The length of the first three lanes and those lanes divided by it (zero when it is not
// positive), with the sums in the order of the scalar dot product.
NUVRO_WIND_SIXTEEN_INLINE __m128 NormalizedOrZeroLanes(__m128 v, __m128& length)
{
    const __m128 squares = _mm_mul_ps(v, v);
    __m128 sum = _mm_add_ss(squares, _mm_movehdup_ps(squares));
    sum = _mm_add_ss(sum, _mm_movehl_ps(squares, squares));
    length = _mm_sqrt_ss(sum);
    const __m128 lengths = _mm_shuffle_ps(length, length, 0);
    return _mm_and_ps(_mm_div_ps(v, lengths), _mm_cmpgt_ps(lengths, _mm_setzero_ps()));
}
#endif
} // namespace

void AllowWindSixteenLanes(bool allowed)
{
#if NUVRO_WIND_SIXTEEN_LANES
    s_WindSixteenLanesAllowed = allowed;
#else
    (void)allowed;
#endif
}

void SpeedTreeWind::SetDirectionAndStrength(const Vector4f& wind)
{
    const Vector3f direction(wind.x, wind.y, wind.z);
    if (direction.x != m_vTargetDirection.x || direction.y != m_vTargetDirection.y || direction.z != m_vTargetDirection.z)
    {
        m_vTargetDirection = direction;
        // 0 for the same direction, 1 for the opposite one: a reversal takes the whole
        // response time, a tiny turn half of it.
        const float change = 1.0f - (Dot(m_vDirection, direction) + 1.0f) * 0.5f;
        const float response = m_sParams.m_fDirectionResponse;
        m_dDirectionStartTime = m_dLastTime;
        m_dDirectionEndTime = m_dLastTime + double(response * change + response * 0.5f * (1.0f - change));
        m_vDirectionStart = m_vDirection;
        m_vMidDirection = NormalizedOrZero((m_vDirection + direction) * 0.5f);
    }
    if (wind.w != m_fTargetStrength)
    {
        const float change = std::fabs(wind.w - m_fStrength);
        const float response = m_sParams.m_fStrengthResponse;
        m_dStrengthStartTime = m_dLastTime;
        m_dStrengthEndTime = m_dLastTime + double(response * change + response * 0.5f * (1.0f - change));
        m_fStrengthStart = m_fStrength;
        m_fTargetStrength = wind.w;
    }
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

// Direction: a smoothstep through the half-way direction, u of the way through its transition.
inline Vector3f SpeedTreeWind::BlendedDirection(float u) const
{
    const float g = 0.5f * u + 0.5f * u * u * (3.0f - 2.0f * u);
    if (g < 0.5f)
    {
        const float h = 2.0f * g;
        return m_vDirectionStart * (1.0f - h) + m_vMidDirection * h;
    }
    const float h = (g - 0.5f) * 2.0f;
    return m_vMidDirection * (1.0f - h) + m_vTargetDirection * h;
}

// Strength: a smoothstep, s of the way through its transition. A transition without
// duration lands on its target at once (the callers' test).
inline float SpeedTreeWind::SmoothedStrength(float s) const
{
    const float w = s * s * (3.0f - 2.0f * s);
    return m_fTargetStrength * w + m_fStrengthStart * (1.0f - w);
}

// The scalar form's direction and branch anchor row, made again only when what they are made
// from changes its bits. The inputs lie as the lane form keeps them: blended direction and
// anchor offset, anchor and branch length, distance scale.
void SpeedTreeWind::KeepDirectionAndAnchor(const Vector3f& blended)
{
    const float inputs[9] = {blended.x, blended.y, blended.z, m_sParams.m_fAnchorOffset, BranchWindAnchor0, BranchWindAnchor1, BranchWindAnchor2,
                             m_fMaxBranchLevel1Length, m_sParams.m_fAnchorDistanceScale};
    bool same = m_bAnchorKept;
    for (int i = 0; i < 9 && same; ++i)
        same = std::bit_cast<uint32_t>(inputs[i]) == std::bit_cast<uint32_t>(m_afAnchorInputs[i]);
    if (same)
    {
        m_vDirection = Vector3f(m_afKeptDirection[0], m_afKeptDirection[1], m_afKeptDirection[2]);
        return;
    }
    m_vDirection = NormalizedOrZero(blended);
    const Vector3f anchor = ComputeBranchAnchor();
    const float anchorLength = Magnitude(anchor);
    const Vector3f anchorUnit = anchorLength > 0.0f ? anchor / anchorLength : Vector3f(0, 0, 0);
    const float kept[8] = {m_vDirection.x, m_vDirection.y, m_vDirection.z, 0.0f, anchorUnit.x, anchorUnit.y, anchorUnit.z, anchorLength > 0.0f ? anchorLength : 0.0f};
    std::copy(kept, kept + 4, m_afKeptDirection);
    std::copy(kept + 4, kept + 8, m_afKeptAnchor);
    std::copy(inputs, inputs + 9, m_afAnchorInputs);
    m_bAnchorKept = true;
}

void SpeedTreeWind::Advance(bool enabled, double time)
{
    const double dt = m_dLastTime == -1.0 ? 0.0 : time - m_dLastTime;
    m_dLastTime = time;
    if (!enabled)
    {
        WriteNoWindTable();
        return;
    }

#if NUVRO_WIND_SIXTEEN_LANES
    if (UseWindSixteenLanes())
    {
        AdvanceInSixteenLanes(time, dt);
        return;
    }
#endif
    float u = 1.0f;
    if (m_dDirectionEndTime != m_dDirectionStartTime)
        u = TransitionFraction(time, m_dDirectionStartTime, m_dDirectionEndTime);
    const Vector3f blended = BlendedDirection(u);
    m_fStrength = m_dStrengthEndTime != m_dStrengthStartTime ? SmoothedStrength(TransitionFraction(time, m_dStrengthStartTime, m_dStrengthEndTime))
                                                             : m_fTargetStrength;
    const float strength = TableStrength(m_fStrength);
    const CurvePosition position = CurvePositionFor(strength);
    KeepDirectionAndAnchor(blended);
    for (int m = 0; m < 10; ++m)
    {
        m_afPhaseStep[m] = float(dt * double(position.Sample(m_sParams.m_afOscillation[m])));
        m_afPhase[m] += m_afPhaseStep[m];
    }
    WriteTable(strength, position.d, position.e, position.f);
}

void SpeedTreeWind::WriteTable(float strength, int d, int e, float f)
{
    const CurvePosition position{d, e, f};
    auto sample = [&](const float* curve) { return position.Sample(curve); };
    auto set = [&](int vector, int component, float value) { m_afShaderTable[4 * vector + component] = value; };
    const SParams& p = m_sParams;

    set(kWindVector, 0, m_vDirection.x);
    set(kWindVector, 1, m_vDirection.y);
    set(kWindVector, 2, m_vDirection.z);
    set(kWindVector, 3, strength);
    set(kWindGlobal, 0, m_afPhase[0]);
    set(kWindGlobal, 1, sample(p.m_afGlobalDistance));
    set(kWindGlobal, 2, p.m_fGlobalHeight == 0.0f ? 1.0f : 1.0f / p.m_fGlobalHeight);
    set(kWindGlobal, 3, p.m_fGlobalHeightExponent);
    set(kWindBranch, 0, m_afPhase[1]);
    set(kWindBranch, 1, sample(p.BranchLevel1.m_afDistance));
    set(kWindBranch, 2, m_afPhase[2]);
    set(kWindBranch, 3, sample(p.BranchLevel2.m_afDistance));
    set(kWindBranchTwitch, 0, p.BranchLevel1.m_fTwitch);
    set(kWindBranchTwitch, 1, p.BranchLevel1.m_fTwitchFreqScale);
    set(kWindBranchTwitch, 2, p.BranchLevel2.m_fTwitch);
    set(kWindBranchTwitch, 3, p.BranchLevel2.m_fTwitchFreqScale);
    set(kWindBranchWhip, 0, sample(p.BranchLevel1.m_afWhip));
    set(kWindBranchWhip, 1, sample(p.BranchLevel2.m_afWhip));

    for (int component = 0; component < 4; ++component)
        set(kWindBranchAnchor, component, m_afKeptAnchor[component]);

    set(kWindBranchAdherences, 0, sample(p.m_afGlobalDirectionAdherence));
    float adherence1 = sample(p.BranchLevel1.m_afDirectionAdherence);
    float adherence2 = sample(p.BranchLevel2.m_afDirectionAdherence);
    if (m_abOptions[kWindOptionBranchDirectional1])
        adherence1 *= m_fMaxBranchLevel1Length;
    if (m_abOptions[kWindOptionBranchDirectional2])
        adherence2 *= m_fMaxBranchLevel1Length;
    set(kWindBranchAdherences, 1, adherence1);
    set(kWindBranchAdherences, 2, adherence2);
    set(kWindTurbulences, 0, p.BranchLevel1.m_fTurbulence);
    set(kWindTurbulences, 1, p.BranchLevel2.m_fTurbulence);

    const SWindGroup* groups[2] = {&p.LeafGroup1, &p.LeafGroup2};
    for (int group = 0; group < 2; ++group)
    {
        const SWindGroup& g = *groups[group];
        const int ripple = group == 0 ? kWindLeaf1Ripple : kWindLeaf2Ripple;
        const int firstPhase = group == 0 ? 3 : 6;
        set(ripple, 0, m_afPhase[firstPhase]);
        set(ripple, 1, sample(g.m_afRippleDistance));
        set(ripple, 2, g.m_fLeewardScalar);
        set(ripple + 1, 0, m_afPhase[firstPhase + 1]);
        set(ripple + 1, 1, sample(g.m_afTumbleFlip));
        set(ripple + 1, 2, sample(g.m_afTumbleTwist));
        set(ripple + 1, 3, sample(g.m_afTumbleDirectionAdherence));
        set(ripple + 2, 0, sample(g.m_afTwitchThrow));
        set(ripple + 2, 1, TwitchTerm(sample(p.m_afOscillation[firstPhase + 2]), g.m_fTwitchSharpness));
        set(ripple + 2, 2, m_afPhase[firstPhase + 2]);
    }
    set(kWindFrondRipple, 0, m_afPhase[9]);
    set(kWindFrondRipple, 1, sample(p.m_afFrondRippleDistance));
    set(kWindFrondRipple, 2, p.m_fFrondRippleTile);
    set(kWindFrondRipple, 3, p.m_fFrondRippleLightingScalar);
}

#if NUVRO_WIND_SIXTEEN_LANES
// Every curve is sampled where it lies in a window of sixteen parameters (SampledWindow), the
// windows' lanes are picked into the table's four sixteen-float rows, and the rest of each
// row (phases, direction, anchor, constants) comes from two rows of gathered values. In the
// picks, a lane whose entry is its own number keeps what an earlier pick put there. The
// components the scalar form never writes are zero from the start, so the rows write zeros
// there.
NUVRO_WIND_SIXTEEN void SpeedTreeWind::AdvanceInSixteenLanes(double time, double dt)
{
    // Both transitions' fractions in one division, clamped as std::clamp does (NaN kept).
    const __m128d starts = _mm_setr_pd(m_dDirectionStartTime, m_dStrengthStartTime);
    const __m128d ends = _mm_setr_pd(m_dDirectionEndTime, m_dStrengthEndTime);
    const __m128d times = _mm_set1_pd(time);
    const __m128d ones = _mm_set1_pd(1.0);
    const __m128 fractions = _mm_cvtpd_ps(_mm_min_pd(ones, _mm_max_pd(_mm_setzero_pd(), _mm_div_pd(_mm_sub_pd(times, starts), _mm_sub_pd(ends, starts)))));
    const float u = m_dDirectionEndTime != m_dDirectionStartTime ? _mm_cvtss_f32(fractions) : 1.0f;
    const Vector3f blended = BlendedDirection(u);
    m_fStrength = m_dStrengthEndTime != m_dStrengthStartTime ? SmoothedStrength(_mm_cvtss_f32(_mm_movehdup_ps(fractions))) : m_fTargetStrength;
    const float strength = TableStrength(m_fStrength);
    const CurvePosition position = CurvePositionFor(strength);

    const float* parameters = &m_sParams.m_fStrengthResponse;
    const float* low = parameters + position.d;
    const float* high = parameters + position.e;
    static_assert(kFrondRipple + 9 + 16 <= kParameterFloats, "the last window stays in the block");
    const __m512 lowWeight = _mm512_set1_ps(1.0f - position.f);
    const __m512 highWeight = _mm512_set1_ps(position.f);

    // Direction, then the branch anchor from it, unless both come from the same bits as last
    // time. The inputs are compared and kept in whole four-float lanes, stored as they are
    // loaded next time.
    const __m128 blendedLanes = _mm_setr_ps(blended.x, blended.y, blended.z, m_sParams.m_fAnchorOffset);
    const __m128 anchorLanes = _mm_loadu_ps(&BranchWindAnchor0);
    const __m128 scaleLanes = _mm_set_ss(m_sParams.m_fAnchorDistanceScale);
    const __m128i same = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi32(_mm_castps_si128(blendedLanes), _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_afAnchorInputs))),
                                                     _mm_cmpeq_epi32(_mm_castps_si128(anchorLanes), _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_afAnchorInputs + 4)))),
                                       _mm_cmpeq_epi32(_mm_castps_si128(scaleLanes), _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_afAnchorInputs + 8))));
    __m128 direction, anchorRow;
    if (m_bAnchorKept && _mm_movemask_epi8(same) == 0xFFFF)
    {
        direction = _mm_loadu_ps(m_afKeptDirection);
        anchorRow = _mm_loadu_ps(m_afKeptAnchor);
    }
    else
    {
        __m128 length;
        direction = NormalizedOrZeroLanes(_mm_setr_ps(blended.x, blended.y, blended.z, 0.0f), length);
        // Adding -0 keeps every x and z as it is, +0 and NaN included.
        const __m128 offsetDirection = _mm_add_ps(direction, _mm_setr_ps(-0.0f, m_sParams.m_fAnchorOffset, -0.0f, -0.0f));
        const __m128 anchorDirection = NormalizedOrZeroLanes(offsetDirection, length);
        const float distance = m_fMaxBranchLevel1Length * m_sParams.m_fAnchorDistanceScale;
        const __m128 anchor = _mm_add_ps(anchorLanes, _mm_mul_ps(anchorDirection, _mm_set1_ps(distance)));
        __m128 anchorLength;
        const __m128 anchorUnit = NormalizedOrZeroLanes(anchor, anchorLength);
        const __m128 keptLength = _mm_and_ps(anchorLength, _mm_cmpgt_ss(anchorLength, _mm_setzero_ps()));
        anchorRow = _mm_insert_ps(anchorUnit, keptLength, 0x30);
        _mm_storeu_ps(m_afKeptDirection, direction);
        _mm_storeu_ps(m_afKeptAnchor, anchorRow);
        _mm_storeu_ps(m_afAnchorInputs, blendedLanes);
        _mm_storeu_ps(m_afAnchorInputs + 4, anchorLanes);
        _mm_storeu_ps(m_afAnchorInputs + 8, scaleLanes);
        m_bAnchorKept = true;
    }
    _mm_storel_pi(reinterpret_cast<__m64*>(&m_vDirection.x), direction);
    m_vDirection.z = _mm_cvtss_f32(_mm_movehl_ps(direction, direction));

    // The ten oscillation curves, one a lane.
    const __m512 oscillation01 = SampledWindow(low, high, lowWeight, highWeight, kOscillation);
    const __m512 oscillation23 = SampledWindow(low, high, lowWeight, highWeight, kOscillation + 20);
    const __m512 oscillation45 = SampledWindow(low, high, lowWeight, highWeight, kOscillation + 40);
    const __m512 oscillation67 = SampledWindow(low, high, lowWeight, highWeight, kOscillation + 60);
    const __m512 oscillation89 = SampledWindow(low, high, lowWeight, highWeight, kOscillation + 80);
    __m512 frequencies = Pick(oscillation01, _mm512_setr_epi32(0, 10, 16, 26, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), oscillation23);
    frequencies = Pick(frequencies, _mm512_setr_epi32(0, 1, 2, 3, 16, 26, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), oscillation45);
    frequencies = Pick(frequencies, _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 16, 26, 0, 0, 0, 0, 0, 0, 0, 0), oscillation67);
    frequencies = Pick(frequencies, _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 16, 26, 0, 0, 0, 0, 0, 0), oscillation89);

    // Steps in double as the scalar form takes them, phases 0-7 and 8-9 stored as they are
    // loaded next time (the last two by the forms that read and write unaligned).
    const __m256 firstSteps = _mm512_maskz_cvtpd_ps(0xFF, _mm512_mul_pd(_mm512_maskz_cvtps_pd(0xFF, FirstEight(frequencies)), _mm512_set1_pd(dt)));
    const __m128 lastFrequencies = Quarter<2>(frequencies);
    const __m128 lastSteps = _mm_cvtpd_ps(_mm_mul_pd(_mm_cvtps_pd(lastFrequencies), _mm_set1_pd(dt)));
    const __m256 firstPhases = _mm256_add_ps(_mm256_loadu_ps(m_afPhase), firstSteps);
    const __m128 lastPhases = _mm_add_ps(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(m_afPhase + 8))), lastSteps);
    _mm256_storeu_ps(m_afPhaseStep, firstSteps);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(m_afPhaseStep + 8), _mm_castps_si128(lastSteps));
    _mm256_storeu_ps(m_afPhase, firstPhases);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(m_afPhase + 8), _mm_castps_si128(lastPhases));

    const float twitch1 = TwitchTerm(_mm_cvtss_f32(_mm_movehdup_ps(Quarter<1>(frequencies))), m_sParams.LeafGroup1.m_fTwitchSharpness);
    const float twitch2 = TwitchTerm(_mm_cvtss_f32(lastFrequencies), m_sParams.LeafGroup2.m_fTwitchSharpness);

    // Gathered row 1: phases 0-9, the two twitch terms, leeward scalars, frond tile and
    // lighting. Row 2: direction and strength, anchor, the global height terms and the two
    // levels' turbulence, twitch and twitch scale.
    const __m128 lastRow1 = _mm_movelh_ps(lastPhases, _mm_unpacklo_ps(_mm_set_ss(twitch1), _mm_set_ss(twitch2)));
    __m512 row1 = _mm512_insertf32x4(_mm512_castps256_ps512(firstPhases), lastRow1, 2);
    const __m512 leeward = Pick(_mm512_loadu_ps(parameters + kLeaf1Leeward), _mm512_setr_epi32(0, 16, 16 + kFrondTile - kLeaf2Leeward, 17 + kFrondTile - kLeaf2Leeward, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
                                _mm512_loadu_ps(parameters + kLeaf2Leeward));
    row1 = Pick(row1, _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 16, 17, 18, 19), leeward);

    const float height = m_sParams.m_fGlobalHeight;
    const __m128 heightTerms = _mm_move_ss(_mm_loadu_ps(parameters + kGlobalHeight), _mm_set_ss(height == 0.0f ? 1.0f : 1.0f / height));
    __m512 row2 = _mm512_castps128_ps512(_mm_insert_ps(direction, _mm_set_ss(strength), 0x30));
    row2 = _mm512_insertf32x4(row2, anchorRow, 1);
    row2 = _mm512_insertf32x4(row2, heightTerms, 2);
    row2 = Pick(row2, _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 17, 18, 0, 0, 0), _mm512_loadu_ps(parameters + kBranch1Turbulence));
    row2 = Pick(row2, _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 17, 18), _mm512_loadu_ps(parameters + kBranch2Turbulence));

    // Sampled windows of the table's curves.
    const __m512 global = SampledWindow(low, high, lowWeight, highWeight, kGlobalDistance);
    const __m512 branch1 = SampledWindow(low, high, lowWeight, highWeight, kBranch1Distance);
    const __m512 branchWhip = SampledWindow(low, high, lowWeight, highWeight, kBranch1Whip);
    const __m512 branch2 = SampledWindow(low, high, lowWeight, highWeight, kBranch2Adherence);
    const __m512 leaf1 = SampledWindow(low, high, lowWeight, highWeight, kLeaf1Ripple);
    const __m512 leaf1Tumble = SampledWindow(low, high, lowWeight, highWeight, kLeaf1Twist);
    const __m512 leaf1Throw = SampledWindow(low, high, lowWeight, highWeight, kLeaf1Throw);
    const __m512 leaf2 = SampledWindow(low, high, lowWeight, highWeight, kLeaf2Ripple);
    const __m512 leaf2Tumble = SampledWindow(low, high, lowWeight, highWeight, kLeaf2Twist);
    const __m512 leaf2Throw = SampledWindow(low, high, lowWeight, highWeight, kLeaf2Throw);
    const __m512 frond = SampledWindow(low, high, lowWeight, highWeight, kFrondRipple);
    constexpr int kGlobalAdherenceLane = kGlobalAdherence - kGlobalDistance;
    constexpr int kBranch1AdherenceLane = kBranch1Adherence - kBranch1Distance;
    constexpr int kBranch2DistanceLane = kBranch2Distance - kBranch1Whip;
    constexpr int kBranch2WhipLane = kBranch2Whip - kBranch2Adherence;
    constexpr int kLeaf1FlipLane = kLeaf1Flip - kLeaf1Ripple;
    constexpr int kLeaf1AdherenceLane = kLeaf1TumbleAdherence - kLeaf1Twist;
    constexpr int kLeaf2FlipLane = kLeaf2Flip - kLeaf2Ripple;
    constexpr int kLeaf2AdherenceLane = kLeaf2TumbleAdherence - kLeaf2Twist;
    static_assert(kBranch2DistanceLane < 16 && kLeaf1FlipLane < 16 && kLeaf2AdherenceLane < 16, "curves share windows");

    // Vectors 0-3: wind, global, branch, branch twitch.
    __m512 rows = Pick(global, _mm512_setr_epi32(0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0), branch1);
    rows = Pick(rows, _mm512_setr_epi32(0, 0, 0, 0, 0, 5, 0, 0, 0, 9, 0, 16 + kBranch2DistanceLane, 0, 0, 0, 0), branchWhip);
    rows = Pick(rows, _mm512_setr_epi32(0, 0, 0, 0, 16, 5, 0, 0, 17, 9, 18, 11, 0, 0, 0, 0), row1);
    rows = Pick(rows, _mm512_setr_epi32(16, 17, 18, 19, 4, 5, 24, 25, 8, 9, 10, 11, 27, 28, 30, 31), row2);
    _mm512_storeu_ps(m_afShaderTable, rows);

    // Vectors 4-7: whip, anchor, adherences, turbulences.
    rows = Pick(global, _mm512_setr_epi32(0, 0, 0, 0, 0, 0, 0, 0, kGlobalAdherenceLane, 16 + kBranch1AdherenceLane, 0, 0, 0, 0, 0, 0), branch1);
    rows = Pick(rows, _mm512_setr_epi32(16, 0, 0, 0, 0, 0, 0, 0, 8, 9, 0, 0, 0, 0, 0, 0), branchWhip);
    rows = Pick(rows, _mm512_setr_epi32(0, 16 + kBranch2WhipLane, 0, 0, 0, 0, 0, 0, 8, 9, 16, 0, 0, 0, 0, 0), branch2);
    rows = _mm512_maskz_permutex2var_ps(0x37F3, rows, _mm512_setr_epi32(0, 1, 0, 0, 20, 21, 22, 23, 8, 9, 10, 0, 26, 29, 0, 0), row2);
    const __mmask16 directional = __mmask16((m_abOptions[kWindOptionBranchDirectional1] ? 1u << 9 : 0u) | (m_abOptions[kWindOptionBranchDirectional2] ? 1u << 10 : 0u));
    rows = _mm512_mask_mul_ps(rows, directional, rows, _mm512_set1_ps(m_fMaxBranchLevel1Length));
    _mm512_storeu_ps(m_afShaderTable + 16, rows);

    // Vectors 8-11: leaf 1 ripple, tumble and twitch, leaf 2 ripple.
    rows = Pick(leaf1, _mm512_setr_epi32(0, 0, 0, 0, 0, kLeaf1FlipLane, 16, 16 + kLeaf1AdherenceLane, 0, 0, 0, 0, 0, 0, 0, 0), leaf1Tumble);
    rows = Pick(rows, _mm512_setr_epi32(0, 1, 0, 0, 0, 5, 6, 7, 16, 0, 0, 0, 0, 0, 0, 0), leaf1Throw);
    rows = Pick(rows, _mm512_setr_epi32(0, 1, 0, 0, 0, 5, 6, 7, 8, 0, 0, 0, 0, 16, 0, 0), leaf2);
    rows = _mm512_maskz_permutex2var_ps(0x77F7, rows, _mm512_setr_epi32(19, 1, 28, 0, 20, 5, 6, 7, 8, 26, 21, 0, 22, 13, 29, 0), row1);
    _mm512_storeu_ps(m_afShaderTable + 32, rows);

    // Vectors 12-14: leaf 2 tumble and twitch, frond ripple.
    rows = Pick(leaf2, _mm512_setr_epi32(0, kLeaf2FlipLane, 16, 16 + kLeaf2AdherenceLane, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), leaf2Tumble);
    rows = Pick(rows, _mm512_setr_epi32(0, 1, 2, 3, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), leaf2Throw);
    rows = Pick(rows, _mm512_setr_epi32(0, 1, 2, 3, 4, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0), frond);
    rows = _mm512_maskz_permutex2var_ps(0x0F7F, rows, _mm512_setr_epi32(23, 1, 2, 3, 4, 27, 24, 0, 25, 9, 30, 31, 0, 0, 0, 0), row1);
    _mm256_storeu_ps(m_afShaderTable + 48, FirstEight(rows));
    _mm_storeu_ps(m_afShaderTable + 56, Quarter<2>(rows));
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
