#include "Runtime/2D/Sprite/SpriteRenderRecord.h"

#include <type_traits>

#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

namespace
{
constexpr int kSpriteRenderDataVersion = 3;
constexpr int kStoredSpriteSubMeshVersion = 2;

SharedMeshData* NewSpriteMesh() { return NuvroNew<SharedMeshData>(kMemSprites, kMemSprites); }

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
} // namespace

SpriteRenderRecord::SpriteRenderRecord() : m_Mesh(NewSpriteMesh()) {}

SpriteRenderRecord::~SpriteRenderRecord() { m_Mesh->Release(); }

Texture2D* SpriteRenderRecord::GetTexture() const { return texture.Get(); }

SharedMeshData* SpriteRenderRecord::AcquireSharedMesh()
{
    m_Mesh->AddRef();
    return m_Mesh;
}

SharedMeshData* SpriteRenderRecord::AcquireWritableMesh()
{
    MakeMeshUnique();
    return AcquireSharedMesh();
}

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
    uvDirty = 1;
    uploadDirty = 1;
}

bool SpriteRenderRecord::ComputeUV(const Vector2f& position, const Vector2f& pivot, const Rectf& rect, Vector2f& uv) const
{
    const Texture2D* tex = GetTexture();
    if (tex == nullptr)
        return false;
    const float width = static_cast<float>(tex->GetDataWidth());
    const float height = static_cast<float>(tex->GetDataHeight());
    if (width <= 0 || height <= 0)
        return false;
    const uint32_t rotation = (settingsRaw & kSpriteSettingsRotationMask) >> kSpriteSettingsRotationShift;
    if (rotation > 3)
        return false;
    float u = (position.x * uvTransform.x + uvTransform.y) / width;
    float v = (position.y * uvTransform.z + uvTransform.w) / height;
    if (rotation == 1 || rotation == 3)
    {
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
    uv = Vector2f(u * downscaleMultiplier, v * downscaleMultiplier);
    return true;
}

void SpriteRenderRecord::GenerateUVs(bool force, const Vector2f& pivot, const Rectf& rect)
{
    if (uvDirty == 0 && !force)
        return;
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
        StrideIterator positions = vertices.GetChannelIterator(kShaderChannelVertex);
        StrideIterator uvs = vertices.GetChannelIterator(kShaderChannelTexCoord0);
        for (uint32_t i = 0; i < count; ++i)
        {
            const float* position = positions.As<float>(i);
            Vector2f uv;
            if (!ComputeUV(Vector2f(position[0], position[1]), pivot, rect, uv))
                break;
            float* out = uvs.As<float>(i);
            out[0] = uv.x;
            out[1] = uv.y;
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
    // The device draws sprite meshes from their data (dynamic geometry); what it reads is
    // the mesh's view, refreshed here while this record is the only writer.
    m_Mesh->RefreshView();
    uploadDirty = 0;
}

template<typename Fields>
void SpriteRenderRecord::TransferFields(Fields& fields)
{
    fields.Version(kSpriteRenderDataVersion);
    if constexpr (Fields::kReading)
        MakeMeshUnique();
    SharedMeshData& body = *m_Mesh;
    fields.Reference("texture", texture, "PPtr<Texture2D>");
    fields.Reference("alphaTexture", alphaTexture, "PPtr<Texture2D>");
    dynamic_array<SubMesh> subMeshes(kMemTempAlloc);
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
    TransferBasicArray(fields, "m_IndexBuffer", body.m_IndexBuffer);
    fields.Align();
    TransferSpriteVertexData(fields, body.m_VertexData);
    fields.Array("m_Bindpose", body.m_BindPose, [&](Matrix4x4f& pose) { fields.Value("data", pose); });
    fields.Align();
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
            ErrorString("A sprite's render data has sub-meshes outside its index data; its indices are dropped");
            body.m_IndexBuffer.clear_dealloc();
            subMeshes.clear();
        }
        AdoptStoredSubMeshes(body, subMeshes);
        // A sprite's sub-meshes are triangles already.
        for (SharedMeshSubMesh& subMesh : body.subMeshes)
        {
            subMesh.triangleFirstByte = subMesh.firstByte;
            subMesh.triangleIndexCount = subMesh.indexCount;
        }
        body.RefreshView();
    }
}

void SpriteRenderRecord::TransferCheckedRead(CheckedReadTransfer& transfer, const char* name)
{
    CheckedReadFields fields(transfer);
    fields.Record(name, "SpriteRenderData", this, [&] { TransferFields(fields); });
}

void SpriteRenderRecord::TransferFastRead(StreamReadTransfer& transfer)
{
    StreamReadFields fields(transfer);
    TransferFields(fields);
}

void SpriteRenderRecord::TransferWrite(StreamWriteTransfer& transfer) const
{
    StreamWriteFields fields(transfer);
    const_cast<SpriteRenderRecord*>(this)->TransferFields(fields);
}
