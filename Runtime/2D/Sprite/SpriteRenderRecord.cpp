/*
 * Keeps a sprite's mesh and GPU buffers, works out its texture coordinates and transfers it to and
 * from stored data. Mesh and buffers are reference counted and may be shared, so code that changes
 * them first makes this record the only holder. Two flags carry the work forward: GenerateUVs
 * answers uvDirty and sets uploadDirty, which UploadBuffers then answers, so coordinates must be
 * generated before the upload. One template, TransferFields, lists the stored fields for all four
 * kinds of transfer.
 */
#include "Runtime/2D/Sprite/SpriteRenderRecord.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/SerializedValues/MeshSpriteClothRecords.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

namespace
{
// Data of versions 1 and 2 is still understood, but only by the checked read: version 1 stores
// vertices and indices as plain arrays, version 2 keeps the skin in an array of its own.
constexpr int kSpriteRenderDataVersion = 3;
constexpr int kStoredSpriteSubMeshVersion = 2;

SharedMeshData* NewSpriteMesh() { return NuvroNew<SharedMeshData>(kMemSprites, kMemSprites); }

// Vertex data has its own transfer functions, picked here at compile time. A new Fields type needs
// a branch of its own; without one it compiles but transfers no vertex data.
template<typename Fields>
void TransferSpriteVertexData(Fields& fields, VertexData& vertexData)
{
    if constexpr (std::is_same_v<Fields, TypeTreeFields>)
        vertexData.TransferTypeTree(fields.GetTransfer(), "m_VertexData");
    else if constexpr (std::is_same_v<Fields, StreamWriteFields>)
        vertexData.TransferWrite(fields.GetTransfer());
    else if constexpr (std::is_same_v<Fields, StreamReadFields>)
        vertexData.TransferRead(fields.GetTransfer());
    else if constexpr (std::is_same_v<Fields, CheckedReadFields>)
        vertexData.TransferCheckedRead(fields.GetTransfer(), "m_VertexData");
}
// Version 1 geometry: vertices (position and texture coordinate) and 16-bit indices,
// made into the mesh's vertex data and index bytes with one sub-mesh over all of them.
// Without vertices or without indices the mesh stays empty.
void ReadStoredSpriteGeometry(CheckedReadTransfer& transfer, SharedMeshData& body, dynamic_array<SubMesh>& subMeshes)
{
    dynamic_array<SpriteVertex> vertices(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    if (transfer.BeginField("vertices", "vector", nullptr, true) != kFieldAbsent)
    {
        TransferArrayCheckedRead_SpriteVertex(transfer, vertices);
        transfer.EndField();
    }
    if (transfer.BeginField("indices", "vector", nullptr, true) != kFieldAbsent)
    {
        TransferArrayCheckedRead_UInt16(transfer, indices);
        transfer.EndField();
    }
    if (vertices.empty() || indices.empty())
        return;
    const uint32_t vertexCount = static_cast<uint32_t>(vertices.size());
    VertexData& data = body.m_VertexData;
    // The ~0u removes every channel the mesh had, so that just position and texture coordinate
    // remain. The iterators are taken afterwards, since they point into the resized data.
    data.Resize(vertexCount, (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0), ~0u, DefaultStreamsLayout, DefaultChannelsLayout);
    StrideIterator positions = data.GetChannelIterator(kShaderChannelVertex);
    StrideIterator uvs = data.GetChannelIterator(kShaderChannelTexCoord0);
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        std::memcpy(positions.As<float>(i), &vertices[i].pos, sizeof(float) * 3);
        std::memcpy(uvs.As<float>(i), &vertices[i].uv, sizeof(float) * 2);
    }
    body.m_IndexFormat = kMeshIndexFormat16;
    body.m_IndexBuffer.resize_uninitialized(indices.size() * 2);
    std::memcpy(body.m_IndexBuffer.data(), indices.data(), indices.size() * 2);
    // Four vertices and six indices give 12 index bytes and one sub-mesh with the counts 6 and 4,
    // in place of any sub-meshes read before.
    SubMesh subMesh;
    subMesh.indexCount = static_cast<uint32_t>(indices.size());
    subMesh.vertexCount = vertexCount;
    subMeshes.clear();
    subMeshes.push_back(subMesh);
}
} // namespace

// Each vertex stream has a buffer of its own. Streams or indices the mesh lacks have their buffers
// released, so none is left over from an earlier upload. The buffers are overwritten in place, so
// the caller must be their only holder.
void UploadSpriteMeshBuffers(GfxDevice& device, MeshBuffers& buffers, const SharedMeshData& mesh)
{
    const VertexData& vertices = mesh.m_VertexData;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        const StreamInfo& stream = vertices.GetStream(s);
        if (stream.channelMask == 0 || vertices.GetVertexCount() == 0 || vertices.GetData() == nullptr)
        {
            buffers.ReleaseStream(device, s);
            continue;
        }
        GfxBufferDesc desc;
        // Four vertices with a stride of 20 bytes make 80 bytes.
        desc.size = static_cast<size_t>(vertices.GetVertexCount()) * stream.stride;
        desc.target = kGfxBufferTargetVertex;
        desc.usage = kGfxBufferUsageStatic;
        desc.stride = stream.stride;
        buffers.UpdateStream(device, s, desc, vertices.GetData() + stream.offset, "Sprite-Mesh-VB");
    }
    VertexChannelsInfo layout;
    for (int c = 0; c < kShaderChannelCount; ++c)
        layout.channels[c] = vertices.GetChannel(c);
    buffers.m_VertexFormat = GetMeshVertexFormatManager().GetVertexFormat(layout);
    // Indices go up in their own size: 32-bit meshes keep every index whole.
    if (mesh.GetIndexCount() == 0)
        buffers.ReleaseIndexBuffer(device);
    else
    {
        GfxBufferDesc desc;
        desc.size = static_cast<size_t>(mesh.GetIndexCount()) * mesh.GetIndexSize();
        desc.target = kGfxBufferTargetIndex;
        desc.usage = kGfxBufferUsageStatic;
        desc.stride = mesh.GetIndexSize();
        buffers.UpdateIndexBuffer(device, desc, mesh.m_IndexBuffer.data(), "Sprite-Mesh-IB");
    }
}

// Neither pointer is null from here on, and the other methods use both unchecked.
SpriteRenderRecord::SpriteRenderRecord() : m_Mesh(NewSpriteMesh()), m_Buffers(MeshBuffers::Create(kMemSprites)) {}

SpriteRenderRecord::~SpriteRenderRecord()
{
    // Other holders may still draw from these buffers, so only the last one frees the GPU side.
    // That has to come before Release, which is given no device.
    if (m_Buffers->GetRefCount() == 1)
        ReleaseGpuBuffers();
    m_Buffers->Release();
    m_Mesh->Release();
}

// Empties the buffers for every holder, so call it only as the sole one. The vertex format is
// forgotten even without a device.
void SpriteRenderRecord::ReleaseGpuBuffers()
{
    if (HasGfxDevice())
        m_Buffers->ReleaseAll(GetGfxDevice());
    m_Buffers->m_VertexFormat = nullptr;
}

// The replacement is empty, not a copy, so the caller must upload again or mark the record for
// upload.
void SpriteRenderRecord::MakeBuffersUnique()
{
    if (m_Buffers->GetRefCount() == 1)
        return;
    // The holders keep the old buffers for what they draw; the last of them lets them go.
    MeshBuffers* own = MeshBuffers::Create(kMemVertexData);
    m_Buffers->Release();
    m_Buffers = own;
}

Texture2D* SpriteRenderRecord::GetTexture() const { return texture.Get(); }

// The caller must release the mesh. Others may hold it too; to change it, use AcquireWritableMesh.
SharedMeshData* SpriteRenderRecord::AcquireSharedMesh()
{
    m_Mesh->AddRef();
    return m_Mesh;
}

// The mesh is made unique before the reference is added, as the added one would itself force a
// copy. Release it before asking again: a second call would count it as another holder, copy the
// mesh and leave the first pointer on the old one.
SharedMeshData* SpriteRenderRecord::AcquireWritableMesh()
{
    MakeMeshUnique();
    return AcquireSharedMesh();
}

// Pointers taken from m_Mesh before this call may refer to the old mesh afterwards.
void SpriteRenderRecord::MakeMeshUnique()
{
    if (m_Mesh->RefCount() == 1)
        return;
    SharedMeshData* copy = NuvroNew<SharedMeshData>(kMemSprites, *m_Mesh, kMemSprites);
    m_Mesh->Release();
    m_Mesh = copy;
}

void SpriteRenderRecord::MarkBuffersDirty()
{
    // Unique first, or the release would take the buffers from other records that share them.
    MakeBuffersUnique();
    ReleaseGpuBuffers();
    uvDirty = 1;
    uploadDirty = 1;
}

// Scales and shifts a position into texels, then divides by the texture size: x 0.5 with scale 100
// and shift 50 on a texture 128 wide gives 100 / 128 = 0.78125. On failure `uv` is left untouched.
bool SpriteRenderRecord::ComputeUV(const Vector2f& position, const Vector2f& pivot, const Rectf& rect, Vector2f& uv) const
{
    const Texture2D* tex = GetTexture();
    if (tex == nullptr)
        return false;
    const float width = static_cast<float>(tex->GetDataWidth());
    const float height = static_cast<float>(tex->GetDataHeight());
    if (width <= 0 || height <= 0)
        return false;
    // 1 mirrors u, 2 mirrors v and 3 mirrors both; 0 leaves them alone and larger values are
    // refused.
    const uint32_t rotation = (settingsRaw & kSpriteSettingsRotationMask) >> kSpriteSettingsRotationShift;
    if (rotation > 3)
        return false;
    float u = (position.x * uvTransform.x + uvTransform.y) / width;
    float v = (position.y * uvTransform.z + uvTransform.w) / height;
    if (rotation == 1 || rotation == 3)
    {
        // Mirrors u between the edges of the texture rectangle. With no rectangle offset, shift
        // 50, a rectangle 100 wide and pivot 0.5, left is 0 and right 0.78125, so u 0.78125
        // becomes 0.
        const float left = (textureRectOffset.x + uvTransform.y - rect.width * pivot.x) / width;
        const float right = left + textureRect.width / width;
        u = (left + right) - u;
    }
    if (rotation == 2 || rotation == 3)
    {
        const float bottom = (textureRectOffset.y + uvTransform.w - rect.height * pivot.y) / height;
        const float top = bottom + textureRect.height / height;
        v = (bottom + top) - v;
    }
    // Applied last, as the mirroring works with edges that are not downscaled.
    uv = Vector2f(u * downscaleMultiplier, v * downscaleMultiplier);
    return true;
}

// Without `force` this runs only for a dirty record whose coordinates are not marked final. With
// `force` it replaces final coordinates too and clears their mark.
void SpriteRenderRecord::GenerateUVs(bool force, const Vector2f& pivot, const Rectf& rect)
{
    if (uvDirty == 0 && !force)
        return;
    // uvDirty stays set, so a later call can do the work once there is a texture.
    if (GetTexture() == nullptr)
        return;
    if ((settingsRaw & kSpriteSettingsFinalUVs) != 0 && !force)
        return;
    settingsRaw &= ~kSpriteSettingsFinalUVs;
    MakeMeshUnique();
    SharedMeshData* mesh = AcquireSharedMesh();
    VertexData& vertices = mesh->m_VertexData;
    const uint32_t count = vertices.GetVertexCount();
    if (count != 0 && (vertices.GetChannelMask() & (1u << kShaderChannelVertex)) != 0)
    {
        if ((vertices.GetChannelMask() & (1u << kShaderChannelTexCoord0)) == 0)
            vertices.Resize(count, 1u << kShaderChannelTexCoord0, 0, vertices.GetStreamsLayout(), DefaultChannelsLayout);
        // Stored channels may have another format or any offset: only float channels of
        // two or more components are read and written, byte-wise.
        StrideIterator positions = vertices.GetChannelIterator(kShaderChannelVertex, kVertexFormatFloat, 2);
        // Taken after the resize above, which may move the data.
        StrideIterator uvs = vertices.GetChannelIterator(kShaderChannelTexCoord0, kVertexFormatFloat, 2);
        for (uint32_t i = 0; positions && uvs && i < count; ++i)
        {
            float position[2];
            std::memcpy(position, positions.As<uint8_t>(i), sizeof(position));
            Vector2f uv;
            // Failure depends on the texture and settings, not on the position, so it comes at the
            // first vertex and nothing has been written yet.
            if (!ComputeUV(Vector2f(position[0], position[1]), pivot, rect, uv))
                break;
            const float out[2] = {uv.x, uv.y};
            std::memcpy(uvs.As<uint8_t>(i), out, sizeof(out));
        }
        mesh->RefreshView();
    }
    mesh->Release();
    uvDirty = 0;
    uploadDirty = 1;
}

void SpriteRenderRecord::UploadBuffers()
{
    if (uploadDirty == 0)
        return;
    // Single and batched draws copy from the mesh's data through its view, refreshed here
    // while this record is the only writer; instanced and deformed draws read the buffers.
    m_Mesh->RefreshView();
    if (HasGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        // Other records may share the buffers and must keep their contents, so this one gets its
        // own before the upload overwrites them.
        MakeBuffersUnique();
        SharedMeshData* mesh = AcquireSharedMesh();
        UploadSpriteMeshBuffers(device, *m_Buffers, *mesh);
        mesh->Release();
    }
    uploadDirty = 0;
}

// Writes straight into m_Mesh, which must already be this record's own; TransferFields sees to
// that before it calls. A count of zero or less removes the skin channels.
void SpriteRenderRecord::SetSourceSkin(const BoneWeights4* records, int count)
{
    constexpr uint32_t kSkin = (1u << kShaderChannelBlendWeights) | (1u << kShaderChannelBlendIndices);
    VertexData& data = m_Mesh->m_VertexData;
    if (count <= 0)
        data.Resize(data.GetVertexCount(), 0, kSkin, data.GetStreamsLayout(), DefaultChannelsLayout);
    else
    {
        // Positions, normals and tangents in stream 0, the other channels (when there are
        // any) in stream 1, the skin in the stream after them.
        const bool others = (data.GetChannelMask() & 0xFF8u) != 0;
        VertexStreamsLayout streams;
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            const int stream = c <= kShaderChannelTangent ? 0 : (c < kShaderChannelBlendWeights ? (others ? 1 : 0) : (others ? 2 : 1));
            // The stream goes in the high four bits and the channel in the low four: channel 3 in
            // stream 1 is 0x13.
            streams.channels[c] = static_cast<uint8_t>((stream << 4) | c);
        }
        // Never shrinks the mesh: four records on six vertices keep six, while six records on four
        // vertices grow it to six.
        const uint32_t vertexCount = std::max(static_cast<uint32_t>(count), data.GetVertexCount());
        data.Resize(vertexCount, kSkin, 0, streams, DefaultChannelsLayout);
        const ChannelInfo& weights = data.GetChannel(kShaderChannelBlendWeights);
        // One copy fills both skin channels, so they must be alone in their stream and laid out as
        // BoneWeights4 is.
        std::memcpy(data.GetData() + data.GetStream(weights.stream).offset + weights.offset, records, static_cast<size_t>(count) * sizeof(BoneWeights4));
    }
    m_Mesh->RefreshView();
    uploadDirty = 1;
}

// The order of the calls is the stored layout. Plain streams are read by position, so moving,
// adding or removing a field changes what every later one reads.
template<typename Fields>
void SpriteRenderRecord::TransferFields(Fields& fields)
{
    fields.Version(kSpriteRenderDataVersion);
    // Other holders of the mesh must not see it change while it is read into.
    if constexpr (Fields::kReading)
        MakeMeshUnique();
    SharedMeshData& body = *m_Mesh;
    fields.Reference("texture", texture, "Texture2D");
    fields.Reference("alphaTexture", alphaTexture, "Texture2D");
    dynamic_array<SubMesh> subMeshes(kMemTempAlloc);
    // Sub-meshes are stored in another type than the mesh uses: copied out here for writing, taken
    // over by AdoptStoredSubMeshes after reading.
    if constexpr (!Fields::kReading)
        CopySubMeshesToStored(body, subMeshes);
    fields.Array("m_SubMeshes", subMeshes, [&](SubMesh& subMesh) {
        fields.Record("data", "SubMesh", &subMesh, [&] {
            fields.Version(kStoredSpriteSubMeshVersion);
            fields.Basic("firstByte", subMesh.firstByte);
            fields.Basic("indexCount", subMesh.indexCount);
            fields.Basic("topology", subMesh.topology);
            fields.Basic("baseVertex", subMesh.baseVertex);
            fields.Basic("firstVertex", subMesh.firstVertex);
            fields.Basic("vertexCount", subMesh.vertexCount);
            fields.Value("localAABB", subMesh.localAABB);
        });
    });
    bool storedSkin = false;
    dynamic_array<BoneWeights4> skin(kMemTempAlloc);
    if constexpr (std::is_same_v<Fields, CheckedReadFields>)
    {
        if (fields.GetTransfer().IsStoredVersion(1))
            ReadStoredSpriteGeometry(fields.GetTransfer(), body, subMeshes);
    }
    TransferBasicArray(fields, "m_IndexBuffer", body.m_IndexBuffer);
    fields.Align();
    TransferSpriteVertexData(fields, body.m_VertexData);
    fields.Array("m_Bindpose", body.m_BindPose, [&](Matrix4x4f& pose) { fields.Value("data", pose); });
    fields.Align();
    if constexpr (std::is_same_v<Fields, CheckedReadFields>)
    {
        CheckedReadTransfer& transfer = fields.GetTransfer();
        if (transfer.IsStoredVersion(2))
        {
            // Set even when the array is absent; SetSourceSkin then gets a count of 0 and removes
            // the skin channels.
            storedSkin = true;
            if (transfer.BeginField("m_SourceSkin", "vector", nullptr, true) != kFieldAbsent)
            {
                TransferArrayCheckedRead_BoneWeights4(transfer, skin);
                transfer.EndField();
            }
        }
    }
    fields.Value("textureRect", textureRect);
    fields.Value("textureRectOffset", textureRectOffset);
    fields.Value("atlasRectOffset", atlasRectOffset);
    fields.Basic("settingsRaw", settingsRaw);
    fields.Value("uvTransform", uvTransform);
    fields.Basic("downscaleMultiplier", downscaleMultiplier);
    if constexpr (Fields::kReading)
    {
        // Stored data is outside input: sub-meshes whose indices lie past the index data
        // leave the sprite without indices rather than let a draw read beyond them.
        if (!StoredSubMeshesFitIndices(subMeshes, body.m_IndexBuffer.size(), body.GetIndexSize()))
        {
            // Six 16-bit indices from byte 0 need 12 bytes, so an index buffer of 10 fails. All
            // sub-meshes go along with the indices, so none is left pointing at missing data.
            ErrorString("A sprite's render data has sub-meshes outside its index data; its indices are dropped");
            body.m_IndexBuffer.clear_dealloc();
            subMeshes.clear();
        }
        AdoptStoredSubMeshes(body, subMeshes);
        if (storedSkin)
            SetSourceSkin(skin.data(), static_cast<int>(skin.size()));
        // A sprite's sub-meshes are triangles already.
        for (SharedMeshSubMesh& subMesh : body.subMeshes)
        {
            subMesh.triangleFirstByte = subMesh.firstByte;
            subMesh.triangleIndexCount = subMesh.indexCount;
        }
        // Last, when vertices, indices and sub-meshes have their final storage.
        body.RefreshView();
    }
}

void SpriteRenderRecord::TransferCheckedRead(CheckedReadTransfer& transfer, const char* name)
{
    CheckedReadFields fields(transfer);
    fields.Record(name, "SpriteRenderData", this, [&] { TransferFields(fields); });
}

void SpriteRenderRecord::TransferTypeTree(TypeTreeTransfer& transfer, const char* name)
{
    TypeTreeFields fields(transfer);
    fields.Record(name, "SpriteRenderData", this, [&] { TransferFields(fields); });
}

// No enclosing record here or in TransferWrite, unlike the two transfers that go by name.
void SpriteRenderRecord::TransferFastRead(StreamReadTransfer& transfer)
{
    StreamReadFields fields(transfer);
    TransferFields(fields);
}

void SpriteRenderRecord::TransferWrite(StreamWriteTransfer& transfer) const
{
    StreamWriteFields fields(transfer);
    // The template takes a non-const record because it also reads; its steps that change the
    // record are compiled only for reading.
    const_cast<SpriteRenderRecord*>(this)->TransferFields(fields);
}
