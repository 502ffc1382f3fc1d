/*
 * Tracks a plug-in's reference points with one job per frame and tells scripts what changed. While
 * the subsystem runs, ScheduleUpdateJob starts a job that fills a JobRecord, and MergeUpdate waits
 * for it and merges the report into m_Points. The job touches only its own record and the
 * provider, so the points are changed by the merge alone until Shutdown clears them. Stopping and
 * destroying must therefore end the frame steps first and then the job.
 */
#include "Modules/XR/Subsystems/ReferencePoints/XRReferencePointSubsystem.h"

#include <unordered_set>

#include "Modules/XR/XRFrameJob.h"
#include "Modules/XR/XRPluginInterfaces.h"
#include "Modules/XR/XRScriptEventArguments.h"
#include "Modules/XR/XRScriptMirror.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Input/TimeManager.h"

namespace
{
using ReferencePointSteps = XRFrameJobSteps<XRReferencePointSubsystem, &XRReferencePointSubsystem::ScheduleUpdateJob, &XRReferencePointSubsystem::MergeUpdate>;

// The defaults report failure, so without a provider no merge takes place.
int32_t NoReferencePoints(XRSubsystem*, void*, XRReferencePointRecords*) { return 1; }
int32_t NoReferencePointAnswer(XRSubsystem*, void*, const void*, void*) { return 1; }
const XRReferencePointProvider kDefaultReferencePointProvider = {nullptr, &NoReferencePoints, &NoReferencePointAnswer, &NoReferencePointAnswer};

XRReferencePointInterface s_ReferencePointInterface = {&XRRegisterLifecycleProvider, &XRReferencePointSubsystem::RegisterReferencePointProvider,
                                                       &XRReferencePointSubsystem::AllocateReferencePoints};

// A point counts as unchanged within these squared distances.
constexpr float kReferencePointTolerance = 1e-12f;

float SquaredPositionDistance(const XRPose& a, const XRPose& b)
{
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
        sum += (a.position[i] - b.position[i]) * (a.position[i] - b.position[i]);
    return sum;
}

// Compares components, not angles: a quaternion and its negation describe the same rotation but
// lie 4 apart here.
float SquaredRotationDistance(const XRPose& a, const XRPose& b)
{
    float sum = 0.0f;
    for (int i = 0; i < 4; ++i)
        sum += (a.rotation[i] - b.rotation[i]) * (a.rotation[i] - b.rotation[i]);
    return sum;
}
} // namespace

XRSubsystem* XRReferencePointSubsystemDescriptor::CreateSubsystem()
{
    return new XRReferencePointSubsystem();
}

XRJsonObject* XRReferencePointSubsystemDescriptor::CreateJsonObject(const char* text)
{
    return new XRJsonObjectOf<XRReferencePointSubsystemDescriptor>(text, GetListKey());
}

void XRReferencePointSubsystemDescriptor::RegisterProviderInterface()
{
    PublishXRInterface(kXRReferencePointInterfaceGUID, &s_ReferencePointInterface);
}

XRReferencePointSubsystem::XRReferencePointSubsystem()
    : m_Provider(kDefaultReferencePointProvider)
{
}

XRReferencePointSubsystem::~XRReferencePointSubsystem()
{
    // Unregistering comes first so that no step schedules another job; the job must then go
    // because its record points at this object and at m_Provider.
    ReferencePointSteps::Unregister(this);
    DropJob();
}

int32_t XRReferencePointSubsystem::Start()
{
    if (IsRunning())
        return 0;
    const int32_t status = StartBase();
    // Registered only after a successful start; the check above keeps a second Start from
    // registering twice.
    if (status == 0)
        ReferencePointSteps::Register(this);
    return status;
}

void XRReferencePointSubsystem::Stop()
{
    if (!IsRunning())
        return;
    // The points survive a stop, so after a restart an unchanged point raises no event.
    ReferencePointSteps::Unregister(this);
    DropJob();
    StopBase();
}

void XRReferencePointSubsystem::Shutdown()
{
    ShutdownBase();
    m_Points.clear();
}

void XRReferencePointSubsystem::DropJob()
{
    DropXRFrameJob(m_JobFence, m_Job);
}

int32_t XRReferencePointSubsystem::RegisterReferencePointProvider(XRSubsystem* subsystem, const XRReferencePointProvider* provider)
{
    if (subsystem == nullptr || provider == nullptr)
        return kXRStatusInvalidArgument;
    XRReferencePointSubsystem& self = static_cast<XRReferencePointSubsystem&>(*subsystem);
    // All three functions are required, though only update is called here. A refused provider
    // resets to the default, while null arguments change nothing.
    if (provider->update == nullptr || provider->second == nullptr || provider->third == nullptr)
    {
        self.m_Provider = kDefaultReferencePointProvider;
        return kXRStatusInvalidArgument;
    }
    self.m_Provider = *provider;
    return kXRStatusSuccess;
}

XRReferencePointRecord* XRReferencePointSubsystem::AllocateReferencePoints(XRReferencePointRecords* records, uint64_t count)
{
    if (records == nullptr)
        return nullptr;
    // Replaces the whole array, so a second call in one report discards the records of the first.
    records->assign(size_t(count), XRReferencePointRecord{});
    return records->data();
}

void XRReferencePointSubsystem::RunJob(void* data)
{
    JobRecord& record = *static_cast<JobRecord*>(data);
    record.status = record.provider->update(record.subsystem, record.provider->userData, &record.records);
}

void XRReferencePointSubsystem::ScheduleUpdateJob()
{
    DropJob();
    // The status starts as failure, so only a job that ran and returned 0 gets merged.
    m_Job = new JobRecord{this, &m_Provider, {}, 1};
    ScheduleJob(m_JobFence, &RunJob, m_Job);
}

void XRReferencePointSubsystem::MergeUpdate()
{
    if (m_Job == nullptr)
        return;
    if (!m_JobFence.IsEmpty())
    {
        // The job may still be writing its record, so neither status nor records may be read
        // before this.
        m_JobFence.Sync();
        m_JobFence.Clear();
    }
    // A failed report keeps the known points, whereas a successful empty one removes them all.
    if (m_Job->status == 0)
        Merge(m_Job->records);
    DropJob();
}

// Null for an unknown id. The pointer holds until the point is erased, as the map does not move
// its elements.
const ReferencePoint* XRReferencePointSubsystem::FindPoint(const TrackableId& id) const
{
    const auto found = m_Points.find(id);
    return found != m_Points.end() ? &found->second : nullptr;
}

void XRReferencePointSubsystem::Merge(const XRReferencePointRecords& report)
{
    const TimeManager* time = GetTimeManagerPtr();
    m_LastMergeFrame = time != nullptr ? uint32_t(time->GetFrameCount()) : 0;
    std::unordered_set<TrackableId, TrackableIdHash> reported;
    reported.reserve(report.size());
    for (const XRReferencePointRecord& record : report)
    {
        reported.insert(record.id);
        auto [found, isNew] = m_Points.try_emplace(record.id);
        ReferencePoint& point = found->second;
        if (isNew)
        {
            // Gives a new point state 0 and the identity pose, which its first event then passes
            // as the previous values.
            point.id = record.id;
            point.trackingState = 0;
            point.pose = XRPose{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
        }
        // Compares with the stored pose, which small moves leave alone, so slow drift adds up: at
        // 4e-7 a frame along one axis, the third frame reaches 1.2e-6, whose square 1.44e-12 is
        // over the tolerance.
        const bool unchanged = record.trackingState == point.trackingState && SquaredPositionDistance(record.pose, point.pose) <= kReferencePointTolerance &&
                               SquaredRotationDistance(record.pose, point.pose) <= kReferencePointTolerance;
        // Without the isNew test, a point first reported at the identity pose with state 0 would
        // raise no event.
        if (!isNew && unchanged)
            continue;
        // Copied before the overwrite, because the event carries the new point together with its
        // old state and pose.
        const int32_t previousState = point.trackingState;
        const XRPose previousPose = point.pose;
        point.pose = record.pose;
        point.trackingState = record.trackingState;
        if (XRScriptMirror* mirror = GetXRScriptMirror())
        {
            const XRScriptEventArgument arguments[3] = {
                {XRScriptEventArgument::kReferencePoint, 0, &point},
                {XRScriptEventArgument::kTrackingState, previousState, nullptr},
                {XRScriptEventArgument::kPose, 0, &previousPose},
            };
            mirror->InvokeEventWithArguments(*this, GetManagedClass(), "InvokeReferencePointUpdatedEvent", arguments, 3);
        }
    }
    // Forgets unreported points without an event; erase returns the next iterator, so the loop
    // goes on safely.
    for (auto it = m_Points.begin(); it != m_Points.end();)
        it = reported.count(it->first) == 0 ? m_Points.erase(it) : std::next(it);
}
