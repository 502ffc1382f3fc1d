// 10,000 GetControlID calls of one GUI pass over a control list that already holds them
// (the steady state of a GUI redrawn every frame) beside appending 10,000 ints to a
// reserved std::vector.

#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "Modules/IMGUI/GUIState.h"
#include "Runtime/Misc/InputEvent.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
constexpr int kControls = 10000;
constexpr int32_t kPassiveFocus = 2;

void BM_GetControlID(benchmark::State& state)
{
    CreateGUIStates();
    GUIState& gui = *GetGUIStateForDisplay(0);
    gui.currentEvent->type = kGUIRepaint;
    ObjectGUIState controls;
    gui.BeginGUICode(controls);
    for (int i = 0; i < kControls; ++i)
        gui.GetControlID(i & 7, kPassiveFocus);
    gui.EndGUICode();
    for (auto _ : state)
    {
        gui.BeginGUICode(controls);
        for (int i = 0; i < kControls; ++i)
            benchmark::DoNotOptimize(gui.GetControlID(i & 7, kPassiveFocus));
        gui.EndGUICode();
    }
    DestroyGUIStates();
}
BENCHMARK(BM_GetControlID);

void BM_VectorAppend(benchmark::State& state)
{
    std::vector<int32_t> ids;
    ids.reserve(kControls);
    for (auto _ : state)
    {
        ids.clear();
        for (int i = 0; i < kControls; ++i)
            ids.push_back(i);
        benchmark::DoNotOptimize(ids.data());
    }
}
BENCHMARK(BM_VectorAppend);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_GetControlID", "BM_VectorAppend");
    });
}
