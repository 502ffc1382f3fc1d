#pragma once
// The display link stand-in: it calls its target once per display refresh on the main
// run loop. Refreshes fall on a fixed grid at the preferred rate, on a steady clock (the
// calling thread sleeps until the refresh) or on a virtual one (the wait function moves
// the clock on instead, so a run takes no real time). A target that overruns its refresh
// is called again at the next refresh after it returns; missed refreshes are not made up.
// Main thread only.

#include <cstdint>

class Clock;

class CADisplayLink
{
public:
    typedef void (*Target)(void* userData);
    typedef void (*WaitFunction)(double seconds, void* userData);

    // Waits by sleeping the calling thread unless a wait function is given.
    explicit CADisplayLink(Clock& clock, WaitFunction wait = nullptr, void* waitUserData = nullptr);
    CADisplayLink(const CADisplayLink&) = delete;
    CADisplayLink& operator=(const CADisplayLink&) = delete;

    void setTarget(Target target, void* userData);
    // Frames per second, at least 1 (the caller keeps it within the screen's maximum).
    void setPreferredFramesPerSecond(int framesPerSecond);
    int preferredFramesPerSecond() const { return m_FramesPerSecond; }
    void setPaused(bool paused) { m_Paused = paused; }
    bool isPaused() const { return m_Paused; }
    // Stops the link for good: it never calls its target again.
    void invalidate() { m_Valid = false; }
    bool isValid() const { return m_Valid; }
    // The clock time of the refresh the link last fired at.
    double timestamp() const { return m_LastTick; }

    // Returns at the next refresh at `framesPerSecond`; the first call returns one period
    // after it was made.
    void WaitForNextTick(int framesPerSecond);
    // Waits for the next refresh at the preferred rate and calls the target, unless the
    // link is paused or invalid; true when the target ran.
    bool Fire();

private:
    Clock& m_Clock;
    WaitFunction m_Wait;
    void* m_WaitUserData;
    Target m_Target = nullptr;
    void* m_TargetUserData = nullptr;
    bool m_Started = false;
    bool m_Paused = false;
    bool m_Valid = true;
    double m_LastTick = 0.0;
    double m_NextTick = 0.0;
    int m_FramesPerSecond = 60;
};
