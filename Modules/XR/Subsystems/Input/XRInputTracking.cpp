/*
 * Turns XR devices into tracked nodes, reports their changes as events and answers pose queries
 * from them. A connect runs the device through a table of roles and usages and stores the feature
 * indices found in each new node; queries later read the live state through those indices. Events
 * collect in m_Events from the first connect on, but tracking is compared and the queue delivered
 * only once the process-wide s_EventsEnabled is set. Nodes hold a plain pointer to their device,
 * so the disconnect must arrive before the device goes away.
 */
#include "Modules/XR/Subsystems/Input/XRInputTracking.h"

#include <cmath>
#include <cstring>

#include "Modules/XR/Subsystems/Input/XRInputDevice.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Utilities/LazyStatic.h"

namespace
{
// Bits of the "TrackingState" value. The last constant has the six low bits set and stands in for
// devices that do not report one, so it passes both checks: 63 & 1 is 1 and 63 & 2 is 2.
constexpr uint32_t kTrackingStatePosition = 1;
constexpr uint32_t kTrackingStateRotation = 2;
constexpr uint32_t kTrackingStateAll = 63;

// The usages are indexed with XRTrackedNode::Feature, so their order must stay that of its first
// six entries, kPosition to kAngularAcceleration.
struct NodeRow
{
    int32_t role;
    const char* usages[6];
    int32_t nodeType;
};

// Neighbouring string literals are joined, so the prefix "LeftEye" yields "LeftEyePosition",
// "LeftEyeRotation" and so on.
#define NUVRO_XR_NODE_USAGES(prefix)                                                                                             \
    {                                                                                                                            \
        prefix "Position", prefix "Rotation", prefix "Velocity", prefix "AngularVelocity", prefix "Acceleration",                \
            prefix "AngularAcceleration"                                                                                         \
    }

// Tried in this order; a device of the row's role with the row's rotation gets the node.
const NodeRow kNodeRows[] = {
    {1, NUVRO_XR_NODE_USAGES("LeftEye"), 0},  {1, NUVRO_XR_NODE_USAGES("RightEye"), 1}, {1, NUVRO_XR_NODE_USAGES("CenterEye"), 2},
    {1, NUVRO_XR_NODE_USAGES("Camera"), 2},   {1, NUVRO_XR_NODE_USAGES("Device"), 3},   {2, NUVRO_XR_NODE_USAGES("Device"), 4},
    {3, NUVRO_XR_NODE_USAGES("Device"), 5},   {4, NUVRO_XR_NODE_USAGES("Device"), 6},   {5, NUVRO_XR_NODE_USAGES("Device"), 7},
    {6, NUVRO_XR_NODE_USAGES("Device"), 8},
};
#undef NUVRO_XR_NODE_USAGES

// Indexed by node type, 0 to 3; the naming in OnDeviceConnected relies on that range.
const char* const kNodeSuffixes[] = {"Left Eye", "Right Eye", "Center Eye", "Head"};

// Maps the registry's "not found" index to -1, so that callers can test for a missing feature with
// < 0.
int32_t FindNodeFeature(const XRInputDevice& device, const char* usage)
{
    const uint32_t index = device.state.FindFeatureByUsage(XRInputUsageId(usage, std::strlen(usage)));
    return index == kXRInputInvalidFeatureIndex ? -1 : int32_t(index);
}

// The "IsTracked" value, or true for a device that does not report it.
bool IsNodeTracked(const XRTrackedNode& node)
{
    if (node.features[XRTrackedNode::kIsTracked] < 0)
        return true;
    bool tracked = false;
    // A reported feature that cannot be read counts as not tracked.
    return node.device->state.TryGetBool(uint32_t(node.features[XRTrackedNode::kIsTracked]), tracked) && tracked;
}

// A device without the feature is taken to have everything available; one whose feature cannot be
// read has nothing, so each query on it fails.
uint32_t NodeTrackingState(const XRTrackedNode& node)
{
    if (node.features[XRTrackedNode::kTrackingState] < 0)
        return kTrackingStateAll;
    uint32_t state = 0;
    return node.device->state.TryGetUInt(uint32_t(node.features[XRTrackedNode::kTrackingState]), state) ? state : 0;
}

// Shared by all XRInputTracking objects, not kept per instance.
bool s_EventsEnabled = false;

void EnableEventsAfterSceneLoad(int, const int32_t*, size_t, int)
{
    EnableXRInputTrackingEvents();
}

LazyStaticObject<XRInputTracking> s_XRInputTracking(kMemVR, "XR", "XRInputTracking");
} // namespace

bool AreXRInputTrackingEventsEnabled()
{
    return s_EventsEnabled;
}

void EnableXRInputTrackingEvents()
{
    s_EventsEnabled = true;
}

void ResetXRInputTrackingEventsEnabled()
{
    s_EventsEnabled = false;
}

XRInputTracking::XRInputTracking(XRInputSubsystemRegistry& registry)
    : IXRInputSubsystemListener(registry)
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    // Both callbacks are free functions that touch only the shared flag, so they do not depend on
    // this object's lifetime.
    callbacks.didIntegrateSceneObjects.RegisterOnce(&EnableEventsAfterSceneLoad);
    callbacks.moduleEvent41.RegisterOnce(&EnableXRInputTrackingEvents);
    SetXRInputTrackingQueries(this);
    for (uint64_t handle : registry.GetDeviceHandles())
        if (XRInputDevice* device = registry.GetDevice(handle))
            OnDeviceConnected(*device);
}

XRInputTracking::XRInputTracking()
    : XRInputTracking(GetXRInputSubsystemRegistry())
{
}

XRInputTracking::~XRInputTracking()
{
    // Steps down only if it still answers the queries; another object that has taken over since
    // stays in place.
    if (GetXRInputTrackingQueries() == this)
        SetXRInputTrackingQueries(nullptr);
}

void XRInputTracking::OnDeviceConnected(XRInputDevice& device)
{
    const NuvroXRInputDeviceDefinition& definition = device.definition;
    for (const NodeRow& row : kNodeRows)
    {
        // Rotation decides whether a node exists; the other usages may be missing. The loop goes
        // on after a match, so a device of role 1 with "LeftEyeRotation" and "DeviceRotation" gets
        // two nodes, of types 0 and 3.
        if (row.role != definition.role || FindNodeFeature(device, row.usages[XRTrackedNode::kRotation]) < 0)
            continue;
        XRTrackedNode& node = m_Nodes.emplace_back();
        // The types below 4 can come from the same device, so a suffix tells them apart: a device
        // "Visor" gives "Visor - Left Eye" for type 0.
        if (row.nodeType < 4)
        {
            node.displayName = definition.name;
            node.displayName += " - ";
            node.displayName += kNodeSuffixes[row.nodeType];
        }
        else
        {
            node.displayName = definition.name;
        }
        node.nodeType = row.nodeType;
        node.deviceHandle = definition.deviceHandle;
        node.device = &device;
        for (int32_t feature = 0; feature < 6; ++feature)
            node.features[feature] = FindNodeFeature(device, row.usages[feature]);
        node.features[XRTrackedNode::kTrackingState] = FindNodeFeature(device, "TrackingState");
        node.features[XRTrackedNode::kIsTracked] = FindNodeFeature(device, "IsTracked");
        // The node starts out untracked, whatever the device reports; the first update with events
        // enabled announces the tracking.
        m_Events.Queue({XRTrackingEvent::kNodeAdded, row.nodeType, definition.deviceHandle, false});
    }
}

void XRInputTracking::OnDeviceDisconnected(XRInputDevice& device)
{
    const uint64_t handle = device.definition.deviceHandle;
    // Erasing moves the next node into slot i, so the index advances only past nodes that stay.
    for (size_t i = 0; i < m_Nodes.size();)
    {
        const XRTrackedNode& node = m_Nodes[i];
        if (node.deviceHandle != handle)
        {
            ++i;
            continue;
        }
        // Queued before the erase, because node refers into m_Nodes. A node announced as tracked
        // is reported lost before it is reported removed.
        if (node.tracked)
            m_Events.Queue({XRTrackingEvent::kTrackingLost, node.nodeType, handle, true});
        m_Events.Queue({XRTrackingEvent::kNodeRemoved, node.nodeType, handle, node.tracked});
        m_Nodes.erase(m_Nodes.begin() + i);
    }
}

void XRInputTracking::OnUpdate(int32_t)
{
    // The stored flags stay untouched while events are off, so the first enabled update still sees
    // the change from untracked. The added events queued earlier go out ahead of it.
    if (!s_EventsEnabled)
        return;
    for (XRTrackedNode& node : m_Nodes)
    {
        const bool tracked = IsNodeTracked(node);
        if (tracked == node.tracked)
            continue;
        m_Events.Queue({tracked ? XRTrackingEvent::kTrackingAcquired : XRTrackingEvent::kTrackingLost, node.nodeType, node.deviceHandle, tracked});
        node.tracked = tracked;
    }
    // Counts only updates that get past the check above.
    ++m_UpdateCount;
    m_Events.Deliver();
}

// Reads the live features instead of the stored tracked flag, so queries work before events are
// enabled. All requested bits must be set: a state of 2 has the rotation bit only and fails a
// request for position, as 2 & 1 is 0. The pointer leads into m_Nodes and is for immediate use,
// since a connect or disconnect can move the nodes.
const XRTrackedNode* XRInputTracking::FindAvailableNode(int32_t nodeType, uint32_t trackingBits) const
{
    for (const XRTrackedNode& node : m_Nodes)
    {
        if (node.nodeType != nodeType)
            continue;
        // The first node of the type answers, available or not.
        if (!IsNodeTracked(node) || (NodeTrackingState(node) & trackingBits) != trackingBits)
            return nullptr;
        return &node;
    }
    return nullptr;
}

bool XRInputTracking::GetNodePosition(int32_t nodeType, Vector3f& position) const
{
    const XRTrackedNode* node = FindAvailableNode(nodeType, kTrackingStatePosition);
    // A node needs only a rotation to exist, so its position feature may be missing.
    if (node == nullptr || node->features[XRTrackedNode::kPosition] < 0)
        return false;
    return node->device->state.TryGetVector3(uint32_t(node->features[XRTrackedNode::kPosition]), position);
}

bool XRInputTracking::GetNodeRotation(int32_t nodeType, Quaternionf& rotation) const
{
    const XRTrackedNode* node = FindAvailableNode(nodeType, kTrackingStateRotation);
    // Read into a local first, so the caller's rotation stays unchanged when false is returned.
    Quaternionf value;
    if (node == nullptr || node->features[XRTrackedNode::kRotation] < 0 ||
        !node->device->state.TryGetQuaternion(uint32_t(node->features[XRTrackedNode::kRotation]), value))
        return false;
    const float squaredLength = value.x * value.x + value.y * value.y + value.z * value.z + value.w * value.w;
    // A quaternion of practically no length cannot be normalised; it is answered as the identity
    // and still counts as success.
    if (squaredLength <= 1e-30f)
    {
        rotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
        return true;
    }
    // Callers get unit length whatever the device wrote: (0, 0, 0, 2) has squared length 4 and
    // length 2 and becomes (0, 0, 0, 1).
    const float length = std::sqrt(squaredLength);
    rotation = Quaternionf(value.x / length, value.y / length, value.z / length, value.w / length);
    return true;
}

XRInputTracking& GetXRInputTracking()
{
    return *s_XRInputTracking;
}
