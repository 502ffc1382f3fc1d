/*
 * Holds a mesh body's vertex, index and bind pose storage together with plain view fields that
 * describe it to readers. RefreshView copies the view from the storage, and the resize methods do
 * not call it, so it has to run after them before the view is read. Bone influences are derived
 * from the vertex channels on request and kept in side arrays. The body is reference counted and
 * destroys itself on the last Release. The free functions carry sub-mesh records between the body
 * and their stored form.
 */
#include "Runtime/Graphics/Mesh/SharedMeshData.h"

#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/VertexDataConversion.h"
#include "Runtime/Memory/MemoryManager.h"

// The bone arrays start empty and are derived again on request. The view is filled from the new
// body's own members, so its pointers do not come from the other body's view.
SharedMeshData::SharedMeshData(const SharedMeshData& other, MemLabelId label)
    : subMeshes(other.subMeshes), m_Label(label), m_VertexData(other.m_VertexData, other.m_VertexData.GetChannelMask()),
      m_IndexBuffer(other.m_IndexBuffer, label), m_BindPose(other.m_BindPose, label), m_Bones1(label), m_Bones2(label), m_Bones4(label),
      m_IndexFormat(other.m_IndexFormat)
{
    RefreshView();
}

// vertexData and indexData are raw pointers into the storage, so a change that reallocates it
// leaves them dangling until this runs again.
void SharedMeshData::RefreshView()
{
    std::memcpy(layout.channels, m_VertexData.GetChannels(), sizeof(layout.channels));
    channelMask = m_VertexData.GetChannelMask();
    vertexCount = m_VertexData.GetVertexCount();
    vertexData = m_VertexData.GetData();
    indexBytes = m_IndexBuffer.size();
    // Only 16-bit indices get a typed pointer. With another index format it is null while
    // indexBytes still gives the size.
    indexData = m_IndexFormat == kMeshIndexFormat16 && !m_IndexBuffer.empty() ? reinterpret_cast<const uint16_t*>(m_IndexBuffer.data()) : nullptr;
    standardLayout = m_VertexData.IsBatchableLayout();
}

bool SharedMeshData::Release()
{
    // fetch_sub returns the count before the decrement, so 1 marks the last owner. The
    // acquire-release order makes the other owners' earlier writes visible before the body is
    // destroyed.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return false;
    // Copied out first, because m_Label ends with the object and the memory is freed after the
    // destructor has run.
    const MemLabelId label = m_Label;
    this->~SharedMeshData();
    FreeLabeled(this, label);
    return true;
}

// Pointers that GetBoneInfluences gave out for one or two bones are dead after this.
void SharedMeshData::ClearBoneInfluenceCaches()
{
    m_Bones1.clear_dealloc();
    m_Bones2.clear_dealloc();
}

// Returns the vertex data itself when one stream holds exactly the two bone channels in the
// record's layout, and a converted copy otherwise. Either way the pointer is borrowed and does not
// survive a change of the storage behind it.
const BoneWeights4* SharedMeshData::GetFullInfluences()
{
    const ChannelInfo& weights = m_VertexData.GetChannel(kShaderChannelBlendWeights);
    const ChannelInfo& indices = m_VertexData.GetChannel(kShaderChannelBlendIndices);
    const uint32_t bothChannels = (1u << kShaderChannelBlendWeights) | (1u << kShaderChannelBlendIndices);
    if (weights.format == kVertexFormatFloat && GetChannelDimension(weights) == 4 && indices.format == kVertexFormatUInt32 &&
        GetChannelDimension(indices) == 4 && weights.stream == indices.stream && m_VertexData.GetStream(weights.stream).channelMask == bothChannels &&
        weights.offset == 0 && indices.offset == 16 && m_VertexData.GetData() != nullptr)
        return reinterpret_cast<const BoneWeights4*>(m_VertexData.GetData() + m_VertexData.GetStream(weights.stream).offset);

    const uint32_t count = m_VertexData.GetVertexCount();
    if (m_Bones4.size() != count)
    {
        // Records start with default values, which remain for a channel the mesh does not have.
        m_Bones4.resize_initialized(count, BoneWeights4());
        // Copy both channels out as full records, converting their formats.
        StreamInfo streams[kMaxVertexStreams] = {};
        streams[0].stride = sizeof(BoneWeights4);
        streams[0].channelMask = bothChannels;
        ChannelInfo records[kShaderChannelCount] = {};
        // Four floats fill bytes 0 to 15 of a record, so the indices start at 16, the same layout
        // the direct path above asks for.
        records[kShaderChannelBlendWeights] = ChannelInfo{0, 0, kVertexFormatFloat, 4};
        records[kShaderChannelBlendIndices] = ChannelInfo{0, 16, kVertexFormatUInt32, 4};
        if (m_VertexData.GetData() != nullptr)
            ConvertVertexChannels(count, m_VertexData.GetChannelMask() & bothChannels, m_VertexData.GetStreams(), m_VertexData.GetChannels(),
                                  m_VertexData.GetData(), streams, records, reinterpret_cast<uint8_t*>(m_Bones4.data()));
        // Without a weight channel the first bone takes the whole vertex.
        if (!m_VertexData.HasChannel(kShaderChannelBlendWeights))
            for (BoneWeights4& record : m_Bones4)
                record.weight[0] = 1.0f;
    }
    return m_Bones4.data();
}

// Gives null without bone weights and for bone counts other than 1, 2 and 4. The narrower forms
// are cut from the full records and kept while their length equals the vertex count.
const void* SharedMeshData::GetBoneInfluences(int bonesPerVertex)
{
    if (!HasBoneWeights())
        return nullptr;
    const uint32_t count = m_VertexData.GetVertexCount();
    if (bonesPerVertex == 1 && m_Bones1.size() == count && count != 0)
        return m_Bones1.data();
    if (bonesPerVertex == 2 && m_Bones2.size() == count && count != 0)
        return m_Bones2.data();
    const BoneWeights4* full = GetFullInfluences();
    switch (bonesPerVertex)
    {
        case 1:
            // With a single bone the weight is implied, so the index alone is stored.
            m_Bones1.resize_uninitialized(count);
            for (uint32_t v = 0; v < count; ++v)
                m_Bones1[v] = full[v].boneIndex[0];
            return m_Bones1.data();
        case 2:
            m_Bones2.resize_uninitialized(count);
            for (uint32_t v = 0; v < count; ++v)
            {
                BoneWeights2& two = m_Bones2[v];
                // Dropping two bones leaves a sum below one, so the kept weights are scaled back
                // up: 0.5 and 0.3 become 0.625 and 0.375. The first two are taken as they stand,
                // without sorting.
                const float sum = full[v].weight[0] + full[v].weight[1];
                // Two zero weights would divide by zero: the first bone then takes the vertex whole.
                if (sum > 0.0f)
                {
                    two.weight[0] = full[v].weight[0] / sum;
                    two.weight[1] = full[v].weight[1] / sum;
                }
                else
                {
                    two.weight[0] = 1.0f;
                    two.weight[1] = 0.0f;
                }
                two.boneIndex[0] = full[v].boneIndex[0];
                two.boneIndex[1] = full[v].boneIndex[1];
            }
            return m_Bones2.data();
        case 4: return full;
        default: return nullptr;
    }
}

namespace
{
// Adapts the member function to a plain function pointer and lets null through.
void ReleaseBody(SharedMeshData* data)
{
    if (data != nullptr)
        data->Release();
}
} // namespace

void InstallSharedMeshDataReleaser()
{
    SetSharedMeshDataReleaser(&ReleaseBody);
}

// Replaces what stored held. The triangle index range of a sub-mesh is not carried over.
void CopySubMeshesToStored(const SharedMeshData& body, dynamic_array<SubMesh>& stored)
{
    stored.clear();
    for (const SharedMeshSubMesh& from : body.subMeshes)
    {
        SubMesh& to = stored.emplace_back();
        to.firstByte = from.firstByte;
        to.indexCount = from.indexCount;
        to.topology = from.topology;
        to.baseVertex = from.baseVertex;
        to.firstVertex = from.firstVertex;
        to.vertexCount = from.vertexCount;
        to.localAABB = from.localAABB;
    }
}

// The indexSize must not be zero. With 12 index bytes of size 2, a sub-mesh at byte 6 fits with 3
// indices, since it ends at 12, but not with 4.
bool StoredSubMeshesFitIndices(const dynamic_array<SubMesh>& stored, uint64_t indexBytes, uint32_t indexSize)
{
    if (indexBytes % indexSize != 0)
        return false;
    for (const SubMesh& subMesh : stored)
        if (subMesh.firstByte % indexSize != 0 || uint64_t(subMesh.firstByte) + uint64_t(subMesh.indexCount) * indexSize > indexBytes)
            return false;
    return true;
}

// Copies the records without a range check of its own; StoredSubMeshesFitIndices is the test for
// that.
void AdoptStoredSubMeshes(SharedMeshData& body, const dynamic_array<SubMesh>& stored)
{
    body.subMeshes.clear();
    for (const SubMesh& from : stored)
    {
        SharedMeshSubMesh& to = body.subMeshes.emplace_back();
        to.firstByte = from.firstByte;
        to.indexCount = from.indexCount;
        to.topology = from.topology;
        to.baseVertex = from.baseVertex;
        to.firstVertex = from.firstVertex;
        to.vertexCount = from.vertexCount;
        to.localAABB = from.localAABB;
    }
}

// The parameter hides the view field of the same name, which therefore keeps its old value here.
void SharedMeshData::ResizeVertices(uint32_t vertexCount)
{
    constexpr uint32_t kSpriteChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
    const uint32_t present = m_VertexData.GetChannelMask();
    // The first mask holds the wanted channels that are absent, the second the present ones that
    // are not wanted. With position, normal and colour present (0xB) they are 0x10 and 0xA.
    m_VertexData.Resize(vertexCount, kSpriteChannels & ~present, present & ~kSpriteChannels, DefaultStreamsLayout, DefaultChannelsLayout);
}

void SharedMeshData::ResizeIndices(uint32_t indexCount)
{
    // The top bit of the count is ignored, and an index takes two bytes: 6 indices give 12. Added
    // bytes are uninitialised, so the caller has to write them.
    const size_t bytes = size_t(indexCount & 0x7FFFFFFFu) * 2;
    m_IndexBuffer.resize_uninitialized(bytes, false);
}
