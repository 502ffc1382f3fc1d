/*
 * Answers a few system values by name, each worked out at the time of the call and handed to
 * Answer, which applies the length and buffer rules for all of them. The machine model is the only
 * stored value; a mutex guards it, since SetMachineModel may replace it from another thread.
 */
#include "Platform/Darwin/Sysctl.h"

#include <sched.h>
#include <sys/sysinfo.h>
#include <sys/time.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <unistd.h>

namespace
{
int32_t CountAffinityProcessors()
{
    // The affinity mask, not the machine: a container or a pinned process may run on
    // fewer processors than are online. The mask grows until it holds every processor
    // the kernel knows.
    for (int processors = CPU_SETSIZE; processors <= (1 << 16); processors *= 2)
    {
        cpu_set_t* set = CPU_ALLOC(processors);
        if (set == nullptr)
            break;
        const size_t size = CPU_ALLOC_SIZE(processors);
        CPU_ZERO_S(size, set);
        const int result = sched_getaffinity(0, size, set);
        const int count = result == 0 ? CPU_COUNT_S(size, set) : 0;
        CPU_FREE(set);
        if (result == 0 && count > 0)
            return count;
        // EINVAL means that the mask is smaller than the kernel's, so the loop tries again with
        // twice the size, up to 65536 processors. Other errors would not change with the size and
        // end the search.
        if (result != 0 && errno != EINVAL)
            break;
    }
    // The fallback when no mask could be read; the answer is at least 1.
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int32_t>(online) : 1;
}

std::mutex s_ModelMutex;
std::string s_Model = "iPhone10,3";

// oldLength carries the buffer's size in and the value's length out. It is also set when the
// buffer is too small, so the caller can allocate and ask again; nothing is copied in part.
int Answer(const void* value, size_t length, void* oldValue, size_t* oldLength)
{
    if (oldLength == nullptr)
    {
        errno = EINVAL;
        return -1;
    }
    if (oldValue == nullptr)
    {
        *oldLength = length;
        return 0;
    }
    if (*oldLength < length)
    {
        *oldLength = length;
        errno = ENOMEM;
        return -1;
    }
    memcpy(oldValue, value, length);
    *oldLength = length;
    return 0;
}

// The boot as a wall-clock time: now minus the time since boot (suspended time included).
timeval BootTime()
{
    timespec wall{}, sinceBoot{};
    clock_gettime(CLOCK_REALTIME, &wall);
    clock_gettime(CLOCK_BOOTTIME, &sinceBoot);
    // The two clocks are read one after the other, so repeated calls may differ slightly, and
    // setting the wall clock moves the result.
    int64_t nanoseconds = (int64_t(wall.tv_sec) - sinceBoot.tv_sec) * 1000000000ll + (wall.tv_nsec - sinceBoot.tv_nsec);
    timeval boot{};
    boot.tv_sec = static_cast<time_t>(nanoseconds / 1000000000ll);
    boot.tv_usec = static_cast<suseconds_t>((nanoseconds % 1000000000ll) / 1000);
    // Division rounds toward zero, so a time before 1970 leaves a negative remainder. -1.5 s gives
    // -1 s and -500000 us, which becomes -2 s and 500000 us.
    if (boot.tv_usec < 0)
    {
        boot.tv_usec += 1000000;
        boot.tv_sec -= 1;
    }
    return boot;
}
}

namespace darwin
{
int sysctlbyname(const char* name, void* oldValue, size_t* oldLength, const void* newValue, size_t newLength)
{
    if (name == nullptr)
    {
        errno = EINVAL;
        return -1;
    }
    if (newValue != nullptr || newLength != 0)
    {
        errno = EPERM;
        return -1;
    }
    if (strcmp(name, "hw.machine") == 0)
    {
        std::lock_guard<std::mutex> lock(s_ModelMutex);
        // The length includes the closing zero byte, so "iPhone10,3" answers 11. The lock lasts
        // until Answer has copied the text.
        return Answer(s_Model.c_str(), s_Model.size() + 1, oldValue, oldLength);
    }
    if (strcmp(name, "hw.ncpu") == 0)
    {
        const int32_t count = CountAffinityProcessors();
        return Answer(&count, sizeof(count), oldValue, oldLength);
    }
    if (strcmp(name, "hw.memsize") == 0)
    {
        struct sysinfo info{};
        // totalram counts units of mem_unit bytes, and widening it first keeps the product in 64
        // bits. A failed call answers 0.
        const uint64_t bytes = ::sysinfo(&info) == 0 ? uint64_t(info.totalram) * info.mem_unit : 0;
        return Answer(&bytes, sizeof(bytes), oldValue, oldLength);
    }
    if (strcmp(name, "kern.boottime") == 0)
    {
        const timeval boot = BootTime();
        return Answer(&boot, sizeof(boot), oldValue, oldLength);
    }
    errno = ENOENT;
    return -1;
}

void SetMachineModel(const std::string& model)
{
    std::lock_guard<std::mutex> lock(s_ModelMutex);
    s_Model = model;
}

int gettimeofday(timeval* now)
{
    timespec wall{};
    if (clock_gettime(CLOCK_REALTIME, &wall) != 0)
        return -1;
    now->tv_sec = wall.tv_sec;
    now->tv_usec = static_cast<suseconds_t>(wall.tv_nsec / 1000);
    return 0;
}
}
