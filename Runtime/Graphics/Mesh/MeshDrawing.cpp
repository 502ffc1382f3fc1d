/*
 * Draws a mesh at once through the graphics device. The matrix overloads swap the world matrix in
 * and out around calls to DrawMeshRaw, which leads to DrawMeshSubset, where the draw itself is
 * issued. That function rebuilds dirty buffers, takes references to the shared data and buffers,
 * gathers the streams for the channel mask and issues at most one indexed draw. The references are
 * held until the draw call has returned and are given back on every path.
 */
#include "Runtime/Graphics/Mesh/MeshDrawing.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/MeshRenderNodeDraw.h"
#include "Runtime/Graphics/Mesh/MeshRenderNodes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
// The hull and domain stages: with either bound sub-meshes are drawn as patches.
constexpr int kMeshHullShaderStage = 4;
constexpr int kMeshDomainShaderStage = 5;
} // namespace

void DrawMeshRaw(uint32_t channelMask, Mesh& mesh, int subMesh)
{
    DrawMeshSubset(channelMask, mesh, subMesh, nullptr);
}

void DrawMeshSubset(uint32_t channelMask, Mesh& mesh, int subMesh, Mesh* additionalStreams)
{
    // Must come before the buffers are acquired below, so that the draw uses the rebuilt ones.
    if (mesh.HasFlag(Mesh::kVerticesDirty) || mesh.HasFlag(Mesh::kIndicesDirty))
        mesh.CreateMeshBuffers();
    // One set of indices addresses both meshes' streams, so their vertex counts have to agree.
    if (additionalStreams == &mesh || (additionalStreams != nullptr && additionalStreams->GetVertexCount() != mesh.GetVertexCount()))
        additionalStreams = nullptr;
    if (additionalStreams != nullptr && additionalStreams->HasFlag(Mesh::kVerticesDirty))
        additionalStreams->CreateMeshBuffers();
    MeshRenderingData data;
    data.sharedData = mesh.AcquireSharedMeshData();
    data.buffers = mesh.AcquireMeshBuffers();
    MeshBuffers* extra = additionalStreams != nullptr ? additionalStreams->AcquireMeshBuffers() : nullptr;
    // Released and nulled here, so the release after the draw is skipped and the reference is
    // given back once.
    if (extra != nullptr && extra->m_VertexFormat == nullptr)
    {
        extra->Release();
        extra = nullptr;
    }
    PreparedMeshBuffers buffers;
    const std::vector<SharedMeshSubMesh>& subMeshes = data.sharedData->subMeshes;
    if (PrepareMeshRenderingBuffers(data, channelMask, buffers, extra))
    {
        GfxDevice& device = GetGfxDevice();
        const bool tessellation = device.IsShaderStageActive(kMeshHullShaderStage) || device.IsShaderStageActive(kMeshDomainShaderStage);
        SharedMeshSubMesh empty;
        // The index is clamped at both ends: with two sub-meshes, 5 becomes 1 and -1 becomes 0.
        // Emptiness is tested first because size() - 1 would wrap around on an empty list.
        const SharedMeshSubMesh& sub = subMeshes.empty() ? empty : subMeshes[std::min<size_t>(size_t(std::max(subMesh, 0)), subMeshes.size() - 1)];
        const DrawBuffersRange range = GetSubMeshDrawRange(sub, tessellation);
        if (range.vertexCount != 0 && buffers.indexBuffer != nullptr)
            device.DrawBuffersWithIndexFormat(buffers.indexBuffer, buffers.streams, buffers.streamCount, &range, 1, buffers.declaration);
    }
    if (extra != nullptr)
        extra->Release();
    ReleaseMeshRenderingReferences(data);
}

void DrawMeshWithMatrix(uint32_t channelMask, Mesh& mesh, int subMesh, const Matrix4x4f& matrix, int transformType)
{
    GfxDevice& device = GetGfxDevice();
    // Kept as a copy, since the next call replaces the device's matrix.
    const Matrix4x4f saved = device.GetWorldMatrix();
    device.SetWorldMatrixAndType(matrix, transformType);
    // Any negative index means all sub-meshes, so it never reaches the clamp in DrawMeshSubset.
    if (subMesh >= 0)
        DrawMeshRaw(channelMask, mesh, subMesh);
    else
        for (uint32_t i = 0; i < mesh.GetSubMeshCount(); ++i)
            DrawMeshRaw(channelMask, mesh, int(i));
    device.SetWorldMatrix(saved);
}

void DrawMeshWithMatrix(uint32_t channelMask, Mesh& mesh, const Matrix4x4f& matrix, int subMesh)
{
    DrawMeshWithMatrix(channelMask, mesh, subMesh, matrix, 1);
}

void DrawMeshAt(uint32_t channelMask, Mesh& mesh, const Vector3f& position, const Quaternionf& rotation, int subMesh)
{
    Matrix4x4f matrix;
    matrix.SetTR(position, rotation);
    DrawMeshWithMatrix(channelMask, mesh, subMesh, matrix, 0);
}
