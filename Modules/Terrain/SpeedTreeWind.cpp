#include "Modules/Terrain/Public/SpeedTreeWind.h"

#include <algorithm>
#include <cmath>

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

float TwitchTerm(float frequency, float sharpness)
{
    return frequency < kMinimumTwitchFrequency ? 0.0f : (1.0f / frequency) * sharpness * 10.0f;
}
} // namespace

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

void SpeedTreeWind::Advance(bool enabled, double time)
{
    const double dt = m_dLastTime == -1.0 ? 0.0 : time - m_dLastTime;
    m_dLastTime = time;
    if (!enabled)
    {
        WriteNoWindTable();
        return;
    }

    // Direction: a smoothstep through the half-way direction.
    float u = 1.0f;
    if (m_dDirectionEndTime != m_dDirectionStartTime)
        u = float(std::clamp((time - m_dDirectionStartTime) / (m_dDirectionEndTime - m_dDirectionStartTime), 0.0, 1.0));
    const float g = 0.5f * u + 0.5f * u * u * (3.0f - 2.0f * u);
    Vector3f blended;
    if (g < 0.5f)
    {
        const float h = 2.0f * g;
        blended = m_vDirectionStart * (1.0f - h) + m_vMidDirection * h;
    }
    else
    {
        const float h = (g - 0.5f) * 2.0f;
        blended = m_vMidDirection * (1.0f - h) + m_vTargetDirection * h;
    }
    m_vDirection = NormalizedOrZero(blended);

    // Strength: a smoothstep; a transition without duration lands on its target at once.
    if (m_dStrengthEndTime != m_dStrengthStartTime)
    {
        const float s = float(std::clamp((time - m_dStrengthStartTime) / (m_dStrengthEndTime - m_dStrengthStartTime), 0.0, 1.0));
        const float w = s * s * (3.0f - 2.0f * s);
        m_fStrength = m_fTargetStrength * w + m_fStrengthStart * (1.0f - w);
    }
    else
        m_fStrength = m_fTargetStrength;

    float strength = m_fStrength > 1.0f ? 1.0f : m_fStrength;
    strength = strength < 0.0f ? 0.0f : strength;
    const CurvePosition position = CurvePositionFor(strength);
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

    const Vector3f anchor = ComputeBranchAnchor();
    const float anchorLength = Magnitude(anchor);
    const Vector3f anchorUnit = anchorLength > 0.0f ? anchor / anchorLength : Vector3f(0, 0, 0);
    set(kWindBranchAnchor, 0, anchorUnit.x);
    set(kWindBranchAnchor, 1, anchorUnit.y);
    set(kWindBranchAnchor, 2, anchorUnit.z);
    set(kWindBranchAnchor, 3, anchorLength > 0.0f ? anchorLength : 0.0f);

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
