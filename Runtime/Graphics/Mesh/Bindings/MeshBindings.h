#pragma once
// The internal calls scripts make on NuvroEngine.Mesh. Each takes the script mesh first
// and raises the script null-reference error without a native mesh (Internal_Create
// makes one). Sizes that come with script arrays never reach past the array: a write
// takes at most the elements the array holds, a read into an array fills at most its
// length. Data the mesh refuses (sizes, index ranges, channels) is logged, not raised.

// Registers the calls now; the mesh renderer's registrar registers them too.
void RegisterMeshInternalCalls();
