#pragma once
// Plays the launcher's input timeline into the running application, as the system would
// deliver it: touches to the main view, key presses to the hardware keyboard's commands,
// accelerometer readings, lifecycle events and URLs to the application controller, device
// rotations to the device. Entries the stand-ins cannot deliver yet (pads, screens) are
// reported once each. Main thread, from the run loop's input source.

#include "Classes/InputTimeline.h"

class NuvroAppController;

class TimelinePlayback
{
public:
    explicit TimelinePlayback(const InputTimeline& timeline);
    ~TimelinePlayback();
    TimelinePlayback(const TimelinePlayback&) = delete;
    TimelinePlayback& operator=(const TimelinePlayback&) = delete;

    // Delivers every entry due at `now` (seconds since the launch).
    void Deliver(double now, NuvroAppController& controller);
    bool Finished() const { return m_Cursor.Finished(); }

private:
    void DeliverTouch(const TimelineEvent& event, double now);

    TimelineCursor m_Cursor;
    struct Touches;
    Touches* m_Touches;
    bool m_ReportedPads = false;
    bool m_ReportedScreens = false;
};
