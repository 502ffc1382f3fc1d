/*
 * Blends baked and realtime spherical harmonics and per-light occlusion from light probes at given
 * coordinates, and derives the inverse size of a probe volume. Coordinates have two forms: with
 * inside set, the index picks a tetrahedron whose corner probes are weighted; otherwise it names
 * one probe directly. The blending functions resolve this through one shared helper or an
 * equivalent early branch. Data that is missing falls back to zero lighting or to an occlusion of
 * 1.
 */
#include "Runtime/Camera/LightProbeInterpolation.h"

#include <cmath>

namespace
{
// The probes of the coordinates with their weights; the count is 0 for an invalid
// tetrahedron.
int ProbesOf(const LightProbeData& data, const LightProbeCoordinates& coordinates, int32_t probes[4], float weights[4])
{
    if (!coordinates.inside)
    {
        probes[0] = coordinates.index;
        weights[0] = 1.0f;
        return coordinates.index >= 0 ? 1 : 0;
    }
    if (coordinates.index < 0 || size_t(coordinates.index) >= data.tetrahedra.size())
        return 0;
    const LightProbeTetrahedron& tetrahedron = data.tetrahedra[size_t(coordinates.index)];
    // A negative fourth index marks a cell with three probes, so the fourth weight is never read
    // and probes[3] stays unset; callers must loop only up to the returned count.
    const int count = tetrahedron.indices[3] < 0 ? 3 : 4;
    for (int i = 0; i < count; ++i)
    {
        probes[i] = tetrahedron.indices[i];
        weights[i] = coordinates.weights[i];
    }
    return count;
}
} // namespace

LightProbeCoordinates MakeProbeCoordinates(int32_t probeIndex)
{
    LightProbeCoordinates coordinates;
    coordinates.index = probeIndex;
    // Makes the index be read as a probe, not a tetrahedron; the weights can stay as they are
    // because a single probe gets weight 1.
    coordinates.inside = 0;
    return coordinates;
}

void GetProbeSH(const LightProbeData& data, int32_t probe, int mode, SphericalHarmonicsL2& out)
{
    out.SetZero();
    if (probe < 0)
        return;
    // Mode 2 takes baked data, 3 realtime and 4 their sum; any other mode leaves the zeros set
    // above.
    if ((mode == 2 || mode == 4) && size_t(probe) < data.baked.size())
        out = data.baked[size_t(probe)];
    if ((mode == 3 || mode == 4) && size_t(probe) < data.realtime.size())
        out.AddWeighted(data.realtime[size_t(probe)], data.realtimeIntensity);
}

void InterpolateProbeSH(const LightProbeData& data, const LightProbeCoordinates& coordinates, int mode, SphericalHarmonicsL2& out)
{
    if (!coordinates.inside)
    {
        GetProbeSH(data, coordinates.index, mode, out);
        return;
    }
    // Must precede the loop, which only adds; an invalid tetrahedron therefore yields zero.
    out.SetZero();
    int32_t probes[4];
    float weights[4];
    const int count = ProbesOf(data, coordinates, probes, weights);
    for (int i = 0; i < count; ++i)
    {
        SphericalHarmonicsL2 probe;
        GetProbeSH(data, probes[i], mode, probe);
        out.AddWeighted(probe, weights[i]);
    }
}

float GetProbeOcclusionForLight(const LightProbeData& data, const LightProbeCoordinates& coordinates, int32_t lightId)
{
    if (data.occlusion.empty() || lightId < 0)
        return 1.0f;
    int32_t probes[4];
    float weights[4];
    const int count = ProbesOf(data, coordinates, probes, weights);
    if (count == 0)
        return 1.0f;
    // A probe with no slot for the light counts as 1. With weights 0.5 and 0.5, a factor of 0.2
    // and no slot give 0.1 + 0.5 = 0.6.
    auto factorOf = [&](int32_t probe) {
        if (probe < 0 || size_t(probe) >= data.occlusion.size())
            return 1.0f;
        const LightProbeOcclusion& slots = data.occlusion[size_t(probe)];
        for (int s = 0; s < 4; ++s)
            if (slots.lightIds[s] == lightId)
                return slots.factors[s];
        return 1.0f;
    };
    if (!coordinates.inside)
        return factorOf(probes[0]);
    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
        sum += weights[i] * factorOf(probes[i]);
    return sum;
}

Vector4f GetProbesOcclusion(const LightProbeData& data, const LightProbeCoordinates& coordinates)
{
    Vector4f result(1, 1, 1, 1);
    if (data.occlusion.empty())
        return result;
    int32_t probes[4];
    float weights[4];
    const int count = ProbesOf(data, coordinates, probes, weights);
    if (count == 0)
        return result;
    float accumulated[4] = {0, 0, 0, 0};
    // Tells a channel that summed to 0 from one no probe wrote, which keeps its 1.
    bool marked[4] = {false, false, false, false};
    for (int i = 0; i < count; ++i)
    {
        if (probes[i] < 0 || size_t(probes[i]) >= data.occlusion.size())
            continue;
        const LightProbeOcclusion& slots = data.occlusion[size_t(probes[i])];
        for (int s = 0; s < 4; ++s)
        {
            const int channel = slots.channels[s];
            if (channel < 0 || channel > 3)
                continue;
            accumulated[channel] += weights[i] * slots.factors[s];
            marked[channel] = true;
        }
    }
    for (int c = 0; c < 4; ++c)
        if (marked[c])
            result[c] = accumulated[c];
    return result;
}

Vector4f ComputeProbeVolumeSizeInverse(const Vector3f& extents, bool enabled)
{
    const float length = std::sqrt(extents.x * extents.x + extents.y * extents.y + extents.z * extents.z);
    // The negated comparison also catches a NaN length.
    if (!enabled || !(length > 1e-5f))
        return Vector4f(1, 1, 1, 0);
    // Extents are half sizes: an extent of 2 spans 4, and 0.5 / 2 = 0.25 = 1 / 4.
    return Vector4f(0.5f / extents.x, 0.5f / extents.y, 0.5f / extents.z, 0.0f);
}
