#pragma once
// The internal calls scripts make on NuvroEngine.MeshFilter; each takes the script
// wrapper first and raises the script null-reference error without a native filter:
//
//   "NuvroEngine.MeshFilter::get_sharedMesh" -> Mesh: the filter's mesh, or null
//   "NuvroEngine.MeshFilter::set_sharedMesh" (Mesh): the mesh (none for a null or
//       destroyed one), handed to the game object's mesh renderer
//   "NuvroEngine.MeshFilter::get_mesh" -> Mesh: the filter's own instance of its mesh,
//       made on the first request after the mesh was set
//   "NuvroEngine.MeshFilter::set_mesh" (Mesh): as set_sharedMesh

// Registers the calls now; the mesh renderer's registrar registers them too.
void RegisterMeshFilterInternalCalls();
