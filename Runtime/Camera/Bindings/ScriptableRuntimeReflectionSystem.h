#pragma once
// The engine's side of the script reflection system. The script settings hold one
// wrapper around the reflection system that runs each frame; the engine installs the
// built-in system there (before the first scene loads and again whenever the scripts
// load), keeps the wrapper (fetched again once scripts replaced it or the script runtime
// started anew) and ticks it once a frame; the built-in system answers the tick through
// the probe manager's BuiltinUpdate. Probe additions and removals reach the scripts'
// ReflectionProbe event. Script exceptions are logged and otherwise ignored.

#include <cstdint>

#include "Runtime/BaseClasses/ScriptingTypes.h"

namespace ScriptableRuntimeReflectionSystem
{
// Hands a new built-in system to the settings; nothing while no script runtime runs.
void InstallBuiltinSystem();
// Fetches the settings' wrapper again (null while no script runtime runs).
void RefreshInstanceCache();
ScriptingObjectPtr GetInstance();
void MarkInstanceDirty();
// The wrapper's tick: true when the system refreshed something; false without a wrapper.
bool TickRealtimeProbes();
void SendProbeEvent(int32_t probeInstanceID, int32_t probeEvent);

// Joins the engine's callback lists and installs the tick and the events for the probe
// manager; the second undoes both.
void RegisterCallbacks();
void UnregisterCallbacks();
} // namespace ScriptableRuntimeReflectionSystem
