#pragma once
// The records that XR plug-ins and the engine share (laid out exactly, plug-ins are
// compiled apart) and the status codes of every XR plug-in interface function.
//
// XRLifecycleProvider (40 bytes): 0 user data, 8 Initialize, 16 Start, 24 Stop, 32 Shutdown.
// XRManagedProviderArgs (392 bytes): 0 user data, 8 manifest path[256], 264 id[128], both
// zero-terminated.

#include <cstddef>
#include <cstdint>

inline constexpr int32_t kXRStatusSuccess = 0;
inline constexpr int32_t kXRStatusFailure = 1;
inline constexpr int32_t kXRStatusInvalidArgument = 2;

class XRSubsystem;

struct XRLifecycleProvider
{
    void* userData;
    int32_t (*Initialize)(XRSubsystem* subsystem, void* argument);
    int32_t (*Start)(XRSubsystem* subsystem, void* argument);
    void (*Stop)(XRSubsystem* subsystem, void* argument);
    void (*Shutdown)(XRSubsystem* subsystem, void* argument);
};
static_assert(sizeof(XRLifecycleProvider) == 40, "the plug-in's lifecycle provider");

struct XRManagedProviderArgs
{
    void* userData;
    char manifestPath[256];
    char id[128];
};
static_assert(sizeof(XRManagedProviderArgs) == 392, "the managed provider's arguments");
static_assert(offsetof(XRManagedProviderArgs, manifestPath) == 8 && offsetof(XRManagedProviderArgs, id) == 264, "managed provider fields");

// The 128-bit identifier of a plug-in interface, first word then second.
struct XRInterfaceGUID
{
    uint64_t first;
    uint64_t second;
};
