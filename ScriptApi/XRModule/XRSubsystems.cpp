/*
 * Carries XR changes reported by the engine to script listeners. The engine finds a class and its
 * raiser by the names registered in the lower half and calls the raiser, which packs its arguments
 * into a record and passes it to the matching event through Raise. Mesh results take another path:
 * they go to the one completion object that came with the request. The traverse functions show the
 * runtime the references held by events and completions, so a new event needs a raiser, a
 * registered name and a visit.
 */
#include "ScriptApi/XRModule/XRSubsystems.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace NuvroEngine::Experimental::XR
{
namespace
{
// Shared by the raisers of all events here. An event without listeners is left alone, so Invoke
// runs only when there is someone to call; the caller has built the record by then in either case.
template<typename Args>
void Raise(const ScriptRuntime::Event<Args>& event, const Args& args)
{
    if (!event.IsEmpty())
        event.Invoke(args);
}

// Listeners can refer to script objects, and the event is where those references are held. The
// cast is unchecked: the function fits only objects of the class it is registered with below, and
// the same goes for the other traverse functions.
void TraverseCamera(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<XRCameraSubsystem*>(object)->FrameReceived.VisitReferences(visitor);
}
void TraverseDepth(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<XRDepthSubsystem*>(object)->PointCloudUpdated.VisitReferences(visitor);
}
// All three events have to be visited. The references of one left out would stay unknown to the
// visitor, even though the event could still call its listeners.
void TraversePlanes(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* planes = static_cast<XRPlaneSubsystem*>(object);
    planes->PlaneAdded.VisitReferences(visitor);
    planes->PlaneUpdated.VisitReferences(visitor);
    planes->PlaneRemoved.VisitReferences(visitor);
}
void TraverseReferencePoints(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<XRReferencePointSubsystem*>(object)->ReferencePointUpdated.VisitReferences(visitor);
}
void TraverseSession(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<XRSessionSubsystem*>(object)->TrackingStateChanged.VisitReferences(visitor);
}
// Here the reference lies in the delegate itself and not in an event, and the object is not a
// subsystem.
void TraverseMeshCallback(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<MeshGenerationCallback*>(object)->m_Handler.VisitReferences(visitor);
}
} // namespace

// The record holds a reference to the raising subsystem, so one listener can serve several cameras
// and tell them apart.
void XRCameraSubsystem::InvokeFrameReceivedEvent()
{
    Raise(FrameReceived, FrameReceivedEventArgs{Ref<XRCameraSubsystem>(this)});
}

// The record names the subsystem but carries no points; a listener has to get them from elsewhere.
void XRDepthSubsystem::InvokePointCloudUpdatedEvent()
{
    Raise(PointCloudUpdated, PointCloudUpdatedEventArgs{Ref<XRDepthSubsystem>(this)});
}

// The plane is copied into the record, so listeners do not depend on the caller's storage. Added,
// updated and removed planes have record types of their own with equal fields, which keeps a
// listener for one event from being added to another by mistake.
void XRPlaneSubsystem::InvokePlaneAddedEvent(BoundedPlane plane)
{
    Raise(PlaneAdded, PlaneAddedEventArgs{Ref<XRPlaneSubsystem>(this), plane});
}

void XRPlaneSubsystem::InvokePlaneUpdatedEvent(BoundedPlane plane)
{
    Raise(PlaneUpdated, PlaneUpdatedEventArgs{Ref<XRPlaneSubsystem>(this), plane});
}

// Hands on the whole plane and not just its id, with the values the caller gave.
void XRPlaneSubsystem::InvokePlaneRemovedEvent(BoundedPlane plane)
{
    Raise(PlaneRemoved, PlaneRemovedEventArgs{Ref<XRPlaneSubsystem>(this), plane});
}

// The one event record that does not name its subsystem. The current state and pose are inside the
// point, the earlier ones beside it: a point whose state is Unknown (0), raised with Unavailable
// (2) as the previous state, reaches the listener with both values, so it can see the change
// without keeping a history.
void XRReferencePointSubsystem::InvokeReferencePointUpdatedEvent(ReferencePoint updatedReferencePoint, TrackingState previousTrackingState, PoseValue previousPose)
{
    Raise(ReferencePointUpdated, ReferencePointUpdatedEventArgs{updatedReferencePoint, previousTrackingState, previousPose});
}

// Carries the new state alone; a listener that needs the earlier one has to remember it.
void XRSessionSubsystem::InvokeTrackingStateChangedEvent(TrackingState newState)
{
    Raise(TrackingStateChanged, SessionTrackingStateChangedEventArgs{Ref<XRSessionSubsystem>(this), newState});
}

// An empty handler gives a null reference and not an object around an empty delegate, so a request
// without a completion can be told by its null.
Ref<MeshGenerationCallback> MeshGenerationCallback::Of(Handler handler)
{
    if (!handler)
        return nullptr;
    Ref<MeshGenerationCallback> callback = ScriptRuntime::New<MeshGenerationCallback>();
    // The handler is this function's own copy and is not used again, so it can be moved.
    callback->m_Handler = std::move(handler);
    return callback;
}

// Static, so no subsystem object is needed to deliver a result. The status is not looked at: a
// canceled generation reaches the completion just like a finished one.
void XRMeshSubsystem::InvokeMeshReadyDelegate(MeshGenerationResult result, Ref<MeshGenerationCallback> onMeshGenerationComplete)
{
    // The null test must come first, since the second test reads through the reference. The second
    // is for a callback object made directly and never given a handler, which Of does not produce.
    if (onMeshGenerationComplete.Get() != nullptr && onMeshGenerationComplete->m_Handler)
        onMeshGenerationComplete->m_Handler(result);
}
} // namespace NuvroEngine::Experimental::XR

using NuvroEngine::Experimental::XR::BoundedPlane;
using NuvroEngine::Experimental::XR::FrameReceivedEventArgs;
using NuvroEngine::Experimental::XR::MeshGenerationCallback;
using NuvroEngine::Experimental::XR::PlaneAddedEventArgs;
using NuvroEngine::Experimental::XR::PlaneAlignment;
using NuvroEngine::Experimental::XR::PlaneRemovedEventArgs;
using NuvroEngine::Experimental::XR::PlaneUpdatedEventArgs;
using NuvroEngine::Experimental::XR::PointCloudUpdatedEventArgs;
using NuvroEngine::Experimental::XR::ReferencePoint;
using NuvroEngine::Experimental::XR::ReferencePointUpdatedEventArgs;
using NuvroEngine::Experimental::XR::SessionTrackingStateChangedEventArgs;
using NuvroEngine::Experimental::XR::TrackingState;
using NuvroEngine::Experimental::XR::TraverseCamera;
using NuvroEngine::Experimental::XR::TraverseDepth;
using NuvroEngine::Experimental::XR::TraverseMeshCallback;
using NuvroEngine::Experimental::XR::TraversePlanes;
using NuvroEngine::Experimental::XR::TraverseReferencePoints;
using NuvroEngine::Experimental::XR::TraverseSession;
using NuvroEngine::Experimental::XR::XRCameraSubsystem;
using NuvroEngine::Experimental::XR::XRCameraSubsystemDescriptor;
using NuvroEngine::Experimental::XR::XRDepthSubsystem;
using NuvroEngine::Experimental::XR::XRDepthSubsystemDescriptor;
using NuvroEngine::Experimental::XR::XRMeshSubsystem;
using NuvroEngine::Experimental::XR::XRMeshSubsystemDescriptor;
using NuvroEngine::Experimental::XR::XRPlaneSubsystem;
using NuvroEngine::Experimental::XR::XRPlaneSubsystemDescriptor;
using NuvroEngine::Experimental::XR::XRReferencePointSubsystem;
using NuvroEngine::Experimental::XR::XRReferencePointSubsystemDescriptor;
using NuvroEngine::Experimental::XR::XRSessionSubsystem;
using NuvroEngine::Experimental::XR::XRSessionSubsystemDescriptor;
using NuvroEngine::Experimental::IntegratedSubsystem;
using NuvroEngine::Experimental::IntegratedSubsystemDescriptor;
namespace
{
// The registrations below stand outside the namespace, hence the using declarations above. They
// share this module and namespace, which together with the class name form the key of a lookup by
// name.
constexpr const char* kXRModule = "NuvroEngine.XRModule.dll";
constexpr const char* kXRNamespace = "NuvroEngine.Experimental.XR";
} // namespace

// Each name is paired with its value by hand, so an enumerator added to the header has to be added
// here as well. The values are the header's 0, 1 and 2.
NUVRO_SCRIPT_STRUCT(TrackingState, kXRModule, kXRNamespace, "TrackingState")
{
    c.EnumValue("Unknown", TrackingState::Unknown);
    c.EnumValue("Tracking", TrackingState::Tracking);
    c.EnumValue("Unavailable", TrackingState::Unavailable);
}
NUVRO_SCRIPT_STRUCT(PlaneAlignment, kXRModule, kXRNamespace, "PlaneAlignment")
{
    c.EnumValue("Horizontal", PlaneAlignment::Horizontal);
    c.EnumValue("Vertical", PlaneAlignment::Vertical);
    c.EnumValue("NonAxis", PlaneAlignment::NonAxis);
}
// The text is the name known to the runtime, and the member pointer says where the value lies. The
// compiler checks the pointer but not the text.
NUVRO_SCRIPT_STRUCT(BoundedPlane, kXRModule, kXRNamespace, "BoundedPlane")
{
    c.Field("m_InstanceId", &BoundedPlane::m_InstanceId);
    c.Field("m_SubsumedById", &BoundedPlane::m_SubsumedById);
    c.Field("m_Pose", &BoundedPlane::m_Pose);
    c.Field("m_Center", &BoundedPlane::m_Center);
    c.Field("m_Size", &BoundedPlane::m_Size);
    c.Field("m_Alignment", &BoundedPlane::m_Alignment);
}
NUVRO_SCRIPT_STRUCT(ReferencePoint, kXRModule, kXRNamespace, "ReferencePoint")
{
    c.Field("m_Id", &ReferencePoint::m_Id);
    c.Field("m_TrackingState", &ReferencePoint::m_TrackingState);
    c.Field("m_Pose", &ReferencePoint::m_Pose);
}
NUVRO_SCRIPT_STRUCT(FrameReceivedEventArgs, kXRModule, kXRNamespace, "FrameReceivedEventArgs")
{
    c.Field("m_CameraSubsystem", &FrameReceivedEventArgs::m_CameraSubsystem);
}
NUVRO_SCRIPT_STRUCT(PointCloudUpdatedEventArgs, kXRModule, kXRNamespace, "PointCloudUpdatedEventArgs")
{
    c.Field("m_DepthSubsystem", &PointCloudUpdatedEventArgs::m_DepthSubsystem);
}
// These fields have no m_ prefix, unlike those of the other records. The registered text follows
// the member's spelling, and so do the two plane records after this one.
NUVRO_SCRIPT_STRUCT(PlaneAddedEventArgs, kXRModule, kXRNamespace, "PlaneAddedEventArgs")
{
    c.Field("PlaneSubsystem", &PlaneAddedEventArgs::PlaneSubsystem);
    c.Field("Plane", &PlaneAddedEventArgs::Plane);
}
NUVRO_SCRIPT_STRUCT(PlaneUpdatedEventArgs, kXRModule, kXRNamespace, "PlaneUpdatedEventArgs")
{
    c.Field("PlaneSubsystem", &PlaneUpdatedEventArgs::PlaneSubsystem);
    c.Field("Plane", &PlaneUpdatedEventArgs::Plane);
}
NUVRO_SCRIPT_STRUCT(PlaneRemovedEventArgs, kXRModule, kXRNamespace, "PlaneRemovedEventArgs")
{
    c.Field("PlaneSubsystem", &PlaneRemovedEventArgs::PlaneSubsystem);
    c.Field("Plane", &PlaneRemovedEventArgs::Plane);
}
NUVRO_SCRIPT_STRUCT(ReferencePointUpdatedEventArgs, kXRModule, kXRNamespace, "ReferencePointUpdatedEventArgs")
{
    c.Field("m_ReferencePoint", &ReferencePointUpdatedEventArgs::m_ReferencePoint);
    c.Field("m_PreviousTrackingState", &ReferencePointUpdatedEventArgs::m_PreviousTrackingState);
    c.Field("m_PreviousPose", &ReferencePointUpdatedEventArgs::m_PreviousPose);
}
NUVRO_SCRIPT_STRUCT(SessionTrackingStateChangedEventArgs, kXRModule, kXRNamespace, "SessionTrackingStateChangedEventArgs")
{
    c.Field("m_Session", &SessionTrackingStateChangedEventArgs::m_Session);
    c.Field("m_NewState", &SessionTrackingStateChangedEventArgs::m_NewState);
}
// Naming IntegratedSubsystem as the base lets the engine's mirror treat the object as an instance
// it can attach, detach and list. The method's text is what the engine passes when it raises the
// event: renaming the C++ method alone leaves the old name in force.
NUVRO_SCRIPT_CLASS(XRCameraSubsystem, IntegratedSubsystem, kXRModule, kXRNamespace, "XRCameraSubsystem")
{
    c.Method("InvokeFrameReceivedEvent", &XRCameraSubsystem::InvokeFrameReceivedEvent);
    c.Traverse(&TraverseCamera);
}
NUVRO_SCRIPT_CLASS(XRDepthSubsystem, IntegratedSubsystem, kXRModule, kXRNamespace, "XRDepthSubsystem")
{
    c.Method("InvokePointCloudUpdatedEvent", &XRDepthSubsystem::InvokePointCloudUpdatedEvent);
    c.Traverse(&TraverseDepth);
}
// Three raisers, but a single traverse function, which covers all three events.
NUVRO_SCRIPT_CLASS(XRPlaneSubsystem, IntegratedSubsystem, kXRModule, kXRNamespace, "XRPlaneSubsystem")
{
    c.Method("InvokePlaneAddedEvent", &XRPlaneSubsystem::InvokePlaneAddedEvent);
    c.Method("InvokePlaneUpdatedEvent", &XRPlaneSubsystem::InvokePlaneUpdatedEvent);
    c.Method("InvokePlaneRemovedEvent", &XRPlaneSubsystem::InvokePlaneRemovedEvent);
    c.Traverse(&TraversePlanes);
}
NUVRO_SCRIPT_CLASS(XRReferencePointSubsystem, IntegratedSubsystem, kXRModule, kXRNamespace, "XRReferencePointSubsystem")
{
    c.Method("InvokeReferencePointUpdatedEvent", &XRReferencePointSubsystem::InvokeReferencePointUpdatedEvent);
    c.Traverse(&TraverseReferencePoints);
}
NUVRO_SCRIPT_CLASS(XRSessionSubsystem, IntegratedSubsystem, kXRModule, kXRNamespace, "XRSessionSubsystem")
{
    c.Method("InvokeTrackingStateChangedEvent", &XRSessionSubsystem::InvokeTrackingStateChangedEvent);
    c.Traverse(&TraverseSession);
}
// No method is registered: the object is merely carried along, and InvokeMeshReadyDelegate runs
// its handler from C++.
NUVRO_SCRIPT_CLASS(MeshGenerationCallback, ScriptRuntime::Object, kXRModule, kXRNamespace, "MeshGenerationCallback")
{
    c.Traverse(&TraverseMeshCallback);
}
// Needs no traverse function of its own, since the class adds no fields: the completion comes in
// as an argument and is not stored.
NUVRO_SCRIPT_CLASS(XRMeshSubsystem, IntegratedSubsystem, kXRModule, kXRNamespace, "XRMeshSubsystem")
{
    c.Method("InvokeMeshReadyDelegate", &XRMeshSubsystem::InvokeMeshReadyDelegate);
}
// The descriptor classes add nothing to their base, so the bodies are empty. They still need a
// registration each, because the engine picks the class by name; a name it cannot find leaves the
// native descriptor without a script object.
NUVRO_SCRIPT_CLASS(XRCameraSubsystemDescriptor, IntegratedSubsystemDescriptor, kXRModule, kXRNamespace, "XRCameraSubsystemDescriptor") {}
NUVRO_SCRIPT_CLASS(XRDepthSubsystemDescriptor, IntegratedSubsystemDescriptor, kXRModule, kXRNamespace, "XRDepthSubsystemDescriptor") {}
NUVRO_SCRIPT_CLASS(XRMeshSubsystemDescriptor, IntegratedSubsystemDescriptor, kXRModule, kXRNamespace, "XRMeshSubsystemDescriptor") {}
NUVRO_SCRIPT_CLASS(XRPlaneSubsystemDescriptor, IntegratedSubsystemDescriptor, kXRModule, kXRNamespace, "XRPlaneSubsystemDescriptor") {}
NUVRO_SCRIPT_CLASS(XRReferencePointSubsystemDescriptor, IntegratedSubsystemDescriptor, kXRModule, kXRNamespace, "XRReferencePointSubsystemDescriptor") {}
NUVRO_SCRIPT_CLASS(XRSessionSubsystemDescriptor, IntegratedSubsystemDescriptor, kXRModule, kXRNamespace, "XRSessionSubsystemDescriptor") {}
