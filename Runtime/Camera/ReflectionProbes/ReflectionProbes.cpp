#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"

#include "Runtime/Camera/ReflectionProbes/ReflectionProbeAnchorManager.h"

namespace
{
ReflectionProbes* s_ReflectionProbes = nullptr;
} // namespace

ReflectionProbes* GetReflectionProbes() { return s_ReflectionProbes; }
void SetReflectionProbes(ReflectionProbes* manager) { s_ReflectionProbes = manager; }

void ReflectionProbes::StaticInitialize() { ReflectionProbeAnchorManager::Initialize(); }
void ReflectionProbes::StaticDestroy() { ReflectionProbeAnchorManager::Shutdown(); }
