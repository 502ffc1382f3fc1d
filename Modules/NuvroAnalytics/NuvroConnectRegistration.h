#pragma once
// The engine module "NuvroConnect": its descriptor and the settings class of slot 17.

#include "Runtime/Misc/GlobalCallbacks.h"

void RegisterNuvroConnectModule(ModuleCallbackRegistry& registry);
