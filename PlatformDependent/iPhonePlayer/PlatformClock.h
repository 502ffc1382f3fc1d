#pragma once
// The engine clock of the device: seconds since the kernel's boot, and seconds since the
// clock's first reading, the time base of the engine and its input events. Any thread.
// The boot time is read again only when the wall clock moved 33 ms or more (or back)
// since the previous reading, and the answers never go backwards, even when the wall
// clock is set back.

#include <sys/time.h>

struct PlatformClockSources
{
    // The wall clock; 0 on success.
    int (*readWallClock)(timeval* now);
    // The kernel's boot time as a wall-clock time; false when it cannot be read.
    bool (*readBootTime)(timeval* boot);
};

double SecondsSinceBoot();
// 0 exactly at the first call (made at process entry), then seconds since that call.
double GetElapsedSeconds();

// Tests step a fake clock through these; null restores the system's. Either call also
// forgets every cached reading, as at process start.
void SetPlatformClockSources(const PlatformClockSources* sources);
void ResetPlatformClock();
