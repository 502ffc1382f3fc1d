/*
 * Keeps a registry of enabled groups and, on a camera's cull, recomputes one state byte per sphere
 * of every group, then reports the bytes that changed. Scheduling copies each group's pointers and
 * settings into one work record, cuts the spheres into ranges and hands them to jobs that write
 * straight into the groups' current states. The update then waits on the fence and sends events
 * only for the groups targeting that camera. The jobs hold raw pointers into the groups, so
 * spheres, bands and the registered groups must stay unchanged from scheduling until the fence has
 * been synced.
 */
#include "Runtime/Camera/CullingGroup.h"

#include <algorithm>

#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Geometry/Intersection.h"

namespace
{
// Unowned pointers; each group stores its own slot here as its registry index, and the order
// changes when a group is disabled.
dynamic_array<CullingGroup*> g_CullingGroups(kMemCulling);
CullingGroupSendEventsFunction g_SendEvents = nullptr;

constexpr int kMinSpheresPerCullingGroupJob = 256;

// The values combine as bits: distance 2 with visibility 1 gives 3, which the job handles in its
// default case.
enum CullingGroupMode : uint8_t
{
    kCullingGroupNothing = 0,
    kCullingGroupVisibility = 1,
    kCullingGroupDistance = 2,
    kCullingGroupVisibilityAndDistance = 3,
};

struct CullingGroupWork
{
    const Vector4f* spheres;
    uint8_t* states;
    const Vector4f* bands;
    int32_t bandCount;
    Vector3f referencePoint;
    uint8_t mode;
    uint8_t hideBeyondLastBand;
};

// A half-open run [first, end) of one group's spheres. Ranges never overlap, so jobs write
// different state bytes and need no lock.
struct CullingGroupRange
{
    int32_t work;
    int32_t first;
    int32_t end;
};

struct CullingGroupJob
{
    CullingParameters parameters;
    CullingGroupOcclusion occlusion;
    dynamic_array<CullingGroupWork> work{kMemTempJobAlloc};
    dynamic_array<CullingGroupRange> ranges{kMemTempJobAlloc};
    dynamic_array<int32_t> jobFirstRange{kMemTempJobAlloc}; // one extra end value
};

// Counts the squared thresholds below the squared distance minus the squared radius. With
// thresholds 10 and 20 (stored as 100 and 400), a sphere of radius 5 at distance 15 gives 225 - 25
// = 200, so band 1. A value equal to a threshold stays in the nearer band.
void UpdateDistanceBands(const CullingGroupWork& work, int32_t first, int32_t end)
{
    for (int32_t i = first; i < end; ++i)
    {
        const Vector4f& s = work.spheres[i];
        const Vector3f offset = Vector3f(s.x, s.y, s.z) - work.referencePoint;
        const float q = SqrMagnitude(offset) - s.w * s.w;
        int32_t band = 0;
        for (int32_t b = 0; b < work.bandCount; ++b)
            band += work.bands[b].x < q ? 1 : 0;
        // Overwrites the whole byte, visible bit included, so visibility has to be worked out
        // afterwards. The clamp to 127 keeps a large band count out of bit 7.
        work.states[i] = static_cast<uint8_t>(std::min(band, static_cast<int32_t>(kCullingGroupBandMask)));
    }
}

void UpdateVisibility(const CullingGroupJob& job, const CullingGroupWork& work, int32_t first, int32_t end)
{
    // The occlusion query replaces the plane test here; the two are not combined. Both paths
    // change only the visible bit and leave the band alone.
    if (job.occlusion.active && job.occlusion.isSphereVisible != nullptr)
    {
        for (int32_t i = first; i < end; ++i)
        {
            if (job.occlusion.isSphereVisible(job.occlusion.query, work.spheres[i]))
                work.states[i] |= kCullingGroupVisibleBit;
            else
                work.states[i] &= static_cast<uint8_t>(~kCullingGroupVisibleBit);
        }
        return;
    }
    CullSpheresByPlanes(job.parameters, work.spheres, first, end, work.states, kCullingGroupVisibleBit, true);
}

void CullingGroupJobRun(void* userData, uint32_t jobIndex)
{
    const CullingGroupJob& job = *static_cast<const CullingGroupJob*>(userData);
    for (int32_t r = job.jobFirstRange[jobIndex]; r < job.jobFirstRange[jobIndex + 1]; ++r)
    {
        const CullingGroupRange& range = job.ranges[r];
        const CullingGroupWork& work = job.work[range.work];
        switch (work.mode)
        {
        // A group without bands that targets another camera loses its visible bits in this cull.
        // Its previous states are untouched, and its own camera's cull recomputes the bits before
        // reporting.
        case kCullingGroupNothing:
            for (int32_t i = range.first; i < range.end; ++i)
                work.states[i] &= static_cast<uint8_t>(~kCullingGroupVisibleBit);
            break;
        case kCullingGroupVisibility:
            UpdateVisibility(job, work, range.first, range.end);
            break;
        case kCullingGroupDistance:
            UpdateDistanceBands(work, range.first, range.end);
            break;
        default:
            UpdateDistanceBands(work, range.first, range.end);
            UpdateVisibility(job, work, range.first, range.end);
            break;
        }
        // Runs last because it overrides the visibility just computed. With two bands, band 2
        // means past the last threshold, so such a sphere is marked not visible but keeps its band
        // number.
        if (work.hideBeyondLastBand != 0)
            for (int32_t i = range.first; i < range.end; ++i)
                if ((work.states[i] & kCullingGroupBandMask) >= work.bandCount)
                    work.states[i] &= static_cast<uint8_t>(~kCullingGroupVisibleBit);
    }
}

void CullingGroupJobFree(void* userData)
{
    delete static_cast<CullingGroupJob*>(userData);
}
} // namespace

CullingGroup::CullingGroup() : m_CurrentStates(kMemCulling), m_PreviousStates(kMemCulling), m_DistanceBands(kMemCulling)
{
}

// Disabling first takes the pointer out of the registry, so no later cull reaches a destroyed
// group.
CullingGroup::~CullingGroup()
{
    SetEnabled(false);
    ScriptObjectHandle::Release(m_ScriptObject);
    ScriptObjectHandle::Release(m_SecondScriptObject);
}

void CullingGroup::SetScriptObject(ScriptingObjectPtr object)
{
    ScriptObjectHandle::Release(m_ScriptObject);
    ScriptObjectHandle::AcquireWeak(m_ScriptObject, object);
}

void CullingGroup::SetEnabled(bool enabled)
{
    if (enabled == IsEnabled())
        return;
    if (enabled)
    {
        m_RegistryIndex = static_cast<int32_t>(g_CullingGroups.size());
        g_CullingGroups.push_back(this);
        return;
    }
    // Removes in constant time by moving the last group into the freed slot and correcting its
    // index. If this group is itself the last, it is written onto itself, which is why its index
    // is set to -1 only at the end.
    CullingGroup* last = g_CullingGroups.back();
    g_CullingGroups[static_cast<size_t>(m_RegistryIndex)] = last;
    last->m_RegistryIndex = m_RegistryIndex;
    g_CullingGroups.pop_back();
    m_RegistryIndex = -1;
}

void CullingGroup::SetSpheres(const Vector4f* spheres, int32_t count)
{
    m_Spheres = spheres;
    // A negative count is treated as zero. Both state arrays get the same length, so one index
    // serves the sphere and its two states.
    m_SphereCount = count < 0 ? 0 : count;
    m_CurrentStates.resize_initialized(static_cast<size_t>(m_SphereCount), 0);
    m_PreviousStates.resize_initialized(static_cast<size_t>(m_SphereCount), 0);
}

void CullingGroup::SetDistanceBands(const float* thresholds, int32_t count)
{
    // Replaces the earlier bands; a count of zero or less leaves none, which turns the distance
    // update off for the group.
    m_DistanceBands.clear();
    for (int32_t i = 0; i < count; ++i)
    {
        // The band test compares squared distances, so the thresholds are squared too.
        const float squared = thresholds[i] * thresholds[i];
        m_DistanceBands.push_back(Vector4f(squared, squared, squared, squared));
    }
}

Vector3f CullingGroup::ResolveReferencePoint() const
{
    Vector3f position;
    if (m_ReferenceFunction != nullptr && m_ReferenceFunction(m_ReferenceUserData, position))
        return position;
    return m_ReferencePoint;
}

// Compares each state with the last one reported and stores it once it is added to the batch, so a
// second pass does not repeat it. A sphere going from 0x80 to 0x00 is skipped by the visible-only
// pass and picked up by the remaining pass. The event array lives only for the duration of the
// call.
void CullingGroup::SendChangeEvents(bool visibleOnly)
{
    dynamic_array<CullingGroupEvent> events(kMemTempJobAlloc);
    for (int32_t i = 0; i < m_SphereCount; ++i)
    {
        const uint8_t current = m_CurrentStates[i];
        if (current == m_PreviousStates[i] || (visibleOnly && (current & kCullingGroupVisibleBit) == 0))
            continue;
        events.push_back(CullingGroupEvent{i, m_PreviousStates[i], current, {0, 0}});
        m_PreviousStates[i] = current;
    }
    if (g_SendEvents != nullptr)
        g_SendEvents(*this, events.data(), static_cast<int32_t>(events.size()));
}

void CullingGroup::SendVisibleChangeEvents()
{
    SendChangeEvents(true);
}

void CullingGroup::SendRemainingChangeEvents()
{
    SendChangeEvents(false);
}

void SetCullingGroupSendEvents(CullingGroupSendEventsFunction function)
{
    g_SendEvents = function;
}

const dynamic_array<CullingGroup*>& GetCullingGroupRegistry()
{
    return g_CullingGroups;
}

// Sets the mask for spheres that pass the plane test. For the others, clear decides whether the
// mask is removed or the old bits stay, so without it results can accumulate over several calls.
void CullSpheresByPlanes(const CullingParameters& parameters, const Vector4f* spheres, int32_t first, int32_t end, uint8_t* states, uint8_t mask, bool clear)
{
    // Planes are packed four to a block, so the count is rounded up.
    PlaneBlock blocks[(kMaxCullingPlanes + 3) / 4];
    const int planeCount = PrepareOptimizedPlanes(parameters.cullingPlanes, parameters.cullingPlaneCount, blocks);
    for (int32_t i = first; i < end; ++i)
    {
        if (IntersectSpherePlaneBlocks(spheres[i], blocks, planeCount))
            states[i] |= mask;
        else if (clear)
            states[i] &= static_cast<uint8_t>(~mask);
    }
}

void ScheduleCullingGroupJobs(JobFence& fence, const CullingParameters& parameters, int32_t cameraID, const CullingGroupOcclusion& occlusion, const JobFence& dependsOn)
{
    if (g_CullingGroups.empty())
        return;
    CullingGroupJob* job = new CullingGroupJob();
    job->parameters = parameters;
    job->occlusion = occlusion;
    int64_t total = 0;
    for (CullingGroup* group : g_CullingGroups)
    {
        const bool hasBands = !group->GetDistanceBands().empty();
        const bool targeted = group->GetTargetCamera() == cameraID;
        CullingGroupWork work{};
        work.spheres = group->GetSpheres();
        work.states = group->GetStatesForUpdate();
        work.mode = static_cast<uint8_t>((hasBands ? kCullingGroupDistance : 0) | (targeted ? kCullingGroupVisibility : 0));
        if (hasBands)
        {
            // Resolved while scheduling, so the position hook runs on the calling thread and all
            // jobs see one point per group.
            work.referencePoint = group->ResolveReferencePoint();
            work.bands = group->GetDistanceBands().data();
            work.bandCount = static_cast<int32_t>(group->GetDistanceBands().size());
            work.hideBeyondLastBand = group->ReportsBeyondLastBand() ? 0 : 1;
        }
        // Added even for a group without spheres, because ranges use the registry index to find
        // their work record.
        job->work.push_back(work);
        total += group->GetSphereCount();
    }
    if (total == 0)
    {
        delete job;
        return;
    }
    const int jobCount = CalculateJobCount(static_cast<int>(total), kMinSpheresPerCullingGroupJob);
    // Rounded up so the jobs cover every sphere. If 1000 spheres in two groups of 500 were split
    // over 3 jobs, perJob would be 334, the ranges [0,334), [334,500), [0,168) and [168,500), and
    // jobFirstRange 0, 1, 3, 4.
    const int32_t perJob = static_cast<int32_t>((total + jobCount - 1) / jobCount);
    // Cut every group into ranges of at most perJob spheres; a job takes ranges until it
    // holds perJob spheres.
    int32_t inJob = 0;
    job->jobFirstRange.push_back(0);
    for (size_t g = 0; g < g_CullingGroups.size(); ++g)
    {
        const int32_t count = g_CullingGroups[g]->GetSphereCount();
        for (int32_t first = 0; first < count;)
        {
            const int32_t end = std::min(count, first + (perJob - inJob));
            job->ranges.push_back(CullingGroupRange{static_cast<int32_t>(g), first, end});
            inJob += end - first;
            first = end;
            if (inJob == perJob)
            {
                job->jobFirstRange.push_back(static_cast<int32_t>(job->ranges.size()));
                inJob = 0;
            }
        }
    }
    // Closes the last, partly filled job; a full one has already been closed in the loop.
    if (inJob > 0)
        job->jobFirstRange.push_back(static_cast<int32_t>(job->ranges.size()));
    const uint32_t scheduled = static_cast<uint32_t>(job->jobFirstRange.size() - 1);
    if (!JobSystemExists())
    {
        // Without a job system (tools, single-threaded tests) the update runs in place.
        for (uint32_t i = 0; i < scheduled; ++i)
            CullingGroupJobRun(job, i);
        CullingGroupJobFree(job);
        return;
    }
    ScheduleJobForEachDepends(fence, CullingGroupJobRun, job, scheduled, CullingGroupJobFree, dependsOn);
}

void UpdateCullingGroupsForCamera(const CullingParameters& parameters, int32_t cameraID, const CullingGroupOcclusion& occlusion, const JobFence& dependsOn)
{
    JobFence fence;
    ScheduleCullingGroupJobs(fence, parameters, cameraID, occlusion, dependsOn);
    // The fence stays empty when there was nothing to schedule or the work ran in place. Otherwise
    // the states may be read only after this wait.
    if (!fence.IsEmpty())
        fence.Sync();
    for (size_t i = 0; i < g_CullingGroups.size(); ++i)
    {
        CullingGroup& group = *g_CullingGroups[i];
        // Band changes in groups of other cameras stay pending, since their previous states are
        // not advanced, until their own camera is culled.
        if (group.GetTargetCamera() != cameraID)
            continue;
        group.SendVisibleChangeEvents();
        group.SendRemainingChangeEvents();
    }
}
