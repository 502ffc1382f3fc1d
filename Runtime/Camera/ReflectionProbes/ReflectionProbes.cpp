/*
 * Keeps the engine-wide reflection state behind free functions: the installed manager, the dirty
 * flag and the script callbacks. Start-up and shutdown are passed on to the anchor manager.
 */
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"

#include "Runtime/Camera/ReflectionProbes/ReflectionProbeAnchorManager.h"

namespace
{
// Not owned: whoever installs a manager must replace or clear this pointer before destroying it.
ReflectionProbes* s_ReflectionProbes = nullptr;
bool s_ScriptableReflectionSystemDirty = false;
ScriptReflectionSystemFunctions s_ScriptReflectionSystem;
} // namespace

ReflectionProbes* GetReflectionProbes() { return s_ReflectionProbes; }
void SetReflectionProbes(ReflectionProbes* manager) { s_ReflectionProbes = manager; }
void SetScriptableReflectionSystemDirty(bool dirty) { s_ScriptableReflectionSystemDirty = dirty; }
bool IsScriptableReflectionSystemDirty() { return s_ScriptableReflectionSystemDirty; }

// Replaces both callbacks together, so passing a default-constructed struct uninstalls them.
void SetScriptReflectionSystemFunctions(const ScriptReflectionSystemFunctions& functions) { s_ScriptReflectionSystem = functions; }

bool TickScriptReflectionSystem() { return s_ScriptReflectionSystem.tickRealtimeProbes != nullptr && s_ScriptReflectionSystem.tickRealtimeProbes(); }

void SendReflectionProbeEvent(int32_t probeInstanceID, int32_t probeEvent)
{
    if (s_ScriptReflectionSystem.sendProbeEvent != nullptr)
        s_ScriptReflectionSystem.sendProbeEvent(probeInstanceID, probeEvent);
}

void ReflectionProbes::StaticInitialize() { ReflectionProbeAnchorManager::Initialize(); }
void ReflectionProbes::StaticDestroy() { ReflectionProbeAnchorManager::Shutdown(); }
