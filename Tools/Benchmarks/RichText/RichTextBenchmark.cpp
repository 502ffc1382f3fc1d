// The rich-text package's string and kerning work beside plain loops:
//   ComputeNameHash over 10,000 tag names  vs a bare FNV-1a loop over the same UTF-16 units
//   SortPairs of 10,000 kerning pairs      vs std::sort of their 64-bit keys
//   a mesh buffer for 16,383 characters    vs std::fill of the same arrays as vectors
// The package's hash reads each name through its script string; its sort copies the
// pairs' references out, sorts them stably and builds a new script list. Its buffer is
// made over one reused mesh whose uploads a recording fake takes.
// Each pair runs in alternating rounds and stands for the median of its rounds.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/RichText/Fonts/RichKerning.h"
#include "ScriptApi/RichText/Materials/RichMeshInfo.h"
#include "ScriptApi/RichText/TextInfo/RichTextStrings.h"

namespace
{
constexpr int kNameCount = 10000;
constexpr int kPairCount = 10000;
// The most characters one flat buffer holds.
constexpr int32_t kBufferCharacters = 16383;

struct RichTextBench
{
    std::vector<ScriptRuntime::Ref<System::String>> names;
    std::vector<std::u16string> units;
    std::vector<std::pair<uint32_t, uint32_t>> pairCodes;
    ScriptRuntime::FakeInternalCalls meshCalls;
    std::vector<std::string> uploads;
    ScriptRuntime::Ref<NuvroEngine::Mesh> mesh;
};

RichTextBench& Bench()
{
    static RichTextBench* bench = [] {
        ScriptRuntime::InitializeDomain("Rich text benchmark");
        auto* made = new RichTextBench;
        const char* tags[] = {"color", "size", "b", "i", "u", "s", "sprite", "link", "font", "material", "align", "voffset"};
        uint32_t seed = 12345;
        for (int i = 0; i < kNameCount; ++i)
        {
            std::string name = std::string(tags[i % 12]) + std::to_string(i);
            made->names.push_back(System::String::New(name));
            made->units.emplace_back(name.begin(), name.end());
        }
        for (int i = 0; i < kPairCount; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            made->pairCodes.emplace_back(seed >> 20, (seed >> 8) & 0xFFF);
        }
        NuvroEngine::AddRecordingMeshCalls(made->meshCalls, &made->uploads);
        made->mesh = ScriptRuntime::New<NuvroEngine::Mesh>();
        return made;
    }();
    return *bench;
}

void BM_RichNameHash(benchmark::State& state)
{
    RichTextBench& bench = Bench();
    for (auto _ : state)
    {
        int32_t sum = 0;
        for (const auto& name : bench.names)
            sum ^= RichText::RichTextUtilities::ComputeNameHash(name);
        benchmark::DoNotOptimize(sum);
    }
}

void BM_BareFnv1a(benchmark::State& state)
{
    RichTextBench& bench = Bench();
    for (auto _ : state)
    {
        uint32_t sum = 0;
        for (const std::u16string& name : bench.units)
        {
            uint32_t hash = 2166136261u;
            for (char16_t unit : name)
                hash = (hash ^ unit) * 16777619u;
            sum ^= hash;
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_RichSortPairs(benchmark::State& state)
{
    RichTextBench& bench = Bench();
    for (auto _ : state)
    {
        state.PauseTiming();
        ScriptRuntime::Ref<RichText::RichKerningTable> table = ScriptRuntime::New<RichText::RichKerningTable>();
        for (const auto& [first, second] : bench.pairCodes)
            table->m_KerningPairs->Add(ScriptRuntime::New<RichText::RichKerningPair>(first, second, 0.0f));
        state.ResumeTiming();
        table->SortPairs();
        benchmark::DoNotOptimize(table->m_KerningPairs.Get());
        state.PauseTiming();
        table = nullptr;
        state.ResumeTiming();
    }
}

void BM_StdSortKeys(benchmark::State& state)
{
    RichTextBench& bench = Bench();
    std::vector<uint64_t> keys;
    for (auto _ : state)
    {
        state.PauseTiming();
        keys.clear();
        for (const auto& [first, second] : bench.pairCodes)
            keys.push_back((uint64_t(first) << 32) | second);
        state.ResumeTiming();
        std::sort(keys.begin(), keys.end());
        benchmark::DoNotOptimize(keys.data());
    }
}
void BM_RichMeshBufferFill(benchmark::State& state)
{
    RichTextBench& bench = Bench();
    for (auto _ : state)
    {
        // Made and dropped in the pass, as the vectors are; the fake's six upload records
        // are cleared with it.
        RichText::RichMeshInfo buffer = RichText::RichMeshInfo::New(bench.mesh, kBufferCharacters);
        benchmark::DoNotOptimize(buffer.triangles.Get());
        bench.uploads.clear();
    }
}

// The same arrays as plain vectors: zeroed, then the colours, normals and tangents filled
// with their defaults and the six indices of each character's quad written.
void BM_StdFillMeshArrays(benchmark::State& state)
{
    constexpr size_t kVertices = size_t(kBufferCharacters) * 4;
    for (auto _ : state)
    {
        std::vector<NuvroEngine::Vector3> vertices(kVertices);
        std::vector<NuvroEngine::Vector3> normals(kVertices);
        std::vector<NuvroEngine::Vector4> tangents(kVertices);
        std::vector<NuvroEngine::Vector2> uv0(kVertices);
        std::vector<NuvroEngine::Vector2> uv2(kVertices);
        std::vector<NuvroEngine::Color32> colors(kVertices);
        std::vector<int32_t> triangles(size_t(kBufferCharacters) * 6);
        std::fill(colors.begin(), colors.end(), NuvroEngine::Color32{255, 255, 255, 255});
        std::fill(normals.begin(), normals.end(), NuvroEngine::Vector3{0.0f, 0.0f, -1.0f});
        std::fill(tangents.begin(), tangents.end(), NuvroEngine::Vector4{-1.0f, 0.0f, 0.0f, 1.0f});
        for (int32_t character = 0; character < kBufferCharacters; ++character)
        {
            int32_t* quad = triangles.data() + size_t(character) * 6;
            const int32_t first = character * 4;
            quad[0] = first;
            quad[1] = first + 1;
            quad[2] = first + 2;
            quad[3] = first + 2;
            quad[4] = first + 3;
            quad[5] = first;
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(uv0.data());
        benchmark::DoNotOptimize(uv2.data());
        benchmark::DoNotOptimize(colors.data());
        benchmark::DoNotOptimize(normals.data());
        benchmark::DoNotOptimize(tangents.data());
        benchmark::DoNotOptimize(triangles.data());
    }
}
} // namespace

int main(int argc, char** argv)
{
    Bench();
    RegisterAlternatingRounds({
        {"BM_RichNameHash", &BM_RichNameHash},
        {"BM_BareFnv1a", &BM_BareFnv1a},
        {"BM_RichSortPairs", &BM_RichSortPairs},
        {"BM_StdSortKeys", &BM_StdSortKeys},
        {"BM_RichMeshBufferFill", &BM_RichMeshBufferFill},
        {"BM_StdFillMeshArrays", &BM_StdFillMeshArrays},
    });
    return RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        std::printf("\nrich-text package beside the plain loop (time per pass; ratio = package / plain)\n");
        reporter.PrintPair("BM_RichNameHash", "BM_BareFnv1a");
        reporter.PrintPair("BM_RichSortPairs", "BM_StdSortKeys");
        reporter.PrintPair("BM_RichMeshBufferFill", "BM_StdFillMeshArrays");
    });
}
