#pragma once
// Tracking events of XR input nodes on their way to scripts. XR input tracking queues an
// event when a node is added or removed and when it gains or loses tracking, and at its
// update hands the pending events, in order, to the receiver the script bindings install.
// Without a receiver (no script runtime) the events of that delivery are dropped.

#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/dynamic_array.h"

struct XRTrackingEvent
{
    enum Type : int32_t
    {
        kNodeAdded = 0,
        kNodeRemoved = 1,
        kTrackingAcquired = 2,
        kTrackingLost = 3,
    };

    int32_t eventType = kNodeAdded;
    // 0 left eye, 1 right eye, 2 centre eye, 3 head, 4 left hand, ... 8 hardware tracker.
    int32_t nodeType = 0;
    // The input registry's handle of the node's device; scripts see it as the node's id.
    uint64_t deviceHandle = 0;
    bool tracked = false;
};
static_assert(sizeof(XRTrackingEvent) == 24, "an event is the four values the scripts receive");

class XRTrackingEventReceiver
{
public:
    virtual ~XRTrackingEventReceiver() = default;
    // One event; a receiver whose handling of one fails still gets the next.
    virtual void ReceiveTrackingEvent(const XRTrackingEvent& event) = 0;
};

// The caller keeps the receiver; null removes it.
void SetXRTrackingEventReceiver(XRTrackingEventReceiver* receiver);
XRTrackingEventReceiver* GetXRTrackingEventReceiver();

class XRTrackingEventQueue
{
public:
    XRTrackingEventQueue();

    void Queue(const XRTrackingEvent& event);
    // Takes the pending events out first, so that events queued while the receiver runs
    // wait for the next delivery; then hands each to the receiver in queue order.
    void Deliver();
    size_t GetPendingCount() const { return m_Pending.size(); }

private:
    dynamic_array<XRTrackingEvent> m_Pending;
};
