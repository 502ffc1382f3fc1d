#pragma once
// The scene's LOD groups as camera culling's slot 0: before each cull the groups take in
// their transforms' changes (UpdateLODGroups), and each camera's masks and fades come from
// the main LOD group manager.

#include "Runtime/Camera/LODManagers.h"

LODManager& GetSceneLODManager();
// Puts the scene's LOD groups into slot 0 unless another manager holds it.
void InstallSceneLODManager();
