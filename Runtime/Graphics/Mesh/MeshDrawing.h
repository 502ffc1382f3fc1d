#pragma once
// A mesh drawn straight away with a world matrix, outside the render queues (immediate
// drawing from scripts, full-screen passes, terrain patches): the mesh's buffers for the
// channels the pass needs, one sub-mesh or all, and the device's world matrix put back
// afterwards.

#include <cstdint>

class Matrix4x4f;
class Mesh;
struct Quaternionf;
struct Vector3f;

// Draws one sub-mesh with the device's current matrices; a sub-mesh past the last draws
// the last. A mesh without buffers, or an empty range, draws nothing.
void DrawMeshRaw(uint32_t channelMask, Mesh& mesh, int subMesh);
// The same with the channels that additionalStreams carries (lightmap UVs, colours) read
// from its buffers in place of the mesh's own; null draws the mesh alone. The streams
// must have the mesh's vertex count, else the mesh is drawn alone.
void DrawMeshSubset(uint32_t channelMask, Mesh& mesh, int subMesh, Mesh* additionalStreams);
// Installs the matrix and transform type, draws the sub-mesh (every sub-mesh in order for
// -1) and restores the world matrix the device had.
void DrawMeshWithMatrix(uint32_t channelMask, Mesh& mesh, int subMesh, const Matrix4x4f& matrix, int transformType);
void DrawMeshWithMatrix(uint32_t channelMask, Mesh& mesh, const Matrix4x4f& matrix, int subMesh);
// The matrix of the translation and rotation, unit scale, transform type 0.
void DrawMeshAt(uint32_t channelMask, Mesh& mesh, const Vector3f& position, const Quaternionf& rotation, int subMesh);
