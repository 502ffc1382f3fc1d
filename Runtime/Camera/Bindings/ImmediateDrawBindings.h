#pragma once
// The internal calls of the script classes Graphics (immediate mesh draws and the
// instancing limit), GL (immediate-mode batches on the main-thread device and the sky
// clear) and Gizmos (debug drawing, which the player leaves out: its calls draw nothing
// and its colour is always white). Immediate draws use the pass the last
// Material.SetPass set up; without one, or after a failed one, a mesh draw logs and
// draws nothing.

// Registers the calls now; the camera bindings' registrar does it with theirs.
void RegisterImmediateDrawInternalCalls();
