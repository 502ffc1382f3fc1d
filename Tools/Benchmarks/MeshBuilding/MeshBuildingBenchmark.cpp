// The mesh-building package's costs beside plain C++ doing the same work:
//   SharedVertexGroup.FromPositions on 2,704 positions (a 51 x 51 quad plane, four corners
//     per quad, so most positions are shared)   vs the same thousandth-grid keys grouped in
//     a std::unordered_map of int lists
//   VertexRecord.GetHashCode over 100,000 records   vs the same fold written inline
// The package pays for the checked rounding, the script dictionary and the script arrays.
// Each pair runs in alternating rounds and stands for the median of its rounds.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/MeshBuilding/Core/SharedVertexGroup.h"
#include "ScriptApi/MeshBuilding/Geometry/VertexRecord.h"

namespace
{
using Nuvro::MeshBuilding::ArrayRef;
using Nuvro::MeshBuilding::SharedVertexGroup;
using Nuvro::MeshBuilding::VertexRecord;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

constexpr int kQuadsPerSide = 26;  // 26 x 26 quads x 4 corners = 2,704 positions
constexpr int kRecords = 100000;

std::vector<Vector3> PlanePositions()
{
    std::vector<Vector3> positions;
    for (int row = 0; row < kQuadsPerSide; ++row)
        for (int column = 0; column < kQuadsPerSide; ++column)
            for (int corner = 0; corner < 4; ++corner)
                positions.push_back(Vector3{static_cast<float>(column + corner % 2) * 0.1f, 0.0f, static_cast<float>(row + corner / 2) * 0.1f});
    return positions;
}

struct Domain
{
    Domain() { ScriptRuntime::InitializeDomain("Mesh building benchmark"); }
    ~Domain() { ScriptRuntime::Shutdown(); }
};

void BM_PackageFromPositions(benchmark::State& state)
{
    Domain domain;
    std::vector<Vector3> source = PlanePositions();
    ArrayRef<Vector3> positions = ScriptRuntime::NewArray<Vector3>(static_cast<int32_t>(source.size()));
    for (size_t i = 0; i < source.size(); ++i)
        (*positions.Get())[static_cast<int32_t>(i)] = source[i];
    for (auto _ : state)
    {
        auto groups = SharedVertexGroup::FromPositions(positions);
        benchmark::DoNotOptimize(groups.Get());
    }
}

struct GridKey
{
    int32_t x, y, z;
    bool operator==(const GridKey& other) const { return x == other.x && y == other.y && z == other.z; }
};
struct GridKeyHash
{
    size_t operator()(const GridKey& key) const { return static_cast<size_t>(static_cast<uint32_t>(658503 + 841 * key.x + 29 * key.y + key.z)); }
};

void BM_PlainFromPositions(benchmark::State& state)
{
    std::vector<Vector3> positions = PlanePositions();
    for (auto _ : state)
    {
        std::unordered_map<GridKey, std::vector<int32_t>, GridKeyHash> groups;
        for (size_t i = 0; i < positions.size(); ++i)
        {
            GridKey key{static_cast<int32_t>(std::nearbyint(positions[i].x * 1000.0f)), static_cast<int32_t>(std::nearbyint(positions[i].y * 1000.0f)),
                        static_cast<int32_t>(std::nearbyint(positions[i].z * 1000.0f))};
            groups[key].push_back(static_cast<int32_t>(i));
        }
        benchmark::DoNotOptimize(groups.size());
    }
}

void BM_PackageRecordHash(benchmark::State& state)
{
    Domain domain;
    std::vector<Ref<VertexRecord>> records;
    for (int i = 0; i < kRecords; ++i)
    {
        Ref<VertexRecord> record = VertexRecord::New(true);
        record->position = Vector3{static_cast<float>(i) * 0.01f, 1.0f, 2.0f};
        record->uv = NuvroEngine::Vector2{static_cast<float>(i % 100) * 0.01f, 0.5f};
        records.push_back(record);
    }
    for (auto _ : state)
    {
        int32_t sum = 0;
        for (const Ref<VertexRecord>& record : records)
            sum ^= record->GetHashCode();
        benchmark::DoNotOptimize(sum);
    }
}

void BM_PlainRecordHash(benchmark::State& state)
{
    struct Plain
    {
        float position[3];
        float uv[2];
        float normal[3];
    };
    std::vector<Plain> records;
    for (int i = 0; i < kRecords; ++i)
        records.push_back(Plain{{static_cast<float>(i) * 0.01f, 1.0f, 2.0f}, {static_cast<float>(i % 100) * 0.01f, 0.5f}, {0, 0, 0}});
    auto round = [](float c) { return static_cast<uint32_t>(static_cast<int32_t>(std::nearbyint(static_cast<double>(c * 1000.0f)))); };
    for (auto _ : state)
    {
        uint32_t sum = 0;
        for (const Plain& r : records)
        {
            uint32_t p = 658503u + 841u * round(r.position[0]) + 29u * round(r.position[1]) + round(r.position[2]);
            uint32_t u = 22707u + 29u * round(r.uv[0]) + round(r.uv[1]);
            uint32_t n = 658503u + 841u * round(r.normal[0]) + 29u * round(r.normal[1]) + round(r.normal[2]);
            sum ^= 703917u + 899u * p + 31u * u + n;
        }
        benchmark::DoNotOptimize(sum);
    }
}
} // namespace

int main(int argc, char** argv)
{
    RegisterAlternatingRounds({{"BM_PackageFromPositions", &BM_PackageFromPositions}, {"BM_PlainFromPositions", &BM_PlainFromPositions}});
    RegisterAlternatingRounds({{"BM_PackageRecordHash", &BM_PackageRecordHash}, {"BM_PlainRecordHash", &BM_PlainRecordHash}});
    return RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_PackageFromPositions", "BM_PlainFromPositions");
        reporter.PrintPair("BM_PackageRecordHash", "BM_PlainRecordHash");
    });
}
