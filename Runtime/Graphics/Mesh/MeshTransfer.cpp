// The mesh's stored form (type version 9) for the five field visitors. Uncompressed
// meshes keep their geometry in "m_IndexBuffer" and "m_VertexData" and write an empty
// "m_CompressedMesh"; compressed ones (a nonzero "m_MeshCompression") write those two
// empty and their geometry packed into "m_CompressedMesh" (MeshCompression.h).

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshCompression.h"

#include <type_traits>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/StreamingInfo.h"
#include "Runtime/SerializedValues/MeshSpriteClothRecords.h"
#include "Runtime/SerializedValues/PackedBitVectorTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
constexpr int kMeshTypeVersion = 9;
constexpr int kSubMeshVersion = 2;

template<typename Fields>
void TransferStoredSubMesh(Fields& fields, SubMesh& subMesh)
{
    fields.Record("data", "SubMesh", &subMesh, [&] {
        fields.Version(kSubMeshVersion);
        fields.Basic("firstByte", subMesh.firstByte);
        fields.Basic("indexCount", subMesh.indexCount);
        fields.Basic("topology", subMesh.topology);
        fields.Basic("baseVertex", subMesh.baseVertex);
        fields.Basic("firstVertex", subMesh.firstVertex);
        fields.Basic("vertexCount", subMesh.vertexCount);
        fields.Value("localAABB", subMesh.localAABB);
    });
}

template<typename Fields>
void TransferBlendShapes(Fields& fields, BlendShapeData& shapes)
{
    fields.Record("m_Shapes", "BlendShapeData", &shapes, [&] {
        fields.Array("vertices", shapes.vertices, [&](BlendShapeVertex& vertex) {
            fields.Record("data", "BlendShapeVertex", &vertex, [&] {
                fields.Value("vertex", vertex.vertex);
                fields.Value("normal", vertex.normal);
                fields.Value("tangent", vertex.tangent);
                fields.Basic("index", vertex.index);
            });
        });
        fields.Align();
        fields.Array("shapes", shapes.shapes, [&](MeshBlendShape& shape) {
            fields.Record("data", "MeshBlendShape", &shape, [&] {
                fields.Basic("firstVertex", shape.firstVertex);
                fields.Basic("vertexCount", shape.vertexCount);
                fields.Basic("hasNormals", shape.hasNormals);
                fields.Basic("hasTangents", shape.hasTangents);
                fields.Align();
            });
        });
        fields.Align();
        fields.Array("channels", shapes.channels, [&](MeshBlendShapeChannel& channel) {
            fields.Record("data", "MeshBlendShapeChannel", &channel, [&] {
                fields.String("name", channel.name);
                fields.Basic("nameHash", channel.nameHash);
                fields.Basic("frameIndex", channel.frameIndex);
                fields.Basic("frameCount", channel.frameCount);
            });
        });
        fields.Align();
        TransferBasicArray(fields, "fullWeights", shapes.fullWeights);
        fields.Align();
    });
}

template<typename Fields>
void TransferCompressedMesh(Fields& fields, CompressedMesh& mesh)
{
    fields.Record("m_CompressedMesh", "CompressedMesh", &mesh, [&] {
        TransferPackedFloatVector(fields, "m_Vertices", mesh.m_Vertices);
        TransferPackedFloatVector(fields, "m_UV", mesh.m_UV);
        TransferPackedFloatVector(fields, "m_Normals", mesh.m_Normals);
        TransferPackedFloatVector(fields, "m_Tangents", mesh.m_Tangents);
        TransferPackedIntVector(fields, "m_Weights", mesh.m_Weights);
        TransferPackedIntVector(fields, "m_NormalSigns", mesh.m_NormalSigns);
        TransferPackedIntVector(fields, "m_TangentSigns", mesh.m_TangentSigns);
        TransferPackedFloatVector(fields, "m_FloatColors", mesh.m_FloatColors);
        TransferPackedIntVector(fields, "m_BoneIndices", mesh.m_BoneIndices);
        TransferPackedIntVector(fields, "m_Triangles", mesh.m_Triangles);
        fields.Basic("m_UVInfo", mesh.m_UVInfo);
    });
}

template<typename Fields>
void TransferVertexData(Fields& fields, VertexData& vertexData)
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

template<typename Fields>
void TransferStreamData(Fields& fields, StreamingInfo& info)
{
    if constexpr (std::is_same_v<Fields, TypeTreeFields>)
        fields.GetTransfer().TransferStreamingInfo("m_StreamData", info);
    else if constexpr (std::is_same_v<Fields, StreamWriteFields>)
        fields.GetTransfer().TransferStreamingInfo(info);
    else if constexpr (std::is_same_v<Fields, StreamReadFields>)
        fields.GetTransfer().TransferStreamingInfo(info);
    else if constexpr (std::is_same_v<Fields, CheckedReadFields>)
        fields.GetTransfer().TransferStreamingInfo("m_StreamData", info);
}

} // namespace

template<typename Fields>
void Mesh::TransferFields(Fields& fields)
{
    fields.Version(kMeshTypeVersion);
    UnshareMeshData();
    SharedMeshData& body = *m_SharedMeshData;

    dynamic_array<SubMesh> subMeshes(kMemTempAlloc);
    if constexpr (!Fields::kReading)
        CopySubMeshesToStored(body, subMeshes);
    fields.Array("m_SubMeshes", subMeshes, [&](SubMesh& subMesh) { TransferStoredSubMesh(fields, subMesh); });
    fields.Align();
    TransferBlendShapes(fields, m_Shapes);
    fields.Array("m_BindPose", body.m_BindPose, [&](Matrix4x4f& pose) { fields.Value("data", pose); });
    fields.Align();
    TransferBasicArray(fields, "m_BoneNameHashes", m_BoneNameHashes);
    fields.Align();
    fields.Basic("m_RootBoneNameHash", m_RootBoneNameHash);
    uint8_t compression = m_MeshCompression;
    fields.Basic("m_MeshCompression", compression);
    fields.Basic("m_IsReadable", m_IsReadable);
    fields.Basic("m_KeepVertices", m_KeepVertices);
    fields.Basic("m_KeepIndices", m_KeepIndices);
    fields.Align();
    fields.Basic("m_IndexFormat", body.m_IndexFormat);
    // A compressed mesh keeps its geometry in the packed record only: its index buffer
    // and vertex data are stored empty (and read into temporaries that are dropped).
    const bool compressedForm = compression != 0;
    dynamic_array<uint8_t> unusedIndices(kMemTempAlloc);
    VertexData unusedVertices;
    TransferBasicArray(fields, "m_IndexBuffer", compressedForm ? unusedIndices : body.m_IndexBuffer);
    fields.Align();
    TransferVertexData(fields, compressedForm ? unusedVertices : body.m_VertexData);
    fields.Align();
    CompressedMesh compressed;
    if constexpr (std::is_same_v<Fields, StreamWriteFields>)
        if (compressedForm)
            CompressMesh(compressed, *this, GetMeshCompressionBits(compression));
    TransferCompressedMesh(fields, compressed);
    fields.Value("m_LocalAABB", m_LocalAABB);
    fields.Basic("m_MeshUsageFlags", m_MeshUsageFlags);
    // Collision meshes baked ahead of time travel as the kit's cooked bytes: read and
    // handed to the physics module, never written.
    dynamic_array<uint8_t> bakedConvex(kMemTempAlloc);
    dynamic_array<uint8_t> bakedTriangles(kMemTempAlloc);
    TransferBasicArray(fields, "m_BakedConvexCollisionMesh", bakedConvex);
    fields.Align();
    TransferBasicArray(fields, "m_BakedTriangleCollisionMesh", bakedTriangles);
    fields.Align();
    fields.Basic("m_MeshMetrics[0]", m_MeshMetrics[0]);
    fields.Basic("m_MeshMetrics[1]", m_MeshMetrics[1]);
    fields.Align();
    StreamingInfo streamData;
    TransferStreamData(fields, streamData);

    if constexpr (Fields::kReading)
    {
        m_MeshCompression = compression;
        body.m_IndexFormat = body.m_IndexFormat == kMeshIndexFormat32 ? kMeshIndexFormat32 : kMeshIndexFormat16;
        if (compressedForm)
            DecompressMesh(compressed, *this);
        // Stored data is outside input: indices a sub-mesh would read past the index data
        // leave the mesh without indices rather than let a draw read beyond them.
        if (!StoredSubMeshesFitIndices(subMeshes, body.m_IndexBuffer.size(), body.GetIndexSize()))
        {
            ErrorString(FormatString("Mesh '%s' has sub-meshes outside its index data; its indices are dropped", GetName()).c_str());
            body.m_IndexBuffer.clear_dealloc();
            subMeshes.clear();
        }
        if (!streamData.path.empty())
            ErrorString(FormatString("Mesh '%s' streams its data from '%s', which this player does not read; it loads without geometry", GetName(),
                                     streamData.path.c_str())
                            .c_str());
        AdoptStoredSubMeshes(body, subMeshes);
        body.RefreshView();
        SetChannelsDirty(body.m_VertexData.GetChannelMask(), true);
        AdoptBakedCollisionMeshes(bakedConvex, bakedTriangles);
    }
}

NUVRO_DEFINE_FIELD_TRANSFERS(Mesh)
