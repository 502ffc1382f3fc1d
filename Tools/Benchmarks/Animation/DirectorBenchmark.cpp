// Playable graph and packed vector throughput, each figure beside its competitor from
// the same run:
//   preparing one playing graph of 1,000 playables (a root, 10 mixers of 99 inputs
//   each) through the director's update phase, inline and with the job system on two
//   workers, vs a plain recursive walk of the same tree that advances each node's time;
//   packing and unpacking 100,000 floats in 16 bits vs a memcpy of them, and vs plain
//   loops doing the same quantisation both ways.
// Each family of rows runs in seven alternating rounds; after the usual table, a summary
// prints each pair's median times and the median of its rounds' ratios.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Director/Core/PlayableGraphManager.h"
#include "Runtime/Math/PackedBitVector.h"

namespace
{
constexpr int kMixers = 10;
constexpr int kInputsPerMixer = 99;
constexpr int kPackedValues = 100000;

class NullOutput : public PlayableOutput
{
public:
    explicit NullOutput(PlayableGraph* graph) : PlayableOutput(graph, "benchmark") {}
    PlayableDataType GetDataType() const override { return kPlayableDataAnimation; }
    void GetProcessors(dynamic_array<OutputProcessor>&) override {}
    void Rebind() override {}
};

DirectorTimeSample FixedFrame()
{
    DirectorTimeSample sample;
    sample.deltaTime = 1.0f / 60.0f;
    sample.unscaledDeltaTime = 1.0f / 60.0f;
    return sample;
}

void BuildGraph()
{
    PlayableGraphManager& manager = GetPlayableGraphManager();
    manager.SetTimeSource(&FixedFrame);
    PlayableGraph& graph = *manager.CreateGraph("benchmark").Resolve();
    graph.SetTimeUpdateMode(kDirectorUpdateGameTime);
    Playable* root = CreatePlayable<Playable>(graph, kPlayableDataAnimation);
    for (int m = 0; m < kMixers; ++m)
    {
        Playable* mixer = CreatePlayable<Playable>(graph, kPlayableDataAnimation);
        ConnectPlayables(mixer, root, 0, -1);
        for (int i = 0; i < kInputsPerMixer; ++i)
            ConnectPlayables(CreatePlayable<Playable>(graph, kPlayableDataAnimation), mixer, 0, -1);
    }
    NullOutput* output = NuvroNew<NullOutput>(kMemDirector, &graph);
    graph.AddOutput(*output);
    output->SetSourcePlayable(root);
    graph.Play();
    manager.ProcessCommands();
}

void PrepareGraph(benchmark::State& state, int workers)
{
    if (workers > 0)
    {
        SetJobWorkerCountOverride(workers);
        InitJobSystem();
    }
    BuildGraph();
    PlayableGraphManager& manager = GetPlayableGraphManager();
    for (auto _ : state)
    {
        manager.SampleFrameTime();
        manager.PrepareUpdatePhase(kDirectorPhaseUpdate);
    }
    DestroyPlayableGraphManager();
    if (workers > 0)
    {
        ShutdownJobSystem();
        CleanupJobSystem();
        SetJobWorkerCountOverride(-1);
    }
}

struct PlainNode
{
    double time = 0;
    double speed = 1;
    std::vector<int> inputs;
};

void Walk(std::vector<PlainNode>& nodes, int index, double delta, double parentSpeed)
{
    PlainNode& node = nodes[index];
    const double speed = parentSpeed * node.speed;
    node.time += delta * speed;
    for (int input : node.inputs)
        Walk(nodes, input, delta, speed);
}

void BM_PlainTreeWalk(benchmark::State& state)
{
    std::vector<PlainNode> nodes(1);
    for (int m = 0; m < kMixers; ++m)
    {
        nodes[0].inputs.push_back(int(nodes.size()));
        const int mixer = int(nodes.size());
        nodes.emplace_back();
        for (int i = 0; i < kInputsPerMixer; ++i)
        {
            nodes[mixer].inputs.push_back(int(nodes.size()));
            nodes.emplace_back();
        }
    }
    for (auto _ : state)
    {
        Walk(nodes, 0, 1.0 / 60.0, 1.0);
        benchmark::DoNotOptimize(nodes.data());
    }
}

std::vector<float> PackedSource()
{
    std::vector<float> values(kPackedValues);
    for (int i = 0; i < kPackedValues; ++i)
        values[i] = float((i * 7919) % 1000) / 10.0f;
    return values;
}

// The same quantisation written as plain loops over the same data: the range by running
// comparisons, 16-bit codes rounded half up from the clamped unit value (NaN as 0), and
// the values back through double precision, as the packed vector defines them; without
// the packed vector's bit stream, chunk shapes, start item or checks.
void PlainQuantise(const std::vector<float>& values, std::vector<uint16_t>& codes, std::vector<float>& out)
{
    float minimum = INFINITY, maximum = -INFINITY;
    for (float value : values)
    {
        minimum = value < minimum ? value : minimum;
        maximum = value > maximum ? value : maximum;
    }
    const float range = maximum - minimum;
    const float scale = range > 0 ? 1.0f / range : 0.0f;
    for (int i = 0; i < kPackedValues; ++i)
    {
        float unit = (values[i] - minimum) * scale;
        unit = unit > 0.0f ? unit : 0.0f;
        unit = unit < 1.0f ? unit : 1.0f;
        codes[i] = uint16_t(int32_t(65535.0f * unit + 0.5f));
    }
    benchmark::DoNotOptimize(codes.data());
    const double step = double(range) / 65535.0;
    for (int i = 0; i < kPackedValues; ++i)
        out[i] = float(step * double(codes[i]) + double(minimum));
    benchmark::DoNotOptimize(out.data());
}

void BM_PackUnpackFloats(benchmark::State& state)
{
    const std::vector<float> values = PackedSource();
    std::vector<float> out(kPackedValues);
    PackedFloatVector vector;
    {
        // Untimed, once a row: the packed vector gives back the plain loops' values bit
        // for bit, so that this row and its anchor are seen to do the same work.
        PackFloats(vector, values.data(), 1, sizeof(float), kPackedValues, 16, false);
        std::vector<uint16_t> plainCodes(kPackedValues);
        std::vector<float> plainOut(kPackedValues);
        PlainQuantise(values, plainCodes, plainOut);
        if (!UnpackFloats(vector, out.data(), 1, sizeof(float), 0, -1) || std::memcmp(out.data(), plainOut.data(), out.size() * sizeof(float)) != 0)
        {
            state.SkipWithError("the packed vector does not give back the plain quantisation's values");
            return;
        }
    }
    for (auto _ : state)
    {
        PackFloats(vector, values.data(), 1, sizeof(float), kPackedValues, 16, false);
        UnpackFloats(vector, out.data(), 1, sizeof(float), 0, -1);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_MemcpyFloats(benchmark::State& state)
{
    const std::vector<float> values = PackedSource();
    std::vector<float> out(kPackedValues);
    for (auto _ : state)
    {
        std::memcpy(out.data(), values.data(), values.size() * sizeof(float));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

void BM_PlainQuantiseFloats(benchmark::State& state)
{
    const std::vector<float> values = PackedSource();
    std::vector<uint16_t> codes(kPackedValues);
    std::vector<float> out(kPackedValues);
    for (auto _ : state)
    {
        PlainQuantise(values, codes, out);
        benchmark::ClobberMemory();
    }
}
} // namespace

int main(int argc, char** argv)
{
    // The host switches between a fast and a slow state for spells of a tenth of a second to
    // seconds, and a switch that falls between two rows moves their ratio by more than its
    // margin. So each family runs in seven alternating rounds and a pair is read by the
    // median of its rounds' ratios: a switch inside one round spoils that round only, where
    // the quotient of the two medians could take one side's from the slow state and the
    // other's from the fast one.
    RegisterAlternatingRounds({{"BM_PrepareGraph/0", [](benchmark::State& state) { PrepareGraph(state, 0); }},
                               {"BM_PrepareGraph/2", [](benchmark::State& state) { PrepareGraph(state, 2); }},
                               {"BM_PlainTreeWalk", &BM_PlainTreeWalk}});
    RegisterAlternatingRounds({{"BM_PackUnpackFloats", &BM_PackUnpackFloats},
                               {"BM_MemcpyFloats", &BM_MemcpyFloats},
                               {"BM_PlainQuantiseFloats", &BM_PlainQuantiseFloats}});
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        std::printf("\nours beside the competitor (median time per iteration; ratio = median of the rounds' ours / theirs)\n");
        reporter.PrintPair("BM_PrepareGraph/0", "BM_PlainTreeWalk");
        reporter.PrintPair("BM_PrepareGraph/2", "BM_PlainTreeWalk");
        reporter.PrintPair("BM_PackUnpackFloats", "BM_MemcpyFloats");
        reporter.PrintPair("BM_PackUnpackFloats", "BM_PlainQuantiseFloats");
    });
}
