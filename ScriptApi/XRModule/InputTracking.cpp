/*
 * Passes the engine's tracking notifications on to script listeners. The raiser picks one of four
 * process-wide events by event type, fills a node state from its arguments and invokes the event
 * with it. The accessors hand out those same four events by reference, so subscribing and raising
 * meet in one shared object. The registration blocks at the end publish the raiser, the enum
 * values and the state's fields by name.
 */
#include "ScriptApi/XRModule/InputTracking.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace NuvroEngine::XR
{
namespace
{
// Made once and never destroyed: the handlers' targets belong to the script runtime,
// which may be gone by the time the process's statics are destroyed.
struct TrackingEvents
{
    InputTracking::NodeEvent trackingAcquired;
    InputTracking::NodeEvent trackingLost;
    InputTracking::NodeEvent nodeAdded;
    InputTracking::NodeEvent nodeRemoved;
};

TrackingEvents& Events()
{
    // A function-local static is initialised once even when several threads arrive together, and
    // not before the first call, so it does not depend on the order in which other files' statics
    // are made.
    static auto* s_Events = new TrackingEvents();
    return *s_Events;
}
} // namespace

InputTracking::NodeEvent& InputTracking::trackingAcquired()
{
    return Events().trackingAcquired;
}

InputTracking::NodeEvent& InputTracking::trackingLost()
{
    return Events().trackingLost;
}

InputTracking::NodeEvent& InputTracking::nodeAdded()
{
    return Events().nodeAdded;
}

InputTracking::NodeEvent& InputTracking::nodeRemoved()
{
    return Events().nodeRemoved;
}

void InputTracking::InvokeTrackingEvent(TrackingEventType eventType, XRNode nodeType, int64_t uniqueID, bool tracked)
{
    // Each known case sets this and the default case raises, so the code after the switch relies
    // on RaiseCorlibException not returning.
    NodeEvent* event = nullptr;
    switch (eventType)
    {
        case TrackingEventType::NodeAdded:
            event = &nodeAdded();
            break;
        case TrackingEventType::NodeRemoved:
            event = &nodeRemoved();
            break;
        case TrackingEventType::TrackingAcquired:
            event = &trackingAcquired();
            break;
        case TrackingEventType::TrackingLost:
            event = &trackingLost();
            break;
        default:
            ScriptRuntime::RaiseCorlibException("System", "ArgumentException", "TrackingEventHandler - Invalid EventType: " + std::to_string(int32_t(eventType)));
    }
    // This test comes after the switch, so an unknown type raises even when nobody listens. With
    // no listeners the state is not built at all.
    if (event->IsEmpty())
        return;
    // The empty braces leave m_AvailableFields at zero, which marks none of the pose and motion
    // values as filled in. Listeners can rely only on the three members set below.
    XRNodeState state{};
    state.m_Type = nodeType;
    state.m_UniqueID = uniqueID;
    // The struct holds the flag as a 32-bit integer, so the bool becomes exactly 1 or 0.
    state.m_Tracked = tracked ? 1 : 0;
    event->Invoke(state);
}
} // namespace NuvroEngine::XR

using NuvroEngine::XR::InputTracking;
using NuvroEngine::XR::TrackingEventType;
using NuvroEngine::XR::XRNode;
using NuvroEngine::XR::XRNodeState;
namespace
{
constexpr const char* kInputTrackingModule = "NuvroEngine.XRModule.dll";
}

NUVRO_SCRIPT_STRUCT(XRNode, kInputTrackingModule, "NuvroEngine.XR", "XRNode")
{
    c.EnumValue("LeftEye", XRNode::LeftEye);
    c.EnumValue("RightEye", XRNode::RightEye);
    c.EnumValue("CenterEye", XRNode::CenterEye);
    c.EnumValue("Head", XRNode::Head);
    c.EnumValue("LeftHand", XRNode::LeftHand);
    c.EnumValue("RightHand", XRNode::RightHand);
    c.EnumValue("GameController", XRNode::GameController);
    c.EnumValue("TrackingReference", XRNode::TrackingReference);
    c.EnumValue("HardwareTracker", XRNode::HardwareTracker);
}
NUVRO_SCRIPT_STRUCT(TrackingEventType, kInputTrackingModule, "NuvroEngine.XR", "TrackingEventType")
{
    c.EnumValue("NodeAdded", TrackingEventType::NodeAdded);
    c.EnumValue("NodeRemoved", TrackingEventType::NodeRemoved);
    c.EnumValue("TrackingAcquired", TrackingEventType::TrackingAcquired);
    c.EnumValue("TrackingLost", TrackingEventType::TrackingLost);
}
NUVRO_SCRIPT_STRUCT(XRNodeState, kInputTrackingModule, "NuvroEngine.XR", "XRNodeState")
{
    // All ten members of the struct are registered, in the order it declares them; a change to the
    // struct has to be made here too.
    c.Field("m_Type", &XRNodeState::m_Type);
    c.Field("m_AvailableFields", &XRNodeState::m_AvailableFields);
    c.Field("m_Position", &XRNodeState::m_Position);
    c.Field("m_Rotation", &XRNodeState::m_Rotation);
    c.Field("m_Velocity", &XRNodeState::m_Velocity);
    c.Field("m_AngularVelocity", &XRNodeState::m_AngularVelocity);
    c.Field("m_Acceleration", &XRNodeState::m_Acceleration);
    c.Field("m_AngularAcceleration", &XRNodeState::m_AngularAcceleration);
    c.Field("m_Tracked", &XRNodeState::m_Tracked);
    c.Field("m_UniqueID", &XRNodeState::m_UniqueID);
}
NUVRO_SCRIPT_CLASS(InputTracking, ScriptRuntime::Object, kInputTrackingModule, "NuvroEngine.XR", "InputTracking")
{
    // The raiser is the one method published by name; the four event accessors are reached from
    // C++.
    c.Method("InvokeTrackingEvent", &InputTracking::InvokeTrackingEvent);
}
