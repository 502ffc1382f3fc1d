#pragma once
// The per-object light-probe values of the render loops: spherical harmonics interpolated
// from the scene's baked (and real-time) probes at an object's probe coordinates, the
// occlusion of a light at those coordinates, the four shadowmask occlusions, and the
// size-inverse of a light-probe proxy volume. The probe data is a snapshot taken once per
// loop run and only read by render jobs.

#include <cstdint>

#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

// Four probe indices; a negative fourth index marks an outer cell of three probes.
struct LightProbeTetrahedron
{
    int32_t indices[4] = {-1, -1, -1, -1};
};

// Per probe: up to four lights with their occlusion factor and shadowmask channel (-1 for
// none).
struct LightProbeOcclusion
{
    int32_t lightIds[4] = {-1, -1, -1, -1};
    float factors[4] = {1, 1, 1, 1};
    int8_t channels[4] = {-1, -1, -1, -1};
};

struct LightProbeData
{
    dynamic_array<LightProbeTetrahedron> tetrahedra{kMemTempJobAlloc};
    dynamic_array<SphericalHarmonicsL2> baked{kMemTempJobAlloc};
    dynamic_array<LightProbeOcclusion> occlusion{kMemTempJobAlloc};
    dynamic_array<SphericalHarmonicsL2> realtime{kMemTempJobAlloc};
    float realtimeIntensity = 1.0f;
};

// Where an object sits among the probes: a tetrahedron (inside) or one probe.
struct LightProbeCoordinates
{
    float weights[4] = {0, 0, 0, 0};
    int32_t index = -1;
    uint8_t inside = 0;
};

// Coordinates naming the single probe.
LightProbeCoordinates MakeProbeCoordinates(int32_t probeIndex);
// Modes 2 and 4 take the baked coefficients; 3 and 4 add the real-time ones scaled by the
// real-time intensity; other modes give zero.
void GetProbeSH(const LightProbeData& data, int32_t probe, int mode, SphericalHarmonicsL2& out);
// The weighted probes of the tetrahedron (three of an outer cell), or the single probe.
void InterpolateProbeSH(const LightProbeData& data, const LightProbeCoordinates& coordinates, int mode, SphericalHarmonicsL2& out);
// 1 without an occlusion table, for a negative light, or where no probe slot names it.
float GetProbeOcclusionForLight(const LightProbeData& data, const LightProbeCoordinates& coordinates, int32_t lightId);
// Per shadowmask channel the weighted factors of the lights that use it; 1 elsewhere.
Vector4f GetProbesOcclusion(const LightProbeData& data, const LightProbeCoordinates& coordinates);
// nuvro_ProbeVolumeSizeInv: (0.5 / extents, 0) when enabled and |extents| > 1e-5, else
// (1, 1, 1, 0).
Vector4f ComputeProbeVolumeSizeInverse(const Vector3f& extents, bool enabled);
