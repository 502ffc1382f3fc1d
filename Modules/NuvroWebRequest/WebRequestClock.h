#pragma once
// The seconds that web requests measure start times, time-outs and download rates in:
// the system clock unless a test installs its own.

#include "Platform/Base/Clock.h"

// Null goes back to the system clock.
void SetWebRequestClock(Clock* clock);
Clock& GetWebRequestClock();
