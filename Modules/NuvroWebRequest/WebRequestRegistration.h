#pragma once
// The engine module "WebRequest": its descriptor, with the web request manager started
// by the module's initialise callback and stopped by its clean-up.

#include "Runtime/Misc/GlobalCallbacks.h"

void RegisterWebRequestModule(ModuleCallbackRegistry& registry);
