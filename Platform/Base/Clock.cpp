/*
 * Serves one shared clock over std::chrono::steady_clock, so readings never go backwards; only
 * differences between them mean anything.
 */
#include "Platform/Base/Clock.h"

#include <chrono>

namespace
{
class SystemClock final : public Clock
{
public:
    double GetElapsedSeconds() override
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
};
} // namespace

Clock& GetSystemClock()
{
    static SystemClock s_Clock;
    return s_Clock;
}
