/*
 * Produces the plug-in's point cloud in a job and publishes it on the main object once per frame.
 * While running, two registered frame steps do the work: SchedulePointCloudJob creates a JobRecord
 * and starts RunJob, and CollectPointCloud waits for it, copies the buffers if the status is 0 and
 * raises the event. The record is owned through m_Job, at most one exists at a time, and DropJob
 * ends it.
 */
#include "Modules/XR/Subsystems/Depth/XRDepthSubsystem.h"

#include "Modules/XR/XRFrameJob.h"
#include "Modules/XR/XRPluginInterfaces.h"
#include "Modules/XR/XRScriptMirror.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Input/TimeManager.h"

namespace
{
using DepthSteps = XRFrameJobSteps<XRDepthSubsystem, &XRDepthSubsystem::SchedulePointCloudJob, &XRDepthSubsystem::CollectPointCloud>;

int32_t NoPointCloud(XRSubsystem*, void*, XRPointCloudAllocator) { return 1; }

XRDepthInterface s_DepthInterface = {&XRRegisterLifecycleProvider, &XRDepthSubsystem::RegisterDepthProvider, &XRDepthSubsystem::SetNumberOfPoints,
                                     &XRDepthSubsystem::GetPointsBuffer, &XRDepthSubsystem::GetConfidenceBuffer};

int32_t CurrentFrame()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}
} // namespace

XRSubsystem* XRDepthSubsystemDescriptor::CreateSubsystem()
{
    return new XRDepthSubsystem();
}

XRJsonObject* XRDepthSubsystemDescriptor::CreateJsonObject(const char* text)
{
    return new XRJsonObjectOf<XRDepthSubsystemDescriptor>(text, GetListKey());
}

void XRDepthSubsystemDescriptor::RegisterProviderInterface()
{
    PublishXRInterface(kXRDepthInterfaceGUID, &s_DepthInterface);
}

XRDepthSubsystem::XRDepthSubsystem()
    : m_Provider{nullptr, &NoPointCloud}
{
}

XRDepthSubsystem::~XRDepthSubsystem()
{
    // The job holds pointers to this object and to m_Provider, so it must be over before the
    // members are destroyed.
    DepthSteps::Unregister(this);
    DropJob();
}

int32_t XRDepthSubsystem::Start()
{
    if (IsRunning())
        return 0;
    const int32_t status = StartBase();
    // A failed start registers no steps, so no job is ever scheduled for it.
    if (status == 0)
        DepthSteps::Register(this);
    return status;
}

void XRDepthSubsystem::Stop()
{
    if (!IsRunning())
        return;
    // Unregistering comes first so that no new job can follow the dropped one. Both precede
    // StopBase, so GetPointCloud is no longer running by then.
    DepthSteps::Unregister(this);
    DropJob();
    StopBase();
}

void XRDepthSubsystem::Shutdown()
{
    ShutdownBase();
    // Assigning new vectors releases the memory, which clear() would keep as capacity.
    m_Positions = std::vector<float>();
    m_Confidences = std::vector<float>();
}

void XRDepthSubsystem::DropJob()
{
    DropXRFrameJob(m_JobFence, m_Job);
}

int32_t XRDepthSubsystem::RegisterDepthProvider(XRSubsystem* subsystem, const XRDepthProvider* provider)
{
    if (subsystem == nullptr || provider == nullptr)
        return kXRStatusInvalidArgument;
    XRDepthSubsystem& self = static_cast<XRDepthSubsystem&>(*subsystem);
    if (provider->GetPointCloud == nullptr)
    {
        // The fallback keeps GetPointCloud non-null at all times, which RunJob relies on when it
        // calls it unchecked.
        self.m_Provider = {nullptr, &NoPointCloud};
        return kXRStatusInvalidArgument;
    }
    self.m_Provider = *provider;
    return kXRStatusSuccess;
}

// The last call wins: 5 and then 2 leaves 6 position floats and 2 confidences. Resizing can move
// the storage, so buffer pointers fetched earlier must be fetched again.
int32_t XRDepthSubsystem::SetNumberOfPoints(XRPointCloudAllocator allocator, uint64_t count)
{
    if (allocator == nullptr || *allocator == nullptr)
        return kXRStatusInvalidArgument;
    XRPointCloudBuffers& buffers = **allocator;
    // Every value starts at zero again, also when the size is the same.
    buffers.positions.assign(size_t(count) * 3, 0.0f);
    buffers.confidences.assign(size_t(count), 0.0f);
    return kXRStatusSuccess;
}

float* XRDepthSubsystem::GetPointsBuffer(XRPointCloudAllocator allocator)
{
    return allocator != nullptr && *allocator != nullptr ? (*allocator)->positions.data() : nullptr;
}

float* XRDepthSubsystem::GetConfidenceBuffer(XRPointCloudAllocator allocator)
{
    return allocator != nullptr && *allocator != nullptr ? (*allocator)->confidences.data() : nullptr;
}

void XRDepthSubsystem::RunJob(void* data)
{
    JobRecord& record = *static_cast<JobRecord*>(data);
    record.status = record.provider->GetPointCloud(record.subsystem, record.provider->userData, &record.buffersAddress);
}

void XRDepthSubsystem::SchedulePointCloudJob()
{
    // A job of an earlier frame that was never collected is finished and dropped first.
    DropJob();
    // The status starts as a failure and counts as success only once RunJob stores a 0.
    m_Job = new JobRecord{this, {}, nullptr, &m_Provider, 1};
    // Set separately because it points into the record itself; its own address is what the plug-in
    // receives as allocator.
    m_Job->buffersAddress = &m_Job->buffers;
    ScheduleJob(m_JobFence, &RunJob, m_Job);
}

void XRDepthSubsystem::CollectPointCloud()
{
    if (m_Job == nullptr)
        return;
    if (!m_JobFence.IsEmpty())
    {
        // The worker writes the status and buffers, so neither may be read before this wait.
        m_JobFence.Sync();
        m_JobFence.Clear();
    }
    // On failure the previous points, confidences and frame number stay in place and no event is
    // raised.
    if (m_Job->status == 0)
    {
        m_FrameNumber = CurrentFrame();
        m_Positions = m_Job->buffers.positions;
        m_Confidences = m_Job->buffers.confidences;
        ++m_PointCloudEvents;
        if (XRScriptMirror* mirror = GetXRScriptMirror())
            mirror->InvokeEvent(*this, GetManagedClass(), "InvokePointCloudUpdatedEvent");
    }
    DropJob();
}
