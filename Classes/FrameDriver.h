#pragma once
// The player's stand-in for the display link: it starts one engine frame per display
// tick. Ticks fall on a fixed grid at the frame rate; a frame that overruns its tick
// starts at the next tick after it ends, and the ticks it missed are not made up. The
// clock and the wait are injectable so that tests step time instead of sleeping.

class Clock;

// The rate the shell asks of the display link for a script target frame rate: the
// target when above 0, else 30, never above the display's maximum.
int DisplayLinkFramesPerSecond(int targetFrameRate, int displayMaximum = 60);

class FrameDriver
{
public:
    typedef void (*WaitFunction)(double seconds, void* userData);

    // Waits by sleeping the calling thread unless a wait function is given.
    explicit FrameDriver(Clock& clock, WaitFunction wait = nullptr, void* waitUserData = nullptr);

    // Returns at the next tick at `framesPerSecond`; the first call returns at once.
    void WaitForNextTick(int framesPerSecond);
    // The clock time of the tick the last call returned at.
    double GetLastTick() const { return m_LastTick; }

private:
    Clock& m_Clock;
    WaitFunction m_Wait;
    void* m_WaitUserData;
    bool m_Started = false;
    double m_LastTick = 0.0;
    double m_NextTick = 0.0;
};
