#include "Runtime/Utilities/SystemInformation.h"

#include <sched.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace
{
int DefaultProcessorCount()
{
    static const int s_Count = systeminfo::CountProcessorsAvailableToThisThread();
    return s_Count;
}

double MonotonicNow()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double DefaultElapsedSeconds()
{
    static const double s_Start = MonotonicNow();
    return MonotonicNow() - s_Start;
}

core::string HomeFolder(const char* child)
{
    const char* home = getenv("HOME");
    if (home == nullptr || home[0] == '\0')
        return core::string(kMemString);
    core::string path(home, kMemString);
    if (path.back() != '/')
        path += '/';
    path += child;
    return path;
}

core::string DefaultDocumentsDirectory()
{
    return HomeFolder("Documents");
}

core::string DefaultCachesDirectory()
{
    return HomeFolder(".cache");
}

void DefaultControllerNames(dynamic_array<core::string>& outNames)
{
    outNames.clear();
}

core::string EmptyText()
{
    return core::string(kMemString);
}

bool NoTracking()
{
    return false;
}

const SystemInformationCalls kDefaultCalls = {
    &DefaultProcessorCount, &DefaultElapsedSeconds, &DefaultDocumentsDirectory, &DefaultCachesDirectory,
    &DefaultControllerNames, &EmptyText, &NoTracking, &EmptyText, &EmptyText, &EmptyText,
};

SystemInformationCalls s_Calls = kDefaultCalls;
}

SystemInformationCalls& GetSystemInformationCalls()
{
    return s_Calls;
}

void ResetSystemInformationCalls()
{
    s_Calls = kDefaultCalls;
}

namespace systeminfo
{
int CountProcessorsAvailableToThisThread()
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
        if (result != 0 && errno != EINVAL)
            break;
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

int GetProcessorCount()
{
    return s_Calls.getProcessorCount();
}

double GetElapsedSeconds()
{
    return s_Calls.getElapsedSeconds();
}

core::string GetDocumentsDirectory()
{
    return s_Calls.getDocumentsDirectory();
}

core::string GetCachesDirectory()
{
    return s_Calls.getCachesDirectory();
}

void GetConnectedControllerNames(dynamic_array<core::string>& outNames)
{
    s_Calls.getConnectedControllerNames(outNames);
}
}
