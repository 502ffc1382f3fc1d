#pragma once
// The immediate-mode GUI's module hooks in the player.

#include "Runtime/Misc/GlobalCallbacks.h"

void RegisterIMGUIModule(ModuleCallbackRegistry& registry);
