// Vertex welding of one million vertices (random positions, each given four times, in a
// shuffled order) beside a weld through std::unordered_map; resource-ID table reads beside loads from a
// plain array; timer-tick conversion beside a bare multiply.

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <random>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/Misc/TimerConversion.h"
#include "Runtime/Misc/WeldVertices.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
// 1048576, a multiple of four, so adding four copies at a time ends exactly at this count, with
// 262144 positions drawn.
constexpr size_t kVertexCount = 1 << 20;
constexpr size_t kTableReads = 4096;

// Positions as a mesh's triangles share them: every position four times, shuffled.
const std::vector<Vector3f>& GridVertices()
{
    // Made once from a fixed seed, so both welds get the same vertices in the same order and the
    // making is not timed.
    static const std::vector<Vector3f> vertices = [] {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
        std::vector<Vector3f> result;
        result.reserve(kVertexCount);
        while (result.size() < kVertexCount)
        {
            const Vector3f position{coordinate(random), coordinate(random), coordinate(random)};
            for (int copy = 0; copy < 4; ++copy)
                result.push_back(position);
        }
        std::shuffle(result.begin(), result.end(), random);
        return result;
    }();
    return vertices;
}

// Compares the bits of the three floats, not their values: 0.0 and -0.0 are different keys, while
// two NaNs with the same bits are equal.
struct PositionKey
{
    uint32_t x, y, z;
    bool operator==(const PositionKey& other) const { return x == other.x && y == other.y && z == other.z; }
};
struct PositionKeyHash
{
    size_t operator()(const PositionKey& key) const
    {
        // x fills the upper 32 bits and y the lower, so x = 1, y = 2 gives 0x100000002 before the
        // multiply. Both products wrap modulo 2^64, and the shift on the next line folds high bits
        // into the low ones.
        uint64_t h = (uint64_t(key.x) << 32 | key.y) * 0x9E3779B97F4A7C15ull ^ uint64_t(key.z) * 0xC2B2AE3D27D4EB4Full;
        return static_cast<size_t>(h ^ (h >> 29));
    }
};

void BM_WeldVertices(benchmark::State& state)
{
    const std::vector<Vector3f>& source = GridVertices();
    dynamic_array<Vector3f> positions(kMemDefault);
    dynamic_array<uint32_t> indices(kMemDefault);
    dynamic_array<int32_t> remap(kMemDefault);
    for (auto _ : state)
    {
        // The weld works on these arrays in place, so each pass starts from a new copy and from
        // indices that count 0, 1, 2 and so on, filled with the clock stopped.
        state.PauseTiming();
        positions.assign(source.begin(), source.end());
        indices.resize_uninitialized(source.size());
        for (size_t i = 0; i < source.size(); ++i)
            indices[i] = static_cast<uint32_t>(i);
        state.ResumeTiming();
        benchmark::DoNotOptimize(WeldVertexPositions(positions, indices, remap));
    }
}
BENCHMARK(BM_WeldVertices)->Unit(benchmark::kMillisecond);

void BM_StdUnorderedMapWeld(benchmark::State& state)
{
    const std::vector<Vector3f>& source = GridVertices();
    std::vector<Vector3f> positions;
    std::vector<uint32_t> indices;
    std::vector<int32_t> remap;
    for (auto _ : state)
    {
        state.PauseTiming();
        positions.assign(source.begin(), source.end());
        indices.resize(source.size());
        for (size_t i = 0; i < source.size(); ++i)
            indices[i] = static_cast<uint32_t>(i);
        state.ResumeTiming();
        // Made inside the timed part, so its allocation and its destruction at the end of the pass
        // both count. Reserving for every vertex avoids rehashing, though only about a quarter of
        // them become entries.
        std::unordered_map<PositionKey, int32_t, PositionKeyHash> seen;
        seen.reserve(positions.size());
        remap.resize(positions.size());
        int32_t output = 0;
        for (size_t i = 0; i < positions.size(); ++i)
        {
            PositionKey key;
            std::memcpy(&key, &positions[i], sizeof(key));
            // emplace leaves an existing entry alone and returns it, so a duplicate gets the
            // number of its first occurrence. Positions A, B, A give remap 0, 1, 0 and leave A, B.
            // The compaction can share the array because output never passes i, so no unread
            // position is overwritten.
            auto inserted = seen.emplace(key, output);
            if (inserted.second)
                positions[output++] = positions[i];
            remap[i] = inserted.first->second;
        }
        // remap is indexed by old vertex number, so the indices are rewritten through it after the
        // duplicates are cut off.
        positions.resize(output);
        for (uint32_t& index : indices)
            index = static_cast<uint32_t>(remap[index]);
        benchmark::DoNotOptimize(positions.data());
    }
}
BENCHMARK(BM_StdUnorderedMapWeld)->Unit(benchmark::kMillisecond);

std::vector<uint32_t> ReadOrder()
{
    std::vector<uint32_t> ids(kTableReads);
    std::mt19937 random(11);
    // The IDs run from kFirstTextureID to kFirstTextureID + 8191, the range both tables fill. The
    // fixed seed gives both benchmarks the same order.
    for (uint32_t& id : ids)
        id = kFirstTextureID + random() % 8192;
    return ids;
}

void BM_GetNativeResource(benchmark::State& state)
{
    // Only the addresses of these elements matter; they serve as distinct pointers to store and
    // are never read through.
    static int records[8192 + kFirstTextureID];
    for (uint32_t id = kFirstTextureID; id < 8192 + kFirstTextureID; ++id)
        UpdateNativeResource(id, &records[id]);
    const std::vector<uint32_t> ids = ReadOrder();
    for (auto _ : state)
    {
        // Summing the pointers makes every lookup's result count, so none of them can be dropped.
        uintptr_t sum = 0;
        for (uint32_t id : ids)
            sum += reinterpret_cast<uintptr_t>(GetNativeResource(id));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kTableReads);
    // The table is shared state, so it is released after the timing; each call of this function
    // fills it again first.
    ReleaseNativeResourceTable();
}
BENCHMARK(BM_GetNativeResource);

void BM_PlainArrayLoad(benchmark::State& state)
{
    static int records[8192 + kFirstTextureID];
    // Entries below kFirstTextureID stay null and are not read, which lets an ID index the array
    // without subtracting an offset.
    std::vector<void*> table(8192 + kFirstTextureID);
    for (uint32_t id = kFirstTextureID; id < table.size(); ++id)
        table[id] = &records[id];
    const std::vector<uint32_t> ids = ReadOrder();
    for (auto _ : state)
    {
        uintptr_t sum = 0;
        for (uint32_t id : ids)
            sum += reinterpret_cast<uintptr_t>(table[id]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kTableReads);
}
BENCHMARK(BM_PlainArrayLoad);

void BM_TicksToSeconds(benchmark::State& state)
{
    // The same 125 to 3 ratio that the bare multiply uses for its factor.
    SetTimerConversion(125, 3);
    uint64_t ticks = 1;
    for (auto _ : state)
    {
        double sum = 0.0;
        for (int i = 0; i < 1024; ++i)
            sum += TicksToSeconds(ticks + static_cast<uint64_t>(i));
        benchmark::DoNotOptimize(sum);
        // Moving the start on by one gives each pass new inputs, so the sum cannot be worked out
        // once and reused.
        ++ticks;
    }
    // The conversion is shared by the whole program, so the ratio set above is replaced before
    // other code runs.
    InitializeTimerConversion();
}
BENCHMARK(BM_TicksToSeconds);

void BM_BareMultiply(benchmark::State& state)
{
    // Reading through a volatile hides the value, about 4.17e-8, from the compiler. The copy in
    // factor means the loop itself does no volatile loads.
    volatile double factorSource = 125.0 / 3.0 * 1e-9;
    const double factor = factorSource;
    uint64_t ticks = 1;
    for (auto _ : state)
    {
        double sum = 0.0;
        for (int i = 0; i < 1024; ++i)
            sum += static_cast<double>(ticks + static_cast<uint64_t>(i)) * factor;
        benchmark::DoNotOptimize(sum);
        ++ticks;
    }
}
BENCHMARK(BM_BareMultiply);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_WeldVertices", "BM_StdUnorderedMapWeld");
        reporter.PrintPair("BM_GetNativeResource", "BM_PlainArrayLoad");
        reporter.PrintPair("BM_TicksToSeconds", "BM_BareMultiply");
    });
}
