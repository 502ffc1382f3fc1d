#pragma once
// The engine module "PerformanceReporting": its descriptor, with the reporter made at the
// module's start and destroyed at its end.

#include "Runtime/Misc/GlobalCallbacks.h"

void RegisterPerformanceReportingModule(ModuleCallbackRegistry& registry);
