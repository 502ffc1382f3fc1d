#pragma once
// Input tracking's events ("NuvroEngine.XRModule.dll", namespace NuvroEngine.XR): the
// engine reports nodes that appear, go and gain or lose tracking through one raiser, which
// hands listeners a node state carrying only the node's type, id and tracked flag.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine::XR
{
enum class XRNode : int32_t
{
    LeftEye = 0,
    RightEye = 1,
    CenterEye = 2,
    Head = 3,
    LeftHand = 4,
    RightHand = 5,
    GameController = 6,
    TrackingReference = 7,
    HardwareTracker = 8,
};

enum class TrackingEventType : int32_t
{
    NodeAdded = 0,
    NodeRemoved = 1,
    TrackingAcquired = 2,
    TrackingLost = 3,
};

// A node's pose and motion as the engine fills them; m_AvailableFields marks which hold
// values.
struct XRNodeState
{
    XRNode m_Type;
    int32_t m_AvailableFields;
    Vector3 m_Position;
    Quaternion m_Rotation;
    Vector3 m_Velocity;
    Vector3 m_AngularVelocity;
    Vector3 m_Acceleration;
    Vector3 m_AngularAcceleration;
    int32_t m_Tracked;
    int64_t m_UniqueID;
};

class InputTracking : public ScriptRuntime::Object
{
public:
    using NodeEvent = ScriptRuntime::InterlockedEvent<XRNodeState>;

    static NodeEvent& trackingAcquired();
    static NodeEvent& trackingLost();
    static NodeEvent& nodeAdded();
    static NodeEvent& nodeRemoved();

    // An unknown event type raises ArgumentException and reaches nobody.
    static void InvokeTrackingEvent(TrackingEventType eventType, XRNode nodeType, int64_t uniqueID, bool tracked);
};
} // namespace NuvroEngine::XR
