// The mesh's GPU mirror: device format adaptation, the abnormal-bounds check, the triangle
// lists appended for quads and strips, and the vertex and index buffers built from the
// dirty half of the mesh.

#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Appends one quad or strip submesh to the output as a plain triangle list and records where that
// list lies. The source pointer is already at the submesh's first index, and it must not point
// into the output, because appending can move the output's storage.
template<typename Index>
void AppendConverted(dynamic_array<uint8_t>& out, const uint8_t* source, SharedMeshSubMesh& subMesh)
{
    // Indices are copied out with memcpy because the submesh starts at a byte offset that need not
    // be aligned for the index type.
    auto at = [source](uint32_t i) {
        Index value;
        std::memcpy(&value, source + i * sizeof(Index), sizeof(Index));
        return value;
    };
    // The data pointer is fetched again after the resize, which may have moved the block.
    auto push = [&out](Index value) {
        const size_t end = out.size();
        out.resize_uninitialized(end + sizeof(Index), false);
        std::memcpy(out.data() + end, &value, sizeof(Index));
    };
    const uint32_t start = static_cast<uint32_t>(out.size());
    const uint32_t n = subMesh.indexCount;
    uint32_t appended = 0;
    if (subMesh.topology == kMeshTopologyQuads)
    {
        // Indices left over after the last full quad are dropped: 10 indices give quads at 0 and
        // 4, and the last 2 are ignored.
        for (uint32_t q = 0; q + 4 <= n; q += 4)
        {
            // Quad 4 5 6 7 becomes triangles 4 5 6 and 4 6 7, which keep the quad's winding.
            for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u})
                push(at(q + k));
            appended += 6;
        }
    }
    else
    {
        // Adding to k, and not subtracting from the unsigned count, keeps the test right for
        // counts below 2. Five indices give three triangles.
        for (uint32_t k = 0; k + 2 < n; ++k)
        {
            const Index a = at(k), b = at(k + 1), c = at(k + 2);
            // A triangle with a repeated index has no area and is skipped. The position k still
            // moves on, so later triangles keep the winding that belongs to their place in the
            // strip.
            if (a == b || b == c || a == c)
                continue;
            // Every second triangle of a strip runs the other way round, so its first two indices
            // are exchanged: strip 0 1 2 3 gives 0 1 2 and then 2 1 3.
            if (k & 1)
            {
                push(b);
                push(a);
            }
            else
            {
                push(a);
                push(b);
            }
            push(c);
            appended += 3;
        }
    }
    // The start is in bytes and the length in indices. One 16-bit quad in an 8-byte buffer records
    // start 8 and count 6, and the output grows to 20 bytes.
    subMesh.triangleFirstByte = start;
    subMesh.triangleIndexCount = appended;
}
} // namespace

// Returns true when the output holds a full copy of the index buffer with the triangle lists after
// it, even if each candidate submesh was then skipped. On false the output is untouched and the
// caller uses the mesh's own indices. The stored index buffer itself is not changed, only the
// triangle ranges in the submeshes.
bool Mesh::ConvertQuadsAndStrips(dynamic_array<uint8_t>& indices)
{
    bool needed = false;
    for (const SharedMeshSubMesh& subMesh : m_SharedMeshData->subMeshes)
        needed |= subMesh.topology == kMeshTopologyQuads || subMesh.topology == kMeshTopologyTriangleStrip;
    if (!needed || m_SharedMeshData->m_IndexBuffer.empty())
        return false;
    // The original indices stay at the front, so each submesh's own byte offset is valid in the
    // new buffer as well.
    indices = m_SharedMeshData->m_IndexBuffer;
    // The loop writes to the submesh records, so the mesh needs its own copy of the data first.
    // The source reference is taken after this call because the call may replace the shared data.
    UnshareMeshData();
    const uint32_t indexSize = m_SharedMeshData->GetIndexSize();
    const dynamic_array<uint8_t>& source = m_SharedMeshData->m_IndexBuffer;
    for (SharedMeshSubMesh& subMesh : m_SharedMeshData->subMeshes)
    {
        // Clearing first means that a submesh skipped below ends with an empty range and not with
        // one from an earlier conversion. The range check below adds in 64 bits, so a large offset
        // and count cannot wrap round and pass: offset 4 with six 16-bit indices ends at 16 and is
        // skipped in a 12-byte buffer.
        subMesh.triangleFirstByte = 0;
        subMesh.triangleIndexCount = 0;
        const bool quads = subMesh.topology == kMeshTopologyQuads && subMesh.indexCount >= 4;
        const bool strip = subMesh.topology == kMeshTopologyTriangleStrip && subMesh.indexCount >= 3;
        // A submesh whose indices run past the buffer has nothing safe to convert.
        if ((!quads && !strip) || uint64_t(subMesh.firstByte) + uint64_t(subMesh.indexCount) * indexSize > source.size())
            continue;
        if (indexSize == 2)
            AppendConverted<uint16_t>(indices, source.data() + subMesh.firstByte, subMesh);
        else
            AppendConverted<uint32_t>(indices, source.data() + subMesh.firstByte, subMesh);
    }
    return true;
}

// Converts the channels whose format the device cannot take, in the CPU copy itself. When none
// needs it, the data stays shared and the mesh does not become dirty.
void Mesh::AdaptMeshToDevice()
{
    VertexChannelsLayout formats;
    uint32_t changed = 0;
    AdaptVertexFormatsToDevice(GetGraphicsCaps(), GetVertexData(), formats, changed);
    if (changed == 0)
        return;
    UnshareMeshData();
    VertexData& data = m_SharedMeshData->m_VertexData;
    data.Resize(data.GetVertexCount(), changed, 0, GetMeshStreamsLayout(data.GetChannelMask()), formats);
    m_SharedMeshData->RefreshView();
    // UploadMeshData adapts before it tests the dirty bits, so marking the vertices here makes the
    // same upload rebuild their buffers.
    m_StateFlags |= kVerticesDirty;
}

void Mesh::UploadMeshData(bool markNoLongerReadable)
{
    // The argument can only take readability away; passing false leaves the flag as it was.
    if (markNoLongerReadable)
        m_IsReadable = false;
    ClearSkinCaches();
    if (HasGfxDevice())
        ReleaseBoneInfluenceBuffers();
    AdaptMeshToDevice();
    // Without a device (the bundle tool) nothing is uploaded and the CPU copy is all there
    // is: it stays, and the buffers are made by the first upload with a device.
    if (!HasGfxDevice())
        return;
    if (m_StateFlags & (kVerticesDirty | kIndicesDirty))
        CreateMeshBuffers();
    // Readable and skinned meshes keep their CPU data. GetOrCreateBoneInfluenceBuffer, for one,
    // reads the bone influences from it later.
    if (m_IsReadable || IsSkinned())
        return;
    // The data is unshared before anything is dropped, so another mesh holding the same data keeps
    // its vertices and indices.
    UnshareMeshData();
    if (!m_KeepVertices)
    {
        VertexData& data = m_SharedMeshData->m_VertexData;
        // Only the vertex bytes go: the layout is copied to an empty block, which then changes
        // places with the full one.
        VertexData layoutOnly;
        layoutOnly.CopyLayoutFrom(data);
        data.Swap(layoutOnly);  // the old block goes with layoutOnly
    }
    if (!m_KeepIndices)
        m_SharedMeshData->m_IndexBuffer.clear_dealloc();
    m_SharedMeshData->RefreshView();
}

void Mesh::CreateMeshBuffers()
{
    const Vector3f& c = m_LocalAABB.m_Center;
    // One sum tests all three components, since an infinity or NaN in any of them carries through.
    // A finite but huge centre fails too: 2e19 squared is 4e38, above the largest float.
    const float s = c.x * c.x + c.y * c.y + c.z * c.z;
    if (!std::isfinite(s))
    {
        // The limits are worked out before the bounds are reset, so the message shows the values
        // that caused it.
        const Vector3f min = c - m_LocalAABB.m_Extent, max = c + m_LocalAABB.m_Extent;
        ErrorStringObject(FormatString("Mesh '%s': abnormal mesh bounds - most likely it has some invalid vertices (+/-inifinity or NANs) due to "
                                       "errors exporting.\nMesh bounds min=(%.2f, %.2f, %.2f), max=(%.2f, %.2f, %.2f). Please make sure the mesh "
                                       "is exported without any errors.",
                                       GetName(), min.x, min.y, min.z, max.x, max.y, max.z).c_str(),
                          GetInstanceID());
        m_LocalAABB = AABB();
        Clear(true);
        return;
    }

    dynamic_array<uint8_t> converted(GetMemoryLabel());
    // Conversion comes before the shared data is acquired for the device, because it may replace
    // that data and it fills in the triangle ranges.
    const bool hasConverted = (m_StateFlags & kIndicesDirty) && ConvertQuadsAndStrips(converted);

    GfxDevice& device = GetGfxDevice();
    SharedMeshData* handed = AcquireSharedMeshData();
    // The buffers are made this mesh's own before any is updated or released below.
    UnshareMeshBuffers();
    const VertexData& data = GetVertexData();
    if (m_StateFlags & kVerticesDirty)
    {
        // All stream slots are visited, so a stream that the current layout no longer uses has its
        // buffer released.
        for (int s = 0; s < kMaxVertexStreams; ++s)
        {
            const StreamInfo& stream = data.GetStream(s);
            if (stream.channelMask == 0 || data.GetVertexCount() == 0 || data.GetData() == nullptr)
            {
                m_MeshBuffers->ReleaseStream(device, s);
                continue;
            }
            GfxBufferDesc desc;
            // The count is widened before the multiplication: 2^26 vertices at 64 bytes each would
            // wrap to 0 in 32 bits.
            desc.size = static_cast<size_t>(data.GetVertexCount()) * stream.stride;
            desc.target = kGfxBufferTargetVertex;
            desc.usage = HasFlag(kDynamic) ? kGfxBufferUsageDynamic : kGfxBufferUsageStatic;
            desc.stride = stream.stride;
            // A buffer compute skinning reads keeps its fence, so that an update in place
            // still finds an equal description.
            if (const GfxBuffer* existing = m_MeshBuffers->m_Streams[s].buffer; existing != nullptr && existing->GetDesc().cpuFence != 0)
            {
                desc.target = kGfxBufferTargetVertex | kMeshBufferTargetComputeRead;
                desc.cpuFence = existing->GetDesc().cpuFence;
            }
            // This follows the fence copy above because a fence already in the description stops a
            // new one from being inserted.
            MarkGpuDeformationTargets(desc, stream.channelMask, device);
            m_MeshBuffers->UpdateStream(device, s, desc, data.GetData() + stream.offset, GetName());
        }
        VertexChannelsInfo layout;
        std::memcpy(layout.channels, data.GetChannels(), sizeof(layout.channels));
        m_MeshBuffers->m_VertexFormat = GetMeshVertexFormatManager().GetVertexFormat(layout);
    }
    if (m_StateFlags & kIndicesDirty)
    {
        // The converted buffer holds both the original indices and the triangle lists, so one GPU
        // buffer serves both.
        const dynamic_array<uint8_t>& indices = hasConverted ? converted : m_SharedMeshData->m_IndexBuffer;
        if (!indices.empty())
        {
            GfxBufferDesc desc;
            desc.size = indices.size();
            desc.target = kGfxBufferTargetIndex;
            desc.usage = HasFlag(kDynamic) ? kGfxBufferUsageDynamic : kGfxBufferUsageStatic;
            desc.stride = m_SharedMeshData->GetIndexSize();
            m_MeshBuffers->UpdateIndexBuffer(device, desc, indices.data(), GetName());
        }
        else
        {
            m_MeshBuffers->ReleaseIndexBuffer(device);
        }
    }
    // This gives back the reference acquired above, once the last use of the data in this function
    // is over.
    device.ReleaseSharedMeshData(handed);
    m_StateFlags &= static_cast<uint8_t>(~(kVerticesDirty | kIndicesDirty));
    // The influence buffers are sized by the vertex count and filled from the shared data, so they
    // are dropped here and made again on request.
    ReleaseBoneInfluenceBuffers();
}

// Adds the targets that GPU skinning and blend shapes need to one stream's description. A stream
// can get both, one or neither; a stream with only UVs gets neither.
void Mesh::MarkGpuDeformationTargets(GfxBufferDesc& desc, uint32_t streamChannels, GfxDevice& device) const
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    constexpr uint32_t kSkinnedChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent) |
                                          (1u << kShaderChannelBlendWeights) | (1u << kShaderChannelBlendIndices);
    constexpr uint32_t kBlendShapeChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent);
    if (desc.cpuFence == 0 && IsSkinned() && caps.hasComputeSkinning && (streamChannels & kSkinnedChannels) != 0)
    {
        desc.target |= kMeshBufferTargetComputeRead;
        desc.cpuFence = device.InsertCPUFence();
    }
    if (!m_Shapes.channels.empty() && !m_Shapes.vertices.empty() && caps.hasGPUBlendShapes && (streamChannels & kBlendShapeChannels) != 0)
        desc.target |= kMeshBufferTargetBlendShapeOutput;
}

// Made on first request and then reused, so changes to the shape vertices reach the GPU only after
// ReleaseBlendShapeBuffer. The result is null when there are no shape vertices or when creation
// fails, and a failed creation is tried again on the next call.
GfxBuffer* Mesh::GetOrCreateBlendShapeBuffer()
{
    if (m_Shapes.vertices.empty())
        return nullptr;
    if (m_BlendShapeBuffer != nullptr)
        return m_BlendShapeBuffer;
    GfxDevice& device = GetGfxDevice();
    GfxBufferDesc desc;
    desc.size = m_Shapes.vertices.size() * sizeof(BlendShapeVertex);
    desc.target = kGfxBufferTargetStructured;
    desc.stride = sizeof(BlendShapeVertex);
    desc.cpuFence = RealDeviceOf(device).InsertCPUFence();
    m_BlendShapeBuffer = device.CreateBuffer(desc);
    if (m_BlendShapeBuffer != nullptr)
        device.InitializeBuffer(m_BlendShapeBuffer, m_Shapes.vertices.data(), 0);
    return m_BlendShapeBuffer;
}

void Mesh::ReleaseBlendShapeBuffer()
{
    // The device is asked for only when there is a buffer, so a mesh that never made one can be
    // released without a device.
    if (m_BlendShapeBuffer != nullptr)
        DeleteMeshGfxBuffer(GetGfxDevice(), m_BlendShapeBuffer);
    m_BlendShapeBuffer = nullptr;
}

GfxBuffer* Mesh::GetOrCreateBoneInfluenceBuffer(int bonesPerVertex)
{
    const void* influences = m_SharedMeshData->GetBoneInfluences(bonesPerVertex);
    if (influences == nullptr)
        return nullptr;
    // Four bones use slot 0, two use slot 1, and any other count that has influences uses slot 2,
    // with one int32_t per vertex: 100 vertices take 400 bytes.
    const int slot = bonesPerVertex == 4 ? 0 : (bonesPerVertex == 2 ? 1 : 2);
    // An existing buffer is returned without comparing sizes, which is why the upload path
    // releases these buffers.
    if (m_BoneInfluenceBuffers[slot] != nullptr)
        return m_BoneInfluenceBuffers[slot];
    GfxDevice& device = GetGfxDevice();
    GfxBufferDesc desc;
    desc.stride = slot == 0 ? sizeof(BoneWeights4) : (slot == 1 ? sizeof(BoneWeights2) : sizeof(int32_t));
    desc.size = static_cast<size_t>(desc.stride) * GetVertexCount();
    desc.target = kGfxBufferTargetVertex;
    if (GetGraphicsCaps().hasComputeSkinning)
    {
        desc.target |= kMeshBufferTargetComputeRead;
        desc.cpuFence = device.InsertCPUFence();
    }
    m_BoneInfluenceBuffers[slot] = device.CreateBuffer(desc);
    if (m_BoneInfluenceBuffers[slot] != nullptr)
        device.InitializeBuffer(m_BoneInfluenceBuffers[slot], influences, 0);
    return m_BoneInfluenceBuffers[slot];
}

void Mesh::ReleaseBoneInfluenceBuffers()
{
    // The loop variable is a reference to the pointer, so setting it to null clears the slot in
    // the array and not a copy.
    for (GfxBuffer*& buffer : m_BoneInfluenceBuffers)
    {
        if (buffer != nullptr)
            DeleteMeshGfxBuffer(GetGfxDevice(), buffer);
        buffer = nullptr;
    }
}
