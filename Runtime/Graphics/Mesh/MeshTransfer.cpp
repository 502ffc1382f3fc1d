// The mesh's stored form (type version 9) for the five field visitors. Uncompressed
// meshes keep their geometry in "m_IndexBuffer" and "m_VertexData" and write an empty
// "m_CompressedMesh"; compressed ones (a nonzero "m_MeshCompression") write those two
// empty and their geometry packed into "m_CompressedMesh" (MeshCompression.h).

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshCompression.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/StreamingInfo.h"
#include "Runtime/SerializedValues/MeshSpriteClothRecords.h"
#include "Runtime/SerializedValues/PackedBitVectorTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// Raising the number affects the version tests in TransferFields: stored versions up to 8 take the
// old bone weight path and those up to 5 also the per-channel arrays, while the current form takes
// neither.
constexpr int kMeshTypeVersion = 9;
constexpr int kSubMeshVersion = 2;

// Runs once per element of "m_SubMeshes", whose elements carry the field name "data". The record
// has a version of its own, separate from the mesh's, so a change to these fields can be told
// apart without touching kMeshTypeVersion.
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
    // The data is stored as flat lists rather than nested ones: a shape holds firstVertex and
    // vertexCount instead of its own vertices, and a channel holds frameIndex and frameCount
    // instead of its own shapes. The lists therefore belong together, and one replaced without the
    // others would leave those numbers pointing at the wrong entries.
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

// Uncompressed meshes pass through here too, with a default-constructed record, so that the
// sequence of stored fields stays the same in both forms. Packed floats and packed integers go
// through different helpers; signs, weights, bone indices and triangles are integers.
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

// A mesh's own vertex data may be a layout without bytes: they then lie in the file its
// "m_StreamData" names, which is read after it.
template<typename Fields>
void TransferVertexData(Fields& fields, VertexData& vertexData, bool mayStreamData)
{
    // Each visitor type has its own entry point, chosen at compile time, and a visitor not listed
    // passes over the vertex data without doing anything. The plain stream calls get no field
    // name, so they depend on being made at the right place in the sequence. The mayStreamData
    // flag matters to the two readers alone.
    if constexpr (std::is_same_v<Fields, TypeTreeFields>)
        vertexData.TransferTypeTree(fields.GetTransfer(), "m_VertexData");
    else if constexpr (std::is_same_v<Fields, StreamWriteFields>)
        vertexData.TransferWrite(fields.GetTransfer());
    else if constexpr (std::is_same_v<Fields, StreamReadFields>)
        vertexData.TransferRead(fields.GetTransfer(), mayStreamData);
    else if constexpr (std::is_same_v<Fields, CheckedReadFields>)
        vertexData.TransferCheckedRead(fields.GetTransfer(), "m_VertexData", mayStreamData);
}

template<typename Fields>
void TransferStreamData(Fields& fields, StreamingInfo& info)
{
    // The same choice by visitor type as in TransferVertexData: the type tree and the checked
    // reader need the field name, the plain stream reader and writer go by position, and other
    // visitors skip the field.
    if constexpr (std::is_same_v<Fields, TypeTreeFields>)
        fields.GetTransfer().TransferStreamingInfo("m_StreamData", info);
    else if constexpr (std::is_same_v<Fields, StreamWriteFields>)
        fields.GetTransfer().TransferStreamingInfo(info);
    else if constexpr (std::is_same_v<Fields, StreamReadFields>)
        fields.GetTransfer().TransferStreamingInfo(info);
    else if constexpr (std::is_same_v<Fields, CheckedReadFields>)
        fields.GetTransfer().TransferStreamingInfo("m_StreamData", info);
}

// A byte array ("vector" of "UInt8"): the fast reader takes the bytes in one copy
// rather than one element at a time.
template<typename Fields>
void TransferByteArray(Fields& fields, const char* name, dynamic_array<uint8_t>& bytes)
{
    if constexpr (std::is_same_v<Fields, StreamReadFields>)
    {
        // After a failed read the array is emptied, so callers see no bytes instead of a partly
        // filled array. For the index buffer this means that sub-meshes which still claim indices
        // are caught by the range check at the end of TransferFields.
        if (!fields.GetTransfer().ReadTypeless(bytes))
            bytes.clear();
    }
    else
        TransferBasicArray(fields, name, bytes);
}

// Vertex arrays of layouts up to version 5, one per channel, before the vertex block.
struct LegacyVertexArrays
{
    // The element types matter beyond reading: CopyLegacyChannel copies sizeof(T) bytes per
    // vertex, so each type here has to match the format and dimension named for its channel in
    // AdoptLegacyVertexArrays.
    dynamic_array<Vector3f> vertices{kMemTempAlloc};
    dynamic_array<Vector2f> uv{kMemTempAlloc};
    dynamic_array<Vector2f> uv1{kMemTempAlloc};
    dynamic_array<Vector4f> tangents{kMemTempAlloc};
    dynamic_array<Vector3f> normals{kMemTempAlloc};
    dynamic_array<ColorRGBA32> colors{kMemTempAlloc};
};

// Takes the checked reader itself instead of a template parameter, since old layouts are read
// through that visitor alone. Elements are read one value at a time, unlike the raw bytes of the
// vertex block, which is why TransferFields runs no SwapEndianness after this path.
void TransferLegacyVertexArrays(CheckedReadFields& fields, LegacyVertexArrays& arrays)
{
    fields.Array("m_Vertices", arrays.vertices, [&](Vector3f& value) { fields.Value("data", value); });
    fields.Array("m_UV", arrays.uv, [&](Vector2f& value) { fields.Value("data", value); });
    fields.Array("m_UV1", arrays.uv1, [&](Vector2f& value) { fields.Value("data", value); });
    fields.Array("m_Tangents", arrays.tangents, [&](Vector4f& value) { fields.Value("data", value); });
    fields.Array("m_Normals", arrays.normals, [&](Vector3f& value) { fields.Value("data", value); });
    fields.Array("m_Colors", arrays.colors, [&](ColorRGBA32& value) { fields.Value("data", value); });
}

// Reads one record of four weights and four bone indices per vertex. The brackets are part of the
// stored field names, so each element is a separate field and not an entry of a stored array.
void TransferLegacySkin(CheckedReadFields& fields, dynamic_array<BoneWeights4>& skin)
{
    fields.Array("m_Skin", skin, [&](BoneWeights4& record) {
        fields.Record("data", "BoneWeights4", &record, [&] {
            fields.Basic("weight[0]", record.weight[0]);
            fields.Basic("weight[1]", record.weight[1]);
            fields.Basic("weight[2]", record.weight[2]);
            fields.Basic("weight[3]", record.weight[3]);
            fields.Basic("boneIndex[0]", record.boneIndex[0]);
            fields.Basic("boneIndex[1]", record.boneIndex[1]);
            fields.Basic("boneIndex[2]", record.boneIndex[2]);
            fields.Basic("boneIndex[3]", record.boneIndex[3]);
        });
    });
}

template<typename T>
void CopyLegacyChannel(const VertexData& data, int channel, uint8_t format, int dimension, const dynamic_array<T>& values)
{
    // The channel is requested with the exact format and dimension of T, because the loop below
    // copies raw bytes without converting them. If the mesh has no such channel to offer, the
    // iterator tests false and the values are skipped.
    const StrideIterator it = data.GetChannelIterator(channel, format, dimension);
    if (!it)
        return;
    // Arrays of unequal length are cut to the shorter side. With 24 vertices and 30 stored UVs the
    // first 24 are copied; with 20 UVs the last four vertices are not written here.
    const uint32_t count = std::min<uint32_t>(data.GetVertexCount(), uint32_t(values.size()));
    for (uint32_t v = 0; v < count; ++v)
        std::memcpy(it.As<uint8_t>(v), &values[v], sizeof(T));
}
} // namespace

// The channels of the legacy arrays, each dropped when its array is empty, laid out with
// the default formats when the vertex count or the set differ from the mesh's.
void Mesh::AdoptLegacyVertexArrays(const void* storedArrays)
{
    // LegacyVertexArrays is local to this source file, so the member function takes an untyped
    // pointer. The caller must pass the address of a LegacyVertexArrays, since nothing checks the
    // cast.
    const LegacyVertexArrays& arrays = *static_cast<const LegacyVertexArrays*>(storedArrays);
    uint32_t channels = 0;
    const auto add = [&](bool present, int channel) {
        if (present)
            channels |= ShaderChannelBit(channel);
    };
    // Builds the channel mask from the arrays that hold something. A mesh stored with 24
    // positions, 24 normals and 24 first UVs, and the other arrays empty, gets three bits set.
    add(!arrays.vertices.empty(), kShaderChannelVertex);
    add(!arrays.normals.empty(), kShaderChannelNormal);
    add(!arrays.tangents.empty(), kShaderChannelTangent);
    add(!arrays.uv.empty(), kShaderChannelTexCoord0);
    add(!arrays.uv1.empty(), kShaderChannelTexCoord1);
    add(!arrays.colors.empty(), kShaderChannelColor);
    // The positions alone decide the vertex count; the other arrays are fitted to it when they are
    // copied.
    const uint32_t vertexCount = uint32_t(arrays.vertices.size());
    if (vertexCount != GetVertexCount() || channels != GetAvailableChannels())
    {
        // Going through zero vertices and no channels first drops the old contents, so the second
        // call lays out the new set from scratch. When count and channels already match, both
        // calls are skipped and the copies below write into the present layout.
        ResizeVertices(0, 0, 0, DefaultChannelsLayout, DefaultStreamsLayout);
        ResizeVertices(vertexCount, channels, 0, DefaultChannelsLayout, DefaultStreamsLayout);
    }
    const VertexData& data = GetVertexData();
    // Format and dimension must describe the array's element type byte for byte: three floats for
    // a Vector3f are 12 bytes, two for a Vector2f are 8. Colors are the exception to the float
    // format, being copied as packed ColorRGBA32 values.
    CopyLegacyChannel(data, kShaderChannelVertex, kVertexFormatFloat, 3, arrays.vertices);
    CopyLegacyChannel(data, kShaderChannelNormal, kVertexFormatFloat, 3, arrays.normals);
    CopyLegacyChannel(data, kShaderChannelTangent, kVertexFormatFloat, 4, arrays.tangents);
    CopyLegacyChannel(data, kShaderChannelTexCoord0, kVertexFormatFloat, 2, arrays.uv);
    CopyLegacyChannel(data, kShaderChannelTexCoord1, kVertexFormatFloat, 2, arrays.uv1);
    CopyLegacyChannel(data, kShaderChannelColor, kVertexFormatColor, 4, arrays.colors);
}

// One body serves reading, writing and the type tree, so the order of calls here is the stored
// order. The fast reader takes several fields without a name, and a call added, dropped or moved,
// Align included, makes it read everything after that from the wrong place.
template<typename Fields>
void Mesh::TransferFields(Fields& fields)
{
    fields.Version(kMeshTypeVersion);
    // Unsharing comes before the reference is taken, because it may put a different object behind
    // m_SharedMeshData. The fields below are read straight into body, which must not be one that
    // other meshes still use.
    UnshareMeshData();
    SharedMeshData& body = *m_SharedMeshData;

    // Sub-meshes pass through a temporary in their stored form. Visitors that do not read fill it
    // from body first; readers start with it empty and hand it to body at the end, after its
    // ranges have been checked against the index data.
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
    // Worked on as a copy, so that a read leaves m_MeshCompression at its old value until the
    // fields are through. The value has to be known here, since it decides where the index and
    // vertex bytes below go.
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
    TransferByteArray(fields, "m_IndexBuffer", compressedForm ? unusedIndices : body.m_IndexBuffer);
    fields.Align();
    // A big-endian file holds its indices and vertex components in that order inside the
    // byte arrays, which the reader takes as they are; only the checked reader meets such
    // files, and it turns them around.
    bool swapBytes = false;
    // Stays false for compressed meshes, whose index and vertex bytes went into the temporaries,
    // so that neither swap below touches body.
    if constexpr (Fields::kChecked)
        swapBytes = !compressedForm && fields.GetTransfer().ConvertEndianess();
    if (swapBytes)
        SwapIndexEndianness();
    // Layouts up to version 8 stored the bone weights beside the vertices, and those up
    // to version 5 one array per channel instead of the vertex block.
    dynamic_array<BoneWeights4> legacySkin(kMemTempAlloc);
    bool legacyArrays = false;
    if constexpr (Fields::kChecked)
    {
        // A version 7 file has the separate weights but already the vertex block, a version 4 file
        // has the weights and the channel arrays, and a version 9 file has neither. The
        // compile-time test is required, as the legacy functions accept no other visitor.
        if (fields.GetTransfer().IsStoredVersionAtMost(8))
            TransferLegacySkin(fields, legacySkin);
        legacyArrays = fields.GetTransfer().IsStoredVersionAtMost(5);
        if (legacyArrays)
        {
            LegacyVertexArrays arrays;
            TransferLegacyVertexArrays(fields, arrays);
            // The arrays are read even for a compressed mesh, but are then dropped, since its
            // vertices come from the packed record.
            if (!compressedForm)
                AdoptLegacyVertexArrays(&arrays);
        }
    }
    if (!legacyArrays)
    {
        // Streaming is allowed only for the mesh's own vertex data; the temporary that stands in
        // for a compressed mesh has to carry its bytes itself.
        TransferVertexData(fields, compressedForm ? unusedVertices : body.m_VertexData, !compressedForm);
        if (swapBytes)
            body.m_VertexData.SwapEndianness();
    }
    fields.Align();
    if constexpr (Fields::kChecked)
    {
        // Old weights wait until the vertices are in place, because their number must equal the
        // vertex count. With 100 vertices, 100 records are applied, 90 are dropped with an error
        // while the read goes on, and none at all is accepted silently.
        if (!compressedForm && legacySkin.size() == GetVertexCount() && !legacySkin.empty())
            SetBoneWeightsCore(legacySkin.data(), uint32_t(legacySkin.size()));
        else if (!compressedForm && !legacySkin.empty())
            ErrorString("Serialized bone weights have unexpected size");
    }
    CompressedMesh compressed;
    // Packing is done for the stream writer alone. The type tree gets by with the empty record,
    // and readers fill the record from the file and unpack it further down.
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
    TransferByteArray(fields, "m_BakedConvexCollisionMesh", bakedConvex);
    fields.Align();
    TransferByteArray(fields, "m_BakedTriangleCollisionMesh", bakedTriangles);
    fields.Align();
    fields.Basic("m_MeshMetrics[0]", m_MeshMetrics[0]);
    fields.Basic("m_MeshMetrics[1]", m_MeshMetrics[1]);
    fields.Align();
    // A copy again, so that reading does not overwrite m_StreamData directly; the new value goes
    // in through AdoptStoredStreamData.
    StreamingInfo streamData = m_StreamData;
    TransferStreamData(fields, streamData);

    if constexpr (Fields::kReading)
    {
        m_MeshCompression = compression;
        // Any stored value other than kMeshIndexFormat32 becomes the 16-bit format, before the
        // unpacking and the index check below run.
        body.m_IndexFormat = body.m_IndexFormat == kMeshIndexFormat32 ? kMeshIndexFormat32 : kMeshIndexFormat16;
        // Unpacking has to precede the check on the sub-meshes, which measures body.m_IndexBuffer:
        // for a compressed mesh the stored indices went into a temporary, and its real ones arrive
        // here.
        if (compressedForm)
            DecompressMesh(compressed, *this);
        // Stored data is outside input: indices a sub-mesh would read past the index data
        // leave the mesh without indices rather than let a draw read beyond them.
        if (!StoredSubMeshesFitIndices(subMeshes, body.m_IndexBuffer.size(), body.GetIndexSize()))
        {
            // With 2-byte indices, a sub-mesh with firstByte 600 and indexCount 300 reads up to
            // byte 1200, so 1000 bytes of index data are too few. One bad sub-mesh drops the whole
            // list, as the others would refer to the emptied buffer too. The vertices are kept.
            ErrorString(FormatString("Mesh '%s' has sub-meshes outside its index data; its indices are dropped", GetName()).c_str());
            body.m_IndexBuffer.clear_dealloc();
            subMeshes.clear();
        }
        // A compressed mesh gets an empty StreamingInfo whatever the file held, because its
        // geometry was unpacked from the record and nothing is left to stream.
        AdoptStoredStreamData(compressedForm ? StreamingInfo() : streamData);
        AdoptStoredSubMeshes(body, subMeshes);
        // Comes after the geometry, stream data and sub-meshes have been put in place, so that the
        // view reflects the new contents of body and not those from before the read.
        body.RefreshView();
        SetChannelsDirty(body.m_VertexData.GetChannelMask(), true);
        AdoptBakedCollisionMeshes(bakedConvex, bakedTriangles);
    }
}

// The body of TransferFields is visible in this source file alone, so the code that instantiates
// it for the visitors has to stay here, below the definition.
NUVRO_DEFINE_FIELD_TRANSFERS(Mesh)
