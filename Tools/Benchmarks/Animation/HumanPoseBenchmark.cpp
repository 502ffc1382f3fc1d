// Humanoid pose throughput, each figure beside its competitor from the same run:
//   a human pose mix of 4 inputs (clear, accumulate, finish) vs a plain weighted sum of the
//   same 1,312-byte records taken as floats; mirroring a pose vs a plain copy of one;
//   retarget, inverse kinematics and twist of one 25-bone humanoid vs one local-to-global
//   pass over the same skeleton.
// After the usual table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Runtime/Animation/Evaluation/HumanSolvers.h"
#include "Runtime/Animation/Evaluation/HumanTestSupport.h"

using namespace kolvex;

namespace
{
// Times three animation operations, each against a simpler job on the same kind of data. The mix,
// sum, mirror and copy rows take their input from MakePoses, while the two skeleton rows each
// build their own Humanoid. Set-up stays ahead of the timed loop, and each loop exposes its result
// and clobbers memory so that the compiler cannot drop the work. main then finds the rows by name
// to print the pairs.
constexpr int kInputs = 4;
const float kWeights[kInputs] = {0.1f, 0.2f, 0.3f, 0.4f};

std::vector<HumanPose> MakePoses()
{
    std::vector<HumanPose> poses(kInputs);
    for (int k = 0; k < kInputs; ++k)
    {
        HumanPose& pose = poses[k];
        // The quaternion holds half the rotation: for k = 1, turn is 0.2 and the root is rotated
        // by 0.4 rad about y. Sine and cosine of one angle keep it at unit length.
        const float turn = 0.1f * float(k + 1);
        pose.m_RootX.q = {0, std::sin(turn), 0, std::cos(turn)};
        pose.m_RootX.t = {float(k), 0, 1, 0};
        // Values run from 0 to 0.49 and differ between inputs: at i = 7, k = 0 gives 0.49 and k =
        // 1 wraps to 0.
        for (int i = 0; i < kHumanDoFCount; ++i)
            pose.m_DoFArray[i] = 0.01f * float((i * 7 + k) % 50);
        for (HumanGoal& goal : pose.m_GoalArray)
            goal.m_X.q = pose.m_RootX.q;
    }
    return poses;
}

void BM_HumanPoseMix4(benchmark::State& state)
{
    const std::vector<HumanPose> poses = MakePoses();
    HumanPose mix;
    for (auto _ : state)
    {
        // mix outlives the iteration, so without this clear each round would add to the finished
        // pose of the last.
        ClearHumanPoseForBlend(mix);
        for (int k = 0; k < kInputs; ++k)
            AccumulateHumanPose(mix, poses[k], kWeights[k]);
        FinishHumanPoseBlend(mix, 1.0f);
        benchmark::DoNotOptimize(&mix);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HumanPoseMix4);

void BM_PlainWeightedSum4(benchmark::State& state)
{
    const std::vector<HumanPose> poses = MakePoses();
    // 1,312 bytes make 328 floats. Quaternion parts are summed like the rest and not normalised,
    // so this row measures the bare arithmetic.
    constexpr size_t kFloats = sizeof(HumanPose) / sizeof(float);
    float sum[kFloats];
    for (auto _ : state)
    {
        std::memset(sum, 0, sizeof(sum));
        for (int k = 0; k < kInputs; ++k)
        {
            const float* input = reinterpret_cast<const float*>(&poses[k]);
            for (size_t i = 0; i < kFloats; ++i)
                sum[i] += kWeights[k] * input[i];
        }
        benchmark::DoNotOptimize(sum);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainWeightedSum4);

void BM_HumanPoseMirror(benchmark::State& state)
{
    HumanPose pose = MakePoses()[1];
    for (auto _ : state)
    {
        // Works in place, so each iteration mirrors the result of the one before.
        MirrorHumanPose(pose);
        benchmark::DoNotOptimize(&pose);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HumanPoseMirror);

void BM_PlainPoseCopy(benchmark::State& state)
{
    const HumanPose source = MakePoses()[1];
    HumanPose copy;
    for (auto _ : state)
    {
        std::memcpy(static_cast<void*>(&copy), &source, sizeof(HumanPose));
        benchmark::DoNotOptimize(&copy);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainPoseCopy);

// Members are built in declaration order, so heap must stay above body and the skeleton poses that
// take it, and body above the poses created from its skeleton.
struct Humanoid
{
    memory::HeapAllocator heap{kMemAnimation};
    TPoseHuman body{heap};
    SkeletonPose* local = CreateSkeletonPose(*body.skeleton, heap);
    SkeletonPose* global = CreateSkeletonPose(*body.skeleton, heap);
    SkeletonPose* work = CreateSkeletonPose(*body.skeleton, heap);
    HumanPose pose;
    HumanPose retargeted;

    Humanoid()
    {
        for (int i = 0; i < kHumanDoFCount; ++i)
            pose.m_DoFArray[i] = 0.2f * std::sin(float(i));
        for (int g = 0; g < kHumanGoalCount; ++g)
        {
            pose.m_GoalArray[g].m_WeightT = 1;
            pose.m_GoalArray[g].m_WeightR = 0.5f;
        }
        pose.m_GoalArray[0].m_X.t = {-0.1f, 0.1f, 0.1f, 0};
        pose.m_GoalArray[1].m_X.t = {0.1f, 0.05f, -0.1f, 0};
        pose.m_GoalArray[2].m_X.t = {-0.4f, 1.1f, 0.3f, 0};
        pose.m_GoalArray[3].m_X.t = {0.4f, 1.2f, 0.3f, 0};
        pose.m_LookAtPosition = {0, 1.6f, 2, 0};
        pose.m_LookAtWeight = {0.5f, 0.5f, 0.5f, 0.5f};
        // BM_LocalToGlobalPass does not fill local itself and depends on this copy for its input.
        CopySkeletonPose(*body.referencePose, *local);
    }
};

void BM_RetargetIKTwist(benchmark::State& state)
{
    Humanoid h;
    for (auto _ : state)
    {
        RetargetHumanPoseToSkeleton(*h.body.human, h.pose, nullptr, xform(), h.retargeted, *h.local, *h.global);
        // The root goes into node 0 before the global pass, which reads local and would otherwise
        // miss it. BM_LocalToGlobalPass times this same pass alone, so the pair's ratio already
        // contains it once.
        h.local->m_X[0] = h.retargeted.m_RootX;
        SkeletonPoseLocalToGlobal(*h.body.skeleton, h.local->m_X.begin(), h.global->m_X.begin());
        // The solver is handed retargeted, which the retarget call above takes as its output, so
        // the goals and look-at are set again after that call and before the solve.
        for (int g = 0; g < kHumanGoalCount; ++g)
            h.retargeted.m_GoalArray[g] = h.pose.m_GoalArray[g];
        h.retargeted.m_LookAtPosition = h.pose.m_LookAtPosition;
        h.retargeted.m_LookAtWeight = h.pose.m_LookAtWeight;
        SolveHumanPoseIK(*h.body.human, h.retargeted, *h.local, *h.global, *h.work);
        SolveHumanTwist(*h.body.human, *h.local, *h.work);
        benchmark::DoNotOptimize(h.local->m_X.begin());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RetargetIKTwist);

void BM_LocalToGlobalPass(benchmark::State& state)
{
    Humanoid h;
    for (auto _ : state)
    {
        SkeletonPoseLocalToGlobal(*h.body.skeleton, h.local->m_X.begin(), h.global->m_X.begin());
        benchmark::DoNotOptimize(h.global->m_X.begin());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LocalToGlobalPass);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        std::printf("\nours beside the competitor (time per iteration; ratio = ours / theirs)\n");
        reporter.PrintPair("BM_HumanPoseMix4", "BM_PlainWeightedSum4");
        reporter.PrintPair("BM_HumanPoseMirror", "BM_PlainPoseCopy");
        reporter.PrintPair("BM_RetargetIKTwist", "BM_LocalToGlobalPass");
    });
}
