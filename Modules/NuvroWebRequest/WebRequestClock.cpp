/*
 * Picks the clock anew at each call: the installed one, which must outlive its use, or else the
 * system clock.
 */
#include "Modules/NuvroWebRequest/WebRequestClock.h"

#include <atomic>

namespace
{
std::atomic<Clock*> s_WebRequestClock{nullptr};
}

void SetWebRequestClock(Clock* clock)
{
    s_WebRequestClock.store(clock, std::memory_order_release);
}

Clock& GetWebRequestClock()
{
    Clock* clock = s_WebRequestClock.load(std::memory_order_acquire);
    return clock != nullptr ? *clock : GetSystemClock();
}
