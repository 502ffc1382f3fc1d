#pragma once
// The per-device store of tracked-node poses that the VR plug-in fills each frame, the
// cameras whose transforms the device drives (with the pose each had when tracking
// began), the device's haptics and its tracking provider. The device's stereo operations
// read eye poses from here.
//
// VRNodeState (156 bytes): 0 name[64], 64 unique id, 68 node kind (0 left eye, 1 right
// eye, 2 centre eye, 3 head, 4/5 hands, 6+ kinds of which several may exist, 9 unused),
// 72 available fields, 76 position, 88 rotation (x, y, z, w), 104 velocity, 116 angular
// velocity, 128 acceleration, 140 angular acceleration, 152 tracked.
// VRControllerState (200 bytes): 0 name[64] (empty: no controller), 64 unique id, 68 axes
// [28] (255 or more: absent), 180 buttons[20] (255: absent).

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Modules/XR/VR/VRHaptics.h"

struct VRDeviceConfiguration;
struct VRDeviceDefinition;

struct VRNodeState
{
    char name[64];
    int32_t uniqueId;
    int32_t nodeKind;
    uint32_t availableFields;
    float position[3];
    float rotation[4];
    float velocity[3];
    float angularVelocity[3];
    float acceleration[3];
    float angularAcceleration[3];
    uint8_t tracked;
    uint8_t padding[3];
};
static_assert(sizeof(VRNodeState) == 156, "the plug-in's node state");
static_assert(offsetof(VRNodeState, position) == 76 && offsetof(VRNodeState, rotation) == 88 && offsetof(VRNodeState, tracked) == 152, "node state fields");

struct VRControllerState
{
    char name[64];
    int32_t uniqueId;
    float axes[28];
    uint8_t buttons[20];
};
static_assert(sizeof(VRControllerState) == 200, "the plug-in's controller state");

inline constexpr int32_t kVRNodeKindUnused = 9;
inline constexpr int32_t kVRNodeStateCount = 20;
inline constexpr int32_t kVRControllerStateCount = 12;

struct TrackedCameraPose
{
    Vector3f position;
    Quaternionf rotation;
};

class VRInputState;

// The device's tracking provider: what input code asks of the current device's tracking.
class VRInputTracking
{
public:
    explicit VRInputTracking(VRInputState& state) : m_State(state) {}
    virtual ~VRInputTracking() = default;
    virtual void Recenter();
    virtual Vector3f GetLocalPosition(int32_t node);
    virtual Quaternionf GetLocalRotation(int32_t node);
    virtual uint32_t GetRefreshCount() const { return m_RefreshCount; }
    virtual void GetNodeStates(std::vector<VRNodeState>& list) const;
    virtual bool GetPositionalTrackingDisabled() const;
    virtual void SetPositionalTrackingDisabled(bool disabled);

private:
    friend class VRInputState;
    VRInputState& m_State;
    uint32_t m_RefreshCount = 0;
};

class VRInputState
{
public:
    // positionalTracking is the device's flag (eye positions applied to tracked cameras);
    // the configuration and the flag outlive the state.
    VRInputState(const VRDeviceDefinition& definition, const VRDeviceConfiguration& configuration, bool& positionalTracking);
    ~VRInputState();
    VRInputState(const VRInputState&) = delete;
    VRInputState& operator=(const VRInputState&) = delete;

    void ResetNodeStates();
    void ReleaseTrackedCameras();
    // The plug-in's camera-tracked answer when tracking began now, else 0.
    int32_t TrackCamera(int32_t transformId);
    void UntrackCamera(int32_t transformId);
    const TrackedCameraPose& GetTrackedCameraPose(int32_t transformId) const;
    bool IsTracked(int32_t transformId) const { return m_TrackedCameras.count(transformId) != 0; }

    Vector3f GetNodeLocalPosition(int32_t node, int32_t transformId) const;
    Quaternionf GetNodeLocalRotation(int32_t node, int32_t transformId) const;
    void RefreshNodeStates();
    void UpdateControllers();
    void UpdateHaptics() { m_Haptics.SendPendingHaptics(); }
    float GetEyeSeparation() const;
    // The eye's view matrix: its pose relative to the centre eye (none without both
    // records), on the camera transform's world pose when the ID resolves to one; in the
    // engine's view convention (third row negated).
    Matrix4x4f GetEyeViewMatrix(int32_t eye, int32_t transformId) const;

    const std::vector<VRNodeState>& GetNodeStates() const { return m_NodeStates; }
    std::vector<VRNodeState>& GetNodeStatesForPlugin() { return m_NodeStates; }
    VRHaptics& GetHaptics() { return m_Haptics; }
    VRInputTracking& GetTracking() { return m_Tracking; }
    bool& PositionalTracking() { return m_PositionalTracking; }
    const VRDeviceConfiguration& GetConfiguration() const { return m_Configuration; }

private:
    const VRNodeState* FindNode(int32_t kind) const;

    std::vector<std::string> m_ActiveControllerNames;
    const VRDeviceConfiguration& m_Configuration;
    std::map<int32_t, TrackedCameraPose> m_TrackedCameras;
    std::vector<VRNodeState> m_NodeStates;
    VRNodeState* m_FirstNode = nullptr;
    VRNodeState* m_SecondNode = nullptr;
    VRHaptics m_Haptics;
    VRInputTracking m_Tracking;
    bool& m_PositionalTracking;
};
