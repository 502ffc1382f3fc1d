/*
 * Culls reflection probes against camera planes in blocks and turns the surviving indices into a
 * list of copied entries. ScheduleReflectionProbeCulling fills one allocated job record that the
 * blocks share; each block writes its kept indices into its own slice of the caller's output, then
 * the combine step closes the gaps, stores the total and frees the record. The culling data, the
 * candidates and both outputs are only pointed to, so they must outlive the fence, whereas the
 * planes are copied into the record.
 */
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeCullingData.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
constexpr int kMaxProbeCullingJobs = 16;

struct ProbeCullingJobData
{
    Plane planes[kMaxReflectionProbeCullingPlanes];
    int planeCount = 0;
    const ReflectionProbeCullingData* data = nullptr;
    const int32_t* candidates = nullptr;
    JobRange ranges[kMaxProbeCullingJobs];
    // Each block writes only its own slot, so the blocks need no lock for their counts.
    int32_t keptPerBlock[kMaxProbeCullingJobs] = {};
    int blockCount = 0;
    int32_t* outIndices = nullptr;
    int32_t* outCount = nullptr;
};

void ReflectionProbeCullingJob(void* userData, uint32_t block)
{
    ProbeCullingJobData& job = *static_cast<ProbeCullingJobData*>(userData);
    const ReflectionProbeCullingData& data = *job.data;
    const JobRange& range = job.ranges[block];
    // Held for the whole block, so a rebuild under the same mutex cannot resize the arrays between
    // the range check and the read.
    Mutex::AutoLock lock(data.mutex);
    int32_t kept = 0;
    for (int64_t i = range.start; i < range.start + range.count; ++i)
    {
        const int32_t k = job.candidates[i];
        if (k < 0 || size_t(k) >= data.boxes.size() || size_t(k) >= data.records.size())
            continue;
        // kept is at most i - range.start here, so the write stays inside this block's slice of
        // the output.
        if (IsReflectionProbeVisible(job.planes, job.planeCount, data.boxes[size_t(k)], data.records[size_t(k)].probeMatrix))
            job.outIndices[range.start + kept++] = k;
    }
    job.keptPerBlock[block] = kept;
}

void ReflectionProbeCullingCombine(void* userData)
{
    ProbeCullingJobData* job = static_cast<ProbeCullingJobData*>(userData);
    // If block 1 starts at 16 and the first two blocks kept 5 and 3 indices, block 1's move from
    // 16..18 to 5..7 and the total becomes 8.
    int32_t total = 0;
    for (int b = 0; b < job->blockCount; ++b)
    {
        const int64_t start = job->ranges[b].start;
        // Blocks are in order, so the write position never passes a block's own start.
        std::copy(job->outIndices + start, job->outIndices + start + job->keptPerBlock[b], job->outIndices + total);
        total += job->keptPerBlock[b];
    }
    *job->outCount = total;
    // The inline and the scheduled path both end here, so nothing may use the record afterwards.
    NuvroDelete(job, kMemTempJobAlloc);
}
} // namespace

ReflectionProbeDefaultBlock MakeDefaultReflectionBlock(uint32_t texture, const Vector4f& hdrDecodeValues)
{
    const float infinity = std::numeric_limits<float>::infinity();
    ReflectionProbeDefaultBlock block;
    for (ReflectionProbeDefaultRecord& record : block.records)
    {
        record.extents = Vector3f(infinity, infinity, infinity);
        record.texture = texture;
        record.hdrDecodeValues = hdrDecodeValues;
    }
    return block;
}

void ReflectionProbeCullingData::CopyFrom(const ReflectionProbeCullingData& source)
{
    // Without this return, both locks below would be taken on one and the same mutex.
    if (&source == this)
        return;
    Mutex::AutoLock sourceLock(source.mutex);
    Mutex::AutoLock lock(mutex);
    boxes.resize_uninitialized(source.boxes.size());
    std::copy(source.boxes.begin(), source.boxes.end(), boxes.begin());
    records.resize_uninitialized(source.records.size());
    std::copy(source.records.begin(), source.records.end(), records.begin());
    label = source.label;
    defaultBlock = source.defaultBlock;
}

// Moves each plane into the probe's frame instead of turning the box, which stays axis-aligned
// there. The box counts as turned about the probe's position, not about its own centre.
bool IsReflectionProbeVisible(const Plane* planes, int planeCount, const AABB& box, const Matrix4x4f& probeMatrix)
{
    const Vector3f x = probeMatrix.GetAxis(0);
    const Vector3f y = probeMatrix.GetAxis(1);
    const Vector3f z = probeMatrix.GetAxis(2);
    const Vector3f t = probeMatrix.GetPosition();
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
    for (int p = 0; p < std::min(planeCount, kMaxReflectionProbeCullingPlanes); ++p)
    {
        const Vector3f& n = planes[p].normal;
        const Vector3f turned(Dot(n, x), Dot(n, y), Dot(n, z));
        const float length = std::sqrt(Dot(turned, turned));
        // Skips a zero normal, and a NaN one too, since the comparison is then false; such a plane
        // rejects nothing.
        if (!(length > 0.0f))
            continue;
        const float s = 1.0f / length;
        const Vector3f normal = turned * s;
        // For a probe at x = 5 turned half a circle about y, the plane x >= 0 gets normal -1 and
        // distance 0 + 5 + 5 = 10. A box centre stored at x = 7 then gives 10 - 7 = 3, its world x
        // after the turn.
        const float distance = s * (planes[p].distance + Dot(n, t) - Dot(t, turned));
        const float reach = std::fabs(normal.x) * e.x + std::fabs(normal.y) * e.y + std::fabs(normal.z) * e.z;
        // Rejects only a box wholly behind the plane; one that just touches it is kept.
        if (distance + Dot(normal, c) + reach < 0.0f)
            return false;
    }
    return true;
}

void ScheduleReflectionProbeCulling(JobFence& fence, const Plane* planes, int planeCount, const ReflectionProbeCullingData& data,
                                    const int32_t* candidates, int32_t count, int32_t* outIndices, int32_t* outCount)
{
    if (count <= 0)
    {
        *outCount = 0;
        return;
    }
    ProbeCullingJobData* job = NuvroNew<ProbeCullingJobData>(kMemTempJobAlloc);
    // Planes past the tenth are dropped, which can only keep more probes, and a negative count
    // becomes 0.
    job->planeCount = std::clamp(planeCount, 0, kMaxReflectionProbeCullingPlanes);
    std::copy(planes, planes + job->planeCount, job->planes);
    job->data = &data;
    job->candidates = candidates;
    job->blockCount = ConfigureBlockRangesWithMinIndicesPerJob(job->ranges, count, kMinReflectionProbesPerCullingJob);
    job->outIndices = outIndices;
    job->outCount = outCount;
    if (!JobSystemExists())
    {
        for (int b = 0; b < job->blockCount; ++b)
            ReflectionProbeCullingJob(job, uint32_t(b));
        ReflectionProbeCullingCombine(job);
        return;
    }
    ScheduleJobForEach(fence, &ReflectionProbeCullingJob, job, uint32_t(job->blockCount), &ReflectionProbeCullingCombine);
}

void BuildVisibleReflectionProbeList(dynamic_array<VisibleReflectionProbe>& out, const ReflectionProbeCullingData& data, const int32_t* visible,
                                     int32_t visibleCount, const int32_t* flagged, int32_t flaggedCount)
{
    Mutex::AutoLock lock(data.mutex);
    const size_t probeCount = std::min(data.boxes.size(), data.records.size());
    // Entries are appended, so whatever out already holds stays in front.
    out.reserve(out.size() + size_t(std::max(visibleCount, 0)));
    dynamic_array<uint8_t> isFlagged(kMemTempJobAlloc);
    // One byte per probe makes the flag a direct lookup rather than a search of the flagged list
    // for each visible index.
    isFlagged.resize_initialized(probeCount, 0);
    for (int32_t i = 0; i < flaggedCount; ++i)
        if (flagged[i] >= 0 && size_t(flagged[i]) < probeCount)
            isFlagged[size_t(flagged[i])] = 1;
    for (int32_t i = 0; i < visibleCount; ++i)
    {
        const int32_t v = visible[i];
        if (v < 0 || size_t(v) >= probeCount)
            continue;
        VisibleReflectionProbe& entry = out.emplace_back();
        entry.record = data.records[size_t(v)];
        entry.box = data.boxes[size_t(v)];
        entry.index = v;
        entry.flag = isFlagged[size_t(v)] != 0;
    }
}
