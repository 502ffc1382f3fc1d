#pragma once
// The plane XR kind: once per frame the plug-in reports the planes it sees (and, for some,
// their boundary points) in a job scheduled early in the frame; the report is merged a
// little later: new planes are added, planes marked updated are converted again, planes
// no longer reported are removed, each with its event on the script object.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Modules/XR/XRSubsystem.h"
#include "Modules/XR/XRSubsystemDescriptor.h"
#include "Modules/XR/XRTrackables.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Math/Vector3.h"

// What the plug-in writes per plane, 88 bytes.
struct XRPlaneRecord
{
    TrackableId id;
    float center[3];
    XRPose pose;
    float size[2];
    uint8_t updated;
    uint8_t hasSubsumingPlane;
    uint8_t unused[6];
    TrackableId subsumingId;
};
static_assert(sizeof(XRPlaneRecord) == 88, "the plug-in's plane record");
static_assert(offsetof(XRPlaneRecord, pose) == 28 && offsetof(XRPlaneRecord, size) == 56 && offsetof(XRPlaneRecord, subsumingId) == 72);

enum XRPlaneAlignment : uint8_t
{
    kXRPlaneAlignmentHorizontal = 1,
    kXRPlaneAlignmentVertical = 2,
    kXRPlaneAlignmentNonAxis = 4,
};

// The plane scripts are handed, 96 bytes.
struct BoundedPlane
{
    int32_t subsystemNumber;
    uint32_t padding0;
    TrackableId id;
    TrackableId subsumingId;
    XRPose pose;
    float center[3];
    float size[2];
    uint8_t alignment;
    uint8_t padding1[7];
};
static_assert(sizeof(BoundedPlane) == 96, "the plane handed to scripts");
static_assert(offsetof(BoundedPlane, id) == 8 && offsetof(BoundedPlane, pose) == 40 && offsetof(BoundedPlane, center) == 68 &&
              offsetof(BoundedPlane, size) == 80 && offsetof(BoundedPlane, alignment) == 88);

// The job's report, written by the plug-in through the allocation entries.
struct XRPlaneUpdateContext
{
    std::vector<XRPlaneRecord> planes;
    std::unordered_map<TrackableId, std::vector<Vector3f>, TrackableIdHash> boundaries;
    int32_t status = 1;
};

class XRPlaneSubsystem;
typedef int32_t (*XRPlaneUpdateFunction)(XRSubsystem* subsystem, void* userData, XRPlaneUpdateContext* context);

// Plug-in record, 16 bytes: user data, update.
struct XRPlaneProvider
{
    void* userData;
    XRPlaneUpdateFunction update;
};
static_assert(sizeof(XRPlaneProvider) == 16, "the plug-in's plane provider");

class XRPlaneSubsystemDescriptor final : public XRSubsystemDescriptor
{
public:
    XRSubsystem* CreateSubsystem() override;
    XRJsonObject* CreateJsonObject(const char* text) override;
    const char* GetManagedDescriptorClass() const override { return "XRPlaneSubsystemDescriptor"; }
    void RegisterProviderInterface() override;
    const char* GetListKey() const override { return "planes"; }
};

class XRPlaneSubsystem final : public XRSubsystem
{
public:
    XRPlaneSubsystem();
    ~XRPlaneSubsystem() override;
    const char* GetManagedClass() const override { return "XRPlaneSubsystem"; }
    int32_t Start() override;
    void Stop() override;
    void Shutdown() override;

    // Interface entries.
    static int32_t RegisterPlaneProvider(XRSubsystem* subsystem, const XRPlaneProvider* provider);
    static XRPlaneRecord* AllocatePlanes(XRPlaneUpdateContext* context, uint64_t count);
    static float* AllocateBoundary(XRPlaneUpdateContext* context, const TrackableId* planeId, uint64_t count);

    // The two frame steps (registered while running).
    void ScheduleUpdateJob();
    void MergeUpdate();
    // Merges a report into the current planes and raises the events.
    void Merge(const XRPlaneUpdateContext& report);

    int32_t GetNumber() const { return m_Number; }
    uint32_t GetLastMergeFrame() const { return m_LastMergeFrame; }
    size_t GetPlaneCount() const { return m_Planes.size(); }
    const BoundedPlane* FindPlane(const TrackableId& id) const;
    const std::vector<Vector3f>* FindBoundary(const TrackableId& id) const;
    bool HasJobInFlight() const { return m_Job != nullptr; }

private:
    struct Entry
    {
        BoundedPlane plane;
        std::vector<Vector3f> boundary;
    };
    struct JobRecord
    {
        XRPlaneSubsystem* subsystem;
        const XRPlaneProvider* provider;
        XRPlaneUpdateContext context;
    };
    static void RunJob(void* record);
    void DropJob();
    void Convert(const XRPlaneRecord& record, const XRPlaneUpdateContext& report, Entry& entry) const;
    void RaisePlaneEvent(const char* method, const BoundedPlane& plane);

    XRPlaneProvider m_Provider;
    // Insertion order, with an index by identity, so that removals are told in that order.
    std::vector<Entry> m_Planes;
    std::unordered_map<TrackableId, size_t, TrackableIdHash> m_Index;
    JobRecord* m_Job = nullptr;
    JobFence m_JobFence;
    int32_t m_Number;
    uint32_t m_LastMergeFrame = 0;
};

// The plane subsystem of a number (null once it is destroyed).
XRPlaneSubsystem* FindXRPlaneSubsystem(int32_t number);
// The two alignment tests and the plane's default boundary.
uint8_t GetXRPlaneAlignment(const XRPose& pose);
void GetXRPlaneCorners(const XRPose& pose, const float center[3], const float size[2], Vector3f corners[4]);

inline constexpr XRInterfaceGUID kXRPlaneInterfaceGUID = {0x3A154DBCC01E4E5Eull, 0xA38870231CC9D80Dull};

struct XRPlaneInterface
{
    int32_t (*RegisterLifecycleProvider)(const char* pluginName, const char* id, const XRLifecycleProvider* provider);
    int32_t (*RegisterPlaneProvider)(XRSubsystem* subsystem, const XRPlaneProvider* provider);
    XRPlaneRecord* (*AllocatePlanes)(XRPlaneUpdateContext* context, uint64_t count);
    float* (*AllocateBoundary)(XRPlaneUpdateContext* context, const TrackableId* planeId, uint64_t count);
};
