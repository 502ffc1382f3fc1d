/*
 * Answers system questions through one table of function pointers, s_Calls, which starts as a copy
 * of kDefaultCalls. The getters look up their entry at each call, so an entry changed through
 * GetSystemInformationCalls takes effect at once, until ResetSystemInformationCalls copies the
 * defaults back. No lock guards the table: change it while no other thread is asking.
 */
#include "Runtime/Utilities/SystemInformation.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

#include "Platform/Darwin/Sysctl.h"

namespace
{
int DefaultProcessorCount()
{
    // The thread that asks first decides the value for the whole process; later changes of
    // affinity are not seen.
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
    // The start is stored before the second reading, so the first call returns nearly 0 and no
    // result is negative.
    static const double s_Start = MonotonicNow();
    return MonotonicNow() - s_Start;
}

core::string HomeFolder(const char* child)
{
    const char* home = getenv("HOME");
    // Without this check an empty HOME would give "/Documents", a folder at the root.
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

// Entries are matched by position. Several share a signature, so a swapped pair would still
// compile.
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
    // The kernel's processor count: those of this thread's affinity mask.
    int32_t count = 0;
    size_t length = sizeof(count);
    if (darwin::sysctlbyname("hw.ncpu", &count, &length, nullptr, 0) == 0 && count > 0)
        return count;
    return 1;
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
