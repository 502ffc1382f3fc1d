#pragma once
// Drawing the selected sub-meshes of a mesh for the effect outputs: every sub-mesh whose
// bit is set in the mask, with the mesh's own buffers, instanced or with arguments from a
// GPU buffer.

#include <cstdint>

class ComputeBuffer;
class Mesh;

// Direct: each selected sub-mesh once with instanceCount instances.
void DrawVFXMeshSubMeshes(Mesh& mesh, uint32_t subMeshMask, uint32_t channelMask, uint32_t instanceCount);
// Indirect: the k-th selected sub-mesh (counting those that cannot be drawn) reads its
// arguments at byteOffset + 20 x k.
void DrawVFXMeshSubMeshesIndirect(Mesh& mesh, uint32_t subMeshMask, uint32_t channelMask, ComputeBuffer& arguments, uint32_t byteOffset);
