#pragma once
// The display link's rate for the scripts' target frame rate, and a driver that keeps a
// display link (Platform/QuartzCore) at that rate as the target changes. Ticks fall on a
// fixed grid at the frame rate; a frame that overruns its tick starts at the next tick
// after it ends, and the ticks it missed are not made up. The clock and the wait are
// injectable so that tests step time instead of sleeping.

#include <cstdint>

#include "Platform/QuartzCore/CADisplayLink.h"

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
    // Stops following the target frame rate when it was following it.
    ~FrameDriver();
    FrameDriver(const FrameDriver&) = delete;
    FrameDriver& operator=(const FrameDriver&) = delete;

    // Makes this driver the display link that the script target frame rate reaches
    // (SetFramerateChangeCallback): its rate becomes DisplayLinkFramesPerSecond of the
    // current target now and of every new target set later.
    void FollowTargetFrameRate();
    int GetFramesPerSecond() const { return m_FramesPerSecond; }
    // Returns at the next tick at the driver's own rate.
    void WaitForNextTick() { WaitForNextTick(m_FramesPerSecond); }

    // Returns at the next tick at `framesPerSecond`; the first call returns one period
    // after it was made.
    void WaitForNextTick(int framesPerSecond) { m_Link.WaitForNextTick(framesPerSecond); }
    // The clock time of the tick the last call returned at.
    double GetLastTick() const { return m_Link.timestamp(); }

private:
    static void OnFramerateChanged(int32_t framesPerSecond);

    CADisplayLink m_Link;
    int m_FramesPerSecond = 30;
};
