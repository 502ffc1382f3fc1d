#pragma once
// The engine module "NuvroAnalytics": its initialise callback creates the analytics
// session over the player preferences (once), its clean-up destroys it.

#include "Runtime/Misc/GlobalCallbacks.h"

void RegisterNuvroAnalyticsModule(ModuleCallbackRegistry& registry);
