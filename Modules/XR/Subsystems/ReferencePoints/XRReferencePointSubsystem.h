#pragma once
// The reference-point XR kind: once per frame the plug-in reports the anchored poses it
// tracks, in a job scheduled early in the frame; the merge a little later tells scripts of
// each point that is new or whose pose or tracking state changed, and forgets the points
// no longer reported.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Modules/XR/XRSubsystem.h"
#include "Modules/XR/XRSubsystemDescriptor.h"
#include "Modules/XR/XRTrackables.h"
#include "Runtime/Concurrency/JobQueue.h"

// What the plug-in writes per point, 48 bytes.
struct XRReferencePointRecord
{
    TrackableId id;
    XRPose pose;
    int32_t trackingState;
};
static_assert(sizeof(XRReferencePointRecord) == 48 && offsetof(XRReferencePointRecord, trackingState) == 44, "the plug-in's reference point record");

// The point scripts are handed, 48 bytes.
struct ReferencePoint
{
    TrackableId id;
    int32_t trackingState;
    XRPose pose;
};
static_assert(sizeof(ReferencePoint) == 48 && offsetof(ReferencePoint, pose) == 20, "the reference point handed to scripts");

typedef std::vector<XRReferencePointRecord> XRReferencePointRecords;
typedef int32_t (*XRReferencePointUpdateFunction)(XRSubsystem* subsystem, void* userData, XRReferencePointRecords* records);
typedef int32_t (*XRReferencePointFunction)(XRSubsystem* subsystem, void* userData, const void* arguments, void* result);

// Plug-in record, 32 bytes: user data, update and two functions the engine only keeps.
struct XRReferencePointProvider
{
    void* userData;
    XRReferencePointUpdateFunction update;
    XRReferencePointFunction second;
    XRReferencePointFunction third;
};
static_assert(sizeof(XRReferencePointProvider) == 32, "the plug-in's reference point provider");

class XRReferencePointSubsystemDescriptor final : public XRSubsystemDescriptor
{
public:
    XRSubsystem* CreateSubsystem() override;
    XRJsonObject* CreateJsonObject(const char* text) override;
    const char* GetManagedDescriptorClass() const override { return "XRReferencePointSubsystemDescriptor"; }
    void RegisterProviderInterface() override;
    const char* GetListKey() const override { return "referencePoints"; }
};

class XRReferencePointSubsystem final : public XRSubsystem
{
public:
    XRReferencePointSubsystem();
    ~XRReferencePointSubsystem() override;
    const char* GetManagedClass() const override { return "XRReferencePointSubsystem"; }
    int32_t Start() override;
    void Stop() override;
    void Shutdown() override;

    // Interface entries.
    static int32_t RegisterReferencePointProvider(XRSubsystem* subsystem, const XRReferencePointProvider* provider);
    static XRReferencePointRecord* AllocateReferencePoints(XRReferencePointRecords* records, uint64_t count);

    void ScheduleUpdateJob();
    void MergeUpdate();
    void Merge(const XRReferencePointRecords& report);

    const XRReferencePointProvider& GetProvider() const { return m_Provider; }
    size_t GetPointCount() const { return m_Points.size(); }
    const ReferencePoint* FindPoint(const TrackableId& id) const;
    uint32_t GetLastMergeFrame() const { return m_LastMergeFrame; }
    bool HasJobInFlight() const { return m_Job != nullptr; }

private:
    struct JobRecord
    {
        XRReferencePointSubsystem* subsystem;
        const XRReferencePointProvider* provider;
        XRReferencePointRecords records;
        int32_t status;
    };
    static void RunJob(void* record);
    void DropJob();

    XRReferencePointProvider m_Provider;
    std::unordered_map<TrackableId, ReferencePoint, TrackableIdHash> m_Points;
    JobRecord* m_Job = nullptr;
    JobFence m_JobFence;
    uint32_t m_LastMergeFrame = 0;
};

inline constexpr XRInterfaceGUID kXRReferencePointInterfaceGUID = {0xEE7D348631FF4B54ull, 0xB1216F4392461425ull};

struct XRReferencePointInterface
{
    int32_t (*RegisterLifecycleProvider)(const char* pluginName, const char* id, const XRLifecycleProvider* provider);
    int32_t (*RegisterReferencePointProvider)(XRSubsystem* subsystem, const XRReferencePointProvider* provider);
    XRReferencePointRecord* (*AllocateReferencePoints)(XRReferencePointRecords* records, uint64_t count);
};
