#include "Runtime/Graphics/Mesh/MeshCompression.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexDataConversion.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// A packed vector may hold items of 0 bits, which take no bytes: its item count alone
// says nothing about the file's size. The decoded mesh is bounded instead (about 1.4
// million vertices, above any mesh this game draws), so a crafted count of a few bytes
// cannot ask for gigabytes of vertices and bone weights.
constexpr uint32_t kMaxCompressedItems = 1u << 22;
constexpr uint32_t kWeightUnits = 31;

const MeshCompressionBits kCompressionBits[] = {
    {20, 10, 16, 8},
    {16, 8, 10, 6},
    {10, 6, 8, 4},
};

// The channel's vertices as `dimension` floats each, converted from its stored format.
void ReadChannelAsFloats(const VertexData& data, int channel, int dimension, dynamic_array<float>& out)
{
    out.resize_uninitialized(size_t(data.GetVertexCount()) * uint32_t(dimension));
    ReadChannelAs(data, channel, kVertexFormatFloat, dimension, out.data());
}

void ReportUnknownIndexFormat(int32_t format)
{
    ErrorString(FormatString("Unknown mesh index format %i\n", format).c_str());
}

// Per vertex: weights in 31ths while the slot holds the last non-zero weight or one
// before it, at most three, and while the sum is at most 30; then the fourth bone index
// alone when its weight is implied, or the rest of 31 added to the last stored weight.
void CompressBoneWeights(const dynamic_array<BoneWeights4>& records, CompressedMesh& compressed)
{
    dynamic_array<uint32_t> weights(kMemTempAlloc);
    dynamic_array<uint32_t> boneIndices(kMemTempAlloc);
    for (const BoneWeights4& record : records)
    {
        int last = 0;
        for (int slot = 3; slot > 0; --slot)
            if (record.weight[slot] != 0.0f)
            {
                last = slot;
                break;
            }
        uint32_t sum = 0;
        int stored = 0;
        for (int slot = 0; slot <= last && slot < 3 && sum <= kWeightUnits - 1; ++slot)
        {
            const float scaled = std::clamp(record.weight[slot], 0.0f, 1.0f) * float(kWeightUnits);
            const uint32_t value = uint32_t(std::floor(scaled));
            weights.push_back(value);
            boneIndices.push_back(uint32_t(record.boneIndex[slot]));
            sum += value;
            ++stored;
        }
        if (sum > kWeightUnits - 1)
            continue;
        if (last == 3)
            boneIndices.push_back(uint32_t(record.boneIndex[3]));
        else if (stored > 0)
            weights.back() += kWeightUnits - sum;
    }
    PackInts(compressed.m_Weights, weights.data(), uint32_t(weights.size()));
    PackInts(compressed.m_BoneIndices, boneIndices.data(), uint32_t(boneIndices.size()));
}

// The inverse walk: false when the packed values run out before every vertex has its
// record.
bool DecompressBoneWeights(const dynamic_array<uint32_t>& weights, const dynamic_array<uint32_t>& boneIndices, uint32_t vertexCount,
                           dynamic_array<BoneWeights4>& records)
{
    records.resize_initialized(vertexCount, BoneWeights4());
    size_t nextWeight = 0;
    size_t nextBone = 0;
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        BoneWeights4& record = records[v];
        uint32_t sum = 0;
        for (int slot = 0; slot < 4; ++slot)
        {
            if (nextBone == boneIndices.size())
                return false;
            if (slot == 3)
            {
                record.weight[3] = float(double(kWeightUnits - sum) / double(kWeightUnits));
                record.boneIndex[3] = int32_t(boneIndices[nextBone++]);
                break;
            }
            if (nextWeight == weights.size())
                return false;
            const uint32_t value = weights[nextWeight++];
            record.weight[slot] = float(double(value) / double(kWeightUnits));
            record.boneIndex[slot] = int32_t(boneIndices[nextBone++]);
            sum += value;
            if (sum >= kWeightUnits)
                break;
        }
    }
    return true;
}

bool UnpackAllFloats(const PackedFloatVector& vector, dynamic_array<float>& out, uint32_t count)
{
    out.resize_uninitialized(count);
    return count == 0 || UnpackFloats(vector, out.data(), count, count * sizeof(float), 0, 1);
}

bool UnpackAllInts(const PackedIntVector& vector, dynamic_array<uint32_t>& out)
{
    out.resize_uninitialized(vector.m_NumItems);
    return vector.m_NumItems == 0 || UnpackInts(vector, out.data());
}

// z of a unit vector from x and y; a pair too long for one is normalised and gets z 0.
void CompleteUnitVector(float& x, float& y, float& z, bool positive)
{
    const float radicand = 1.0f - x * x - y * y;
    if (radicand >= 0.0f)
        z = std::sqrt(radicand);
    else
    {
        const float length = std::sqrt(x * x + y * y);
        x /= length;
        y /= length;
        z = 0.0f;
    }
    if (!positive)
        z = -z;
}

// What a record decodes to before any of it goes into the mesh: the parts whose values
// are checked or rebuilt. Positions, texture coordinates and the x, y of normals and
// tangents are only checked against their data here and unpack straight into the
// mesh's channels.
struct DecodedMesh
{
    uint32_t vertexCount = 0;
    uint32_t channelMask = 0;
    int uvDimensions[8] = {};
    bool floatColors = false;
    dynamic_array<uint32_t> normalSigns{kMemTempAlloc};
    dynamic_array<uint32_t> tangentSigns{kMemTempAlloc};
    dynamic_array<float> colors{kMemTempAlloc};
    dynamic_array<uint32_t> indices{kMemTempAlloc};
    dynamic_array<BoneWeights4> boneWeights{kMemTempAlloc};
};

bool Decode(const CompressedMesh& compressed, int32_t indexFormat, DecodedMesh& decoded)
{
    if (compressed.m_Vertices.m_NumItems % 3 != 0 || compressed.m_Vertices.m_NumItems > kMaxCompressedItems)
        return false;
    const uint32_t v = compressed.m_Vertices.m_NumItems / 3;
    decoded.vertexCount = v;
    const bool hasNormals = compressed.m_Normals.m_NumItems != 0;
    const bool hasTangents = compressed.m_Tangents.m_NumItems != 0;
    const bool hasColors = compressed.m_FloatColors.m_NumItems != 0;
    const bool hasWeights = compressed.m_Weights.m_NumItems != 0;
    if (hasNormals && (compressed.m_Normals.m_NumItems != 2 * v || compressed.m_NormalSigns.m_NumItems != v))
        return false;
    if (hasTangents && (compressed.m_Tangents.m_NumItems != 2 * v || compressed.m_TangentSigns.m_NumItems != 2 * v))
        return false;
    if (hasColors && compressed.m_FloatColors.m_NumItems != 4 * v)
        return false;
    if (compressed.m_Triangles.m_NumItems > kMaxCompressedItems || compressed.m_Weights.m_NumItems > kMaxCompressedItems ||
        compressed.m_BoneIndices.m_NumItems > kMaxCompressedItems || compressed.m_UV.m_NumItems > kMaxCompressedItems)
        return false;

    uint32_t mask = v > 0 ? ShaderChannelBit(kShaderChannelVertex) : 0;
    uint64_t uvItems = 0;
    if (compressed.m_UVInfo != 0)
    {
        for (int set = 0; set < 8; ++set)
        {
            const uint32_t field = (compressed.m_UVInfo >> (4 * set)) & 0xF;
            if ((field & 4) != 0)
                decoded.uvDimensions[set] = int(field & 3) + 1;
        }
    }
    else if (compressed.m_UV.m_NumItems != 0)
    {
        // Older data names no sets: one of two components, and a second when the items
        // hold exactly two.
        decoded.uvDimensions[0] = 2;
        if (compressed.m_UV.m_NumItems == 4 * uint64_t(v))
            decoded.uvDimensions[1] = 2;
    }
    for (int set = 0; set < 8; ++set)
        if (decoded.uvDimensions[set] != 0)
        {
            mask |= ShaderChannelBit(kShaderChannelTexCoord0 + set);
            uvItems += uint64_t(v) * uint32_t(decoded.uvDimensions[set]);
        }
    if (uvItems > compressed.m_UV.m_NumItems)
        return false;
    if (hasNormals)
        mask |= ShaderChannelBit(kShaderChannelNormal);
    if (hasTangents)
        mask |= ShaderChannelBit(kShaderChannelTangent);
    if (hasColors)
    {
        mask |= ShaderChannelBit(kShaderChannelColor);
        const PackedFloatVector& colors = compressed.m_FloatColors;
        decoded.floatColors = colors.m_Start < 0.0f || colors.m_Start + colors.m_Range > 1.0f;
    }
    if (hasWeights)
        mask |= ShaderChannelBit(kShaderChannelBlendWeights) | ShaderChannelBit(kShaderChannelBlendIndices);
    decoded.channelMask = mask;

    if (!PackedItemsFit(compressed.m_Vertices, 0, 3 * uint64_t(v)) || !PackedItemsFit(compressed.m_UV, 0, uvItems))
        return false;
    if (hasNormals && (!PackedItemsFit(compressed.m_Normals, 0, 2 * uint64_t(v)) || !UnpackAllInts(compressed.m_NormalSigns, decoded.normalSigns)))
        return false;
    if (hasTangents &&
        (!PackedItemsFit(compressed.m_Tangents, 0, 2 * uint64_t(v)) || !UnpackAllInts(compressed.m_TangentSigns, decoded.tangentSigns)))
        return false;
    if (hasColors && !UnpackAllFloats(compressed.m_FloatColors, decoded.colors, 4 * v))
        return false;
    if (!UnpackAllInts(compressed.m_Triangles, decoded.indices))
        return false;
    // Every index names a decoded vertex and fits the index format. The test folds into
    // one flag in a plain loop the compiler vectorises; a running maximum would chain
    // every step on the one before.
    const uint32_t indexLimit = indexFormat == kMeshIndexFormat16 ? std::min<uint32_t>(v, 0x10000u) : v;
    uint32_t outside = 0;
    for (uint32_t index : decoded.indices)
        outside |= uint32_t(index >= indexLimit);
    if (outside != 0)
        return false;
    if (hasWeights)
    {
        dynamic_array<uint32_t> weights(kMemTempAlloc);
        dynamic_array<uint32_t> boneIndices(kMemTempAlloc);
        if (!UnpackAllInts(compressed.m_Weights, weights) || !UnpackAllInts(compressed.m_BoneIndices, boneIndices))
            return false;
        if (!DecompressBoneWeights(weights, boneIndices, v, decoded.boneWeights))
            return false;
    }
    return true;
}
} // namespace

MeshCompressionBits GetMeshCompressionBits(int level)
{
    if (level <= 0)
        return MeshCompressionBits();
    return kCompressionBits[std::min(level, 3) - 1];
}

void CompressMesh(CompressedMesh& compressed, Mesh& mesh, const MeshCompressionBits& bits)
{
    compressed = CompressedMesh();
    const VertexData& data = mesh.GetVertexData();
    const uint32_t v = data.GetVertexCount();
    dynamic_array<float> floats(kMemTempAlloc);

    if (data.HasChannel(kShaderChannelVertex) && v > 0)
    {
        ReadChannelAsFloats(data, kShaderChannelVertex, 3, floats);
        PackFloats(compressed.m_Vertices, floats.data(), 3, 3 * sizeof(float), v, bits.positions, false);
    }

    const SharedMeshData& body = mesh.GetSharedMeshData();
    const int32_t indexFormat = body.m_IndexFormat;
    if (indexFormat == kMeshIndexFormat16 || indexFormat == kMeshIndexFormat32)
    {
        const uint32_t indexSize = indexFormat == kMeshIndexFormat16 ? 2 : 4;
        const uint32_t count = uint32_t(body.m_IndexBuffer.size() / indexSize);
        dynamic_array<uint32_t> indices(kMemTempAlloc);
        indices.resize_uninitialized(count);
        const uint8_t* bytes = body.m_IndexBuffer.data();
        for (uint32_t i = 0; i < count; ++i)
        {
            if (indexSize == 2)
            {
                uint16_t value;
                std::memcpy(&value, bytes + 2 * size_t(i), 2);
                indices[i] = value;
            }
            else
                std::memcpy(&indices[i], bytes + 4 * size_t(i), 4);
        }
        PackInts(compressed.m_Triangles, indices.data(), count);
    }
    else
        ReportUnknownIndexFormat(indexFormat);

    dynamic_array<float> uvs(kMemTempAlloc);
    for (int set = 0; set < 8; ++set)
    {
        const int channel = kShaderChannelTexCoord0 + set;
        const int dimension = data.HasChannel(channel) ? GetChannelDimension(data.GetChannel(channel)) : 0;
        if (dimension == 0)
            continue;
        compressed.m_UVInfo |= (4u | uint32_t(dimension - 1)) << (4 * set);
        ReadChannelAsFloats(data, channel, dimension, floats);
        if (!floats.empty())
            uvs.insert(uvs.end(), floats.begin(), floats.end());
    }
    if (!uvs.empty())
        PackFloats(compressed.m_UV, uvs.data(), uint32_t(uvs.size()), uint32_t(uvs.size() * sizeof(float)), 1, bits.textureCoordinates, true);

    dynamic_array<float> pairs(kMemTempAlloc);
    dynamic_array<uint32_t> signs(kMemTempAlloc);
    if (data.HasChannel(kShaderChannelNormal) && v > 0)
    {
        ReadChannelAsFloats(data, kShaderChannelNormal, 3, floats);
        pairs.resize_uninitialized(2 * size_t(v));
        signs.resize_uninitialized(v);
        for (uint32_t i = 0; i < v; ++i)
        {
            pairs[2 * i] = floats[3 * i];
            pairs[2 * i + 1] = floats[3 * i + 1];
            signs[i] = floats[3 * i + 2] > 0.0f ? 1 : 0;
        }
        PackFloats(compressed.m_Normals, pairs.data(), 2, 2 * sizeof(float), v, bits.normals, false);
        PackInts(compressed.m_NormalSigns, signs.data(), v);
    }
    if (data.HasChannel(kShaderChannelTangent) && v > 0)
    {
        ReadChannelAsFloats(data, kShaderChannelTangent, 4, floats);
        pairs.resize_uninitialized(2 * size_t(v));
        signs.resize_uninitialized(2 * size_t(v));
        for (uint32_t i = 0; i < v; ++i)
        {
            pairs[2 * i] = floats[4 * i];
            pairs[2 * i + 1] = floats[4 * i + 1];
            signs[2 * i] = floats[4 * i + 2] > 0.0f ? 1 : 0;
            signs[2 * i + 1] = floats[4 * i + 3] > 0.0f ? 1 : 0;
        }
        PackFloats(compressed.m_Tangents, pairs.data(), 2, 2 * sizeof(float), v, bits.normals, false);
        PackInts(compressed.m_TangentSigns, signs.data(), 2 * v);
    }
    if (data.HasChannel(kShaderChannelColor) && v > 0)
    {
        ReadChannelAsFloats(data, kShaderChannelColor, 4, floats);
        PackFloats(compressed.m_FloatColors, floats.data(), 4, 4 * sizeof(float), v, bits.colors, false);
    }
    if (mesh.IsSkinned() && v > 0)
        CompressBoneWeights(mesh.GetBoneWeights(), compressed);
}

bool DecompressMesh(const CompressedMesh& compressed, Mesh& mesh)
{
    const int32_t indexFormat = mesh.GetIndexFormat();
    DecodedMesh decoded;
    if (!Decode(compressed, indexFormat, decoded))
    {
        ErrorString("Corrupt compressed mesh");
        return false;
    }
    mesh.UnshareMeshData();
    SharedMeshData& body = mesh.GetSharedMeshData();
    const uint32_t v = decoded.vertexCount;

    if (indexFormat == kMeshIndexFormat16 || indexFormat == kMeshIndexFormat32)
    {
        const uint32_t count = uint32_t(decoded.indices.size());
        body.m_IndexBuffer.resize_uninitialized(size_t(count) * (indexFormat == kMeshIndexFormat16 ? 2 : 4));
        uint8_t* bytes = body.m_IndexBuffer.data();
        const uint32_t* indices = decoded.indices.data();
        if (indexFormat == kMeshIndexFormat16)
            for (uint32_t i = 0; i < count; ++i)
            {
                const uint16_t value = uint16_t(indices[i]);
                std::memcpy(bytes + 2 * size_t(i), &value, 2);
            }
        else if (count != 0)
            std::memcpy(bytes, indices, size_t(count) * 4);
    }
    else
        ReportUnknownIndexFormat(indexFormat);

    VertexChannelsLayout formats = DefaultChannelsLayout;
    for (int set = 0; set < 8; ++set)
        if (decoded.uvDimensions[set] != 0)
            formats.Set(kShaderChannelTexCoord0 + set, kVertexFormatFloat, uint8_t(decoded.uvDimensions[set]));
    if (decoded.floatColors)
        formats.Set(kShaderChannelColor, kVertexFormatFloat, 4);
    else
        formats.Set(kShaderChannelColor, kVertexFormatColor, 4);
    // Laid out anew: channels the mesh had before go, whatever their formats were.
    mesh.ResizeVertices(0, 0, 0, DefaultChannelsLayout, DefaultStreamsLayout);
    mesh.ResizeVertices(v, decoded.channelMask, 0, formats, mesh.GetMeshStreamsLayout(decoded.channelMask));
    const VertexData& data = mesh.GetVertexData();

    // Each vector was checked against its data above, so the unpacks cannot refuse.
    if (const StrideIterator positions = data.GetChannelIterator(kShaderChannelVertex, kVertexFormatFloat, 3))
    {
        const bool unpacked = UnpackFloats(compressed.m_Vertices, positions.As<float>(0), 3, positions.stride, 0, int(v));
        Assert(unpacked);
    }
    uint32_t uvStart = 0;
    for (int set = 0; set < 8; ++set)
    {
        const int dimension = decoded.uvDimensions[set];
        if (dimension == 0)
            continue;
        const StrideIterator uv = data.GetChannelIterator(kShaderChannelTexCoord0 + set, kVertexFormatFloat, dimension);
        if (uv)
        {
            const bool unpacked = UnpackFloats(compressed.m_UV, uv.As<float>(0), uint32_t(dimension), uv.stride, uvStart, int(v));
            Assert(unpacked);
        }
        uvStart += v * uint32_t(dimension);
    }
    if (const StrideIterator normals = data.GetChannelIterator(kShaderChannelNormal, kVertexFormatFloat, 3))
    {
        const bool unpacked = UnpackFloats(compressed.m_Normals, normals.As<float>(0), 2, normals.stride, 0, int(v));
        Assert(unpacked);
        for (uint32_t i = 0; i < v; ++i)
        {
            float* n = normals.As<float>(i);
            CompleteUnitVector(n[0], n[1], n[2], decoded.normalSigns[i] != 0);
        }
    }
    if (const StrideIterator tangents = data.GetChannelIterator(kShaderChannelTangent, kVertexFormatFloat, 4))
    {
        const bool unpacked = UnpackFloats(compressed.m_Tangents, tangents.As<float>(0), 2, tangents.stride, 0, int(v));
        Assert(unpacked);
        for (uint32_t i = 0; i < v; ++i)
        {
            float* t = tangents.As<float>(i);
            CompleteUnitVector(t[0], t[1], t[2], decoded.tangentSigns[2 * size_t(i)] != 0);
            t[3] = decoded.tangentSigns[2 * size_t(i) + 1] != 0 ? 1.0f : -1.0f;
        }
    }
    if (decoded.floatColors)
    {
        if (const StrideIterator colors = data.GetChannelIterator(kShaderChannelColor, kVertexFormatFloat, 4))
            for (uint32_t i = 0; i < v; ++i)
                std::memcpy(colors.As<float>(i), &decoded.colors[4 * size_t(i)], 4 * sizeof(float));
    }
    else if (const StrideIterator colors = data.GetChannelIterator(kShaderChannelColor, kVertexFormatColor, 4))
        for (uint32_t i = 0; i < v; ++i)
            for (int c = 0; c < 4; ++c)
                colors.As<uint8_t>(i)[c] = FloatToUNorm8(decoded.colors[4 * size_t(i) + size_t(c)]);
    if (!decoded.boneWeights.empty())
        mesh.SetBoneWeightsCore(decoded.boneWeights.data(), v);

    body.RefreshView();
    mesh.SetChannelsDirty(data.GetChannelMask(), true);
    return true;
}
