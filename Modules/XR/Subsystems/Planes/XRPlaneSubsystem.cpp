/*
 * Keeps the set of detected planes for an XR plane subsystem and tells scripts when planes appear,
 * change or vanish. While the subsystem runs, a frame step schedules a job that lets the plug-in
 * fill a report, and a later step waits for that job and merges the report into m_Planes. m_Index
 * maps a plane's id to its position in m_Planes, so the two must change together. The job holds
 * raw pointers into the subsystem, which is why stopping and destruction drop it before going on.
 * Subsystems are also numbered, so that a plane can name its owner without a pointer.
 */
#include "Modules/XR/Subsystems/Planes/XRPlaneSubsystem.h"

#include <cmath>
#include <map>

#include "Modules/XR/XRFrameJob.h"
#include "Modules/XR/XRPluginInterfaces.h"
#include "Modules/XR/XRScriptEventArguments.h"
#include "Modules/XR/XRScriptMirror.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
using PlaneSteps = XRFrameJobSteps<XRPlaneSubsystem, &XRPlaneSubsystem::ScheduleUpdateJob, &XRPlaneSubsystem::MergeUpdate>;

int32_t NoPlanes(XRSubsystem*, void*, XRPlaneUpdateContext*) { return 1; }

// Filled by position, so the order must match the fields of XRPlaneInterface.
XRPlaneInterface s_PlaneInterface = {&XRRegisterLifecycleProvider, &XRPlaneSubsystem::RegisterPlaneProvider, &XRPlaneSubsystem::AllocatePlanes,
                                     &XRPlaneSubsystem::AllocateBoundary};

uint32_t PlaneMergeFrame()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? uint32_t(time->GetFrameCount()) : 0;
}

// Every plane subsystem gets the next number; the map holds it while it lives.
int32_t s_NextPlaneNumber = 0;
// Numbers only count up and are not handed out again by a destroyed subsystem, so an old number
// finds nothing instead of a different subsystem.
std::map<int32_t, XRPlaneSubsystem*>& PlaneSubsystemNumbers()
{
    static std::map<int32_t, XRPlaneSubsystem*> numbers;
    return numbers;
}

// Applies the pose's rotation alone; its position plays no part.
Vector3f Rotate(const XRPose& pose, const Vector3f& vector)
{
    const Quaternionf rotation(pose.rotation[0], pose.rotation[1], pose.rotation[2], pose.rotation[3]);
    return RotateVectorByQuat(rotation, vector);
}
} // namespace

XRPlaneSubsystem* FindXRPlaneSubsystem(int32_t number)
{
    const auto found = PlaneSubsystemNumbers().find(number);
    return found != PlaneSubsystemNumbers().end() ? found->second : nullptr;
}

// Turns the up axis by the pose and looks at how much of it is still vertical. No rotation gives
// 1, horizontal; a quarter turn about X gives 0, vertical; 45 degrees gives about 0.707, neither.
// The absolute value makes a ceiling count as horizontal like a floor.
uint8_t GetXRPlaneAlignment(const XRPose& pose)
{
    const float d = std::fabs(Rotate(pose, Vector3f(0.0f, 1.0f, 0.0f)).y);
    // The same 0.001 is not the same angle in both tests: near 1 the cosine is flat, so about 2.5
    // degrees of tilt still passes as horizontal, while vertical allows about 0.06 degrees.
    if (std::fabs(d - 1.0f) < 0.001f)
        return kXRPlaneAlignmentHorizontal;
    if (d < 0.001f)
        return kXRPlaneAlignmentVertical;
    return kXRPlaneAlignmentNonAxis;
}

// Steps half the size along the plane's turned X and Z axes from the centre, which is used as
// given without adding the pose's position. With no rotation, centre 0 and size 2 by 4, the
// corners are (-1, 0, -2), (-1, 0, 2), (1, 0, 2) and (1, 0, -2), in order around the edge.
void GetXRPlaneCorners(const XRPose& pose, const float center[3], const float size[2], Vector3f corners[4])
{
    const Vector3f c(center[0], center[1], center[2]);
    const Vector3f a = Rotate(pose, Vector3f(1.0f, 0.0f, 0.0f)) * (size[0] * 0.5f);
    const Vector3f b = Rotate(pose, Vector3f(0.0f, 0.0f, 1.0f)) * (size[1] * 0.5f);
    corners[0] = c - a - b;
    corners[1] = c - a + b;
    corners[2] = c + a + b;
    corners[3] = c + a - b;
}

XRSubsystem* XRPlaneSubsystemDescriptor::CreateSubsystem()
{
    return new XRPlaneSubsystem();
}

XRJsonObject* XRPlaneSubsystemDescriptor::CreateJsonObject(const char* text)
{
    return new XRJsonObjectOf<XRPlaneSubsystemDescriptor>(text, GetListKey());
}

void XRPlaneSubsystemDescriptor::RegisterProviderInterface()
{
    PublishXRInterface(kXRPlaneInterfaceGUID, &s_PlaneInterface);
}

XRPlaneSubsystem::XRPlaneSubsystem()
    : m_Provider{nullptr, &NoPlanes}, m_Number(s_NextPlaneNumber++)
{
    PlaneSubsystemNumbers()[m_Number] = this;
}

XRPlaneSubsystem::~XRPlaneSubsystem()
{
    // Unregistering first means that no frame step can schedule a new job after the drop. The job
    // must be gone before the members it points to are destroyed.
    PlaneSteps::Unregister(this);
    DropJob();
    PlaneSubsystemNumbers().erase(m_Number);
}

int32_t XRPlaneSubsystem::Start()
{
    if (IsRunning())
        return 0;
    const int32_t status = StartBase();
    // The frame steps are hooked up only after a successful start, so a failed one leaves nothing
    // registered.
    if (status == 0)
        PlaneSteps::Register(this);
    return status;
}

// Known planes survive a stop and can still be looked up; Shutdown is what clears them, without
// raising removed events.
void XRPlaneSubsystem::Stop()
{
    if (!IsRunning())
        return;
    PlaneSteps::Unregister(this);
    DropJob();
    StopBase();
}

void XRPlaneSubsystem::Shutdown()
{
    ShutdownBase();
    m_Planes.clear();
    m_Index.clear();
}

void XRPlaneSubsystem::DropJob()
{
    DropXRFrameJob(m_JobFence, m_Job);
}

// A null provider leaves the current one in place, whereas a provider without an update function
// removes it; both return the invalid-argument status.
int32_t XRPlaneSubsystem::RegisterPlaneProvider(XRSubsystem* subsystem, const XRPlaneProvider* provider)
{
    if (subsystem == nullptr || provider == nullptr)
        return kXRStatusInvalidArgument;
    XRPlaneSubsystem& self = static_cast<XRPlaneSubsystem&>(*subsystem);
    if (provider->update == nullptr)
    {
        self.m_Provider = {nullptr, &NoPlanes};
        return kXRStatusInvalidArgument;
    }
    self.m_Provider = *provider;
    return kXRStatusSuccess;
}

XRPlaneRecord* XRPlaneSubsystem::AllocatePlanes(XRPlaneUpdateContext* context, uint64_t count)
{
    if (context == nullptr)
        return nullptr;
    // Replaces any list from an earlier call in the same report, so the earlier pointer must no
    // longer be used.
    context->planes.assign(size_t(count), XRPlaneRecord{});
    return context->planes.data();
}

// Hands the plug-in the points as a flat run of floats, three per point, so 4 points mean 12
// floats. A count of 0 stores an empty boundary and returns null.
float* XRPlaneSubsystem::AllocateBoundary(XRPlaneUpdateContext* context, const TrackableId* planeId, uint64_t count)
{
    if (context == nullptr || planeId == nullptr)
        return nullptr;
    std::vector<Vector3f>& points = context->boundaries[*planeId];
    points.assign(size_t(count), Vector3f(0.0f, 0.0f, 0.0f));
    return points.empty() ? nullptr : &points[0].x;
}

// Runs as a job, so it touches only the job's own context and leaves the plane list to
// MergeUpdate.
void XRPlaneSubsystem::RunJob(void* data)
{
    JobRecord& record = *static_cast<JobRecord*>(data);
    record.context.status = record.provider->update(record.subsystem, record.provider->userData, &record.context);
}

void XRPlaneSubsystem::ScheduleUpdateJob()
{
    // A job of an earlier frame that was never merged is finished and dropped first.
    DropJob();
    // The empty context gives every job a fresh report, with no planes or boundaries left from the
    // last one. The provider is passed by address and read when the job runs.
    m_Job = new JobRecord{this, &m_Provider, {}};
    ScheduleJob(m_JobFence, &RunJob, m_Job);
}

void XRPlaneSubsystem::MergeUpdate()
{
    if (m_Job == nullptr)
        return;
    if (!m_JobFence.IsEmpty())
    {
        // The context may be read only after this wait, since the job could still be filling it.
        m_JobFence.Sync();
        m_JobFence.Clear();
    }
    // A failed update leaves the planes as they were and raises no events. A successful but empty
    // report, in contrast, removes every plane.
    if (m_Job->context.status == 0)
        Merge(m_Job->context);
    DropJob();
}

// The pointer leads into m_Planes, so it is good only until the next merge or shutdown, which can
// move or clear the entries.
const BoundedPlane* XRPlaneSubsystem::FindPlane(const TrackableId& id) const
{
    const auto found = m_Index.find(id);
    return found != m_Index.end() ? &m_Planes[found->second].plane : nullptr;
}

const std::vector<Vector3f>* XRPlaneSubsystem::FindBoundary(const TrackableId& id) const
{
    const auto found = m_Index.find(id);
    return found != m_Index.end() ? &m_Planes[found->second].boundary : nullptr;
}

// Fills an entry from a plug-in record, for new and updated planes alike; the alignment is worked
// out here and not taken from the plug-in.
void XRPlaneSubsystem::Convert(const XRPlaneRecord& record, const XRPlaneUpdateContext& report, Entry& entry) const
{
    BoundedPlane& plane = entry.plane;
    plane.subsystemNumber = m_Number;
    plane.id = record.id;
    if (record.hasSubsumingPlane != 0)
        plane.subsumingId = record.subsumingId;
    plane.pose = record.pose;
    for (int i = 0; i < 3; ++i)
        plane.center[i] = record.center[i];
    plane.size[0] = record.size[0];
    plane.size[1] = record.size[1];
    plane.alignment = GetXRPlaneAlignment(record.pose);
    const auto reported = report.boundaries.find(record.id);
    // Fewer than three points enclose no area, so such a boundary is ignored and the four corners
    // of the plane's rectangle are used instead.
    if (reported != report.boundaries.end() && reported->second.size() > 2)
    {
        entry.boundary = reported->second;
        return;
    }
    entry.boundary.resize(4);
    GetXRPlaneCorners(record.pose, record.center, record.size, entry.boundary.data());
}

// The event argument points at the plane itself, so the caller must pass one that stays in place
// during the call. Without a script mirror nothing is raised.
void XRPlaneSubsystem::RaisePlaneEvent(const char* method, const BoundedPlane& plane)
{
    if (XRScriptMirror* mirror = GetXRScriptMirror())
    {
        const XRScriptEventArgument argument = {XRScriptEventArgument::kBoundedPlane, 0, &plane};
        mirror->InvokeEventWithArguments(*this, GetManagedClass(), method, &argument, 1);
    }
}

// Sorts the report into new and changed planes, applies those, then removes known planes that the
// report does not name. Scripts thus hear of additions first, then updates, then removals.
void XRPlaneSubsystem::Merge(const XRPlaneUpdateContext& report)
{
    m_LastMergeFrame = PlaneMergeFrame();
    // Serves twice: it filters repeated ids now and tells the removal pass below which planes are
    // still there.
    std::unordered_map<TrackableId, bool, TrackableIdHash> reported;
    reported.reserve(report.planes.size());
    std::vector<const XRPlaneRecord*> added, updated;
    for (const XRPlaneRecord& record : report.planes)
    {
        // A plane reported twice in one report counts once, as its first record.
        if (!reported.emplace(record.id, true).second)
            continue;
        // A known plane whose record is not flagged as updated gets no event and no change, but
        // being in the reported set keeps it from removal.
        if (m_Index.find(record.id) == m_Index.end())
            added.push_back(&record);
        else if (record.updated != 0)
            updated.push_back(&record);
    }
    for (const XRPlaneRecord* record : added)
    {
        // The size before the append is the new entry's position, so this must come before
        // emplace_back.
        m_Index.emplace(record->id, m_Planes.size());
        Entry& entry = m_Planes.emplace_back();
        entry.plane = BoundedPlane{};
        Convert(*record, report, entry);
        RaisePlaneEvent("InvokePlaneAddedEvent", entry.plane);
    }
    for (const XRPlaneRecord* record : updated)
    {
        Entry& entry = m_Planes[m_Index[record->id]];
        Convert(*record, report, entry);
        RaisePlaneEvent("InvokePlaneUpdatedEvent", entry.plane);
    }
    // Closes gaps in place and keeps the order. With planes A, B, C and B missing from the report,
    // A stays, B raises its removed event, C moves from position 2 to 1 and kept ends at 2.
    size_t kept = 0;
    for (size_t i = 0; i < m_Planes.size(); ++i)
    {
        if (reported.find(m_Planes[i].plane.id) == reported.end())
        {
            // Raised before a later plane can be moved into this slot, so the event still sees the
            // removed plane's data.
            RaisePlaneEvent("InvokePlaneRemovedEvent", m_Planes[i].plane);
            continue;
        }
        if (kept != i)
            m_Planes[kept] = std::move(m_Planes[i]);
        ++kept;
    }
    // Positions shift only when something was removed, so the index is rebuilt in that case alone.
    if (kept != m_Planes.size())
    {
        m_Planes.resize(kept);
        m_Index.clear();
        for (size_t i = 0; i < m_Planes.size(); ++i)
            m_Index.emplace(m_Planes[i].plane.id, i);
    }
}
