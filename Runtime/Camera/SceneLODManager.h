#pragma once
// The scene's LOD groups as camera culling's slot 0: before each cull the groups take in
// their transforms' changes (UpdateLODGroups), and each camera's masks and fades come from
// the main LOD group manager.

#include "Runtime/Camera/LODManagers.h"

class LODGroupManager;

LODManager& GetSceneLODManager();
// A camera's masks and fades of the groups at `time` through the group manager, stepping
// cross-fades by the frame's time; what every LOD group slot answers camera culling.
RenderNodeLodData ComputeLODGroupCameraData(LODGroupManager& groups, int32_t cameraInstanceID, const LODParameters& parameters, double time);
// Puts the scene's LOD groups into slot 0 unless another manager holds it.
void InstallSceneLODManager();
