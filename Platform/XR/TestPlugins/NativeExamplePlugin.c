/* An XR plug-in built the way a plug-in vendor builds one, apart from the engine and in
 * plain C: on load it finds the example kind's interface in the engine's plug-in
 * interface registry and binds a lifecycle provider to the descriptor "native" of the
 * plug-in "NativePlugin". The tests read what happened through the exported counters. */

#include <stddef.h>
#include <stdint.h>

typedef struct
{
    void* (*FindInterface)(const void* guid);
    void (*AddInterface)(const void* guid, void* pointer);
    void* (*FindInterfaceByHalves)(uint64_t high, uint64_t low);
    void (*AddInterfaceByHalves)(uint64_t high, uint64_t low, void* pointer);
} InterfaceRegistry;

typedef struct
{
    void* userData;
    int32_t (*Initialize)(void* subsystem, void* argument);
    int32_t (*Start)(void* subsystem, void* argument);
    void (*Stop)(void* subsystem, void* argument);
    void (*Shutdown)(void* subsystem, void* argument);
} LifecycleProvider;

typedef struct
{
    int32_t (*RegisterLifecycleProvider)(const char* pluginName, const char* id, const LifecycleProvider* provider);
} ExampleInterface;

static int s_Loads = 0;
static int s_Initializes = 0;
static int32_t s_LastBindStatus = -1;
static const InterfaceRegistry* s_Registry = NULL;

static int32_t Initialize(void* subsystem, void* argument)
{
    (void)subsystem;
    (void)argument;
    ++s_Initializes;
    return 0;
}
static int32_t Start(void* subsystem, void* argument)
{
    (void)subsystem;
    (void)argument;
    return 0;
}
static void Stop(void* subsystem, void* argument)
{
    (void)subsystem;
    (void)argument;
}
static void Shutdown(void* subsystem, void* argument)
{
    (void)subsystem;
    (void)argument;
}

static const LifecycleProvider kProvider = {NULL, &Initialize, &Start, &Stop, &Shutdown};

__attribute__((visibility("default"))) void XRPluginLoad(const InterfaceRegistry* registry)
{
    ++s_Loads;
    s_Registry = registry;
    if (registry == NULL || registry->FindInterfaceByHalves == NULL)
        return;
    const ExampleInterface* example = (const ExampleInterface*)registry->FindInterfaceByHalves(0xAB695A1C94804266ull, 0xBDB5A1B347AC54B8ull);
    if (example != NULL)
        s_LastBindStatus = example->RegisterLifecycleProvider("NativePlugin", "native", &kProvider);
}

__attribute__((visibility("default"))) int XRTestPluginLoads(void)
{
    return s_Loads;
}
__attribute__((visibility("default"))) int XRTestPluginInitializes(void)
{
    return s_Initializes;
}
__attribute__((visibility("default"))) int32_t XRTestPluginBindStatus(void)
{
    return s_LastBindStatus;
}
__attribute__((visibility("default"))) const void* XRTestPluginRegistry(void)
{
    return s_Registry;
}
