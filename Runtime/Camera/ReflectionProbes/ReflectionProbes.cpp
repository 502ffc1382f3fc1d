#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"

#include "Runtime/Camera/ReflectionProbes/ReflectionProbeAnchorManager.h"

namespace
{
ReflectionProbes* s_ReflectionProbes = nullptr;
bool s_ScriptableReflectionSystemDirty = false;
} // namespace

ReflectionProbes* GetReflectionProbes() { return s_ReflectionProbes; }
void SetReflectionProbes(ReflectionProbes* manager) { s_ReflectionProbes = manager; }
void SetScriptableReflectionSystemDirty(bool dirty) { s_ScriptableReflectionSystemDirty = dirty; }
bool IsScriptableReflectionSystemDirty() { return s_ScriptableReflectionSystemDirty; }

void ReflectionProbes::StaticInitialize() { ReflectionProbeAnchorManager::Initialize(); }
void ReflectionProbes::StaticDestroy() { ReflectionProbeAnchorManager::Shutdown(); }
