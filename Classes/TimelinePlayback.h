#pragma once
// Plays the launcher's input timeline into the running application, as the system would
// deliver it: touches to the main view, key presses to the hardware keyboard's commands
// (or, for a key code, straight to where the keyboard reports its keys),
// accelerometer readings, lifecycle events and URLs to the application controller, device
// rotations to the device, pad buttons to one extended game pad (connected from the
// start when the timeline has pad entries), screen counts to external screens that
// connect and disconnect. Main thread, from the run loop's input source.

#include <memory>
#include <vector>

#include "Classes/InputTimeline.h"

class GCController;
class NuvroAppController;
class UIScreen;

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
    void DeliverPadButton(const TimelineEvent& event);
    void SetScreenCount(int count);

    TimelineCursor m_Cursor;
    struct Touches;
    Touches* m_Touches;
    std::shared_ptr<GCController> m_Pad;
    // The external screens the timeline connected, in connection order.
    std::vector<UIScreen*> m_Screens;
};
