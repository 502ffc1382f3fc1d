/*
 * Builds a candidate list of reflection probes for each render node, then turns one node's list
 * into the two-probe blend used when drawing. Scheduling splits the nodes into ranges; each job
 * fills its own entry array, and the combine step joins these into one flat array with offsets and
 * deletes the job data. At draw time a node's slice is cut from that array, ranked, and reduced to
 * two blocks and a factor. The lists hold indices only, so overlaps are computed again for
 * ranking. The lists' fence has to be synced between the two phases.
 */
#include "Runtime/Graphics/RenderScene/ObjectReflectionProbes.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Math/MinMaxAABB.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Sizes the fixed per-job arrays in ProbeListJobData, so the job count must not exceed it.
constexpr int kMaxProbeListJobs = 16;
// Floor for volumes: touching boxes still pass the tests for a weight above 0, and a flat renderer
// does not cause a division by zero.
constexpr float kMinOverlapVolume = 0.00001f;
// Compared with the squared difference, so weights closer than about 0.0032 count as equal.
constexpr float kWeightTolerance = 0.00001f;

// Shared by all jobs of one schedule call. Each job writes only its own jobEntries and the offsets
// of its own node range, which is why no lock is needed. The combine step deletes it.
struct ProbeListJobData
{
    const RenderNode* nodes = nullptr;
    size_t nodeCount = 0;
    const dynamic_array<VisibleReflectionProbe>* probes = nullptr;
    ObjectReflectionProbeLists* out = nullptr;
    JobRange ranges[kMaxProbeListJobs];
    int jobCount = 0;
    dynamic_array<int32_t> jobEntries[kMaxProbeListJobs];
    // One per node, counted from the start of its job's own entries until the combine step adds
    // the base.
    dynamic_array<int32_t> offsets{kMemTempJobAlloc};
};

// visibleIndex is a position in the visible probe array, while probeIndex is the culling index;
// the two must not be mixed.
struct ProbeCandidate
{
    int64_t probeIndex;
    float weight;
    int32_t importance;
    int32_t visibleIndex;
    float distanceSq;
};

AABB SamplingBoxOf(const RenderNode& node)
{
    const float* d = ExtrasOf(node).reflectionProbeData;
    return AABB(Vector3f(d[0], d[1], d[2]), Vector3f(d[3], d[4], d[5]));
}

MinMaxAABB ToMinMax(const AABB& box) { return MinMaxAABB(box.GetMin(), box.GetMax()); }

// The assigned probe index, sign-extended from its 16 bits; -1 for none.
int64_t AssignedProbeOf(const RenderNode& node) { return int64_t(node.reflectionProbeIndices[0]); }

// The first visible probe whose culling index is the assigned one, -1 when none is.
int32_t FindAssignedProbe(const VisibleReflectionProbe* probes, size_t count, int64_t assigned)
{
    // Checked first so that "none" cannot match a probe whose own index is -1.
    if (assigned == -1)
        return -1;
    for (size_t p = 0; p < count; ++p)
        if (probes[p].index == assigned)
            return int32_t(p);
    return -1;
}

ReflectionProbeBlendBlock BlockOf(const VisibleReflectionProbe& probe)
{
    ReflectionProbeBlendBlock block;
    block.center = probe.box.m_Center;
    block.extents = probe.box.m_Extent;
    block.texture = probe.record.texture;
    block.hdrDecodeValues = probe.record.hdrDecodeValues;
    block.position = probe.record.probeMatrix.GetPosition();
    block.boxProjection = probe.record.boxProjection ? 1.0f : 0.0f;
    return block;
}

// Takes the union in minimum and maximum form, then converts back, so the centre can move as well
// as the extents.
void GrowToContain(ReflectionProbeBlendBlock& block, const AABB& rendererBox)
{
    Vector3f minimum = block.center - block.extents;
    Vector3f maximum = block.center + block.extents;
    for (const Vector3f& corner : {rendererBox.GetMin(), rendererBox.GetMax()})
    {
        minimum = Vector3f(std::min(minimum.x, corner.x), std::min(minimum.y, corner.y), std::min(minimum.z, corner.z));
        maximum = Vector3f(std::max(maximum.x, corner.x), std::max(maximum.y, corner.y), std::max(maximum.z, corner.z));
    }
    block.center = (minimum + maximum) * 0.5f;
    block.extents = (maximum - minimum) * 0.5f;
}

void CollectProbesForObjectRange(void* userData, uint32_t jobIndex)
{
    ProbeListJobData& job = *static_cast<ProbeListJobData*>(userData);
    const dynamic_array<VisibleReflectionProbe>& probes = *job.probes;
    dynamic_array<int32_t>& entries = job.jobEntries[jobIndex];
    const JobRange& range = job.ranges[jobIndex];
    entries.reserve(size_t(range.count) * 2);
    for (int64_t r = range.start; r < range.start + range.count; ++r)
    {
        // Stored before any early continue, so that a node without entries still gets a valid,
        // empty span.
        job.offsets[size_t(r)] = int32_t(entries.size());
        const RenderNode& node = job.nodes[size_t(r)];
        if (node.data.GetReflectionProbeUsage() == 0)
            continue;
        const int32_t assigned = probes.empty() ? -1 : FindAssignedProbe(probes.data(), probes.size(), AssignedProbeOf(node));
        if (assigned != -1)
        {
            // The assigned probe replaces the overlap search, even when its box does not reach the
            // node.
            entries.push_back(assigned);
            continue;
        }
        const AABB box = SamplingBoxOf(node);
        for (size_t p = 0; p < probes.size(); ++p)
            if (CalculateBoxIntersectionVolume(box, probes[p].box) > 0.0f)
                entries.push_back(int32_t(p));
    }
}

// Runs after every collecting job. Joining the ranges in job order keeps each node's entries
// directly ahead of the next node's, which lets one offset serve as both an end and a start.
void CombineObjectReflectionProbeLists(void* userData)
{
    ProbeListJobData* job = static_cast<ProbeListJobData*>(userData);
    ObjectReflectionProbeLists& out = *job->out;
    size_t total = 0;
    for (int j = 0; j < job->jobCount; ++j)
        total += job->jobEntries[j].size();
    out.entries.clear();
    out.entries.reserve(total);
    out.offsets.resize_uninitialized(job->nodeCount + 1);
    for (int j = 0; j < job->jobCount; ++j)
    {
        // Taken before this job's entries are appended. If earlier jobs gave 5 entries, a local
        // offset of 2 becomes 7.
        const int32_t base = int32_t(out.entries.size());
        const JobRange& range = job->ranges[j];
        for (int64_t r = range.start; r < range.start + range.count; ++r)
            out.offsets[size_t(r)] = job->offsets[size_t(r)] + base;
        out.entries.insert(out.entries.end(), job->jobEntries[j].begin(), job->jobEntries[j].end());
    }
    // The extra last offset closes the final node's span.
    out.offsets[job->nodeCount] = int32_t(out.entries.size());
    NuvroDelete(job, kMemTempJobAlloc);
}
} // namespace

// Position and boxProjection keep their zero defaults, so CalculateProbeBlend never grows a
// default block.
ReflectionProbeBlendInfo MakeDefaultReflectionBlendInfo(const ReflectionProbeDefaultBlock& block)
{
    ReflectionProbeBlendInfo info;
    for (int i = 0; i < 2; ++i)
    {
        const ReflectionProbeDefaultRecord& record = block.records[i];
        info.probes[i].center = record.position;
        info.probes[i].extents = record.extents;
        info.probes[i].texture = record.texture;
        info.probes[i].hdrDecodeValues = record.hdrDecodeValues;
    }
    info.blendFactor = 1.0f;
    return info;
}

void ObjectReflectionProbeLists::Sync()
{
    if (!fence.IsEmpty())
        SyncFences(&fence, 1);
    // Cleared so that a second call does not wait again.
    fence.Clear();
}

void ScheduleObjectReflectionProbeLists(const RenderNode* nodes, size_t nodeCount, const dynamic_array<VisibleReflectionProbe>& probes,
                                        ObjectReflectionProbeLists& out)
{
    // Leaves out untouched. Fresh lists therefore keep empty offsets, which the lookup reads as no
    // candidates.
    if (nodeCount == 0 || probes.empty())
        return;
    ProbeListJobData* job = NuvroNew<ProbeListJobData>(kMemTempJobAlloc);
    job->nodes = nodes;
    job->nodeCount = nodeCount;
    job->probes = &probes;
    job->out = &out;
    const uint64_t pairs = uint64_t(nodeCount) * probes.size();
    // Rounded up: 1500 nodes with 3 probes make 4500 pairs, hence 3 jobs of at least 500 nodes.
    // With few nodes and many probes the division below can reach 0, so perJob is held at 1 or
    // more.
    const uint64_t jobs = (pairs + kReflectionProbePairsPerJob - 1) / kReflectionProbePairsPerJob;
    const int perJob = int(std::max<uint64_t>(1, nodeCount / std::max<uint64_t>(jobs, 1)));
    job->jobCount = ConfigureBlockRangesWithMinIndicesPerJob(job->ranges, int(nodeCount), perJob);
    // Sized before any job starts, because the jobs write their slots concurrently and must not
    // resize the array.
    job->offsets.resize_uninitialized(nodeCount);
    for (int j = 0; j < job->jobCount; ++j)
        job->jobEntries[j].set_memory_label(kMemTempJobAlloc);
    if (!JobSystemExists())
    {
        // Same functions in the same order as the scheduled path, so the lists come out alike and
        // the fence is not used.
        for (int j = 0; j < job->jobCount; ++j)
            CollectProbesForObjectRange(job, uint32_t(j));
        CombineObjectReflectionProbeLists(job);
        return;
    }
    // From here the combine step owns the job data and may already have deleted it when this call
    // returns.
    ScheduleJobForEach(out.fence, &CollectProbesForObjectRange, job, uint32_t(job->jobCount), &CombineObjectReflectionProbeLists);
}

float CalculateBoxIntersectionVolume(const AABB& a, const AABB& b)
{
    MinMaxAABB overlap;
    if (!CalculateMinMaxAABBIntersection(ToMinMax(a), ToMinMax(b), overlap))
        return -1.0f;
    const Vector3f size = overlap.m_Max - overlap.m_Min;
    return std::max(kMinOverlapVolume, size.x * size.y * size.z);
}

// A factor of 1 means probe 0 alone. The probe that takes precedence gets the share of the
// renderer it covers, and the other gets the rest.
float CalculateProbeBlendFactor(int32_t importance0, const AABB& box0, int32_t importance1, const AABB& box1, const AABB& rendererBox, uint32_t usage,
                                float weight0, float weight1)
{
    const Vector3f& e = rendererBox.m_Extent;
    const float volume = std::max(kMinOverlapVolume, 8.0f * e.x * e.y * e.z);
    // A weight of 0 means there is no second probe; importance1 and box1 are then not read.
    if (weight1 > 0.0f)
    {
        if (importance0 > importance1)
            return weight0 / volume;
        // Mirror of the case above: an overlap of 6 in a volume of 8 leaves 0.25 for probe 0.
        // CalculateProbeBlend ranks by importance first, so only direct callers get here.
        if (importance1 > importance0)
            return 1.0f - weight1 / volume;
        // At equal importance the enclosed box takes precedence over the one around it.
        if (IsAABBInsideAABB(box0, box1))
            return weight0 / volume;
        if (IsAABBInsideAABB(box1, box0))
            return 1.0f - weight1 / volume;
        // Neither box takes precedence, so the overlaps are weighed against each other: 2 and 4
        // give one third.
        return weight0 / (weight0 + weight1);
    }
    if (usage == 2)
        return std::clamp(weight0 / volume, 0.0f, 1.0f);
    return 1.0f;
}

void CalculateProbeBlend(const ReflectionProbeCullingData& data, const VisibleReflectionProbe* probes, size_t probeCount, const RenderNode& node,
                         const int32_t* candidates, size_t candidateCount, ReflectionProbeBlendInfo& out)
{
    const ReflectionProbeBlendInfo fallback = MakeDefaultReflectionBlendInfo(data.defaultBlock);
    // Written first, so that each early return leaves a complete default blend.
    out = fallback;
    if (candidateCount == 0)
        return;
    const AABB rendererBox = SamplingBoxOf(node);
    uint32_t usage = node.data.GetReflectionProbeUsage();

    // Only the two best candidates are used. They are picked by two scans rather than a
    // sort: equal weights within the tolerance make the ranking intransitive, which a sort
    // may not be given, and a scan needs no storage per renderer.
    ProbeCandidate ranked[2] = {};
    size_t rankedCount = 0;
    // True when a goes ahead of b. Tolerance makes this intransitive: 2.000 ties with 2.002 and
    // 2.002 with 2.004, but 2.000 and 2.004 differ.
    const auto ranksBefore = [](const ProbeCandidate& a, const ProbeCandidate& b) {
        if (a.importance != b.importance)
            return a.importance > b.importance;
        const float difference = a.weight - b.weight;
        if (difference * difference > kWeightTolerance)
            return a.weight > b.weight;
        if (a.distanceSq != b.distanceSq)
            return a.distanceSq < b.distanceSq;
        return a.visibleIndex < b.visibleIndex;
    };
    // Keeps the best two seen so far. A new leader pushes the old one to second place; on the
    // first call that moves an empty entry, which rankedCount keeps from being read.
    const auto offer = [&](const ProbeCandidate& candidate) {
        if (rankedCount == 0 || ranksBefore(candidate, ranked[0]))
        {
            ranked[1] = ranked[0];
            ranked[0] = candidate;
            rankedCount = std::min<size_t>(rankedCount + 1, 2);
        }
        else if (rankedCount == 1 || ranksBefore(candidate, ranked[1]))
        {
            ranked[1] = candidate;
            rankedCount = 2;
        }
    };
    const int32_t assigned = FindAssignedProbe(probes, probeCount, AssignedProbeOf(node));
    // Matches the one-entry list the collecting job writes for an assigned probe. With any other
    // list, the candidates are ranked by overlap.
    if (assigned != -1 && candidateCount == 1 && candidates[0] == assigned)
    {
        offer(ProbeCandidate{probes[assigned].index, 1.0f, int32_t(node.reflectionProbeIndices[1]), assigned, 0.0f});
        // Forces a factor of 1, even for a renderer set to blend with the skybox.
        usage = 3;
    }
    else
    {
        for (size_t c = 0; c < candidateCount; ++c)
        {
            const int32_t v = candidates[c];
            if (v < 0 || size_t(v) >= probeCount)
                continue;
            const float weight = CalculateBoxIntersectionVolume(rendererBox, probes[v].box);
            if (weight > 0.0f)
            {
                const Vector3f d = probes[v].box.m_Center - rendererBox.m_Center;
                offer(ProbeCandidate{probes[v].index, weight, probes[v].record.importance, v, Dot(d, d)});
            }
        }
    }
    // Every candidate was out of range or out of reach, so the default stays in place.
    if (rankedCount == 0)
        return;

    // With one ranked probe, the second block is the default reflection.
    for (size_t j = 0; j < 2; ++j)
        out.probes[j] = j < rankedCount ? BlockOf(probes[ranked[j].visibleIndex]) : fallback.probes[j];

    if (usage == 3)
        out.blendFactor = 1.0f;
    else
    {
        const ProbeCandidate& first = ranked[0];
        const AABB defaultBox(data.defaultBlock.records[1].position, data.defaultBlock.records[1].extents);
        const bool hasSecond = rankedCount > 1;
        // Without a second probe, the importance of -1 and the default box are placeholders, since
        // the weight of 0 skips their comparisons.
        out.blendFactor = CalculateProbeBlendFactor(first.importance, probes[first.visibleIndex].box, hasSecond ? ranked[1].importance : -1,
                                                    hasSecond ? probes[ranked[1].visibleIndex].box : defaultBox, rendererBox, usage, first.weight,
                                                    hasSecond ? ranked[1].weight : 0.0f);
    }
    // Only the output blocks grow; the factor above was computed from the probes' own boxes.
    for (ReflectionProbeBlendBlock& block : out.probes)
        if (block.boxProjection > 0.0f)
            GrowToContain(block, rendererBox);
}

void GetObjectReflectionProbeData(const ReflectionProbeCullingData& data, const dynamic_array<VisibleReflectionProbe>& probes,
                                  const ObjectReflectionProbeLists& lists, const RenderNode& node, uint32_t nodeIndex, ReflectionProbeBlendInfo& out)
{
    if (node.data.GetReflectionProbeUsage() == 0)
    {
        out = MakeDefaultReflectionBlendInfo(data.defaultBlock);
        return;
    }
    const int32_t* candidates = nullptr;
    size_t count = 0;
    // A node beyond the lists, or lists never filled, ends up with no candidates. Widening before
    // the addition stops the largest index from wrapping to 0.
    if (size_t(nodeIndex) + 1 < lists.offsets.size())
    {
        // Both ends are held within entries, and the end is never before the begin, so count
        // cannot go negative.
        const int32_t begin = std::clamp<int32_t>(lists.offsets[nodeIndex], 0, int32_t(lists.entries.size()));
        const int32_t end = std::clamp<int32_t>(lists.offsets[nodeIndex + 1], begin, int32_t(lists.entries.size()));
        candidates = lists.entries.data() + begin;
        count = size_t(end - begin);
    }
    CalculateProbeBlend(data, probes.data(), probes.size(), node, candidates, count, out);
}
