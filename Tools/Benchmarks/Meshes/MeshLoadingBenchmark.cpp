// Decoding a compressed 65k-vertex mesh and reading a 65k-vertex mesh from its stored
// bytes beside a memcpy of the decoded vertex bytes; combining 100 meshes of 1k vertices
// beside a memcpy of the combined vertex bytes, once unmoved and once rotated and scaled;
// recalculating the normals of 65k vertices beside a plain loop that accumulates the same
// face normals, in one run.
//
// A memcpy moves the result's vertex bytes and nothing else: it reads no packed bits,
// converts and places no values, takes no square roots, writes no indices and takes no
// bounds. Decoding and the unmoved combine are also set beside plain loops doing that same
// work into buffers of the result's layout, their bytes checked once against the engine's;
// the rotated combine has only its memcpy.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "Runtime/Graphics/Mesh/Bindings/MeshScripting.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshCombine.h"
#include "Runtime/Graphics/Mesh/MeshCompression.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Tools/Benchmarks/ObjectModel/BenchmarkObjectModel.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
constexpr uint32_t kGridSide = 256; // 65536 vertices
constexpr uint32_t kSmallSide = 32; // 1024 vertices
constexpr int kCombinedMeshes = 100;

// A grid of side x side vertices with positions, normals and one texture set, two
// triangles per cell.
Mesh* MakeGrid(uint32_t side)
{
    Mesh* mesh = NewObject<Mesh>();
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0);
    mesh->ResizeVertices(side * side, channels, 0, DefaultChannelsLayout, DefaultStreamsLayout);
    const VertexData& data = mesh->GetVertexData();
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x)
        {
            const uint32_t v = y * side + x;
            const float height = std::sin(float(x) * 0.1f) * std::cos(float(y) * 0.1f);
            *data.GetChannelIterator(kShaderChannelVertex).As<Vector3f>(v) = Vector3f(float(x), height, float(y));
            *data.GetChannelIterator(kShaderChannelNormal).As<Vector3f>(v) = Vector3f(0, 1, 0);
            float* uv = data.GetChannelIterator(kShaderChannelTexCoord0).As<float>(v);
            uv[0] = float(x) / float(side);
            uv[1] = float(y) / float(side);
        }
    std::vector<uint32_t> indices;
    for (uint32_t y = 0; y + 1 < side; ++y)
        for (uint32_t x = 0; x + 1 < side; ++x)
        {
            const uint32_t v = y * side + x;
            for (uint32_t i : {v, v + side, v + 1, v + 1, v + side, v + side + 1})
                indices.push_back(i);
        }
    SubMesh subMesh;
    subMesh.indexCount = uint32_t(indices.size());
    subMesh.vertexCount = side * side;
    mesh->SetIndexData(kMeshIndexFormat32, indices.data(), subMesh.indexCount, &subMesh, 1);
    mesh->RecalculateBounds();
    return mesh;
}

struct Fixture
{
    Fixture()
    {
        grid = MakeGrid(kGridSide);
        CompressMesh(compressed, *grid, GetMeshCompressionBits(1));
        WriteObjectToBytes(*grid, stored, 0);
        target = NewObject<Mesh>();
        for (int i = 0; i < kCombinedMeshes; ++i)
        {
            small.push_back(MakeGrid(kSmallSide));
            CombineInstance instance;
            instance.mesh = small.back();
            instances.push_back(instance);
        }
        combined = NewObject<Mesh>();
        CombineMeshes(instances.data(), instances.size(), *combined, true, true);
        // The same meshes each turned about its own tilted axis and scaled by the same
        // factor on every axis, so that positions and normals go through the matrix's
        // products (a scale alike on all axes keeps the normals unnormalised).
        for (int i = 0; i < kCombinedMeshes; ++i)
        {
            CombineInstance instance = instances[size_t(i)];
            const Vector3f axis = Normalize(Vector3f(1.0f, float(i % 7) + 1.0f, float(i % 3) - 1.0f));
            instance.transform.SetTRS(Vector3f(float(i % 10) * 40.0f, 0.0f, float(i / 10) * 40.0f), AxisAngleToQuaternion(axis, 0.05f * float(i + 1)),
                                      Vector3f(1.5f, 1.5f, 1.5f));
            turnedInstances.push_back(instance);
        }
        turnedCombined = NewObject<Mesh>();
        CombineMeshes(turnedInstances.data(), turnedInstances.size(), *turnedCombined, true, true);
        decodedBytes.resize(size_t(grid->GetVertexData().GetDataSize()));
        combinedBytes.resize(size_t(std::max(combined->GetVertexData().GetDataSize(), turnedCombined->GetVertexData().GetDataSize())));
    }
    Mesh* grid = nullptr;
    Mesh* target = nullptr;
    Mesh* combined = nullptr;
    Mesh* turnedCombined = nullptr;
    CompressedMesh compressed;
    dynamic_array<uint8_t> stored{kMemTempAlloc};
    std::vector<Mesh*> small;
    std::vector<CombineInstance> instances;
    std::vector<CombineInstance> turnedInstances;
    std::vector<uint8_t> decodedBytes;
    std::vector<uint8_t> combinedBytes;
};
Fixture* s_Fixture = nullptr;

void BM_Decompress(benchmark::State& state)
{
    for (auto _ : state)
    {
        DecompressMesh(s_Fixture->compressed, *s_Fixture->target);
        benchmark::DoNotOptimize(s_Fixture->target->GetVertexData().GetData());
    }
}

void BM_StreamRead(benchmark::State& state)
{
    for (auto _ : state)
    {
        ReadObjectFromBytes(*s_Fixture->target, s_Fixture->stored, 0);
        benchmark::DoNotOptimize(s_Fixture->target->GetVertexData().GetData());
    }
}

void BM_MemcpyDecoded(benchmark::State& state)
{
    const uint8_t* from = s_Fixture->grid->GetVertexData().GetData();
    for (auto _ : state)
    {
        std::memcpy(s_Fixture->decodedBytes.data(), from, s_Fixture->decodedBytes.size());
        benchmark::DoNotOptimize(s_Fixture->decodedBytes.data());
        benchmark::ClobberMemory();
    }
}

void BM_Combine(benchmark::State& state)
{
    for (auto _ : state)
    {
        CombineMeshes(s_Fixture->instances.data(), s_Fixture->instances.size(), *s_Fixture->target, true, true);
        benchmark::DoNotOptimize(s_Fixture->target->GetVertexData().GetData());
    }
}

// The combined vertex bytes of `combined` moved into a buffer at least their size.
void MemcpyCombined(benchmark::State& state, const Mesh& combined)
{
    const uint8_t* from = combined.GetVertexData().GetData();
    const size_t size = size_t(combined.GetVertexData().GetDataSize());
    for (auto _ : state)
    {
        std::memcpy(s_Fixture->combinedBytes.data(), from, size);
        benchmark::DoNotOptimize(s_Fixture->combinedBytes.data());
        benchmark::ClobberMemory();
    }
}

void BM_MemcpyCombined(benchmark::State& state)
{
    MemcpyCombined(state, *s_Fixture->combined);
}

void BM_CombineTurned(benchmark::State& state)
{
    for (auto _ : state)
    {
        CombineMeshes(s_Fixture->turnedInstances.data(), s_Fixture->turnedInstances.size(), *s_Fixture->target, true, true);
        benchmark::DoNotOptimize(s_Fixture->target->GetVertexData().GetData());
    }
}

void BM_MemcpyCombinedTurned(benchmark::State& state)
{
    MemcpyCombined(state, *s_Fixture->turnedCombined);
}

// Where a channel lies in a vertex buffer: its byte offset and the stride between vertices.
struct ChannelPlace
{
    size_t offset = 0;
    size_t stride = 0;
};

ChannelPlace PlaceOf(const Mesh& mesh, int channel)
{
    const VertexData& data = mesh.GetVertexData();
    const StrideIterator it = data.GetChannelIterator(channel, kVertexFormatFloat, channel == kShaderChannelTexCoord0 ? 2 : 3);
    return {size_t(it.As<uint8_t>(0) - data.GetData()), it.stride};
}

// Item i of a packed vector, its bits read low bit first from the byte holding its first.
inline uint32_t PlainItem(const uint8_t* bytes, size_t byteCount, uint64_t i, uint32_t bits)
{
    const uint64_t bit = i * bits;
    const size_t at = size_t(bit / 8);
    uint64_t word = 0;
    std::memcpy(&word, bytes + at, std::min<size_t>(8, byteCount - at));
    return uint32_t(word >> (bit % 8)) & uint32_t((uint64_t(1) << bits) - 1);
}

struct PlainFloats
{
    explicit PlainFloats(const PackedFloatVector& vector)
        : bytes(vector.m_Data.data()), byteCount(vector.m_Data.size()), bits(vector.m_BitSize),
          step(double(vector.m_Range) / double((uint64_t(1) << vector.m_BitSize) - 1)), start(double(vector.m_Start))
    {
    }
    float operator()(uint64_t i) const { return float(step * double(PlainItem(bytes, byteCount, i, bits)) + start); }
    const uint8_t* bytes;
    size_t byteCount;
    uint32_t bits;
    double step, start;
};

// The benchmark's compressed mesh (positions, normals, one texture set of two, indices)
// decoded vertex by vertex into vertex and index buffers of the decoded mesh's layout.
struct PlainDecoder
{
    PlainDecoder(const CompressedMesh& compressed, const Mesh& decoded)
        : source(compressed), position(PlaceOf(decoded, kShaderChannelVertex)), normal(PlaceOf(decoded, kShaderChannelNormal)),
          uv(PlaceOf(decoded, kShaderChannelTexCoord0)), vertices(size_t(decoded.GetVertexData().GetDataSize())),
          indices(decoded.GetSharedMeshData().m_IndexBuffer.size()), wide(decoded.GetIndexFormat() == kMeshIndexFormat32)
    {
    }
    void Decode()
    {
        const uint32_t count = source.m_Vertices.m_NumItems / 3;
        const PlainFloats positions(source.m_Vertices), uvs(source.m_UV), normals(source.m_Normals);
        const PackedIntVector& signs = source.m_NormalSigns;
        uint8_t* out = vertices.data();
        for (uint32_t v = 0; v < count; ++v)
        {
            float* p = reinterpret_cast<float*>(out + position.offset + v * position.stride);
            for (int c = 0; c < 3; ++c)
                p[c] = positions(3 * uint64_t(v) + c);
            float* t = reinterpret_cast<float*>(out + uv.offset + v * uv.stride);
            t[0] = uvs(2 * uint64_t(v));
            t[1] = uvs(2 * uint64_t(v) + 1);
            float x = normals(2 * uint64_t(v)), y = normals(2 * uint64_t(v) + 1), z = 0.0f;
            const float radicand = 1.0f - x * x - y * y;
            if (radicand >= 0.0f)
                z = std::sqrt(radicand);
            else
            {
                const float length = std::sqrt(x * x + y * y);
                x = x / length;
                y = y / length;
            }
            if (PlainItem(signs.m_Data.data(), signs.m_Data.size(), v, signs.m_BitSize) == 0)
                z = -z;
            float* n = reinterpret_cast<float*>(out + normal.offset + v * normal.stride);
            n[0] = x;
            n[1] = y;
            n[2] = z;
        }
        const PackedIntVector& triangles = source.m_Triangles;
        for (uint32_t i = 0; i < triangles.m_NumItems; ++i)
        {
            const uint32_t index = PlainItem(triangles.m_Data.data(), triangles.m_Data.size(), i, triangles.m_BitSize);
            if (wide)
                reinterpret_cast<uint32_t*>(indices.data())[i] = index;
            else
                reinterpret_cast<uint16_t*>(indices.data())[i] = uint16_t(index);
        }
    }
    const CompressedMesh& source;
    ChannelPlace position, normal, uv;
    std::vector<uint8_t> vertices, indices;
    bool wide = false;
};
PlainDecoder* s_PlainDecoder = nullptr;

void BM_PlainDecompress(benchmark::State& state)
{
    PlainDecoder& decoder = *s_PlainDecoder;
    for (auto _ : state)
    {
        decoder.Decode();
        benchmark::DoNotOptimize(decoder.vertices.data());
        benchmark::DoNotOptimize(decoder.indices.data());
        benchmark::ClobberMemory();
    }
}

// The benchmark's sources (positions, normals, one texture set of two, 32-bit triangle
// lists, matrices that keep lengths) combined instance by instance into buffers of the
// combined mesh's layout: positions and normals placed by the matrix in its order of
// sums, texture coordinates copied, indices moved past the vertices before them, the
// box and the merged sub-mesh's index range taken on the way.
struct PlainCombiner
{
    PlainCombiner(const std::vector<CombineInstance>& sources, const Mesh& combined)
        : instances(sources), position(PlaceOf(combined, kShaderChannelVertex)), normal(PlaceOf(combined, kShaderChannelNormal)),
          uv(PlaceOf(combined, kShaderChannelTexCoord0)), vertices(size_t(combined.GetVertexData().GetDataSize())),
          indices(combined.GetSharedMeshData().m_IndexBuffer.size())
    {
    }
    void Combine()
    {
        uint8_t* out = vertices.data();
        uint32_t* moved = reinterpret_cast<uint32_t*>(indices.data());
        uint32_t at = 0;
        size_t written = 0;
        low = UINT32_MAX;
        high = 0;
        box = MinMaxAABB();
        for (const CombineInstance& instance : instances)
        {
            const Mesh& mesh = *instance.mesh;
            const uint8_t* in = mesh.GetVertexData().GetData();
            const ChannelPlace from = PlaceOf(mesh, kShaderChannelVertex), fromNormal = PlaceOf(mesh, kShaderChannelNormal),
                               fromUV = PlaceOf(mesh, kShaderChannelTexCoord0);
            const Matrix4x4f& m = instance.transform;
            const uint32_t count = mesh.GetVertexCount();
            for (uint32_t v = 0; v < count; ++v)
            {
                const float* p = reinterpret_cast<const float*>(in + from.offset + v * from.stride);
                const float* n = reinterpret_cast<const float*>(in + fromNormal.offset + v * fromNormal.stride);
                float* q = reinterpret_cast<float*>(out + position.offset + (at + v) * position.stride);
                float* r = reinterpret_cast<float*>(out + normal.offset + (at + v) * normal.stride);
                for (int row = 0; row < 3; ++row)
                {
                    q[row] = m.Get(row, 0) * p[0] + m.Get(row, 1) * p[1] + m.Get(row, 2) * p[2] + m.Get(row, 3);
                    r[row] = m.Get(row, 0) * n[0] + m.Get(row, 1) * n[1] + m.Get(row, 2) * n[2];
                }
                box.Encapsulate(Vector3f(q[0], q[1], q[2]));
                std::memcpy(out + uv.offset + (at + v) * uv.stride, in + fromUV.offset + v * fromUV.stride, 2 * sizeof(float));
            }
            const SharedMeshData& body = mesh.GetSharedMeshData();
            const uint32_t* source = reinterpret_cast<const uint32_t*>(body.m_IndexBuffer.data());
            const size_t n = body.m_IndexBuffer.size() / 4;
            for (size_t i = 0; i < n; ++i)
            {
                const uint32_t index = source[i] + at;
                moved[written + i] = index;
                low = std::min(low, index);
                high = std::max(high, index);
            }
            written += n;
            at += count;
        }
    }
    const std::vector<CombineInstance>& instances;
    ChannelPlace position, normal, uv;
    std::vector<uint8_t> vertices, indices;
    uint32_t low = 0, high = 0;
    MinMaxAABB box;
};

void BM_PlainCombine(benchmark::State& state)
{
    PlainCombiner combiner(s_Fixture->instances, *s_Fixture->combined);
    for (auto _ : state)
    {
        combiner.Combine();
        benchmark::DoNotOptimize(combiner.vertices.data());
        benchmark::DoNotOptimize(combiner.indices.data());
        benchmark::DoNotOptimize(combiner.box);
        benchmark::ClobberMemory();
    }
}

// Whether the plain loops give the engine's bytes: checked once, before any timing. The
// decoding rounds after the first keep the index width the stream read left in the
// target (32 bits), and so does the plain decoder.
bool PlainLoopsMatchTheEngine(PlainDecoder*& plainDecoder)
{
    ReadObjectFromBytes(*s_Fixture->target, s_Fixture->stored, 0);
    DecompressMesh(s_Fixture->compressed, *s_Fixture->target);
    const Mesh& decoded = *s_Fixture->target;
    plainDecoder = new PlainDecoder(s_Fixture->compressed, decoded);
    PlainDecoder& decoder = *plainDecoder;
    decoder.Decode();
    bool same = decoder.vertices.size() == size_t(decoded.GetVertexData().GetDataSize()) &&
                std::memcmp(decoder.vertices.data(), decoded.GetVertexData().GetData(), decoder.vertices.size()) == 0 && decoder.wide &&
                std::memcmp(decoder.indices.data(), decoded.GetSharedMeshData().m_IndexBuffer.data(), decoder.indices.size()) == 0;
    const Mesh& combined = *s_Fixture->combined;
    PlainCombiner combiner(s_Fixture->instances, combined);
    combiner.Combine();
    const SharedMeshSubMesh& merged = combined.GetSubMesh(0);
    same = same && combined.GetIndexFormat() == kMeshIndexFormat32 &&
           std::memcmp(combiner.vertices.data(), combined.GetVertexData().GetData(), combiner.vertices.size()) == 0 &&
           std::memcmp(combiner.indices.data(), combined.GetSharedMeshData().m_IndexBuffer.data(), combiner.indices.size()) == 0 &&
           combiner.box.ToAABB() == combined.GetLocalAABB() && merged.firstVertex == combiner.low &&
           merged.vertexCount == combiner.high - combiner.low + 1;
    return same;
}

void BM_RecalculateNormals(benchmark::State& state)
{
    for (auto _ : state)
    {
        MeshScripting::RecalculateNormals(*s_Fixture->grid);
        benchmark::DoNotOptimize(s_Fixture->grid->GetVertexData().GetData());
    }
}

// The same face normals accumulated and normalised in a plain loop over copied arrays.
void BM_PlainNormals(benchmark::State& state)
{
    const uint32_t count = s_Fixture->grid->GetVertexCount();
    std::vector<Vector3f> positions(count), normals(count);
    for (uint32_t v = 0; v < count; ++v)
        positions[v] = *s_Fixture->grid->GetChannel(kShaderChannelVertex, kVertexFormatFloat, 3).As<Vector3f>(v);
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    s_Fixture->grid->ExtractTriangles(triangles);
    for (auto _ : state)
    {
        std::fill(normals.begin(), normals.end(), Vector3f(0, 0, 0));
        for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        {
            const uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
            const Vector3f face = Cross(positions[b] - positions[a], positions[c] - positions[a]);
            normals[a] = normals[a] + face;
            normals[b] = normals[b] + face;
            normals[c] = normals[c] + face;
        }
        for (Vector3f& n : normals)
        {
            const float length = Magnitude(n);
            if (length > 0)
                n = n / length;
        }
        benchmark::DoNotOptimize(normals.data());
    }
}
} // namespace

int main(int argc, char** argv)
{
    BenchmarkObjectModel model(&RegisterMeshClass);
    Fixture fixture;
    s_Fixture = &fixture;
    std::unique_ptr<PlainDecoder> plainDecoder;
    PlainDecoder* checked = nullptr;
    const bool match = PlainLoopsMatchTheEngine(checked);
    plainDecoder.reset(checked);
    s_PlainDecoder = checked;
    if (!match)
    {
        std::fprintf(stderr, "The plain decoding or combining loop does not give the engine's bytes\n");
        return 1;
    }
    RegisterAlternatingRounds({{"Engine/Decompress", &BM_Decompress},
                               {"Engine/StreamRead", &BM_StreamRead},
                               {"Memcpy/Decoded", &BM_MemcpyDecoded},
                               {"Plain/Decompress", &BM_PlainDecompress}});
    RegisterAlternatingRounds({{"Engine/Combine", &BM_Combine}, {"Memcpy/Combined", &BM_MemcpyCombined}, {"Plain/Combine", &BM_PlainCombine}});
    RegisterAlternatingRounds({{"Engine/CombineTurned", &BM_CombineTurned}, {"Memcpy/CombinedTurned", &BM_MemcpyCombinedTurned}});
    RegisterAlternatingRounds({{"Engine/RecalculateNormals", &BM_RecalculateNormals}, {"Plain/Normals", &BM_PlainNormals}});
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("Engine/Decompress", "Memcpy/Decoded");
        reporter.PrintPair("Engine/Decompress", "Plain/Decompress");
        reporter.PrintPair("Engine/StreamRead", "Memcpy/Decoded");
        reporter.PrintPair("Engine/Combine", "Memcpy/Combined");
        reporter.PrintPair("Engine/Combine", "Plain/Combine");
        reporter.PrintPair("Engine/CombineTurned", "Memcpy/CombinedTurned");
        reporter.PrintPair("Engine/RecalculateNormals", "Plain/Normals");
    });
}
