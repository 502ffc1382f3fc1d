#pragma once
// What scripts may do to a mesh, with the checks only the engine can make: index lists
// per sub-mesh against the vertex count, channel arrays against the vertex count, the
// sub-mesh count. Every refusal is an error in the engine log with the mesh as context
// and leaves the mesh as it was. All of it works on the mesh's own vertex data and index
// buffer; nothing here keeps a copy.

#include <cstdint>

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace MeshScripting
{
// Script readers and writers see the mesh only while it is readable.
bool CanAccessFromScript(const Mesh& mesh);
// "Not allowed to access <channel> on mesh '<name>' ..." as an error.
void PrintErrorCantAccessChannel(const Mesh& mesh, int channel);
// False for -1 and channels outside the table; otherwise whether it has components.
bool HasChannel(const Mesh& mesh, int channel);
// The vertex buffers and the index buffer's native handle of the GPU mirror, uploading
// the mesh's changes first while its CPU data is there. Without a device, the streams
// the vertex layout uses, and no handle.
int GetVertexBufferCount(Mesh& mesh);
void* GetNativeIndexBufferPtr(Mesh& mesh);

// Sub-mesh -1 first makes the mesh one sub-mesh and takes that. Indices are checked in
// order: data present, sub-mesh in range, a whole number of triangles for triangle
// topology, every index plus baseVertex below the vertex count.
bool SetIndices(Mesh& mesh, int32_t subMesh, int32_t topology, const uint32_t* indices, uint32_t count, bool calculateBounds, int32_t baseVertex);
// The sub-mesh's indices as stored (plus its base vertex when asked); empty, with an
// error, for a sub-mesh out of range.
void GetIndices(const Mesh& mesh, int32_t subMesh, bool applyBaseVertex, dynamic_array<uint32_t>& out);
// The sub-mesh as triangles (strips and quads cut into them); -1 gives every sub-mesh's
// in order, always with its base vertex. A sub-mesh out of range, and each one of lines
// or points, gives none and an error.
void GetTriangles(const Mesh& mesh, int32_t subMesh, bool applyBaseVertex, dynamic_array<uint32_t>& out);
// A negative count is refused; new sub-meshes are empty and the bounds are recalculated.
void SetSubMeshCount(Mesh& mesh, int32_t count);

// Positions resize the vertex data (other channels keep their first vertices); refused
// when fewer than the index buffer references. The bounds are recalculated when the
// count changes; new positions for the same vertices keep them until they are
// recalculated (setting indices does it), so a mesh animated in place pays no pass.
bool SetVertices(Mesh& mesh, const Vector3f* positions, uint32_t count);
// Normals, tangents, colours or a texture-coordinate set, count elements of dimension
// components in format (floats, or byte colours). Null or empty removes the channel;
// any other count than the vertex count is refused.
bool SetChannel(Mesh& mesh, int channel, uint8_t format, int dimension, const void* data, uint32_t count);
// Texture-coordinate set uvIndex (0 to 7) as dimension (1 to 4) floats a vertex, checked
// as SetChannel checks. Another set or dimension changes nothing and logs nothing.
bool SetUVs(Mesh& mesh, int uvIndex, int dimension, const float* values, uint32_t count);
// Writes count vertices of the channel as dimension components of format, converted
// from the stored format. False (nothing written) without the channel.
bool ExtractChannel(const Mesh& mesh, int channel, uint8_t format, int dimension, void* out, uint32_t count);

// Four bone weights a vertex, count 0 (or none) to remove them; any other count than the
// vertex count is refused.
bool SetBoneWeights(Mesh& mesh, const BoneWeights4* weights, uint32_t count);

void RecalculateNormals(Mesh& mesh);
// Gives the mesh a Float x4 tangent channel: from the normals and the first
// texture-coordinate set over the triangles, or (1, 0, 0, 1) everywhere when one of them
// is missing.
void RecalculateTangents(Mesh& mesh);
void ClearBlendShapes(Mesh& mesh);
} // namespace MeshScripting
