// One frame of 1,000 endless float tweens on the tween manager (each through its getter
// and setter, with every curve in turn), beside a bare loop over 1,000 plain records that
// advances the same times, evaluates the same curves and stores the same values. The two
// run in alternating rounds, so that both see the same load; after the usual table, a
// summary prints the pair (the median of each side's rounds) and its ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cmath>
#include <vector>

#include "Platform/Tween/Tween.h"

namespace TweenBench
{
constexpr int kTweens = 1000;
constexpr float kFrame = 1.0f / 60.0f;

float Duration(int i)
{
    return 0.5f + static_cast<float>(i % 7) * 0.25f;
}

Tween::Ease EaseOf(int i)
{
    return Tween::EaseFromNumber(1 + i % Tween::kEaseCount);
}

void BM_TweenManagerFrame(benchmark::State& state)
{
    Tween::Manager manager;
    std::vector<float> values(kTweens, 0.0f);
    for (int i = 0; i < kTweens; ++i)
    {
        float* value = &values[static_cast<size_t>(i)];
        manager.To<float>([value] { return *value; }, [value](float v) { *value = v; }, 10.0f, Duration(i))
            ->SetEase(EaseOf(i))
            .SetLoops(-1);
    }
    for (auto _ : state)
    {
        manager.Update(kFrame, kFrame);
        benchmark::DoNotOptimize(values.data());
    }
}

struct BareTween
{
    float start, end, duration, elapsed;
    Tween::Ease ease;
};

void BM_BareEaseLoop(benchmark::State& state)
{
    std::vector<float> values(kTweens, 0.0f);
    std::vector<BareTween> tweens;
    for (int i = 0; i < kTweens; ++i)
        tweens.push_back({0.0f, 10.0f, Duration(i), 0.0f, EaseOf(i)});
    for (auto _ : state)
    {
        for (size_t i = 0; i < tweens.size(); ++i)
        {
            BareTween& t = tweens[i];
            t.elapsed += kFrame;
            if (t.elapsed >= t.duration)
                t.elapsed -= std::floor(t.elapsed / t.duration) * t.duration;
            values[i] = Tween::Lerp(t.start, t.end, Tween::Evaluate(t.ease, t.elapsed / t.duration));
        }
        benchmark::DoNotOptimize(values.data());
    }
}
}

int main(int argc, char** argv)
{
    RegisterAlternatingRounds({{"BM_TweenManagerFrame", &TweenBench::BM_TweenManagerFrame},
                               {"BM_BareEaseLoop", &TweenBench::BM_BareEaseLoop}});
    return RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_TweenManagerFrame", "BM_BareEaseLoop");
    });
}
