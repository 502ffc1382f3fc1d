#pragma once
// The source of platform seconds for everything that measures time. The engine uses
// the process's monotonic clock; the player's fixed step a ManualClock, tests a FakeClock.

class Clock
{
public:
    virtual ~Clock() = default;
    // Monotonic seconds since an arbitrary start.
    virtual double GetElapsedSeconds() = 0;
};

// The monotonic system clock.
Clock& GetSystemClock();
