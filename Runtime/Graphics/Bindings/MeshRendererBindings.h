#pragma once
// The internal calls scripts make on NuvroEngine.MeshRenderer. Calls take the script
// wrapper first and raise the script null-reference error when it has no native renderer.

// Registers the calls now, with the mesh filter's, the mesh's and the renderer's; the registrar does it
// when the script runtime starts.
void RegisterMeshRendererInternalCalls();
void AddMeshRendererBindingsRegistrar();
