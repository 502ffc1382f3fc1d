#pragma once
// The TLS module: its start hands the script runtime the engine's TLS function table.

#include "Runtime/Misc/GlobalCallbacks.h"

void RegisterTlsModule(ModuleCallbackRegistry& registry);
