// The rich-text package's string and kerning work beside plain loops:
//   ComputeNameHash over 10,000 tag names  vs a bare FNV-1a loop over the same UTF-16 units
//   SortPairs of 10,000 kerning pairs      vs std::sort of their 64-bit keys
// The package's hash reads each name through its script string; its sort copies the
// pairs' references out, sorts them stably and builds a new script list.
// Each pair runs in alternating rounds and stands for the median of its rounds.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/RichText/Fonts/RichKerning.h"
#include "ScriptApi/RichText/TextInfo/RichTextStrings.h"

namespace
{
constexpr int kNameCount = 10000;
constexpr int kPairCount = 10000;

struct RichTextBench
{
    std::vector<ScriptRuntime::Ref<System::String>> names;
    std::vector<std::u16string> units;
    std::vector<std::pair<uint32_t, uint32_t>> pairCodes;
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
} // namespace

int main(int argc, char** argv)
{
    Bench();
    RegisterAlternatingRounds({
        {"BM_RichNameHash", &BM_RichNameHash},
        {"BM_BareFnv1a", &BM_BareFnv1a},
        {"BM_RichSortPairs", &BM_RichSortPairs},
        {"BM_StdSortKeys", &BM_StdSortKeys},
    });
    return RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        std::printf("\nrich-text package beside the plain loop (time per pass; ratio = package / plain)\n");
        reporter.PrintPair("BM_RichNameHash", "BM_BareFnv1a");
        reporter.PrintPair("BM_RichSortPairs", "BM_StdSortKeys");
    });
}
