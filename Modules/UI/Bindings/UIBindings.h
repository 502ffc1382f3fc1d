#pragma once
// The internal calls scripts reach the canvas system through: canvases and their inherited
// properties, canvas groups, canvas renderers (meshes, materials, textures, colour, clip
// rectangles and the vertex-stream conversions), pixel snapping and the rectangle hit test,
// and the profiler markers of the interface system.

void RegisterUIInternalCalls();
