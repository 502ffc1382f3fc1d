// What this folder adds to the engine: two modules without classes. The Game Center
// module's load puts the completion queue's step into its player-loop slot, once; its
// unload clears the loaded flag only, so the step stays in the slot. The second module
// sets and clears its loaded flag and does nothing else.

#include "Modules/GameCenter/GameCenterRegistration.h"

#include "Modules/GameCenter/GameCenterCallbackQueue.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
ModuleDescriptor s_GameCenterModule = {"GameCenter", false};
ModuleDescriptor s_SharedInternalsModule = {"SharedInternals", false};
bool s_GameCenterLoaded = false;
bool s_SharedInternalsLoaded = false;

void ExecuteGameCenterCallbacks() { GetGameCenterCallbackQueue().ExecuteNext(); }

void LoadGameCenterModule()
{
    if (s_GameCenterLoaded)
        return;
    s_GameCenterLoaded = true;
    SetPlayerLoopCallback(kPlayerLoopPostLateUpdateExecuteGameCenterCallbacks, &ExecuteGameCenterCallbacks);
}

void UnloadGameCenterModule() { s_GameCenterLoaded = false; }
void LoadSharedInternalsModule() { s_SharedInternalsLoaded = true; }
void UnloadSharedInternalsModule() { s_SharedInternalsLoaded = false; }

ModuleDeclaration s_GameCenterDeclaration("GameCenter", &RegisterGameCenterModule);
ModuleDeclaration s_SharedInternalsDeclaration("SharedInternals", &RegisterSharedInternalsModule);
} // namespace

void RegisterGameCenterModule(ModuleCallbackRegistry& registry)
{
    RegisterModuleCallbacks(registry, s_GameCenterModule);
    registry.moduleInitialize.Register(&LoadGameCenterModule);
    registry.moduleCleanup.Register(&UnloadGameCenterModule);
}

void RegisterSharedInternalsModule(ModuleCallbackRegistry& registry)
{
    RegisterModuleCallbacks(registry, s_SharedInternalsModule);
    registry.moduleInitialize.Register(&LoadSharedInternalsModule);
    registry.moduleCleanup.Register(&UnloadSharedInternalsModule);
}

bool IsGameCenterModuleLoaded() { return s_GameCenterLoaded; }
bool IsSharedInternalsModuleLoaded() { return s_SharedInternalsLoaded; }
