/*
 * Fills a proxy volume's SH textures from the scene's light probes. SampleProxyVolumeGrid lists
 * every grid point with its texel offset, cuts the list into ranges and runs SampleBatchRange on
 * each, on the job system or in a plain loop. A range finds the tetrahedron of each point,
 * interpolates the probes there and stores the result through WriteTexels. The jobs share one
 * batch that they only read, and each point owns its four texels, so no two jobs write the same
 * memory and no lock is needed.
 */
#include "Runtime/Graphics/Lighting/ProxyVolume/ProxyVolumeSampling.h"

#include "Runtime/Camera/LightProbeInterpolation.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Graphics/RenderScene/LightProbeContext.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
// The proxy-volume form of the probes (baked plus real-time) and the real-time form.
constexpr int kCombinedSHMode = 4;
constexpr int kRealtimeSHMode = 3;

struct GridPoint
{
    Vector3f position;
    uint32_t firstTexel; // the texel of column x; the other three follow X texels apart
};

// Shared by all jobs of one call and unchanged while they run. The points are borrowed from the
// caller's array; combined is required, realtime may be null.
struct SamplingBatch
{
    ProxyVolumeProbeSource probes;
    const GridPoint* points = nullptr;
    uint32_t pointCount = 0;
    uint32_t columnStride = 0; // X
    int32_t startTetrahedron = -1;
    float* combined = nullptr;
    float* realtime = nullptr;
};

// Offsets count texels, hence the factor 4 to reach floats. With X = 2, the point (1, 0, 0) has
// firstTexel 1 and fills texels 1, 3, 5 and 7; its red texel starts at float 4.
void WriteTexels(float* pixels, uint32_t firstTexel, uint32_t columnStride, const SphericalHarmonicsL2& sh, const Vector4f& occlusion)
{
    for (int channel = 0; channel < 3; ++channel)
    {
        float* texel = pixels + 4 * size_t(firstTexel + uint32_t(channel) * columnStride);
        texel[0] = sh.GetCoefficient(channel, 3);
        texel[1] = sh.GetCoefficient(channel, 1);
        texel[2] = sh.GetCoefficient(channel, 2);
        texel[3] = sh.GetCoefficient(channel, 0) - sh.GetCoefficient(channel, 6);
    }
    float* texel = pixels + 4 * size_t(firstTexel + 3 * columnStride);
    texel[0] = occlusion.x;
    texel[1] = occlusion.y;
    texel[2] = occlusion.z;
    texel[3] = occlusion.w;
}

void SampleBatchRange(void* userData, uint32_t jobIndex)
{
    const SamplingBatch& batch = *static_cast<const SamplingBatch*>(userData);
    const uint32_t first = jobIndex * kProxyVolumePointsPerJob;
    // The last range is cut at the point count: with 65 points, job 1 covers only point 64.
    const uint32_t end = first + kProxyVolumePointsPerJob < batch.pointCount ? first + kProxyVolumePointsPerJob : batch.pointCount;
    // Local to the range, so where a point's walk starts does not depend on the thread or the
    // order in which the jobs run.
    int32_t tetrahedron = batch.startTetrahedron;
    for (uint32_t i = first; i < end; ++i)
    {
        const GridPoint& point = batch.points[i];
        LightProbeSample sample;
        batch.probes.search->FindSample(point.position, tetrahedron, sample);
        tetrahedron = sample.tetrahedronIndex;
        LightProbeCoordinates coordinates;
        for (int corner = 0; corner < 4; ++corner)
            coordinates.weights[corner] = sample.weights[corner];
        coordinates.index = sample.tetrahedronIndex;
        coordinates.inside = sample.valid != 0 ? 1 : 0;
        // Does not depend on the SH mode, so it is computed once and written to both textures.
        const Vector4f occlusion = GetProbesOcclusion(*batch.probes.data, coordinates);
        SphericalHarmonicsL2 sh;
        InterpolateProbeSH(*batch.probes.data, coordinates, kCombinedSHMode, sh);
        WriteTexels(batch.combined, point.firstTexel, batch.columnStride, sh, occlusion);
        if (batch.realtime != nullptr)
        {
            // Reuses sh, so the combined texels must have been written before this.
            InterpolateProbeSH(*batch.probes.data, coordinates, kRealtimeSHMode, sh);
            WriteTexels(batch.realtime, point.firstTexel, batch.columnStride, sh, occlusion);
        }
    }
}

} // namespace

Vector3f GetProxyVolumeGridPoint(const ProxyVolumeGrid& grid, uint32_t x, uint32_t y, uint32_t z)
{
    const Vector3f& centre = grid.samplingBox.m_Center;
    const Vector3f& extents = grid.samplingBox.m_Extent;
    const uint32_t index[3] = {x, y, z};
    float coordinates[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        const float minimum = (&centre.x)[axis] - (&extents.x)[axis];
        // With centre 0, extent 1 and resolution 2 the points are -0.5 and 0.5; a resolution of 1
        // gives the centre. A box widened from extent 2 to 4 gives -2 and 2, the faces of the
        // original box.
        coordinates[axis] = minimum + (float(index[axis]) + 0.5f) * 2.0f * (&extents.x)[axis] / float(grid.resolution[axis]);
    }
    const Vector3f point(coordinates[0], coordinates[1], coordinates[2]);
    return grid.transformed ? grid.volumeToWorld.MultiplyPoint3(point) : point;
}

uint32_t SampleProxyVolumeGrid(const ProxyVolumeProbeSource& probes, const ProxyVolumeGrid& grid, int32_t startTetrahedron, float* combined,
                               float* realtime)
{
    DebugAssert(probes.search != nullptr && probes.data != nullptr && combined != nullptr);
    const uint32_t sizeX = grid.resolution[0], sizeY = grid.resolution[1], sizeZ = grid.resolution[2];
    DebugAssert(sizeX >= 1 && sizeY >= 1 && sizeZ >= 1 && sizeX <= 32 && sizeY <= 32 && sizeZ <= 32);
    const uint32_t pointCount = sizeX * sizeY * sizeZ;
    dynamic_array<GridPoint> points(kMemTempJobAlloc);
    points.resize_uninitialized(pointCount);
    uint32_t next = 0;
    // A texture row is 4X texels wide. For a 2 x 1 x 2 grid, point (1, 0, 1) gets (1 * 1 + 0) * 4
    // * 2 + 1 = 9.
    for (uint32_t z = 0; z < sizeZ; ++z)
        for (uint32_t y = 0; y < sizeY; ++y)
            for (uint32_t x = 0; x < sizeX; ++x)
                points[next++] = GridPoint{GetProxyVolumeGridPoint(grid, x, y, z), (z * sizeY + y) * 4 * sizeX + x};

    SamplingBatch batch;
    batch.probes = probes;
    batch.points = points.data();
    batch.pointCount = pointCount;
    batch.columnStride = sizeX;
    batch.startTetrahedron = startTetrahedron;
    batch.combined = combined;
    batch.realtime = realtime;
    // Rounds up: 64 points make 1 job, 65 make 2 and the largest grid of 32768 makes 512.
    const uint32_t jobCount = (pointCount + kProxyVolumePointsPerJob - 1) / kProxyVolumePointsPerJob;
    // The same ranges run here one after another, so each walk restarts at the same points as with
    // workers.
    if (!JobSystemExists())
    {
        for (uint32_t job = 0; job < jobCount; ++job)
            SampleBatchRange(&batch, job);
        return jobCount;
    }
    JobFence fence;
    ScheduleJobForEach(fence, &SampleBatchRange, &batch, jobCount, nullptr);
    // The jobs read points and batch, which are locals of this call, so it must not return before
    // they are done.
    SyncFences(&fence, 1);
    return jobCount;
}
