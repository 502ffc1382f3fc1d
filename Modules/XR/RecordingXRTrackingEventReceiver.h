#pragma once
// Test double of the scripts' end of the tracking events: keeps every event it receives
// and installs itself for as long as it lives. A test may give it work to do on each event.

#include <functional>
#include <vector>

#include "Modules/XR/XRTrackingEvents.h"

class RecordingXRTrackingEventReceiver final : public XRTrackingEventReceiver
{
public:
    RecordingXRTrackingEventReceiver() { SetXRTrackingEventReceiver(this); }
    ~RecordingXRTrackingEventReceiver() override
    {
        if (GetXRTrackingEventReceiver() == this)
            SetXRTrackingEventReceiver(nullptr);
    }
    RecordingXRTrackingEventReceiver(const RecordingXRTrackingEventReceiver&) = delete;
    RecordingXRTrackingEventReceiver& operator=(const RecordingXRTrackingEventReceiver&) = delete;

    void ReceiveTrackingEvent(const XRTrackingEvent& event) override
    {
        received.push_back(event);
        if (onEvent)
            onEvent(event);
    }

    std::vector<XRTrackingEvent> received;
    std::function<void(const XRTrackingEvent&)> onEvent;
};
