#include "Runtime/Graphics/Mesh/MeshFuzzSeeds.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/TestSupport/FuzzSeedFolder.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/StoredMeshTestSupport.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Serialization/SerializationFuzzSeeds.h"
#include "Runtime/Serialization/StreamTransfer.h"

namespace
{
void WriteVertexDataSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Runtime/Graphics/Mesh", "VertexDataFuzz");
    const auto bit = [](int channel) { return 1u << channel; };
    const auto withReader = [](uint8_t reader, const StreamWriteTransfer& payload) {
        FuzzSeedBytes bytes = {reader};
        bytes.insert(bytes.end(), payload.GetData().begin(), payload.GetData().end());
        return bytes;
    };
    VertexStreamsLayout twoStreams = DefaultStreamsLayout;
    twoStreams.channels[kShaderChannelTexCoord0] = uint8_t(kShaderChannelTexCoord0 | 0x10);
    const struct { const char* name; uint32_t mask; uint32_t vertices; const VertexStreamsLayout* streams; } layouts[] = {
        {"position-normal-uv", bit(kShaderChannelVertex) | bit(kShaderChannelNormal) | bit(kShaderChannelTexCoord0), 3, &DefaultStreamsLayout},
        {"two-streams", bit(kShaderChannelVertex) | bit(kShaderChannelTexCoord0), 3, &twoStreams},
        {"color-tangent", bit(kShaderChannelVertex) | bit(kShaderChannelColor) | bit(kShaderChannelTangent), 4, &DefaultStreamsLayout},
        {"skin", bit(kShaderChannelVertex) | bit(kShaderChannelBlendWeights) | bit(kShaderChannelBlendIndices), 2, &DefaultStreamsLayout},
        {"empty", 0, 0, &DefaultStreamsLayout},
    };
    for (const auto& layout : layouts)
    {
        VertexData data;
        data.Resize(layout.vertices, layout.mask, 0, *layout.streams, DefaultChannelsLayout);
        for (uint64_t i = 0; i < data.GetDataSize(); ++i)
            data.GetData()[i] = uint8_t(i * 7 + 1);
        StreamWriteTransfer writer;
        data.TransferWrite(writer);
        seeds.Add(std::string("stream-") + layout.name, withReader(0, writer));
        seeds.Add(std::string("checked-") + layout.name, withReader(1, writer));
    }

    // Version 1: two vertices of position, normal and tangent in legacy order, as a
    // seven-entry channel list and as the six-channel mask.
    FuzzSeedBytes vertexBytes;
    for (int i = 0; i < 2 * 40; ++i)
        vertexBytes.push_back(uint8_t(i));
    StreamWriteTransfer list;
    list.Write<uint32_t>(2);
    list.WriteCount(7);
    const uint8_t entries[7][4] = {{0, 0, kVertexFormatFloat, 3}, {0, 12, kVertexFormatFloat, 3}, {}, {}, {}, {}, {0, 24, kVertexFormatFloat, 4}};
    for (const auto& entry : entries)
        for (uint8_t b : entry)
            list.Write<uint8_t>(b);
    list.Align();
    list.TransferTypelessData(int32_t(vertexBytes.size()), vertexBytes.data());
    seeds.Add("legacy-list", withReader(2, list));
    StreamWriteTransfer mask;
    mask.Write<uint32_t>(2);
    mask.Write<uint32_t>(1u | 2u | 32u);
    mask.TransferTypelessData(int32_t(vertexBytes.size()), vertexBytes.data());
    seeds.Add("legacy-mask", withReader(3, mask));
}

// The first byte picks the reader (0 stream, 1 checked, 2 legacy list, 3 legacy mask).
void WriteMeshTransferSeeds(const std::filesystem::path& root)
{
    // The first byte picks the byte order (bit 0: big-endian).
    const FuzzSeedFolder seeds(root, "Runtime/Graphics/Mesh", "MeshTransferFuzz");
    Mesh* mesh = NewObject<Mesh>();
    mesh->SetName("Seed");
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
    mesh->ResizeVertices(4, channels, 0, DefaultChannelsLayout, DefaultStreamsLayout);
    const StrideIterator positions = mesh->GetSharedMeshData().m_VertexData.GetChannelIterator(kShaderChannelVertex);
    const Vector3f corners[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (uint32_t v = 0; v < 4; ++v)
        *positions.As<Vector3f>(v) = corners[v];
    const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    SubMesh subMesh;
    subMesh.indexCount = 6;
    mesh->SetIndexData(kMeshIndexFormat16, indices, 6, &subMesh, 1);
    mesh->RecalculateBounds();
    mesh->GetBindPoses().push_back(Matrix4x4f::identity);
    BlendShapeData& shapes = mesh->GetBlendShapes();
    BlendShapeVertex delta;
    delta.index = 2;
    delta.vertex = Vector3f(0, 0, 1);
    shapes.vertices.push_back(delta);
    MeshBlendShape frame;
    frame.vertexCount = 1;
    shapes.shapes.push_back(frame);
    MeshBlendShapeChannel channel;
    channel.name = "Seed";
    channel.frameCount = 1;
    shapes.channels.push_back(channel);
    shapes.fullWeights.push_back(100.0f);
    for (bool bigEndian : {false, true})
    {
        FuzzSeedBytes seed(1, uint8_t(bigEndian ? 1 : 0));
        const FuzzSeedBytes stream = StoredObjectBytes(*mesh, bigEndian);
        seed.insert(seed.end(), stream.begin(), stream.end());
        seeds.Add(bigEndian ? "quad-big" : "quad-little", seed);
    }
    // An input the target once crashed on: the quad's vertex block (count, 14 channel
    // records) turned into 2^26 vertices of one byte-format channel of dimension 0 with an
    // alternate dimension of 4, which stores no bytes and asked for a gigabyte once widened
    // to floats for a device.
    FuzzSeedBytes flat(1, 0);
    const FuzzSeedBytes little = StoredObjectBytes(*mesh, false);
    const uint8_t vertexBlock[] = {4, 0, 0, 0, kShaderChannelCount, 0, 0, 0};
    const auto at = std::search(little.begin(), little.end(), std::begin(vertexBlock), std::end(vertexBlock));
    if (at != little.end())
    {
        FuzzSeedBytes crafted = little;
        const size_t count = size_t(at - little.begin());
        const uint32_t vertices = 1u << 26;
        std::memcpy(crafted.data() + count, &vertices, sizeof(vertices));
        uint8_t* channels = crafted.data() + count + 8;
        std::memset(channels, 0, kShaderChannelCount * 4);
        channels[kShaderChannelColor * 4 + 2] = kVertexFormatUNorm8;
        channels[kShaderChannelColor * 4 + 3] = 0x40;
        flat.insert(flat.end(), crafted.begin(), crafted.end());
        seeds.Add("zero-dimension-channel", flat);
    }
    // The quad with its vertex bytes in a resource file the target has no way to open.
    {
        std::vector<uint8_t> vertexBytes;
        const dynamic_array<uint8_t> streamed = WriteStreamedMesh(*mesh, "sharedassets0.resS", 16, -1, vertexBytes);
        FuzzSeedBytes seed(1, 0);
        seed.insert(seed.end(), streamed.begin(), streamed.end());
        seeds.Add("streamed", seed);
    }
    // The quad stored compressed, with normals, colours and bone weights, so the packed
    // record's every vector has items.
    mesh->AddChannels((1u << kShaderChannelNormal) | (1u << kShaderChannelColor));
    BoneWeights4 weights[4];
    for (int v = 0; v < 4; ++v)
    {
        weights[v].weight[0] = 0.5f;
        weights[v].weight[1] = 0.3f;
        weights[v].weight[2] = 0.1f;
        weights[v].weight[3] = 0.1f;
        weights[v].boneIndex[3] = v;
    }
    mesh->SetBoneWeightsCore(weights, 4);
    mesh->SetMeshCompression(1);
    for (bool bigEndian : {false, true})
    {
        FuzzSeedBytes seed(1, uint8_t(bigEndian ? 1 : 0));
        const FuzzSeedBytes stream = StoredObjectBytes(*mesh, bigEndian);
        seed.insert(seed.end(), stream.begin(), stream.end());
        seeds.Add(bigEndian ? "compressed-big" : "compressed-little", seed);
    }
    // A compressed mesh of positions, normals and one texture set alone, which decodes whole
    // vertices eight at a time: 141 vertices are a run of sixteen groups, one group more,
    // and five vertices that do not fill a group.
    {
        Mesh* whole = NewObject<Mesh>();
        whole->SetName("Seed");
        constexpr uint32_t kVertices = 141;
        const uint32_t wholeChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0);
        whole->ResizeVertices(kVertices, wholeChannels, 0, DefaultChannelsLayout, DefaultStreamsLayout);
        const VertexData& data = whole->GetSharedMeshData().m_VertexData;
        const StrideIterator places = data.GetChannelIterator(kShaderChannelVertex);
        const StrideIterator directions = data.GetChannelIterator(kShaderChannelNormal);
        const StrideIterator pairs = data.GetChannelIterator(kShaderChannelTexCoord0);
        for (uint32_t v = 0; v < kVertices; ++v)
        {
            // Normals of both z signs, on the unit circle's axes so that they stay exact.
            const float axis = v % 2 == 0 ? 1.0f : -1.0f;
            *places.As<Vector3f>(v) = Vector3f(float(v % 7), float(v % 5), float(v % 3));
            *directions.As<Vector3f>(v) = v % 3 == 0 ? Vector3f(axis, 0, 0) : Vector3f(0, 0, axis);
            *pairs.As<Vector2f>(v) = Vector2f(float(v) / float(kVertices), 1.0f - float(v % 11) / 11.0f);
        }
        std::vector<uint16_t> triangles;
        for (uint32_t v = 0; v + 2 < kVertices; ++v)
            triangles.insert(triangles.end(), {uint16_t(v), uint16_t(v + 1), uint16_t(v + 2)});
        SubMesh triangleList;
        triangleList.indexCount = uint32_t(triangles.size());
        whole->SetIndexData(kMeshIndexFormat16, triangles.data(), uint32_t(triangles.size()), &triangleList, 1);
        whole->RecalculateBounds();
        whole->SetMeshCompression(1);
        FuzzSeedBytes seed(1, 0);
        const FuzzSeedBytes stream = StoredObjectBytes(*whole, false);
        seed.insert(seed.end(), stream.begin(), stream.end());
        seeds.Add("compressed-whole-vertices", seed);
        Object::DestroyPersistentAware(whole);
    }
    // An input the target once failed on: a compressed mesh whose channels hold no
    // vertices, which packed an empty texture set.
    mesh->Clear(true);
    FuzzSeedBytes noVertices(1, 0);
    const FuzzSeedBytes emptyStream = StoredObjectBytes(*mesh, false);
    noVertices.insert(noVertices.end(), emptyStream.begin(), emptyStream.end());
    seeds.Add("compressed-no-vertices", noVertices);
    Object::DestroyPersistentAware(mesh);
}
}  // namespace

void WriteMeshFuzzSeeds(const std::filesystem::path& root)
{
    WriteVertexDataSeeds(root);
    WriteMeshTransferSeeds(root);
}
