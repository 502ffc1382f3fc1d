/*
 * Keeps the node poses reported by the plug-in and turns them into positions, rotations and eye
 * view matrices, either on their own or relative to a camera. A refresh lets the plug-in refill a
 * fixed set of records, which the getters then search by kind. Cameras are remembered by transform
 * ID with the local pose they had when tracking began; that pose anchors node poses and is written
 * back when tracking ends. The tracking provider answers partly from these records and partly
 * through the current VR device.
 */
#include "Modules/XR/VR/VRInputState.h"

#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"
#include "Modules/XR/VR/VRDeviceRecords.h"
#include "Modules/XR/VR/VRInputSubsystem.h"

namespace
{
// First node of this kind or more is one of several: a single pose cannot be asked for.
constexpr int32_t kFirstMultipleNodeKind = 6;
constexpr int32_t kCenterEyeNodeKind = 2;

Transform* ResolveTransform(int32_t transformId)
{
    // ID 0 stands for no transform. The lookup is repeated on each use instead of keeping a
    // pointer, so a destroyed camera yields null.
    return transformId != 0 ? dynamic_cast<Transform*>(Object::IDToPointer(transformId)) : nullptr;
}

Vector3f PositionOf(const VRNodeState& node)
{
    return Vector3f(node.position[0], node.position[1], node.position[2]);
}
Quaternionf RotationOf(const VRNodeState& node)
{
    return Quaternionf(node.rotation[0], node.rotation[1], node.rotation[2], node.rotation[3]);
}
} // namespace

void VRInputTracking::Recenter()
{
    if (IVRDevice* device = GetIVRDevice(); device != nullptr && device->IsActive())
        if (m_State.GetConfiguration().deviceEvent != nullptr)
            m_State.GetConfiguration().deviceEvent(15, 0);
}

// Asks the current device, not m_State, and answers the origin when there is none.
Vector3f VRInputTracking::GetLocalPosition(int32_t node)
{
    IVRDevice* device = GetIVRDevice();
    return device != nullptr ? device->GetEyePosition(node) : Vector3f(0.0f, 0.0f, 0.0f);
}

Quaternionf VRInputTracking::GetLocalRotation(int32_t node)
{
    IVRDevice* device = GetIVRDevice();
    return device != nullptr ? device->GetEyeRotation(node) : Quaternionf::identity();
}

// Appends to the list without clearing it; unused records are skipped.
void VRInputTracking::GetNodeStates(std::vector<VRNodeState>& list) const
{
    for (const VRNodeState& node : m_State.GetNodeStates())
        if (node.nodeKind != kVRNodeKindUnused)
            list.push_back(node);
}

bool VRInputTracking::GetPositionalTrackingDisabled() const
{
    return !m_State.PositionalTracking();
}

void VRInputTracking::SetPositionalTrackingDisabled(bool disabled)
{
    // PositionalTracking() returns a reference to the device's own flag, so this assignment
    // changes the device at once.
    m_State.PositionalTracking() = !disabled;
}

VRInputState::VRInputState(const VRDeviceDefinition& definition, const VRDeviceConfiguration& configuration, bool& positionalTracking)
    : m_Configuration(configuration)
    , m_Haptics(configuration)
    , m_Tracking(*this)
    , m_PositionalTracking(positionalTracking)
{
    (void)definition;
    // No camera is tracked yet, so this only builds the empty records and sets the two node
    // pointers. It comes before the registration so that the subsystem never sees a state without
    // records.
    ReleaseTrackedCameras();
    GetVRInputSubsystem().SetConfiguration(configuration, &m_Haptics);
}

VRInputState::~VRInputState()
{
    // The subsystem was given a pointer to m_Haptics. Members are destroyed after this body, so
    // the haptics still exist during the call.
    GetVRInputSubsystem().ClearConfiguration(m_Configuration);
}

// Forgets the tracked cameras without moving them; ReleaseTrackedCameras restores their poses
// first and then comes here.
void VRInputState::ResetNodeStates()
{
    m_TrackedCameras.clear();
    m_NodeStates.clear();
    VRNodeState empty;
    std::memset(&empty, 0, sizeof(empty));
    // A zeroed kind would mean the left eye, and a zeroed quaternion is no rotation, so both need
    // explicit values.
    empty.nodeKind = kVRNodeKindUnused;
    empty.rotation[3] = 1.0f;
    m_NodeStates.assign(kVRNodeStateCount, empty);
    // Taken again after the assignment, which may have allocated new storage.
    m_FirstNode = &m_NodeStates[0];
    m_SecondNode = &m_NodeStates[1];
    if (m_Configuration.nodeStatesReset != nullptr)
        m_Configuration.nodeStatesReset();
}

void VRInputState::ReleaseTrackedCameras()
{
    // Cameras destroyed in the meantime no longer resolve and are passed over; their entries go
    // with the reset.
    for (const auto& [transformId, pose] : m_TrackedCameras)
        if (Transform* transform = ResolveTransform(transformId))
        {
            transform->SetLocalPosition(pose.position);
            transform->SetLocalRotation(pose.rotation);
        }
    ResetNodeStates();
}

// A result of 0 does not mean that the camera is untracked: it also comes back when no callback is
// set, although the pose has been stored.
int32_t VRInputState::TrackCamera(int32_t transformId)
{
    Transform* transform = ResolveTransform(transformId);
    if (transform == nullptr || IsTracked(transformId))
        return 0;
    const TrackedCameraPose pose = {transform->GetLocalPosition(), transform->GetLocalRotation()};
    // Stored before the callback runs, so a plug-in that moves the camera there cannot alter the
    // pose to be restored.
    m_TrackedCameras[transformId] = pose;
    if (m_Configuration.cameraTracked == nullptr)
        return 0;
    const float position[3] = {pose.position.x, pose.position.y, pose.position.z};
    const float rotation[4] = {pose.rotation.x, pose.rotation.y, pose.rotation.z, pose.rotation.w};
    return m_Configuration.cameraTracked(transformId, position, rotation);
}

void VRInputState::UntrackCamera(int32_t transformId)
{
    Transform* transform = ResolveTransform(transformId);
    const auto found = m_TrackedCameras.find(transformId);
    // If the transform is gone there is nothing to restore, and the entry stays until the next
    // reset.
    if (transform == nullptr || found == m_TrackedCameras.end())
        return;
    transform->SetLocalPosition(found->second.position);
    transform->SetLocalRotation(found->second.rotation);
    m_TrackedCameras.erase(found);
}

// The reference points into the map and ends with the entry, so copy the pose before untracking.
// An untracked ID gets a shared identity pose.
const TrackedCameraPose& VRInputState::GetTrackedCameraPose(int32_t transformId) const
{
    static const TrackedCameraPose defaultPose = {Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity()};
    const auto found = m_TrackedCameras.find(transformId);
    return found != m_TrackedCameras.end() ? found->second : defaultPose;
}

// Returns the first match if several records share a kind, and null if none has it.
const VRNodeState* VRInputState::FindNode(int32_t kind) const
{
    for (const VRNodeState& node : m_NodeStates)
        if (node.nodeKind == kind)
            return &node;
    return nullptr;
}

// Kinds that can occur several times are refused with a warning, while a singleton the plug-in did
// not report gives the origin silently. With a live transform the result builds on its stored
// pose, not its current one, so a camera already moved by tracking is not offset twice.
Vector3f VRInputState::GetNodeLocalPosition(int32_t node, int32_t transformId) const
{
    if (node >= kFirstMultipleNodeKind)
    {
        WarningString("Calling InputTracking.GetLocalPosition(XRNode) with a non-singleton node.  Please use InputTracking.GetNodeStates to retrieve variable "
                      "quantity XRNode types.");
        return Vector3f(0.0f, 0.0f, 0.0f);
    }
    const VRNodeState* record = FindNode(node);
    if (record == nullptr)
        return Vector3f(0.0f, 0.0f, 0.0f);
    if (ResolveTransform(transformId) == nullptr)
        return PositionOf(*record);
    const TrackedCameraPose& pose = GetTrackedCameraPose(transformId);
    // Stored pose (1, 2, 3) turned 90 degrees about y and a node at (0.032, 1.5, 0): the turned
    // node is (0, 1.5, -0.032), the result (1, 3.5, 2.968).
    return pose.position + RotateVectorByQuat(pose.rotation, PositionOf(*record));
}

Quaternionf VRInputState::GetNodeLocalRotation(int32_t node, int32_t transformId) const
{
    if (node >= kFirstMultipleNodeKind)
    {
        WarningString("Calling InputTracking.GetLocalRotation(XRNode) with a non-singleton node.  Please use InputTracking.GetNodeStates to retrieve variable "
                      "quantity XRNode types.");
        return Quaternionf::identity();
    }
    const VRNodeState* record = FindNode(node);
    if (record == nullptr)
        return Quaternionf::identity();
    if (ResolveTransform(transformId) == nullptr)
        return RotationOf(*record);
    // The stored rotation stands on the left: the node's rotation is applied first, then the
    // camera's.
    return GetTrackedCameraPose(transformId).rotation * RotationOf(*record);
}

void VRInputState::RefreshNodeStates()
{
    if (m_Configuration.updateNodeStates == nullptr)
        return;
    // Only the kind is reset, so a node the plug-in no longer reports disappears; the other fields
    // keep their last values until overwritten.
    for (VRNodeState& node : m_NodeStates)
        node.nodeKind = kVRNodeKindUnused;
    m_Configuration.updateNodeStates(m_NodeStates.data(), int32_t(m_NodeStates.size()));
    // The plug-in's names are used as C texts: keep them terminated within their field.
    for (VRNodeState& node : m_NodeStates)
        node.name[sizeof(node.name) - 1] = 0;
    // Must follow the termination of the names above, since the subsystem receives these same
    // records.
    GetVRInputSubsystem().UpdateNodeDevices(m_NodeStates.data(), int32_t(m_NodeStates.size()));
    ++m_Tracking.m_RefreshCount;
    m_FirstNode = &m_NodeStates[0];
    m_SecondNode = &m_NodeStates[1];
}

void VRInputState::UpdateControllers()
{
    if (m_Configuration.updateControllers == nullptr)
        return;
    VRControllerState controllers[kVRControllerStateCount];
    for (VRControllerState& controller : controllers)
    {
        std::memset(&controller, 0, sizeof(controller));
        // 255 marks an axis or button as absent, so whatever the plug-in leaves alone reads as
        // missing and not as a control at rest. The array is rebuilt on each call and carries
        // nothing over.
        for (float& axis : controller.axes)
            axis = 255.0f;
        std::memset(controller.buttons, 255, sizeof(controller.buttons));
    }
    m_Configuration.updateControllers(controllers, kVRControllerStateCount);
    GetVRInputSubsystem().UpdateControllerDevices(controllers, kVRControllerStateCount);
}

// Works on records 0 and 1 by position, whatever their kind. Each position is turned back by its
// own rotation, so the distance along x holds for a turned head too: -0.032 and 0.032 give 0.064.
float VRInputState::GetEyeSeparation() const
{
    const auto eyeX = [](const VRNodeState& node) { return RotateVectorByQuat(Conjugate(RotationOf(node)), PositionOf(node)).x; };
    return std::fabs(eyeX(*m_SecondNode) - eyeX(*m_FirstNode));
}

Matrix4x4f VRInputState::GetEyeViewMatrix(int32_t eye, int32_t transformId) const
{
    Vector3f offsetPosition(0.0f, 0.0f, 0.0f);
    Quaternionf offsetRotation = Quaternionf::identity();
    const VRNodeState* eyeNode = FindNode(eye);
    const VRNodeState* center = FindNode(kCenterEyeNodeKind);
    if (eyeNode != nullptr && center != nullptr)
    {
        // The conjugate inverts a unit quaternion. It brings the eye into the centre eye's frame,
        // which cancels the head's own position and turn and leaves just the eye offset.
        const Quaternionf toCenter = Conjugate(RotationOf(*center));
        offsetRotation = toCenter * RotationOf(*eyeNode);
        offsetPosition = RotateVectorByQuat(toCenter, PositionOf(*eyeNode) - PositionOf(*center));
    }
    Matrix4x4f offset;
    offset.SetTR(offsetPosition, offsetRotation);
    // Without a camera transform the offset alone serves as the eye's world pose.
    Matrix4x4f eyeToWorld = offset;
    if (Transform* transform = ResolveTransform(transformId))
        MultiplyMatrices4x4(transform->GetLocalToWorldMatrix(), offset, eyeToWorld);
    Matrix4x4f view;
    // A general inverse is needed because the camera's world matrix can contain scale.
    Matrix4x4f::InvertGeneral(eyeToWorld, view);
    // Covers the translation column too, so that the whole view z changes sign.
    for (int column = 0; column < 4; ++column)
        view.Get(2, column) = -view.Get(2, column);
    view.Get(3, 3) = 1.0f;
    return view;
}
