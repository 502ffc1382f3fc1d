// An effect's evaluation of 1000 float operations (alternating multiply-adds over two
// inputs) beside a plain loop doing the same arithmetic over the value words; sorting
// 10,000 commands recorded with scattered keys beside std::stable_sort of the same
// (key, offset) entries; recording 100,000 commands with an 8-byte parameter into a new
// list beside appending the same bytes to a new std::vector.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "Modules/VFX/Public/VFXCommandList.h"
#include "Modules/VFX/Public/VFXFrameData.h"
#include "Modules/VFX/Public/VisualEffectAsset.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
constexpr int kOperations = 1000;
constexpr int kSortedCommands = 10000;
constexpr int kRecordedCommands = 100000;

// Expressions 0 and 1 are inputs; expression i >= 2 is (i even) the product or (i odd)
// the sum of the two before it, each result one word after the last.
void BuildEvaluation(VFXExpressionContainer& expressions, VFXValueContainer& values)
{
    dynamic_array<VFXExpression>& list = expressions.m_Expressions;
    for (int i = 0; i < kOperations + 2; ++i)
    {
        VFXExpression& e = list.emplace_back();
        e.valueIndex = i;
        e.op = i < 2 ? 1 : (i % 2 == 0 ? 21 : 23);
        e.data[0] = i < 2 ? 0 : i - 2;
        e.data[1] = i < 2 ? 0 : i - 1;
        e.data[3] = VFXValueType::kFloat;
    }
    expressions.CountBakes();
    values.GetWordArray().resize_initialized(kOperations + 2, 0u);
    values.GetWordArray()[0] = std::bit_cast<uint32_t>(1.0001f);
    values.GetWordArray()[1] = std::bit_cast<uint32_t>(0.9999f);
}

void BM_EvaluateThousandOps(benchmark::State& state)
{
    VFXExpressionContainer expressions;
    VFXValueContainer values;
    BuildEvaluation(expressions, values);
    const VFXFrameData frame;
    const VFXMainCameraData camera;
    for (auto _ : state)
    {
        expressions.Evaluate(values, frame, camera, false, nullptr);
        benchmark::DoNotOptimize(values.GetWordArray()[kOperations + 1]);
    }
}

void BM_PlainLoopThousandOps(benchmark::State& state)
{
    std::vector<uint32_t> words(kOperations + 2, 0u);
    words[0] = std::bit_cast<uint32_t>(1.0001f);
    words[1] = std::bit_cast<uint32_t>(0.9999f);
    for (auto _ : state)
    {
        for (int i = 2; i < kOperations + 2; ++i)
        {
            const float a = std::bit_cast<float>(words[i - 2]);
            const float b = std::bit_cast<float>(words[i - 1]);
            words[i] = std::bit_cast<uint32_t>(i % 2 == 0 ? a * b : a + b);
        }
        benchmark::DoNotOptimize(words.data());
        benchmark::ClobberMemory();
    }
}
// The evaluation and its plain loop run in alternating rounds, so that a slow spell of the
// host meets both sides instead of setting their ratio; the recording pair below likewise.
const bool s_EvaluationRowsRegistered =
    (RegisterAlternatingRounds({{"BM_EvaluateThousandOps", &BM_EvaluateThousandOps}, {"BM_PlainLoopThousandOps", &BM_PlainLoopThousandOps}}), true);

// Scattered keys over four layers with many equal keys, as systems record them.
uint32_t ScatteredKey(uint32_t i)
{
    const uint32_t mixed = i * 2654435761u;
    return ((mixed >> 30) << 16) | ((mixed >> 8) & 0xFFu);
}

void NoCommand(VFXSystem*, const void*) {}

void BM_SortTenThousandCommands(benchmark::State& state)
{
    VFXCommandList list;
    for (auto _ : state)
    {
        state.PauseTiming();
        list.Clear();
        for (uint32_t i = 0; i < kSortedCommands; ++i)
            list.Record(ScatteredKey(i), &NoCommand, nullptr);
        state.ResumeTiming();
        list.Sort();
        benchmark::DoNotOptimize(list.GetEntry(0).key);
    }
}
BENCHMARK(BM_SortTenThousandCommands);

void BM_StableSortTenThousandEntries(benchmark::State& state)
{
    std::vector<VFXCommandList::Entry> entries(kSortedCommands);
    for (auto _ : state)
    {
        state.PauseTiming();
        for (uint32_t i = 0; i < kSortedCommands; ++i)
            entries[i] = {ScatteredKey(i), i * 24};
        state.ResumeTiming();
        std::stable_sort(entries.begin(), entries.end(), [](const VFXCommandList::Entry& a, const VFXCommandList::Entry& b) { return a.key < b.key; });
        benchmark::DoNotOptimize(entries[0].key);
    }
}
BENCHMARK(BM_StableSortTenThousandEntries);

void BM_RecordLargeList(benchmark::State& state)
{
    for (auto _ : state)
    {
        VFXCommandList list;
        for (uint32_t i = 0; i < kRecordedCommands; ++i)
            list.Record<uint64_t>(i, &NoCommand, nullptr, i);
        benchmark::DoNotOptimize(list.GetPayloadSize());
    }
}

// The same bytes per command: a header of callback, system and parameter offset, then
// the parameter.
void BM_VectorAppendLargeList(benchmark::State& state)
{
    struct Command
    {
        void (*callback)(VFXSystem*, const void*);
        VFXSystem* system;
        uint64_t offset;
        uint64_t parameter;
    };
    for (auto _ : state)
    {
        std::vector<uint8_t> bytes;
        std::vector<VFXCommandList::Entry> entries;
        for (uint32_t i = 0; i < kRecordedCommands; ++i)
        {
            const Command command{&NoCommand, nullptr, bytes.size() + 24, i};
            entries.push_back({i, uint32_t(bytes.size())});
            const uint8_t* raw = reinterpret_cast<const uint8_t*>(&command);
            bytes.insert(bytes.end(), raw, raw + sizeof(command));
        }
        benchmark::DoNotOptimize(bytes.size());
    }
}
const bool s_RecordRowsRegistered =
    (RegisterAlternatingRounds({{"BM_RecordLargeList", &BM_RecordLargeList}, {"BM_VectorAppendLargeList", &BM_VectorAppendLargeList}}), true);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_EvaluateThousandOps", "BM_PlainLoopThousandOps");
        reporter.PrintPair("BM_SortTenThousandCommands", "BM_StableSortTenThousandEntries");
        reporter.PrintPair("BM_RecordLargeList", "BM_VectorAppendLargeList");
    });
}
