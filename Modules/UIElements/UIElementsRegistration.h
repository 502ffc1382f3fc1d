/*
 * Declares the function that adds the interface-elements module's callbacks to a registry.
 */
#pragma once
#include "Runtime/Misc/GlobalCallbacks.h"

void RegisterUIElementsModule(ModuleCallbackRegistry& registry);
