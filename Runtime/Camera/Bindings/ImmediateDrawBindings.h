#pragma once
// The internal calls of immediate drawing that need the camera: GL's vertices, colours and
// sky clear, and Gizmos (debug drawing, which the player leaves out: its calls draw
// nothing and its colour is always white). A batch's begin and end and the meshes drawn
// at once are the graphics bindings' (Runtime/Graphics/Bindings/GraphicsBindings.h).

// Registers the calls now; the camera bindings' registrar does it with theirs.
void RegisterImmediateDrawInternalCalls();
