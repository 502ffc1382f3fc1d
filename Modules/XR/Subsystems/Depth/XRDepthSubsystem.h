#pragma once
// The depth XR kind: once per frame the plug-in's point cloud (world-space points with a
// confidence each) is produced in a job scheduled early in the frame
// ("Initialization/XREarlyUpdate") and collected a little later ("EarlyUpdate/XRUpdate").
// The plug-in writes into the job's own buffers through the allocator entries; only the
// collected result is copied into the subsystem.

#include <cstdint>
#include <vector>

#include "Modules/XR/XRSubsystem.h"
#include "Modules/XR/XRSubsystemDescriptor.h"
#include "Runtime/Concurrency/JobQueue.h"

struct XRPointCloudBuffers
{
    std::vector<float> positions;  // 3 floats per point
    std::vector<float> confidences;
};
// What GetPointCloud receives and hands back to the allocator entries: the address of a
// variable that holds the address of the job's buffers.
typedef XRPointCloudBuffers* const* XRPointCloudAllocator;

typedef int32_t (*XRGetPointCloudFunction)(XRSubsystem* subsystem, void* userData, XRPointCloudAllocator allocator);

// Plug-in record, 16 bytes: user data, GetPointCloud.
struct XRDepthProvider
{
    void* userData;
    XRGetPointCloudFunction GetPointCloud;
};
static_assert(sizeof(XRDepthProvider) == 16, "the plug-in's depth provider");

class XRDepthSubsystemDescriptor final : public XRSubsystemDescriptor
{
public:
    XRSubsystem* CreateSubsystem() override;
    XRJsonObject* CreateJsonObject(const char* text) override;
    const char* GetManagedDescriptorClass() const override { return "XRDepthSubsystemDescriptor"; }
    void RegisterProviderInterface() override;
    const char* GetListKey() const override { return "depths"; }
    void ReadKindFields(const XRJsonElement& element) override { element.ReadBool("supportsFeaturePoints", supportsFeaturePoints); }

    bool supportsFeaturePoints = false;
};

class XRDepthSubsystem final : public XRSubsystem
{
public:
    XRDepthSubsystem();
    ~XRDepthSubsystem() override;
    const char* GetManagedClass() const override { return "XRDepthSubsystem"; }
    int32_t Start() override;
    void Stop() override;
    void Shutdown() override;

    // Interface entries.
    static int32_t RegisterDepthProvider(XRSubsystem* subsystem, const XRDepthProvider* provider);
    static int32_t SetNumberOfPoints(XRPointCloudAllocator allocator, uint64_t count);
    static float* GetPointsBuffer(XRPointCloudAllocator allocator);
    static float* GetConfidenceBuffer(XRPointCloudAllocator allocator);

    // The two frame steps (registered while running).
    void SchedulePointCloudJob();
    void CollectPointCloud();

    const std::vector<float>& GetPositions() const { return m_Positions; }
    const std::vector<float>& GetConfidences() const { return m_Confidences; }
    int32_t GetFrameNumber() const { return m_FrameNumber; }
    // How many point-cloud events were raised (the script mirror is told each time).
    int32_t GetPointCloudEventCount() const { return m_PointCloudEvents; }
    bool HasJobInFlight() const { return m_Job != nullptr; }

private:
    struct JobRecord
    {
        XRDepthSubsystem* subsystem;
        XRPointCloudBuffers buffers;
        XRPointCloudBuffers* buffersAddress;
        const XRDepthProvider* provider;
        int32_t status;
    };
    static void RunJob(void* record);
    void DropJob();

    XRDepthProvider m_Provider;
    JobRecord* m_Job = nullptr;
    JobFence m_JobFence;
    int32_t m_FrameNumber = 0;
    std::vector<float> m_Positions;
    std::vector<float> m_Confidences;
    int32_t m_PointCloudEvents = 0;
};

inline constexpr XRInterfaceGUID kXRDepthInterfaceGUID = {0x27DF4866C87A48ABull, 0xAC8AAB5A62312CD2ull};

struct XRDepthInterface
{
    int32_t (*RegisterLifecycleProvider)(const char* pluginName, const char* id, const XRLifecycleProvider* provider);
    int32_t (*RegisterDepthProvider)(XRSubsystem* subsystem, const XRDepthProvider* provider);
    int32_t (*SetNumberOfPoints)(XRPointCloudAllocator allocator, uint64_t count);
    float* (*GetPointsBuffer)(XRPointCloudAllocator allocator);
    float* (*GetConfidenceBuffer)(XRPointCloudAllocator allocator);
};
