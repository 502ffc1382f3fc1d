#pragma once
// Sampling the scene's light probes over a proxy volume's grid. Points run z outermost,
// then y, then x, at the cell centres of the sampling box, carried into world space by
// the volume's matrix when it has one; they go to jobs in batches of 64, and each job
// starts the walk for a point from the cell where it found the previous one.
//
// Texel layout of the SH textures (width 4X, height Y, depth Z): the grid point (x, y, z)
// owns the texels at columns x, X + x, 2X + x and 3X + x of row y in slice z. Texels 0-2
// hold, for red, green and blue, (L1 x, L1 y, L1 z, constant - z^2 term); texel 3 holds the
// four shadowmask occlusions.

#include <cstdint>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"

class LightProbeContext;
struct LightProbeData;

inline constexpr uint32_t kProxyVolumePointsPerJob = 64;

// What a volume samples: the walk through the tetrahedra and a read-only copy of the
// probes' coefficients and occlusion.
struct ProxyVolumeProbeSource
{
    const LightProbeContext* search = nullptr;
    const LightProbeData* data = nullptr;
};

struct ProxyVolumeGrid
{
    AABB samplingBox;
    uint32_t resolution[3] = {1, 1, 1};
    // Applied to every point when `transformed`.
    Matrix4x4f volumeToWorld{Matrix4x4f::IdentityTag()};
    bool transformed = false;
};

// The world position of grid point (x, y, z).
Vector3f GetProxyVolumeGridPoint(const ProxyVolumeGrid& grid, uint32_t x, uint32_t y, uint32_t z);

// Writes all four texels of every grid point into `combined` (baked and real-time probes)
// and, when given, `realtime` (real-time probes only): RGBA float pixel buffers of 4X x Y x Z
// texels. Runs the jobs on the job system when there is one and waits for them; answers
// how many jobs there were.
uint32_t SampleProxyVolumeGrid(const ProxyVolumeProbeSource& probes, const ProxyVolumeGrid& grid, int32_t startTetrahedron, float* combined,
                               float* realtime);
