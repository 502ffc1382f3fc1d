// Decoding a compressed 65k-vertex mesh and reading a 65k-vertex mesh from its stored
// bytes beside a memcpy of the decoded vertex bytes; combining 100 meshes of 1k vertices
// beside a memcpy of the combined vertex bytes; recalculating the normals of 65k vertices
// beside a plain loop that accumulates the same face normals, in one run.

#include <cmath>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "Runtime/Graphics/Mesh/Bindings/MeshScripting.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshCombine.h"
#include "Runtime/Graphics/Mesh/MeshCompression.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Tools/Benchmarks/Common/BenchmarkObjectModel.h"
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
        decodedBytes.resize(size_t(grid->GetVertexData().GetDataSize()));
        combinedBytes.resize(size_t(combined->GetVertexData().GetDataSize()));
    }
    Mesh* grid = nullptr;
    Mesh* target = nullptr;
    Mesh* combined = nullptr;
    CompressedMesh compressed;
    dynamic_array<uint8_t> stored{kMemTempAlloc};
    std::vector<Mesh*> small;
    std::vector<CombineInstance> instances;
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

void BM_MemcpyCombined(benchmark::State& state)
{
    const uint8_t* from = s_Fixture->combined->GetVertexData().GetData();
    for (auto _ : state)
    {
        std::memcpy(s_Fixture->combinedBytes.data(), from, s_Fixture->combinedBytes.size());
        benchmark::DoNotOptimize(s_Fixture->combinedBytes.data());
        benchmark::ClobberMemory();
    }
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
    RegisterAlternatingRounds({{"Engine/Decompress", &BM_Decompress}, {"Engine/StreamRead", &BM_StreamRead}, {"Memcpy/Decoded", &BM_MemcpyDecoded}});
    RegisterAlternatingRounds({{"Engine/Combine", &BM_Combine}, {"Memcpy/Combined", &BM_MemcpyCombined}});
    RegisterAlternatingRounds({{"Engine/RecalculateNormals", &BM_RecalculateNormals}, {"Plain/Normals", &BM_PlainNormals}});
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("Engine/Decompress", "Memcpy/Decoded");
        reporter.PrintPair("Engine/StreamRead", "Memcpy/Decoded");
        reporter.PrintPair("Engine/Combine", "Memcpy/Combined");
        reporter.PrintPair("Engine/RecalculateNormals", "Plain/Normals");
    });
}
