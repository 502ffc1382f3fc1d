#include "Modules/XR/XRTrackingEvents.h"

namespace
{
XRTrackingEventReceiver* s_Receiver = nullptr;
}

void SetXRTrackingEventReceiver(XRTrackingEventReceiver* receiver)
{
    s_Receiver = receiver;
}

XRTrackingEventReceiver* GetXRTrackingEventReceiver()
{
    return s_Receiver;
}

XRTrackingEventQueue::XRTrackingEventQueue() : m_Pending(kMemVR)
{
}

void XRTrackingEventQueue::Queue(const XRTrackingEvent& event)
{
    m_Pending.push_back(event);
}

void XRTrackingEventQueue::Deliver()
{
    if (m_Pending.empty())
        return;
    dynamic_array<XRTrackingEvent> events(kMemVR);
    events.swap(m_Pending);
    if (XRTrackingEventReceiver* receiver = GetXRTrackingEventReceiver())
        for (const XRTrackingEvent& event : events)
            receiver->ReceiveTrackingEvent(event);
    // The emptied storage goes back to the queue unless the receiver queued into a new
    // one, so that the next update's events need no fresh allocation.
    if (m_Pending.empty())
    {
        events.clear();
        m_Pending.swap(events);
    }
}
