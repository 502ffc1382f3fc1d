#pragma once
// What the engine core asks the platform layer: processor count, the clock, the user's
// folders, connected game controllers and the advertising identifier. The answers come
// through a table of functions that the application shell replaces at start-up and
// tests replace to stage a device; the defaults answer for this Linux machine.

#include <cstdint>

#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

struct SystemInformationCalls
{
    int (*getProcessorCount)();
    // Monotonic seconds since the first call of the process.
    double (*getElapsedSeconds)();
    // Empty when the folder is not available.
    core::string (*getDocumentsDirectory)();
    core::string (*getCachesDirectory)();
    void (*getConnectedControllerNames)(dynamic_array<core::string>& outNames);
    // Empty text when the device offers no advertising identifier.
    core::string (*getAdvertisingIdentifier)();
    bool (*isAdvertisingTrackingEnabled)();
    core::string (*getBundleIdentifier)();
    core::string (*getBundleVersion)();
    // Empty when the bundle has no short version string.
    core::string (*getBundleShortVersion)();
};

SystemInformationCalls& GetSystemInformationCalls();
void ResetSystemInformationCalls();

namespace systeminfo
{
// The processors the calling thread may run on (its affinity mask), at least 1; the
// default processor count is this, taken once.
int CountProcessorsAvailableToThisThread();
int GetProcessorCount();
double GetElapsedSeconds();
core::string GetDocumentsDirectory();
core::string GetCachesDirectory();
void GetConnectedControllerNames(dynamic_array<core::string>& outNames);
}
