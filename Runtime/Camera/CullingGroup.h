#pragma once
// Culling groups tell script code, per bounding sphere, whether the sphere is visible to
// one chosen camera and in which distance band from a reference point it lies. Enabled
// groups sit in one registry; every camera cull updates all of them in a job and then
// reports the changed states of the groups that target that camera.
//
// State byte per sphere: bit 7 visible, bits 0..6 distance band (0 = nearer than the
// first threshold).

#include <cstdint>

#include "Runtime/BaseClasses/ScriptObjectHandle.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

constexpr uint8_t kCullingGroupVisibleBit = 0x80;
constexpr uint8_t kCullingGroupBandMask = 0x7F;

struct CullingGroupEvent
{
    int32_t index;
    uint8_t previousState;
    uint8_t currentState;
    uint8_t padding[2];
};
static_assert(sizeof(CullingGroupEvent) == 8, "script reads events as 8-byte records");

class CullingGroup
{
public:
    CullingGroup();
    ~CullingGroup();
    CullingGroup(const CullingGroup&) = delete;
    CullingGroup& operator=(const CullingGroup&) = delete;

    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_RegistryIndex != -1; }
    int32_t GetRegistryIndex() const { return m_RegistryIndex; }

    // The spheres stay owned by the caller and must outlive their use by the group.
    void SetSpheres(const Vector4f* spheres, int32_t count);
    void SetTargetCamera(int32_t instanceID) { m_TargetCamera = instanceID; }
    int32_t GetTargetCamera() const { return m_TargetCamera; }
    // Thresholds are distances from the reference point, ascending.
    void SetDistanceBands(const float* thresholds, int32_t count);
    void SetReferencePoint(const Vector3f& point) { m_ReferencePoint = point; }
    // When set and answering true, the hook's position replaces the stored point.
    typedef bool (*ReferencePositionFunction)(void* userData, Vector3f& position);
    void SetReferencePosition(ReferencePositionFunction function, void* userData) { m_ReferenceFunction = function; m_ReferenceUserData = userData; }
    void SetReportBeyondLastBand(bool report) { m_ReportBeyondLastBand = report ? 1 : 0; }
    // The script object the group belongs to, which hears its events; held weakly, so
    // the group never keeps it alive. Both handles are released with the group.
    void SetScriptObject(ScriptingObjectPtr object);
    ScriptingObjectPtr GetScriptObject() const { return m_ScriptObject.Resolve(); }
    void SetUserData(void* userData) { m_UserData = userData; }
    void* GetUserData() const { return m_UserData; }

    const dynamic_array<uint8_t>& GetStates() const { return m_CurrentStates; }
    uint8_t* GetStatesForUpdate() { return m_CurrentStates.data(); }
    const Vector4f* GetSpheres() const { return m_Spheres; }
    int32_t GetSphereCount() const { return m_SphereCount; }
    const dynamic_array<Vector4f>& GetDistanceBands() const { return m_DistanceBands; }
    bool ReportsBeyondLastBand() const { return m_ReportBeyondLastBand != 0; }
    Vector3f ResolveReferencePoint() const;

    void SendVisibleChangeEvents();
    void SendRemainingChangeEvents();

private:
    void SendChangeEvents(bool visibleOnly);

    ScriptObjectHandle m_ScriptObject;
    int32_t m_RegistryIndex = -1;
    int32_t m_TargetCamera = 0;
    const Vector4f* m_Spheres = nullptr;
    int32_t m_SphereCount = 0;
    dynamic_array<uint8_t> m_CurrentStates;
    dynamic_array<uint8_t> m_PreviousStates;
    Vector3f m_ReferencePoint = Vector3f(0, 0, 0);
    ReferencePositionFunction m_ReferenceFunction = nullptr;
    void* m_ReferenceUserData = nullptr;
    // Each threshold squared, stored four times for four-wide comparison.
    dynamic_array<Vector4f> m_DistanceBands;
    uint8_t m_ReportBeyondLastBand = 0;
    ScriptObjectHandle m_SecondScriptObject;
    void* m_UserData = nullptr;
};

// The occlusion side of a camera's cull; the sphere query answers whether a sphere's box
// is not hidden. Without occlusion (or without a query) the culling planes decide.
struct CullingGroupOcclusion
{
    bool active = false;
    bool (*isSphereVisible)(void* query, const Vector4f& sphere) = nullptr;
    void* query = nullptr;
};

// The script call that receives a batch of events (also an empty one).
typedef void (*CullingGroupSendEventsFunction)(CullingGroup& group, const CullingGroupEvent* events, int32_t count);
void SetCullingGroupSendEvents(CullingGroupSendEventsFunction function);

const dynamic_array<CullingGroup*>& GetCullingGroupRegistry();

// Sets (or with clear, clears) mask in the state of each sphere of [first, end) inside
// all culling planes.
void CullSpheresByPlanes(const CullingParameters& parameters, const Vector4f* spheres, int32_t first, int32_t end, uint8_t* states, uint8_t mask, bool clear);
void ScheduleCullingGroupJobs(JobFence& fence, const CullingParameters& parameters, int32_t cameraID, const CullingGroupOcclusion& occlusion, const JobFence& dependsOn);
void UpdateCullingGroupsForCamera(const CullingParameters& parameters, int32_t cameraID, const CullingGroupOcclusion& occlusion, const JobFence& dependsOn);
