#pragma once
// GlobalCallbacks: one callback list per engine-wide event, in a fixed order; the
// 14 lists of the renderer types form one array. ModuleCallbackRegistry holds the
// lists of module start-up and shut-down and the list of module descriptors.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/CallbackList.h"
#include "Runtime/Utilities/dynamic_array.h"

class Object;

inline constexpr int kRendererTypeCallbackCount = 14;

struct GlobalCallbacks
{
    CallbackList<> didLoadScene;                                            // 0
    CallbackList<> didResetTime;                                            // 1
    CallbackList<> releaseRuntimeData;                                      // 2: drop cached run-time data
    CallbackList<int> didUnloadScene;                                       // 3: scene handle
    CallbackList<> didUnloadSceneObjects;                                   // 4
    CallbackList<> loadingThreadStep;                                       // 5
    // 6 to 8: scene handle, the loaded objects' instance IDs and their count, load mode.
    // 6 before the loaded objects are woken, 8 right after; 7 in place of 6 for load mode 6,
    // which the player's scene loads never use.
    CallbackList<int, const int32_t*, size_t, int> didLoadSceneObjects;      // 6
    CallbackList<int, const int32_t*, size_t, int> didLoadSceneObjectsMode6; // 7
    CallbackList<int, const int32_t*, size_t, int> didIntegrateSceneObjects; // 8
    CallbackList<Object*, int> objectSceneChanged;                          // 9: object, new scene
    CallbackList<Object*, int> objectSceneHandleChanged;                    // 10
    CallbackList<int> splashScreenStateChanged;                             // 11: the new splash state
    CallbackList<void*> collectUnusedAssetRoots;                            // 12: the collector
    CallbackList<> didBuildScriptCache;                                     // 13
    CallbackList<> afterSceneLoadCleanup;                                   // 14
    CallbackList<> globalManagersLoaded;                                    // 15: by the player's graphics start-up
    CallbackList<> moduleEvent16;                                           // 16
    CallbackList<> didInitialiseEngine;                                     // 17
    CallbackList<> beforeCreateGraphicsDevice;                              // 18
    CallbackList<> initialiseEngineGraphics;                                // 19
    CallbackList<> didInitialiseEngineGraphics;                             // 20
    CallbackList<> didInitialiseGraphicsCaps;                               // 21
    CallbackList<> moduleEvent22;                                           // 22
    CallbackList<> beforeCleanupObjects;                                    // 23
    CallbackList<> cleanupObjects;                                          // 24
    CallbackList<> afterCleanupObjects;                                     // 25
    CallbackList<> beforeDomainUnload;                                      // 26
    CallbackList<> moduleEvent27;                                           // 27
    CallbackList<> domainReady;                                             // 28: the script domain is ready
    CallbackList<> didLoadScripts;                                          // 29
    CallbackList<> moduleEvent30;                                           // 30
    CallbackList<> moduleEvent31;                                           // 31
    CallbackList<> assembliesLoaded;                                        // 32: the script assemblies are loaded
    CallbackList<bool> audioConfigurationChanged;                           // 33
    // 34: state, session id, elapsed ms, session count, reason; raised only by the analytics session.
    CallbackList<int32_t, uint64_t, uint64_t, uint64_t, int32_t> analyticsSessionChanged;
    CallbackList<bool> playerPauseChanged;                                  // 35: the new state
    CallbackList<> moduleEvent36;                                           // 36
    CallbackList<> lowMemory;                                               // 37
    CallbackList<> playerQuit;                                              // 38
    CallbackList<> moduleEvent39;                                           // 39
    CallbackList<> moduleEvent40;                                           // 40
    CallbackList<> moduleEvent41;                                           // 41
    CallbackList<> moduleEvent42;                                           // 42
    CallbackList<> exitPlayMode;                                            // 43
    CallbackList<> playerStart;                                             // 44
    CallbackList<void*> cameraWillRender;                                   // 45: the camera
    CallbackList<void*> cameraRenderStep;                                   // 46
    CallbackList<void*> cullingStep;                                        // 47
    CallbackList<void**, size_t, void*> rendererTypeCallbacks[kRendererTypeCallbackCount]; // 48-61: renderers, count, context
    CallbackList<const LogRecord&, LogType, bool> logMessage;               // 62: record, type, main thread
    CallbackList<int, int> activeSceneChanged;                              // 63: old, new
    CallbackList<int, int> didMergeScenes;                                  // 64: source, destination
    CallbackList<> moduleEvent65;                                           // 65
    CallbackList<> lightingDataChanged;                                     // 66
    CallbackList<int> sceneLoadStep;                                        // 67
    CallbackList<> moduleEvent68;                                           // 68
    CallbackList<int> graphicsDeviceEvent;                                  // 69: device event type
    CallbackList<void*> cullingFinished;                                    // 70: a view's cull results, culled, before their render nodes
};

// Constructed on first use, before any module registers.
// Made on first use from any thread; read in place after that, as every frame and
// every log record reach it.
namespace global_callbacks_detail
{
inline constinit std::atomic<GlobalCallbacks*> s_Callbacks{nullptr};
GlobalCallbacks& CreateGlobalCallbacks();
} // namespace global_callbacks_detail
inline GlobalCallbacks& GetGlobalCallbacks()
{
    if (GlobalCallbacks* callbacks = global_callbacks_detail::s_Callbacks.load(std::memory_order_acquire))
        return *callbacks;
    return global_callbacks_detail::CreateGlobalCallbacks();
}

struct ModuleDescriptor
{
    const char* name;
    bool initialized;
};

struct ModuleCallbackRegistry
{
    CallbackList<> moduleInitialize;
    CallbackList<> modulePerModule;
    CallbackList<> moduleCleanup;
    CallbackList<> afterClassRegistration;
    dynamic_array<ModuleDescriptor*> modules{kMemManager};
};

ModuleCallbackRegistry& GetModuleCallbackRegistry();

// The core module's own entry in the module registry and its start and stop flags.
void RegisterCoreGlobalCallbacks();
ModuleDescriptor& GetCoreModuleDescriptor();
