#pragma once
// The engine's own start and stop: InitializeEngine brings up the services that need no
// graphics device, InitializeEngineGraphics the ones that do, and CleanupEngine destroys
// every live object in a fixed order and takes the services down again. Main thread.

// Always true.
bool InitializeEngine();
// Once per start: a second call before CleanupEngine does nothing. Always true.
bool InitializeEngineGraphics();
bool IsEngineGraphicsInitialized();
void CleanupEngine();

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
