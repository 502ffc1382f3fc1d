#pragma once
// The internal calls scripts make on NuvroEngine.Renderer: world bounds, the first
// material and the material list (the instanced forms give the renderer its own copies,
// which then take their slots; a null list raises ArgumentNullException "m"), enabled,
// shadow casting and receiving, sorting layer by name or unique id (an unknown id is the
// renderer's logged error) and the 16-bit sorting order, and the static-batch flag. Every
// call raises the script null-reference error without a native renderer.

// Registers the calls now; the mesh renderer's registrar registers them too.
void RegisterRendererInternalCalls();
