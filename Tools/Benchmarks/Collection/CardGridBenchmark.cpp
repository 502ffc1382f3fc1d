// The figure grid's layout beside its anchor in the same run:
//   one drag frame of LayoutPages over 200 figures (the scroll moves within the same two
//   visible pages, so no page is filled again: the visible range is worked out, the pages
//   on screen counted and each placed at its offset)
//       vs setting the local x of the same two pages directly from the same scroll
// The allocations of one drag frame, counted once warm, are printed as a counter; the
// layout makes none. The grid lives on the real player loop of the grid tests' fixture,
// started once. After the usual table, a summary prints the pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/AllocationsPerCall.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

#include <memory>

#include "Game/Figures/Hub/FigureGridTestSupport.h"

namespace
{
using Game::Collection::DragSlotController;
using NuvroEngine::Vector3;

constexpr int kFigures = 200;
// Scroll positions between pages 1 and 2, one a frame.
constexpr float kFirstScroll = 110.0f;
constexpr int kScrollSteps = 80;

class GridBench : public Game::Collection::FigureGridTest
{
public:
    void TestBody() override {}
    void Start()
    {
        SetUp();
        MakeGrid();
        m_Grid->SetItems(Bolts(kFigures), Game::Collection::CardGridMode::Figures, false, false);
        m_Grid->SetScroll(kFirstScroll);
    }
    void Stop() { TearDown(); }

    float NextScroll()
    {
        m_Step = (m_Step + 1) % kScrollSteps;
        return kFirstScroll + static_cast<float>(m_Step);
    }
    void DragFrame() { m_Grid->SetScroll(NextScroll()); }
    void PlacePagesDirectly()
    {
        const float scroll = NextScroll();
        DragSlotController& grid = *m_Grid.Get();
        const int32_t first = static_cast<int32_t>(scroll / grid.PageWidth);
        for (int32_t i = 0; i < 2; ++i)
        {
            NuvroEngine::Transform& page = *(*grid.ActivePages)[i]->transform().Get();
            Vector3 position = page.localPosition();
            position.x = grid.PageWidth * static_cast<float>(first + i) - scroll;
            page.set_localPosition(position);
        }
        grid.ScrollPosition = scroll;
    }

private:
    int m_Step = 0;
};

GridBench* s_Bench = nullptr;

void BM_LayoutPages(benchmark::State& state)
{
    for (auto _ : state)
        s_Bench->DragFrame();
    state.counters["allocs/frame"] = AllocationsPerCall([] { s_Bench->DragFrame(); });
}

void BM_DirectPagePositions(benchmark::State& state)
{
    for (auto _ : state)
        s_Bench->PlacePagesDirectly();
    state.counters["allocs/frame"] = AllocationsPerCall([] { s_Bench->PlacePagesDirectly(); });
}
} // namespace

int main(int argc, char** argv)
{
    auto bench = std::make_unique<GridBench>();
    s_Bench = bench.get();
    bench->Start();
    RegisterAlternatingRounds({{"BM_LayoutPages", &BM_LayoutPages}, {"BM_DirectPagePositions", &BM_DirectPagePositions}});
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_LayoutPages", "BM_DirectPagePositions");
    });
    bench->Stop();
    s_Bench = nullptr;
    return status;
}
