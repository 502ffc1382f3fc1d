#pragma once
// The bridge from XR input devices to tracked nodes: a device of a role carrying a node's
// rotation usage gets that node (eyes, head, hands, controllers, trackers). Nodes added and
// removed and tracking gained and lost are queued as tracking events and delivered to
// scripts at the updates once events are enabled (after the first scene's objects woke);
// the node pose queries of the VR device are answered from the nodes' features.

#include <cstdint>

#include "Modules/XR/Subsystems/Input/XRInputSubsystemRegistry.h"
#include "Modules/XR/XRInputTrackingQueries.h"
#include "Modules/XR/XRTrackingEvents.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

struct XRTrackedNode
{
    enum Feature : int32_t
    {
        kPosition = 0,
        kRotation,
        kVelocity,
        kAngularVelocity,
        kAcceleration,
        kAngularAcceleration,
        kTrackingState,
        kIsTracked,
        kFeatureCount,
    };

    core::string displayName;
    int32_t nodeType = 0;
    uint64_t deviceHandle = 0;
    XRInputDevice* device = nullptr;
    // -1 where the device lacks the usage.
    int32_t features[kFeatureCount] = {-1, -1, -1, -1, -1, -1, -1, -1};
    bool tracked = false;
};

class XRInputTracking final : public IXRInputSubsystemListener, public XRInputTrackingQueries
{
public:
    // Joins the registry, answers the node queries, and takes every device already connected.
    explicit XRInputTracking(XRInputSubsystemRegistry& registry);
    XRInputTracking();
    ~XRInputTracking() override;

    void OnReset() override {}
    void OnDeviceConnected(XRInputDevice& device) override;
    void OnDeviceDisconnected(XRInputDevice& device) override;
    void OnUpdate(int32_t updateType) override;

    bool GetNodePosition(int32_t nodeType, Vector3f& position) const override;
    bool GetNodeRotation(int32_t nodeType, Quaternionf& rotation) const override;

    const dynamic_array<XRTrackedNode>& GetNodes() const { return m_Nodes; }
    size_t GetPendingEventCount() const { return m_Events.GetPendingCount(); }
    uint32_t GetUpdateCount() const { return m_UpdateCount; }

private:
    const XRTrackedNode* FindAvailableNode(int32_t nodeType, uint32_t trackingBits) const;

    dynamic_array<XRTrackedNode> m_Nodes{kMemVR};
    XRTrackingEventQueue m_Events;
    uint32_t m_UpdateCount = 0;
};

// Events go out from the first update after a loaded scene's objects were woken (or engine
// event 41); never switched off again, except by tests.
bool AreXRInputTrackingEventsEnabled();
void EnableXRInputTrackingEvents();
void ResetXRInputTrackingEventsEnabled();

// The process's bridge, made by the static initialisation after the registry.
XRInputTracking& GetXRInputTracking();
