#pragma once
// What the cameras culled for drawing in a frame, summed over every camera that rendered
// since the counts were last taken: visible renderers, the lights that reach the view
// and the shadow casters of the shadowed lights. The player reads them once per frame, so
// that a user sees what a frame really drew. Main thread only.

#include <cstdint>

class CullResults;

struct CameraFrameCounts
{
    uint32_t visibleRenderers = 0;
    uint32_t lights = 0;
    uint32_t shadowCasters = 0;
};

// Adds one rendered camera's culling (its jobs are waited for).
void AddCameraFrameCounts(CullResults& results);
// The counts so far, which start again from zero.
CameraFrameCounts TakeCameraFrameCounts();
