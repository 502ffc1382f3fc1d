#pragma once
// The hooks of the Game Center module and of the module that only keeps a loaded flag.

#include "Runtime/Misc/GlobalCallbacks.h"

void RegisterGameCenterModule(ModuleCallbackRegistry& registry);
void RegisterSharedInternalsModule(ModuleCallbackRegistry& registry);
bool IsGameCenterModuleLoaded();
bool IsSharedInternalsModuleLoaded();
