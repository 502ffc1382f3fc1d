#pragma once
// How a render node of a mesh renderer draws: the node keeps a reference on the mesh's
// body and on its GPU buffers for the frame it is drawn in (released by the queue's
// clean-up), and its draw callback binds those buffers with the declaration the pass's
// channels ask for and draws one sub-mesh. The same buffers serve the device's batched
// drawing of mesh nodes (static batches, instancing) through its prepare-buffers hook,
// which InstallMeshRenderNodeDrawing installs.

#include <cstdint>

class Mesh;
class MeshBuffers;
struct PreparedMeshBuffers;
struct RenderNode;
struct RenderNodeQueue;
struct SharedMeshData;

struct DrawBuffersRange;
struct SharedMeshSubMesh;

// The draw range of a sub-mesh. Without tessellation quads are drawn as the triangle list
// appended at upload; with tessellation quads are drawn as quad patches and strips from
// their triangle list instead.
DrawBuffersRange GetSubMeshDrawRange(const SharedMeshSubMesh& subMesh, bool tessellationActive);

struct MeshRenderingData
{
    SharedMeshData* sharedData = nullptr;
    MeshBuffers* buffers = nullptr;
};

// Drops the references a MeshRenderingData holds.
void ReleaseMeshRenderingReferences(MeshRenderingData& data);
// The buffers, streams and declaration that draw the referenced mesh with the channels.
// With additional buffers (of a mesh of the same vertex count) the channels those carry
// are read from them: their streams follow the mesh's streams the channels use.
bool PrepareMeshRenderingBuffers(const MeshRenderingData& data, uint32_t channelMask, PreparedMeshBuffers& out, const MeshBuffers* additional = nullptr);
// Points the node at the mesh: its body, its buffers (one reference each, kept in `data`)
// and the mesh draw and clean-up callbacks.
void AttachMeshToRenderNode(Mesh& mesh, MeshRenderingData& data, RenderNode& node);
// The node draw callback of mesh nodes; a sub-mesh past the last draws the last.
void DrawMeshRenderNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int subMesh);
// False for a node that is not a mesh node, or whose mesh has no buffers for the mask.
bool PrepareMeshRenderNodeBuffers(const RenderNode& node, uint32_t channelMask, PreparedMeshBuffers& out);
void InstallMeshRenderNodeDrawing();
