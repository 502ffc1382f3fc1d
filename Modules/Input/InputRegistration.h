#pragma once
// What the new input module adds to the engine: no classes; its process-wide record
// (a static initialiser), its interface, its three player-loop entries (the fixed and
// the dynamic update, and the before-render hook of the frame start) and its internal call.

struct ModuleCallbackRegistry;

void RegisterInputModule(ModuleCallbackRegistry& registry);

// The module's initialise and clean-up callbacks; each runs once per start.
void InitializeInputModule();
void CleanupInputModule();
bool IsInputModuleInitialized();
