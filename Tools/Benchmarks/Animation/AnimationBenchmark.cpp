// Animation runtime throughput, each figure beside its competitor from the same run:
//   sampling 100 and 1,000 streamed curves of 30 keys over one pass of the clip, a frame
//   at a time, vs evaluating the same keyframed curves one by one;
//   the one-block deep copy of a skeleton blob of 200 nodes vs a memcpy of as many bytes.
// After the usual table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Animation/BlobCopy.h"
#include "Runtime/Animation/Evaluation/ClipBaking.h"
#include "Runtime/Animation/Evaluation/ClipSampling.h"
#include "Runtime/Animation/Evaluation/Skeleton.h"

using namespace kolvex;

namespace
{
constexpr int kKeysPerCurve = 30;
constexpr int kFramesPerPass = 60;

// The values depend only on the curve and key index, so both curve benchmarks, each building its
// own set, work on identical data. For curve 1, key 2 the value is (7 + 26) % 17 = 16 and both
// slopes are 2 % 3 - 1 = 1.
std::vector<AnimationCurve> MakeCurves(int count)
{
    std::vector<AnimationCurve> curves(count);
    for (int c = 0; c < count; ++c)
        for (int k = 0; k < kKeysPerCurve; ++k)
        {
            // Dividing by one less than the key count puts the first key at 0 and the last exactly
            // at 1, the range both benchmarks sample.
            Keyframe key(float(k) / (kKeysPerCurve - 1), float((c * 7 + k * 13) % 17));
            key.inSlope = key.outSlope = float(k % 3) - 1;
            curves[c].AddKey(key);
        }
    return curves;
}

void BM_SampleClipCurves(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::vector<AnimationCurve> curves = MakeCurves(count);
    memory::HeapAllocator heap(kMemAnimation);
    Clip* clip = CreateClip(heap);
    std::vector<StreamedKey> keys;
    // Keys of all the curves go into one list, tagged with their curve index, before the streamed
    // clip is finished from it. The clip memory and output are created from the finished clip, so
    // they come after.
    for (int c = 0; c < count; ++c)
        AddStreamedKeys(keys, curves[c], c);
    FinishStreamedClip(clip->m_StreamedClip, keys, uint32_t(count), heap);
    ClipMemory* clipMemory = CreateClipMemory(*clip, heap);
    ClipOutput* output = CreateClipOutput(*clip, heap);
    for (auto _ : state)
    {
        // One iteration is 60 samples at f / 59, from 0 to 1. The clip memory is kept between
        // iterations, so each later pass starts with a jump from 1 back to 0.
        for (int f = 0; f < kFramesPerPass; ++f)
            SampleClipCurves(*clip, float(f) / (kFramesPerPass - 1), *clipMemory, *output);
        benchmark::DoNotOptimize(output->m_Values.begin());
    }
    DestroyClipOutput(output, heap);
    DestroyClipMemory(clipMemory, heap);
    DestroyClip(clip, heap);
}
BENCHMARK(BM_SampleClipCurves)->Arg(100)->Arg(1000);

void BM_EvaluateCurves(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::vector<AnimationCurve> curves = MakeCurves(count);
    std::vector<float> output(count);
    for (auto _ : state)
    {
        // Same sample times as the clip pass, so with 100 curves both sides produce 6,000 values
        // per iteration.
        for (int f = 0; f < kFramesPerPass; ++f)
            for (int c = 0; c < count; ++c)
                output[c] = curves[c].Evaluate(float(f) / (kFramesPerPass - 1));
        benchmark::DoNotOptimize(output.data());
    }
}
BENCHMARK(BM_EvaluateCurves)->Arg(100)->Arg(1000);

struct SkeletonBlob
{
    // Must stay declared before the skeleton, whose initializer allocates from it.
    memory::HeapAllocator heap{kMemAnimation};
    Skeleton* skeleton = CreateSkeleton(200, 200, heap);
    ~SkeletonBlob() { DestroySkeleton(skeleton, heap); }
};

void BM_CopyBlob(benchmark::State& state)
{
    SkeletonBlob blob;
    memory::HeapAllocator heap(kMemAnimation);
    for (auto _ : state)
    {
        Skeleton* copy = CopyBlob(*blob.skeleton, heap);
        benchmark::DoNotOptimize(copy);
        // A single deallocation frees the whole copy, as it is one block; its cost is timed here
        // and in the memcpy benchmark.
        heap.Deallocate(copy);
    }
}
BENCHMARK(BM_CopyBlob);

void BM_MemcpyBlobBytes(benchmark::State& state)
{
    SkeletonBlob blob;
    const size_t size = BlobCopySize(*blob.skeleton);
    std::vector<uint8_t> source(size, 1);
    memory::HeapAllocator heap(kMemAnimation);
    for (auto _ : state)
    {
        // Allocating inside the loop matches the copy above, which also takes a new block each
        // time.
        void* copy = heap.Allocate(size, 16);
        std::memcpy(copy, source.data(), size);
        benchmark::DoNotOptimize(copy);
        heap.Deallocate(copy);
    }
}
BENCHMARK(BM_MemcpyBlobBytes);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        std::printf("\nours beside the competitor (time per iteration; ratio = ours / theirs)\n");
        // The library appends the argument to the benchmark name, so these suffixes must match the
        // registered Arg values.
        for (const char* count : {"100", "1000"})
            reporter.PrintPair(std::string("BM_SampleClipCurves/") + count, std::string("BM_EvaluateCurves/") + count);
        reporter.PrintPair("BM_CopyBlob", "BM_MemcpyBlobBytes");
    });
}
