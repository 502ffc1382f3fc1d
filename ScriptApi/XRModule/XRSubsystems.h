#pragma once
// The concrete XR subsystems and their descriptors ("NuvroEngine.XRModule.dll", namespace
// NuvroEngine.Experimental.XR), as far as the engine calls them by name: each raises its
// events with its own argument record when the native subsystem reports a frame, a point
// cloud, a plane, a reference point or a tracking change; a mesh generation answers
// through the completion handed with its request.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/PoseValue.h"
#include "ScriptApi/XRModule/SubsystemManager.h"
#include "ScriptApi/XRModule/XRValues.h"

namespace NuvroEngine::Experimental::XR
{
enum class TrackingState : int32_t
{
    Unknown = 0,
    Tracking = 1,
    Unavailable = 2,
};

enum class PlaneAlignment : int32_t
{
    Horizontal = 0,
    Vertical = 1,
    NonAxis = 2,
};

// A detected plane, as the native subsystem fills it.
struct BoundedPlane
{
    TrackableId m_InstanceId;
    TrackableId m_SubsumedById;
    PoseValue m_Pose;
    Vector3 m_Center;
    Vector2 m_Size;
    PlaneAlignment m_Alignment;
};

// A tracked reference point, as the native subsystem fills it.
struct ReferencePoint
{
    TrackableId m_Id;
    TrackingState m_TrackingState;
    PoseValue m_Pose;
};

class XRCameraSubsystem;
class XRDepthSubsystem;
class XRPlaneSubsystem;
class XRSessionSubsystem;

struct FrameReceivedEventArgs
{
    Ref<XRCameraSubsystem> m_CameraSubsystem;
};

struct PointCloudUpdatedEventArgs
{
    Ref<XRDepthSubsystem> m_DepthSubsystem;
};

struct PlaneAddedEventArgs
{
    Ref<XRPlaneSubsystem> PlaneSubsystem;
    BoundedPlane Plane;
};
struct PlaneUpdatedEventArgs
{
    Ref<XRPlaneSubsystem> PlaneSubsystem;
    BoundedPlane Plane;
};
struct PlaneRemovedEventArgs
{
    Ref<XRPlaneSubsystem> PlaneSubsystem;
    BoundedPlane Plane;
};

struct ReferencePointUpdatedEventArgs
{
    ReferencePoint m_ReferencePoint;
    TrackingState m_PreviousTrackingState;
    PoseValue m_PreviousPose;
};

struct SessionTrackingStateChangedEventArgs
{
    Ref<XRSessionSubsystem> m_Session;
    TrackingState m_NewState;
};

class XRCameraSubsystem : public IntegratedSubsystem
{
public:
    void InvokeFrameReceivedEvent();

    ScriptRuntime::Event<FrameReceivedEventArgs> FrameReceived;
};

class XRDepthSubsystem : public IntegratedSubsystem
{
public:
    void InvokePointCloudUpdatedEvent();

    ScriptRuntime::Event<PointCloudUpdatedEventArgs> PointCloudUpdated;
};

class XRPlaneSubsystem : public IntegratedSubsystem
{
public:
    void InvokePlaneAddedEvent(BoundedPlane plane);
    void InvokePlaneUpdatedEvent(BoundedPlane plane);
    void InvokePlaneRemovedEvent(BoundedPlane plane);

    ScriptRuntime::Event<PlaneAddedEventArgs> PlaneAdded;
    ScriptRuntime::Event<PlaneUpdatedEventArgs> PlaneUpdated;
    ScriptRuntime::Event<PlaneRemovedEventArgs> PlaneRemoved;
};

class XRReferencePointSubsystem : public IntegratedSubsystem
{
public:
    void InvokeReferencePointUpdatedEvent(ReferencePoint updatedReferencePoint, TrackingState previousTrackingState, PoseValue previousPose);

    ScriptRuntime::Event<ReferencePointUpdatedEventArgs> ReferencePointUpdated;
};

class XRSessionSubsystem : public IntegratedSubsystem
{
public:
    void InvokeTrackingStateChangedEvent(TrackingState newState);

    ScriptRuntime::Event<SessionTrackingStateChangedEventArgs> TrackingStateChanged;
};

// The completion a mesh request carries through the engine and back.
class MeshGenerationCallback : public ScriptRuntime::Object
{
public:
    using Handler = ScriptRuntime::Delegate<void(MeshGenerationResult)>;

    static Ref<MeshGenerationCallback> Of(Handler handler);

    Handler m_Handler;
};

class XRMeshSubsystem : public IntegratedSubsystem
{
public:
    // Nothing without a completion.
    static void InvokeMeshReadyDelegate(MeshGenerationResult result, Ref<MeshGenerationCallback> onMeshGenerationComplete);
};

class XRCameraSubsystemDescriptor : public IntegratedSubsystemDescriptor
{
};
class XRDepthSubsystemDescriptor : public IntegratedSubsystemDescriptor
{
};
class XRMeshSubsystemDescriptor : public IntegratedSubsystemDescriptor
{
};
class XRPlaneSubsystemDescriptor : public IntegratedSubsystemDescriptor
{
};
class XRReferencePointSubsystemDescriptor : public IntegratedSubsystemDescriptor
{
};
class XRSessionSubsystemDescriptor : public IntegratedSubsystemDescriptor
{
};
} // namespace NuvroEngine::Experimental::XR
