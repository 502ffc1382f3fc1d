/*
 * Draws the sub-meshes of a mesh that a bit mask picks, either with an instance count given by the
 * caller or with arguments read from a GPU buffer. Both entry points first go through PrepareMesh,
 * which brings the device buffers up to date and gathers the index buffer, vertex streams and
 * declaration once for the whole loop. The loops then issue one device draw for each selected
 * sub-mesh that has indices.
 */
#include "Modules/VFX/VFXMeshDraw.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderNodeDraw.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Shaders/ComputeBuffer.h"

namespace
{
struct PreparedMesh
{
    GfxBuffer* indexBuffer = nullptr;
    VertexStreamSource streams[kMaxVertexStreams];
    int streamCount = 0;
    VertexDeclaration* declaration = nullptr;
};

bool PrepareMesh(Mesh& mesh, uint32_t channelMask, PreparedMesh& out)
{
    // Edited vertices or indices reach the device before the draw.
    if (mesh.HasFlag(Mesh::kVerticesDirty) || mesh.HasFlag(Mesh::kIndicesDirty))
        mesh.CreateMeshBuffers();
    MeshBuffers& buffers = mesh.GetMeshBuffers();
    if (buffers.m_VertexFormat == nullptr || buffers.m_IndexBuffer == nullptr)
        return false;
    MeshVertexFormat& format = *const_cast<MeshVertexFormat*>(buffers.m_VertexFormat);
    out.indexBuffer = buffers.m_IndexBuffer;
    // PreparedMesh has kMaxVertexStreams slots, so the clamp keeps the copy loop inside the array.
    out.streamCount = std::min(format.GetStreamCount(), int(kMaxVertexStreams));
    for (int s = 0; s < out.streamCount; ++s)
        out.streams[s] = VertexStreamSource{buffers.m_Streams[s].buffer, buffers.m_Streams[s].stride};
    out.declaration = format.GetVertexDeclaration(GetGfxDevice(), channelMask);
    return true;
}
} // namespace

void DrawVFXMeshSubMeshes(Mesh& mesh, uint32_t subMeshMask, uint32_t channelMask, uint32_t instanceCount)
{
    PreparedMesh prepared;
    if (!PrepareMesh(mesh, channelMask, prepared))
        return;
    // The mask has 32 bits and shifting 1u by 32 or more is undefined, so sub-meshes from index 32
    // on cannot be selected.
    const uint32_t count = std::min(mesh.GetSubMeshCount(), 32u);
    for (uint32_t j = 0; j < count; ++j)
    {
        if ((subMeshMask & (1u << j)) == 0)
            continue;
        DrawBuffersRange range = GetSubMeshDrawRange(mesh.GetSubMesh(j), false);
        if (range.indexCount == 0)
            continue;
        range.instanceCount = instanceCount;
        GetGfxDevice().DrawBuffersWithIndexFormat(prepared.indexBuffer, prepared.streams, prepared.streamCount, &range, 1, prepared.declaration);
    }
}

void DrawVFXMeshSubMeshesIndirect(Mesh& mesh, uint32_t subMeshMask, uint32_t channelMask, ComputeBuffer& arguments, uint32_t byteOffset)
{
    PreparedMesh prepared;
    if (!PrepareMesh(mesh, channelMask, prepared))
        return;
    const uint32_t indexSize = mesh.GetIndexFormat() == 0 ? 2 : 4;
    const uint32_t count = std::min(mesh.GetSubMeshCount(), 32u);
    uint32_t selected = 0;
    for (uint32_t j = 0; j < count; ++j)
    {
        if ((subMeshMask & (1u << j)) == 0)
            continue;
        const DrawBuffersRange range = GetSubMeshDrawRange(mesh.GetSubMesh(j), false);
        if (range.indexCount != 0)
            GetGfxDevice().DrawBuffersIndirect(prepared.indexBuffer, indexSize, prepared.streams, prepared.streamCount, range.topology, prepared.declaration,
                                               arguments.GetBufferID(), byteOffset + 20 * selected);
        // Empty sub-meshes advance the counter too, because RecordOutputs allocates a record for
        // them as well. With mask 0b111 and sub-mesh 1 empty, the draws read at byteOffset + 0 and
        // byteOffset + 40.
        ++selected;
    }
}
