#pragma once
// The engine's own start and stop: InitializeEngine brings up the services that need no
// graphics device (the job system and the file reader too, unless the caller runs its
// own), InitializeEngineGraphics the ones that do, and CleanupEngine destroys every live
// object in a fixed order and takes the services down again. Main thread.

// Always true.
bool InitializeEngine();
// Once per start: a second call before CleanupEngineGraphics does nothing. Always true.
bool InitializeEngineGraphics();
bool IsEngineGraphicsInitialized();
void CleanupEngine();
// Takes down what InitializeEngineGraphics brought up that outlives the objects (the
// vertex formats, the global property sheet, a render worker); CleanupEngine calls it
// once every object is gone. Does nothing unless the graphics were started. Always true.
bool CleanupEngineGraphics();

// What the modules above the core do at fixed points of the engine's start and stop;
// each module sets its own, and an unset step is left out.
enum EngineLifecycleStep
{
    // InitializeEngineGraphics, before the classes' post-initialise callbacks: the shader
    // runtime's global state and the global shader property sheet.
    kEngineGraphicsStartShaderRuntime,
    // InitializeEngineGraphics, after the built-in resources are registered, in this order.
    kEngineGraphicsInternVertexFormats,
    kEngineGraphicsLoadErrorShader,
    // Only when the graphics settings manager exists: its shader lists and tier settings.
    kEngineGraphicsPrepareGraphicsSettings,
    // Run by the exit-play-mode callback InitializeEngineGraphics registers: the renderer
    // scene drops the renderers added after culling.
    kExitPlayModeClearIntermediateRenderers,
    // CleanupEngine, first of all and only with a graphics device: its pending graphics
    // jobs complete and the GPU goes idle.
    kCleanupFlushGraphicsDevice,
    // CleanupAllObjects, after the scene roots: the script behaviours' shutdown disable
    // step, in execution order.
    kCleanupDisableScriptBehaviours,
    // CleanupAllObjects, under the registry lock before the sweeps, in this order.
    kCleanupTextRendering,
    kCleanupPooledRenderBuffers,
    kCleanupShaderPassState,
    // CleanupAllObjects, after the last sweep: materials still alive release their cached
    // pass state.
    kCleanupMaterialPassState,
    // CleanupEngine, after the module clean-up: the render-scene code's shared GPU buffers
    // and the mesh layer's pending buffer releases, then the render-buffer pool itself.
    kCleanupSharedGpuBuffers,
    kCleanupRenderBufferManager,
    // CleanupEngineGraphics, in this order.
    kCleanupVertexFormats,
    kCleanupBuiltinResourceGraphics,
    kCleanupGlobalPropertySheet,
    kCleanupStopRenderWorker,
    kEngineLifecycleStepCount
};
typedef void (*EngineLifecycleStepFunction)();
// Answers the function it replaces; null leaves the step out.
EngineLifecycleStepFunction SetEngineLifecycleStep(EngineLifecycleStep step, EngineLifecycleStepFunction function);
EngineLifecycleStepFunction GetEngineLifecycleStep(EngineLifecycleStep step);

// After a scene's objects are integrated: the scene-load-finished callbacks, the steps
// other modules add (below, in their order), the physics manager's after-load hook,
// then the delayed calls of class 16 that are due.
void PostSceneLoadCleanup();

// What the modules above the core do after a scene load; each module sets its own.
enum PostSceneLoadStep
{
    kPostSceneLoadReleaseRenderBuffers, // free pooled temporary textures and buffers
    kPostSceneLoadInvalidateGraphicsState, // the device forgets its cached state
    kPostSceneLoadCollectScriptGarbage, // a full collection of the script runtime
    kPostSceneLoadStepCount
};
typedef void (*PostSceneLoadStepFunction)();
// Answers the function it replaces; null leaves the step out.
PostSceneLoadStepFunction SetPostSceneLoadStep(PostSceneLoadStep step, PostSceneLoadStepFunction function);

// Destroys every live object: scene roots (twice, the first pass sparing hide flag 4),
// then every object but the managers (the first sweep again sparing hide flag 4), then
// the managers from the last slot down with the player settings last of all.
void CleanupAllObjects();

// The shell's modal alert: titled "Debug", one "Ok" button, returning once answered.
// Without one the message is printed to the console and start-up goes on.
typedef void (*DebugAlertHook)(const char* title, const char* message);
void SetDebugAlertHook(DebugAlertHook hook);
// Once per process, when the boot option "wait-for-native-debugger" is true: the alert
// "You can attach a native debugger now if you want".
void WaitForNativeDebuggerIfRequested();
// Once per process, when the environment has "NUVRO_GIVE_CHANCE_TO_ATTACH_DEBUGGER"
// (any value) or else the boot option "wait-for-managed-debugger" is true: the alert
// "You can attach a managed debugger now if you want".
void WaitForManagedDebuggerIfRequested();
// Forgets that the alerts were shown, so that a test can start over.
void ResetDebuggerPauses();
